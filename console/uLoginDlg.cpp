#include "console/uLoginDlg.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "console/ReplyRule.h"
#include "console/uGblMthod.h"
#include "platform/text/Text.h"

namespace {
// The text cut to at most max characters; a character is one UTF-8 sequence.
std::string CutToCharacters(const std::string& text, int max) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        if (count == max) return text.substr(0, i);
        ++count;
    }
    return text;
}

}  // namespace

TLoginDlg::TLoginDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen, ConsoleChannel& channel)
    : Form(loop, "TLoginDlg"), Timer1(loop, kIpInterval), dialogs_(dialogs), screen_(screen), channel_(channel) {
    SetCaption(kCaption);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    channel_.SetLoginCapture(this);
}

TLoginDlg::~TLoginDlg() { channel_.SetLoginCapture(nullptr); }

void TLoginDlg::SettxtUserName(const std::string& text) {
    const std::string cut = CutToCharacters(text, kUserNameMaxLength);
    if (cut == userName_) return;
    userName_ = cut;
    txtUserNameChange();
    Changed();
}

void TLoginDlg::SettxtUserPass(const std::string& text) {
    const std::string cut = CutToCharacters(text, kUserPassMaxLength);
    if (cut == userPass_) return;
    userPass_ = cut;
    txtUserPassChange();
    Changed();
}

void TLoginDlg::FormShow() {
    loginState_.clear();
    label1_ = kLabel1;
    bOKEnabled_ = true;
    SetControlsEnabled(true);
    Focus(Control::txtUserPass);
}

void TLoginDlg::FormCloseQuery(bool& canClose) {
    // Closed while the lines are being typed: the exchange ends here rather than judging a
    // connection that has just been closed.
    if (Timer1.Enabled()) {
        StopLogin();
        screen_.SetCursor(Cursor::Default);
    }
    channel_.CloseDeviceChannel();
    canClose = true;
}

void TLoginDlg::txtUserNameChange() { bOKEnabled_ = !userName_.empty() && !userPass_.empty(); }

void TLoginDlg::txtUserPassChange() { bOKEnabled_ = !userName_.empty() && !userPass_.empty(); }

void TLoginDlg::txtUserNameKeyPress(char& Key) {
    if (Key != '\r') return;
    Key = 0;
    if (!userPass_.empty()) {
        bOKClick();
    } else {
        Focus(Control::txtUserPass);
    }
}

void TLoginDlg::txtUserPassKeyPress(char& Key) {
    if (Key != '\r') return;
    Key = 0;
    bOKClick();
}

void TLoginDlg::bOKClick() {
    if (!choice_) throw std::logic_error("The login window has no connection window to read the path from.");
    bOKEnabled_ = false;
    SetControlsEnabled(false);
    activeControl_ = Control::None;
    Changed();

    serialPath_ = choice_->ControlPath() != 0;
    loginScript_ = serialPath_ ? "\r\rlog\r\n\r\n" : "\r\n\r\n";
    loginScript_ += userName_ + "\r\n" + userPass_ + "\r\n";
    loginCursor_ = 1;
    connectionLost_ = false;
    pageSent_ = false;
    answerFrom_ = loginState_.size();
    judgeTickAt_ = -1;

    if (!serialPath_) {
        Timer1.SetInterval(kIpInterval);
        channel_.OpenTelnet(choice_->RouterAddress());
        loginActive_ = true;
        screen_.SetCursor(Cursor::HourGlass);
        Timer1.SetEnabled(true);
        return;
    }
    Timer1.SetInterval(kSerialInterval);
    try {
        channel_.OpenSerial();
    } catch (const EMyCommError&) {
        dialogs_.Error(kLoginCaption, kMessage5);
        Close();
        return;
    }
    loginActive_ = true;
    screen_.SetCursor(Cursor::HourGlass);
    Timer1.SetEnabled(true);
    channel_.SendToDevice("\r\n");
}

void TLoginDlg::bCancelClick() {
    loginActive_ = false;
    channel_.CloseDeviceChannel();
    Close();
}

void TLoginDlg::AppendLoginState(const std::string& text) {
    if (!pageWait_) {
        loginState_ += text;
        return;
    }
    pageReply_ += text;
    pageRule_.TextReceived(text, Loop().Now());
    if (PageWaitOver()) HandOver();
}

