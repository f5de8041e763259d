#pragma once
// The package window, the first and main window of the wizard: the operator names the package
// description file, Next reads it into the install plan. It holds the program-wide flags, and
// its close handling is the program's exit question and log writing.

#include <functional>
#include <string>
#include <vector>

#include "AppServices.h"
#include "WizardWindows.h"
#include "platform/ui/Form.h"
#include "sequence/MainWindowLink.h"

class TProductDlg : public Form, public MainWindowLink {
public:
    static constexpr const char* kCaption = "製品の選択";
    static constexpr const char* kLabel1 =
        "ファームウエアのバージョンアップを行います。バージョンアップ情報ファイルを指定して下さい。";
    static constexpr const char* kLabel2 = "ファイル";
    static constexpr const char* kbRef = "参照...";
    static constexpr const char* kNext = "次へ";
    static constexpr const char* kExit = "終了";
    static constexpr const char* kOpenDialogFilter = "情報ファイル (*.ini)|*.ini|全て (*.*)|*.*";

    // Creating the window fixes StartupDir and pre-fills the package path.
    TProductDlg(const AppServices& services, WizardWindows& windows, const StartupInfo& startup);

    // Program-wide state.
    const std::string& StartupDir() const { return startupDir_; }
    bool CloseRefused() const override { return closeRefused_; }
    bool ErrorExit() const override { return errorExit_; }
    // The install is ending after a failure; never reset.
    void SetErrorExit() override { errorExit_ = true; }
    // The status window closes the program through the main window.
    void CloseMainWindow() override { Close(); }

    // The path edit.
    const std::string& eInfFilePath() const { return eInfFilePath_; }
    void SeteInfFilePath(const std::string& path);

    void NextClick();
    void bRefClick();
    void ExitClick() { Close(); }

    void FormCloseQuery(bool& canClose) override;
    void FormClose(CloseAction& action) override;

    // The log files the exit handling wrote, wherever they went.
    const std::vector<std::string>& LastLogs() const { return lastLogs_; }

    // True once the main window has closed: the program ends.
    bool Closed() const { return closed_; }
    // Told when the main window has closed.
    std::function<void()> OnMainClosed;

private:
    void WriteLogs();

    const AppServices& services_;
    WizardWindows& windows_;
    std::string startupDir_;
    std::string tempFolder_;
    std::string currentFolder_;
    std::string eInfFilePath_;
    bool closeRefused_ = false;
    bool errorExit_ = false;
    bool closed_ = false;
    std::vector<std::string> lastLogs_;
};
