#pragma once
// The Qt view of every window the program has, created in the program's window order. The
// program and the screenshot tool both build their windows here.

#include <memory>

class Program;
class ProductDlgView;
class StartDlgView;
class StatusDlgView;
class LoginDlgView;
class ProgressDlgView;
class SelectDlgView;
class SerialSetDlgView;
class TFTPSetDlgView;
class CompactionDlgView;

class ProgramViews {
public:
    explicit ProgramViews(Program& program);
    ~ProgramViews();

    ProductDlgView& ProductDlg() { return *productDlg_; }
    StartDlgView& StartDlg() { return *startDlg_; }
    StatusDlgView& StatusDlg() { return *statusDlg_; }
    LoginDlgView& LoginDlg() { return *loginDlg_; }
    ProgressDlgView& ProgressDlg() { return *progressDlg_; }
    SelectDlgView& SelectDlg() { return *selectDlg_; }
    SerialSetDlgView& SerialSetDlg() { return *serialSetDlg_; }
    TFTPSetDlgView& TFTPSet() { return *tftpSet_; }
    CompactionDlgView& CompactionDlg() { return *compactionDlg_; }

private:
    std::unique_ptr<ProductDlgView> productDlg_;
    std::unique_ptr<StartDlgView> startDlg_;
    std::unique_ptr<StatusDlgView> statusDlg_;
    std::unique_ptr<LoginDlgView> loginDlg_;
    std::unique_ptr<ProgressDlgView> progressDlg_;
    std::unique_ptr<SelectDlgView> selectDlg_;
    std::unique_ptr<SerialSetDlgView> serialSetDlg_;
    std::unique_ptr<TFTPSetDlgView> tftpSet_;
    std::unique_ptr<CompactionDlgView> compactionDlg_;
};
