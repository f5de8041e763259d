/*
 * Builds the windows and the router channel, wires them to each other, and runs the event loop
 * until the main window is closed. Objects are made first and joined by pointers afterwards,
 * because several need partners that are created later. The status window receives most of these
 * links, and the main window decides when the program ends and with what status.
 */
#include "Program.h"

#include "TFTPSetDlg.h"
#include "uProductDlg.h"
#include "uSelectDlg.h"
#include "uSerialSetDlg.h"
#include "uStartDlg.h"
#include "console/ConsoleChannel.h"
#include "console/uLoginDlg.h"
#include "platform/loop/EventLoop.h"
#include "platform/serial/SerialPorts.h"
#include "sequence/ConsoleChannelLink.h"
#include "sequence/LoginDlgAccount.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/MyComm.h"
#include "transport/uProgressDlg.h"

// The entries of windows_ are filled one by one as the windows are made, so a window's constructor
// must not count on finding a later one there.
Program::Program(const AppServices& services, const StartupInfo& startup) : services_(services) {
    // The windows are created in this order, the first being the main window:
    // TProductDlg, TStartDlg, TStatusDlg, TLoginDlg, TProgressDlg, TSelectDlg, TSerialSetDlg,
    // TTFTPSet, TCompactionDlg. Those this program does not have yet join here in their place.
    productDlg_ = std::make_unique<TProductDlg>(services_, windows_, startup);
    windows_.ProductDlg = productDlg_.get();
    startDlg_ = std::make_unique<TStartDlg>(services_, windows_);
    windows_.StartDlg = startDlg_.get();
    channel_ = std::make_unique<ConsoleChannel>(services_.loop, services_.dialogs);
    // Sets the telnet port at start-up, before the channel is handed to any window.
    channel_->TelnetClient.SetPort(startup.telnetPort);
    channelLink_ = std::make_unique<ConsoleChannelLink>(*channel_);
    // Takes the channel link and the start and product windows by reference, so all three must
    // exist by now.
    statusDlg_ = std::make_unique<TStatusDlg>(services_.loop, services_.dialogs, services_.screen, *channelLink_,
                                              *startDlg_, *productDlg_);
    windows_.StatusDlg = statusDlg_.get();
    loginDlg_ = std::make_unique<TLoginDlg>(services_.loop, services_.dialogs, services_.screen, *channel_);
    // Login and status windows need each other: the status window is made first and gets its
    // pointer to the login window two lines below.
    loginDlg_->SetLoginHost(statusDlg_.get());
    windows_.LoginDlg = loginDlg_.get();
    statusDlg_->Windows.LoginDlg = loginDlg_.get();
    loginAccount_ = std::make_unique<LoginDlgAccount>(*loginDlg_);
    statusDlg_->Windows.Login = loginAccount_.get();
    progressDlg_ = std::make_unique<TProgressDlg>(services_.loop, services_.dialogs, services_.screen);
    // The server lives inside the progress window, and the TFTP settings window made further down
    // works on this same object.
    progressDlg_->TFTPsrv1.SetPort(startup.tftpPort);
    windows_.ProgressDlg = progressDlg_.get();
    progressDlg_->SetHost(statusDlg_.get());
    statusDlg_->Windows.ProgressDlg = progressDlg_.get();
    selectDlg_ = std::make_unique<TSelectDlg>(services_, windows_);
    windows_.SelectDlg = selectDlg_.get();
    statusDlg_->Windows.SelectDlg = selectDlg_.get();
    // The selection window also serves as the connection choice, for the status window here and
    // for the channel and login window next. All three were built before it, hence the setters.
    statusDlg_->Windows.Connection = selectDlg_.get();
    channel_->SetConnectionChoice(selectDlg_.get());
    loginDlg_->SetConnectionChoice(selectDlg_.get());
    // Held in a member, so the reference given to the serial settings window stays valid after
    // this constructor returns.
    if (!services_.serialPorts) systemSerialPorts_ = std::make_unique<SystemSerialPorts>();
    const SerialPortSource& serialPorts = services_.serialPorts ? *services_.serialPorts : *systemSerialPorts_;
    serialSetDlg_ = std::make_unique<TSerialSetDlg>(services_.loop, channel_->MyComm, serialPorts);
    windows_.SerialSetDlg = serialSetDlg_.get();
    tftpSet_ = std::make_unique<TTFTPSet>(services_.loop, progressDlg_->TFTPsrv1);
    windows_.TFTPSet = tftpSet_.get();
    compactionDlg_ = std::make_unique<TCompactionDlg>(services_.loop, services_.clock, *statusDlg_);
    windows_.CompactionDlg = compactionDlg_.get();
    statusDlg_->Windows.CompactionDlg = compactionDlg_.get();

    // The callback captures this, so the Program object must stay at its address while the main
    // window can still close.
    productDlg_->OnMainClosed = [this] { services_.loop.Quit(); };
}

// Defined here, where the includes above make the window types complete, as destroying them
// through unique_ptr requires.
Program::~Program() = default;

void Program::Start() { productDlg_->Show(); }

void Program::Run() {
    // The wait depends on the main window alone; closing another window does not satisfy it.
    services_.loop.RunUntil([this] { return productDlg_->Closed(); });
}

bool Program::Ended() const { return productDlg_->Closed(); }

// 1 when the main window reports an exit after an error, otherwise 0.
int Program::ExitStatus() const { return productDlg_->ErrorExit() ? 1 : 0; }

void Program::RaiseRequested() {
    // A visible main window is raised alone, and the other windows are not looked at.
    if (productDlg_->Visible()) {
        productDlg_->BringToFront();
        return;
    }
    // The operator has moved on in the wizard: the window on screen stands for the program.
    Form* const windows[] = {statusDlg_.get(), startDlg_.get(), selectDlg_.get()};
    // Every visible one is raised in array order, so the selection window, if shown, is raised
    // last.
    for (Form* w : windows)
        if (w && w->Visible()) w->BringToFront();
}