void TLoginDlg::Timer1Timer() {
    if (pageWait_) {
        if (connectionLost_) {
            // The router hung up before the install could begin: nothing to install over.
            Timer1.SetEnabled(false);
            pageWait_ = false;
            Fail(kCommCaption, kMessage1);
            Close();
            return;
        }
        if (PageWaitOver()) HandOver();
        return;
    }
    // Once the router has hung up nothing more can be typed, nor will anything come: what it
    // said before is judged at once.
    if (connectionLost_) {
        Judge();
        return;
    }
    if (loginCursor_ > text::Length(loginScript_)) {
        // A whole answer is judged at once; one still coming is waited for, up to a bound.
        const std::int64_t now = Loop().Now();
        if (judgeTickAt_ < 0) judgeTickAt_ = now;
        if (AnswerWhole() || now - judgeTickAt_ >= kAnswerWaitMs) Judge();
        return;
    }
    // One line, with its CR LF, per tick.
    // Every line of the script ends in CR LF.
    const int b = TGlobalMethod::PosFrom("\r\n", loginScript_, loginCursor_);
    const std::string line = text::Copy(loginScript_, loginCursor_, b + 1 - loginCursor_ + 1);
    loginCursor_ = b + 2;
    // What the router printed before the last line (its password prompt) answers nothing yet.
    if (loginCursor_ > text::Length(loginScript_)) answerFrom_ = loginState_.size();
    try {
        channel_.SendToDevice(line);
    } catch (const EMyCommError&) {
        // The serial line died before its end was reported: the same as a hang-up.
        if (!serialPath_) throw;
        connectionLost_ = true;
    }
}

bool TLoginDlg::AnswerWhole() const { return ReplyRule::LoginAnswerWhole(loginState_, answerFrom_); }

void TLoginDlg::Judge() {
    Timer1.SetEnabled(false);
    const std::string& t = loginState_;
    if (t.empty()) {
        Fail(kCommCaption, kMessage1);
        Close();
        return;
    }
    const char c = t.size() == 1 ? t[0] : t[t.size() - 2];
    if (c == ':') {
        if (text::Pos(kLocked, t) != 0) {
            Fail(kLoginCaption, kMessage3);
            Close();
            return;
        }
        Fail(kLoginCaption, kMessage4);
        // The window stays for another try; the transcript of this one stays in front of it.
        SetControlsEnabled(true);
        bOKEnabled_ = true;
        Focus(Control::txtUserName);
        return;
    }
    if (c == '>' && !connectionLost_) {
        Succeed();
        return;
    }
    if (c == '>') {
        // A prompt and then a hang-up: there is no command line left to install over.
        Fail(kCommCaption, kMessage1);
        Close();
        return;
    }
    Fail(kCommCaption, serialPath_ ? kMessage1 : kMessage2);
    Close();
}

void TLoginDlg::Succeed() {
    // The login keeps the router's text until the page settings are answered: their prompts,
    // late on a slow line, would otherwise end the first listing before its reply has come.
    pageReply_.clear();
    pageWait_ = true;
    pageSentAt_ = Loop().Now();
    pageSent_ = true;
    // The page settings' reply is judged as a watched command's. The answer to the password
    // ended in the router's prompt: a router that prints prompts on this connection, waited for
    // until its prompts come back (up to kPageWaitLimitMs), not handed over on a quiet line.
    pageRule_.Reset();
    const std::size_t answer = std::min(answerFrom_, loginState_.size());
    pageRule_.TextReceived(std::string_view(loginState_).substr(answer), pageSentAt_);
    pageRule_.CommandSent(kPageOff);
    channel_.SendToDevice(kPageOff);
    if (!pageWait_) return;  // a reply that came at once has handed over already
    Timer1.SetEnabled(true);
}

bool TLoginDlg::PageWaitOver() const {
    const std::int64_t now = Loop().Now();
    return pageRule_.Whole(pageReply_, now) || now - pageSentAt_ >= kPageWaitLimitMs;
}

void TLoginDlg::HandOver() {
    Timer1.SetEnabled(false);
    pageWait_ = false;
    loginActive_ = false;
    screen_.SetCursor(Cursor::Default);
    // The status window hides this one as it shows itself; the channel stays open for it.
    if (loginHost_) loginHost_->ShowStatusDlg();
    screen_.SetCursor(Cursor::HourGlass);
    if (loginHost_) loginHost_->StartTimer1();
}

void TLoginDlg::Fail(const char* caption, const char* text) {
    loginActive_ = false;
    screen_.SetCursor(Cursor::Default);
    channel_.CloseDeviceChannel();
    dialogs_.Error(caption, text);
}

void TLoginDlg::StopLogin() {
    Timer1.SetEnabled(false);
    pageWait_ = false;
    loginActive_ = false;
}

void TLoginDlg::SetControlsEnabled(bool enabled) {
    bCancelEnabled_ = userNameEnabled_ = userPassEnabled_ = enabled;
    Changed();
}

void TLoginDlg::Focus(Control c) {
    activeControl_ = c;
    Changed();
}
