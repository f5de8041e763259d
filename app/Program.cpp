#include "Program.h"

#include "uProductDlg.h"
#include "uStartDlg.h"
#include "platform/loop/EventLoop.h"
#include "transport/uProgressDlg.h"

Program::Program(const AppServices& services, const StartupInfo& startup) : services_(services) {
    // The windows are created in this order, the first being the main window:
    // TProductDlg, TStartDlg, TStatusDlg, TLoginDlg, TProgressDlg, TSelectDlg, TSerialSetDlg,
    // TTFTPSet, TCompactionDlg. Those this program does not have yet join here in their place.
    productDlg_ = std::make_unique<TProductDlg>(services_, windows_, startup);
    windows_.ProductDlg = productDlg_.get();
    startDlg_ = std::make_unique<TStartDlg>(services_, windows_);
    windows_.StartDlg = startDlg_.get();
    // The status and login windows come here once the program has them.
    progressDlg_ = std::make_unique<TProgressDlg>(services_.loop, services_.dialogs, services_.screen);
    windows_.ProgressDlg = progressDlg_.get();

    productDlg_->OnMainClosed = [this] { services_.loop.Quit(); };
}

Program::~Program() = default;

void Program::Start() { productDlg_->Show(); }

void Program::Run() {
    services_.loop.RunUntil([this] { return productDlg_->Closed(); });
}

bool Program::Ended() const { return productDlg_->Closed(); }

void Program::RaiseRequested() {
    if (productDlg_->Visible()) {
        productDlg_->BringToFront();
        return;
    }
    // The operator has moved on in the wizard: the window on screen stands for the program.
    Form* const windows[] = {startDlg_.get(), windows_.SelectDlg};
    for (Form* w : windows)
        if (w && w->Visible()) w->BringToFront();
}
