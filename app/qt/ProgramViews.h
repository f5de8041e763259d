#pragma once
// The Qt view of every window the program has, created in the program's window order. The
// program and the screenshot tool both build their windows here.

#include <memory>

class Program;
class ProductDlgView;
class StartDlgView;
class ProgressDlgView;

class ProgramViews {
public:
    explicit ProgramViews(Program& program);
    ~ProgramViews();

    ProductDlgView& ProductDlg() { return *productDlg_; }
    StartDlgView& StartDlg() { return *startDlg_; }
    ProgressDlgView& ProgressDlg() { return *progressDlg_; }

private:
    std::unique_ptr<ProductDlgView> productDlg_;
    std::unique_ptr<StartDlgView> startDlg_;
    std::unique_ptr<ProgressDlgView> progressDlg_;
};
