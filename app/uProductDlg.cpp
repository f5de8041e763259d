/*
 * Runs the wizard's first window: it holds the package path, reads the package into the install
 * plan window, and decides whether the program may close. Closing passes through FormCloseQuery,
 * which writes the logs once the exit is settled, and then FormClose, which announces the end.
 */
#include "uProductDlg.h"

#include "LogWriter.h"
#include "PackageReader.h"
#include "uStartDlg.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialog.h"
#include "platform/files/Folders.h"
#include "sequence/uStatusDlg.h"

TProductDlg::TProductDlg(const AppServices& services, WizardWindows& windows, const StartupInfo& startup)
    : Form(services.loop, "TProductDlg"),
      services_(services),
      windows_(windows),
      startupDir_(startup.currentFolder),
      tempFolder_(startup.tempFolder),
      currentFolder_(startup.currentFolder) {
    SetCaption(kCaption);
    // The first argument wins. Otherwise the executable's folder is used with a separator at its
    // end; the empty check keeps back() off an empty string.
    if (!startup.args.empty()) {
        eInfFilePath_ = startup.args.front();
    } else {
        eInfFilePath_ = startup.executableFolder;
        if (eInfFilePath_.empty() || !IsFolderSeparator(eInfFilePath_.back())) eInfFilePath_ += FolderSeparator();
    }
}

void TProductDlg::SeteInfFilePath(const std::string& path) {
    if (path == eInfFilePath_) return;
    eInfFilePath_ = path;
    Changed();
}

void TProductDlg::NextClick() {
    // If reading fails, this window stays up and the plan window is not shown.
    if (!ReadPackage(eInfFilePath_, currentFolder_, *windows_.StartDlg, services_.dialogs)) return;
    Hide();
    windows_.StartDlg->Show();
}

void TProductDlg::bRefClick() {
    auto picked = services_.fileDialog.OpenFile("開く", ParseFileFilter(kOpenDialogFilter), eInfFilePath_);
    if (picked) SeteInfFilePath(*picked);
}

void TProductDlg::FormCloseQuery(bool& canClose) {
    // Reset on each attempt, so CloseRefused tells about the latest one.
    closeRefused_ = false;
    // After a failed install the exit goes ahead without asking.
    if (errorExit_) {
        WriteLogs();
        canClose = true;
        return;
    }
    if (services_.dialogs.Ask("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgResult::No)) {
        WriteLogs();
        canClose = true;
    } else {
        canClose = false;
        closeRefused_ = true;
    }
}

void TProductDlg::FormClose(CloseAction& action) {
    // Set before the callback, so a handler that asks Closed() gets true.
    closed_ = true;
    if (OnMainClosed) OnMainClosed();
}

void TProductDlg::WriteLogs() {
    // Before the status window exists there is no status text, and so nothing to write.
    if (!windows_.StatusDlg) return;
    LogWriter writer(services_.clock, services_.dialogs);
    for (const LogWriter::Written& w :
         writer.WriteRunLogs(*windows_.StatusDlg, startupDir_, tempFolder_, errorExit_).written)
        lastLogs_.push_back(w.path);
}
