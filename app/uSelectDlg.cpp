#include "uSelectDlg.h"

#include <stdexcept>

#include "uProductDlg.h"
#include "uSerialSetDlg.h"
#include "uStartDlg.h"
#include "TFTPSetDlg.h"
#include "console/uGblMthod.h"
#include "console/uLoginDlg.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/DottedAddress.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "sequence/uStatusDlg.h"

TSelectDlg::TSelectDlg(const AppServices& services, WizardWindows& windows)
    : Form(services.loop, "TSelectDlg"), services_(services), windows_(windows) {
    RadioGroup.Items = {kItemIP, kItemSerial};
    RadioGroup.ItemIndex = 0;
}

TSelectDlg::~TSelectDlg() {
    if (checking_ && services_.echo) services_.echo->Cancel();
}

void TSelectDlg::SeteIPAddr(const std::string& text) {
    if (checking_) return;
    eIPAddr_ = text.substr(0, kMaxAddressLength);
    Changed();
}

void TSelectDlg::FormShow() {
    SetCaption(kCaption);
    label1_ = kLabel1;
    label2_ = kLabel2;
    Changed();
}

void TSelectDlg::FormCloseQuery(bool& canClose) {
    // Nothing is taken from the operator until the router has answered or the check gave up.
    if (checking_) {
        canClose = false;
        return;
    }
    windows_.ProductDlg->Close();
    canClose = !windows_.ProductDlg->CloseRefused();
}

void TSelectDlg::SelectRadioGroup(int index) {
    if (checking_ || index < 0 || index == RadioGroup.ItemIndex || !RadioGroup.Select(index)) return;
    RadioGroupClick();
}

void TSelectDlg::RadioGroupClick() {
    // The serial settings button follows the selection (bSerialConfEnabled).
    Changed();
}

void TSelectDlg::bSerialConfClick() {
    if (checking_ || !bSerialConfEnabled()) return;
    windows_.SerialSetDlg->Show();
}

void TSelectDlg::eIPAddrKeyPress(char& Key) {
    if (checking_) {
        Key = 0;
        return;
    }
    if (Key == '\r') {
        Key = 0;
        bOKClick();
        return;
    }
    if ((Key >= '0' && Key <= '9') || Key == '.' || Key == '\b') return;
    Key = 0;
}

void TSelectDlg::FormMouseDown(TShiftState Shift, int X, int Y) {
    if (checking_) return;
    if (Shift.Shift && Shift.Ctrl && Shift.Alt && X >= 0 && X <= 2 && Y >= 0 && Y <= 2) windows_.TFTPSet->Show();
}

void TSelectDlg::bReturnClick() {
    if (checking_) return;
    Hide();
    windows_.StartDlg->Show();
}

void TSelectDlg::RequestFocus(bool selectAll) {
    ++focusRequests_;
    selectAll_ = selectAll;
    Changed();
}

void TSelectDlg::bOKClick() {
    if (checking_) return;
    Dialogs& dialogs = services_.dialogs;
    if (eIPAddr_.empty()) {
        dialogs.Error(kInputError, kNoAddress);
        RequestFocus(false);
        return;
    }
    // When the PC's own address cannot be found there is nothing to compare with; the echo
    // check still stands between a wrong address and the login. The comparison is by value, so
    // padded fields do not hide the PC's own address.
    const std::string own = services_.host.FirstIPv4Address();
    if (!own.empty() && own != "0.0.0.0" && SameDottedAddress(eIPAddr_, own)) {
        dialogs.Error(kInputError, kOwnAddress);
        return;
    }
    if (!TGlobalMethod::IsValidIPAddress(eIPAddr_)) {
        dialogs.Error(kInputError, kBadAddress);
        RequestFocus(true);
        return;
    }
    if (!services_.echo) throw std::runtime_error("This program was built without an ICMP echo facility.");

    services_.screen.SetCursor(Cursor::HourGlass);
    timeoutCount_ = 0;
    redirectCount_ = 0;
    checking_ = true;
    Changed();
    SendEcho();
}

void TSelectDlg::SendEcho() {
    std::weak_ptr<bool> alive = alive_;
    try {
        services_.echo->Send(eIPAddr_, kEchoTimeoutMs, [this, alive](const EchoResult& result) {
            // Handled from the loop rather than inside the echo facility's own call, which the
            // next request or the modal login window would otherwise run within.
            services_.loop.Post([this, alive, result] {
                if (!alive.expired()) ICMPClientReply(result);
            });
        });
    } catch (...) {
        EndCheck();
        throw;
    }
}

void TSelectDlg::EndCheck() {
    checking_ = false;
    services_.screen.SetCursor(Cursor::Default);
    Changed();
}

void TSelectDlg::ICMPClientReply(const EchoResult& result) {
    if (!checking_) return;
    switch (result.outcome) {
        case EchoOutcome::Reply:
            EndCheck();
            OpenLogin();
            return;
        case EchoOutcome::TimedOut:
            if (++timeoutCount_ >= kSilentEchoLimit) break;
            SendEcho();
            return;
        case EchoOutcome::Redirect:
            if (++redirectCount_ >= kRedirectLimit) break;
            SendEcho();
            return;
        case EchoOutcome::Unreachable:
        case EchoOutcome::TimeExceeded:
            break;
        case EchoOutcome::Error:
        default:
            // Shown by the application's error handler with the system's text.
            EndCheck();
            throw std::runtime_error(result.text.empty() ? "ICMP echo failed" : result.text);
    }
    EndCheck();
    services_.dialogs.Error(kCommError, kNoAnswer);
}

void TSelectDlg::OpenLogin() {
    windows_.StatusDlg->Timer2.SetInterval(ControlPath() == 1 ? kSerialStepMs : kIPStepMs);
    // From here the console channel hands what the router sends to the login.
    windows_.LoginDlg->SetLoginActive(true);
    windows_.LoginDlg->ShowModal();
}
