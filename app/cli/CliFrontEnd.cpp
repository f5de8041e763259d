#include "CliFrontEnd.h"

#include <cstdio>

#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uSerialSetDlg.h"
#include "app/uStartDlg.h"
#include "console/ConsoleChannel.h"
#include "console/uLoginDlg.h"
#include "platform/loop/EventLoop.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

namespace {

// The install's own last word on success.
constexpr const char* kCompleted = "バージョンアップが完了しました。";

// How the restart question is answered, as main() tells the operator.
AnswerPolicy RestartPolicy(const CliOptions& o) {
    if (o.check) return AnswerPolicy::No;
    if (o.restart) return *o.restart;
    return o.answer ? *o.answer : AnswerPolicy::Ask;
}

// The step captions of the status window, by marker.
const char* const kSteps[5] = {TStatusDlg::kLabel1, TStatusDlg::kLabel2, TStatusDlg::kLabel4, TStatusDlg::kLabel5,
                               TStatusDlg::kLabel6};

// The serial settings window's items for the command line's words.
const char* ParityItem(const std::string& p) {
    if (p == "odd") return "Odd";
    if (p == "even") return "Even";
    if (p == "mark") return "Mark";
    if (p == "space") return "Space";
    return "None";
}
// The result is looked up by text in the window's flow list, so it must match an item there
// exactly. Of the words --flow accepts, only "none" reaches the last return.
const char* FlowItem(const std::string& f) {
    if (f == "xon") return "Xon/Xoff";
    if (f == "rts") return "RTS";
    if (f == "xon-rts") return "Xon/RTS";
    return "なし";
}

// CR LF as the window holds it becomes the terminal's line end.
std::string TerminalLines(const std::string& text) {
    // Each CR is dropped wherever it stands, so "a\r\nb" becomes "a\nb", and a pair split between
    // two printed pieces still comes out right.
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

}  // namespace

CliFrontEnd::CliFrontEnd(EventLoop& loop, Program& program, ConsoleOperator& op, const CliOptions& options,
                         std::string password, LineKeeper& lines, std::function<bool()> interrupted)
    : loop_(loop),
      program_(program),
      op_(op),
      options_(options),
      password_(std::move(password)),
      lines_(lines),
      interrupted_(std::move(interrupted)),
      watch_(loop, kWatchMs) {
    watch_.OnTimer = [this] { Watch(); };
    subscriptions_[0] = program_.StatusDlg().Subscribe([this](FormEvent e) {
        if (e == FormEvent::Shown) {
            phase_ = Phase::Install;
            PrintServerAddress();
        }
        OnStatusChanged();
    });
    subscriptions_[1] = program_.ProgressDlg().Subscribe([this](FormEvent e) { OnProgressEvent(static_cast<int>(e)); });
    subscriptions_[2] = program_.LoginDlg().Subscribe([this](FormEvent e) {
        if (e == FormEvent::Shown && phase_ == Phase::Connect) {
            phase_ = Phase::Login;
            // The window is shown modally from inside the echo check: type once it is up.
            loop_.Post([this] { DriveLogin(); });
        }
    });
    program_.StatusDlg().SetOrderChoice(options_.order, options_.check);
    // A restart known to be answered Yes lets transfer-first keep the old files until the
    // new release is seen running; asked on the terminal, the check follows a Yes all the same.
    const AnswerPolicy restart = RestartPolicy(options_);
    program_.StatusDlg().SetRestartCheck(
        {restart != AnswerPolicy::No, restart == AnswerPolicy::Yes, options_.restartWait});
    // The boxes of the logins tried while the router is still away are no failures of the run.
    op_.HoldWhile([this] { return program_.StatusDlg().AwaitingRouter(); });
    report_.package = options_.package;
    report_.address = options_.address;
    report_.controlPath = options_.serialPort ? "serial" : "telnet";
}

CliFrontEnd::~CliFrontEnd() {
    op_.HoldWhile(nullptr);
    program_.StatusDlg().Unsubscribe(subscriptions_[0]);
    program_.ProgressDlg().Unsubscribe(subscriptions_[1]);
    program_.LoginDlg().Unsubscribe(subscriptions_[2]);
}

void CliFrontEnd::Print(const std::string& text) {
    if (!options_.quiet) lines_.Now(text);
}

int CliFrontEnd::Run() {
    Begin();
    program_.Run();
    return Finish();
}

void CliFrontEnd::Begin() {
    program_.Start();
    watch_.SetEnabled(true);
    // Posted rather than called, so the clicks happen inside the running loop, after Begin has
    // returned. That lets several installs sharing one loop all be started first.
    loop_.Post([this] {
        // The package window holds the path given; Next reads it.
        program_.ProductDlg().NextClick();
        // A click returns no result; the next window being visible is the sign that this one
        // accepted its input.
        if (!program_.StartDlg().Visible()) return Refused("the package window");
        phase_ = Phase::Plan;
        program_.StartDlg().bOKClick();
        if (!program_.SelectDlg().Visible()) return Refused("the install plan window");
        // Set before the connection is driven, because the login's Shown handler acts only in the
        // Connect phase.
        phase_ = Phase::Connect;
        DriveConnection();
    });
}

int CliFrontEnd::Finish() {
    watch_.SetEnabled(false);
    lines_.Flush();

    const int status = Outcome();
    TStatusDlg& status_dlg = program_.StatusDlg();
    // After the restart the context holds what runs then; the report's router is the one before.
    const RestartCheckResult& after = status_dlg.AfterRestart();
    report_.routerModel = after.awaited ? after.modelBefore : status_dlg.Ctx.RouterModel;
    report_.routerVersion = after.awaited ? after.versionBefore : status_dlg.Ctx.RouterVersion;
    report_.routerPatch = after.awaited ? after.patchBefore : status_dlg.Ctx.RouterPatch;
    report_.routerSecurity = after.awaited ? after.securityBefore : status_dlg.Ctx.RouterSecurity;
    report_.afterRestart = after;
    report_.orderChosen = !options_.check && !status_dlg.Order().reason.empty();
    report_.order = status_dlg.Order();
    report_.checked = options_.check;
    report_.check = status_dlg.Check();
    // The table is what the check is run for: shown even with --quiet.
    if (options_.check && report_.check.done) lines_.Now(CheckTable(report_));
    const ServerAddress server = status_dlg.TFTPServerAddress();
    report_.serverAddress = server.address;
    report_.serverAddressSource = ServerAddressSourceName(server.source);
    for (const ConsoleOperator::Question& q : op_.Questions())
        report_.questions.push_back({q.caption, q.text, q.yes ? "yes" : "no"});
    for (const auto& [caption, text] : op_.Errors()) report_.errors.push_back({caption, text, ""});
    report_.exitStatus = status;
    const char* outcomes[] = {"success", "failure", "usage", "refused", "interrupted"};
    report_.outcome = outcomes[status];
    return status;
}

void CliFrontEnd::DriveConnection() {
    TSelectDlg& select = program_.SelectDlg();
    if (options_.serialPort) {
        select.SelectRadioGroup(1);
        TSerialSetDlg& serial = program_.SerialSetDlg();
        serial.Pick(serial.cmbSpeed, serial.cmbSpeed.IndexOf(std::to_string(options_.baud)));
        serial.Pick(serial.cmbData, serial.cmbData.IndexOf(std::to_string(options_.dataBits)));
        serial.Pick(serial.cmbParity, serial.cmbParity.IndexOf(ParityItem(options_.parity)));
        serial.Pick(serial.cmbStop, serial.cmbStop.IndexOf(options_.stopBits));
        serial.Pick(serial.rgFlow, serial.rgFlow.IndexOf(FlowItem(options_.flow)));
        // A negative index means the window does not list the port. The other settings are still
        // picked and confirmed through the window, and only the name goes to the channel directly.
        const int listed = serial.PortIndexOf(*options_.serialPort);
        if (listed >= 0) serial.Pick(serial.cmbPort, listed);
        serial.Button1Click();
        // A port the window does not list goes to the port component as it is.
        if (listed < 0) program_.Channel().MyComm.SetMyCommName(*options_.serialPort);
    } else {
        select.SelectRadioGroup(0);
    }
    // Showing the window first loads the values in force into both texts. With only --tftp-retry 6
    // given, OK therefore writes the server's own time-out back unchanged and sets the retry count
    // to 6.
    if (options_.tftpTimeout || options_.tftpRetry) {
        TTFTPSet& tftp = program_.TFTPSet();
        tftp.Show();
        if (options_.tftpTimeout) tftp.SetTimeout(std::to_string(*options_.tftpTimeout));
        if (options_.tftpRetry) tftp.SetRetry(std::to_string(*options_.tftpRetry));
        tftp.OKBtnClick();
    }
    select.SeteIPAddr(options_.address);
    // Counting the errors before the click tells a fresh input error from an older one still in
    // the list.
    const std::size_t errorsBefore = op_.Errors().size();
    select.bOKClick();
    // The address checks answer at once; only the echo check goes on in the background.
    if (!select.Checking() && !program_.LoginDlg().Visible() && op_.Errors().size() > errorsBefore &&
        op_.Errors().back().first == TSelectDlg::kInputError)
        Refused("the connection window");
}

void CliFrontEnd::DriveLogin() {
    TLoginDlg& login = program_.LoginDlg();
    if (!login.Visible()) return;
    login.SettxtUserName(options_.user);
    login.SettxtUserPass(password_);
    // Taken just before the click, so that Watch treats only errors raised by this attempt as a
    // failed login.
    errorsAtLogin_ = op_.Errors().size();
    loginTyped_ = true;
    login.bOKClick();
}

void CliFrontEnd::Watch() {
    if (status_ >= 0 && phase_ == Phase::Ending) return;
    if (interrupted_ && interrupted_() && !interruptedSeen_) {
        interruptedSeen_ = true;
        Print("[info] interrupted: closing the connection and the TFTP server\n");
        TStatusDlg& status = program_.StatusDlg();
        status.Halt();
        if (program_.ProgressDlg().Visible()) program_.ProgressDlg().Close();
        program_.Channel().CloseDeviceChannel();
        program_.ProductDlg().SetErrorExit();
        return End(kExitInterrupted);
    }
    TLoginDlg& login = program_.LoginDlg();
    TStatusDlg& status = program_.StatusDlg();
    switch (phase_) {
        case Phase::Connect:
            // The check ended without opening the login (the router did not answer), or the
            // login closed after a failure and left the connection window.
            if (!program_.SelectDlg().Checking() && !login.Visible() && !status.Visible()) End(kExitFailure);
            break;
        case Phase::Login:
            // A failed login the window would let the operator retry: the same account would
            // fail again, so the run ends here.
            if (login.Visible() && loginTyped_ && !login.LoginActive() && login.bOKEnabled() &&
                op_.Errors().size() > errorsAtLogin_)
                End(kExitFailure);
            else if (!login.Visible() && !status.Visible())
                End(kExitFailure);
            break;
        case Phase::Install:
            if (status.AwaitingRouter()) {
                WatchRestart();
                break;
            }
            if (!status.Visible() || !status.bExitEnabled()) break;
            if (options_.check) {
                // The check ends the same way whatever it found; the report tells.
                status_ = status.Check().Installable() ? kExitSuccess : kExitFailure;
                phase_ = Phase::Ending;
                status.bExitClick();
                break;
            }
            for (const auto& info : op_.Informations())
                if (info.second == kCompleted) succeeded_ = true;
            // Success, or a transfer the transfer window gave up: the window waits for 終了.
            status_ = succeeded_ ? kExitSuccess : kExitFailure;
            phase_ = Phase::Ending;
            status.bExitClick();
            break;
        default:
            break;
    }
}

// The router restarts: the login is tried now and then until it is taken (the status window
// then goes on by itself) or the status window's wait runs out.
void CliFrontEnd::WatchRestart() {
    TLoginDlg& login = program_.LoginDlg();
    const std::int64_t now = loop_.Now();
    if (!restartSeen_) {
        restartSeen_ = true;
        nextLoginTry_ = now + kFirstLoginTryMs;
        heldErrorsSeen_ = op_.HeldErrors().size();
    }
    ShowRestartWait();
    if (loginTrying_) {
        if (login.LoginActive() || login.Timer1.Enabled()) return;
        loginTrying_ = false;
        // The router answers but refuses the account (or is locked): more tries could only
        // lock it.
        const auto& held = op_.HeldErrors();
        for (std::size_t i = heldErrorsSeen_; i < held.size(); ++i)
            if (held[i].first == TLoginDlg::kLoginCaption &&
                (held[i].second == TLoginDlg::kMessage4 || held[i].second == TLoginDlg::kMessage3)) {
                program_.StatusDlg().RestartLoginRefused();
                return;
            }
        heldErrorsSeen_ = held.size();
        nextLoginTry_ = now + kLoginTryAgainMs;
        return;
    }
    if (now >= nextLoginTry_) TryLoginAgain();
}

// The same login as at the start, through the login window, on the same control path.
void CliFrontEnd::TryLoginAgain() {
    TLoginDlg& login = program_.LoginDlg();
    login.Show();
    login.SettxtUserName(options_.user);
    login.SettxtUserPass(password_);
    loginTrying_ = true;
    login.bOKClick();
}

void CliFrontEnd::ShowRestartWait() {
    if (options_.quiet) return;
    const TStatusDlg& status = program_.StatusDlg();
    const int waited = static_cast<int>(status.RestartWaitedMs() / 1000);
    const std::string line = "[info] waiting for the router to come back: " + std::to_string(waited) + " s of " +
                             std::to_string(status.RestartWaitSeconds()) + " s";
    const std::int64_t now = loop_.Now();
    if (lines_.Terminal()) {
        // Redrawn in place; the next line of the run takes its row.
        if (waited != waitShownSeconds_) lines_.Progress(line, false);
    } else if (waitShownSeconds_ < 0 || now - waitShownAt_ >= kWaitLineEveryMs) {
        lines_.Now(line + "\n");
        waitShownAt_ = now;
    }
    waitShownSeconds_ = waited;
}

void CliFrontEnd::Refused(const char* window) {
    report_.refusedBy = window;
    End(kExitUsage);
}

void CliFrontEnd::End(int status) {
    // The first decision wins: after End(1), a later End(2) leaves 1 in place, but
    // End(kExitInterrupted) replaces it.
    if (status_ < 0 || status == kExitInterrupted) status_ = status;
    phase_ = Phase::Ending;
    EndProgram();
}

void CliFrontEnd::EndProgram() {
    TLoginDlg& login = program_.LoginDlg();
    // The login is modal, so it is cancelled before the main window is closed beneath it.
    if (login.Visible()) login.bCancelClick();
    program_.ProductDlg().Close();
}

// The order sets the precedence: interruption, then a status decided here, then the program's own
// error exit, then a question answered No. The lines after the status check serve runs that the
// program ended by itself, and one with no sign of success counts as a failure.
int CliFrontEnd::Outcome() const {
    if (interruptedSeen_) return kExitInterrupted;
    if (status_ >= 0) return status_;
    if (program_.ProductDlg().ErrorExit()) return kExitFailure;
    if (op_.Refused()) return kExitRefused;
    if (succeeded_) return kExitSuccess;
    return kExitFailure;
}

void CliFrontEnd::PrintServerAddress() {
    const ServerAddress server = program_.StatusDlg().TFTPServerAddress();
    const char* how = "";
    switch (server.source) {
        case ServerAddress::Source::TelnetConnection: how = "this end of the telnet connection"; break;
        case ServerAddress::Source::RouteToRouter: how = "this end of the route to the router"; break;
        case ServerAddress::Source::HostName: how = "the first address of this PC's name"; break;
        case ServerAddress::Source::None: return;
    }
    Print("[info] the router fetches the files from " + server.address + " (" + how + ")\n");
}

void CliFrontEnd::OnStatusChanged() {
    TStatusDlg& status = program_.StatusDlg();
    const std::string& text = status.StatusTextView();
    if (text.size() < printedStatus_) printedStatus_ = 0;
    if (text.size() > printedStatus_) {
        if (!options_.quiet) lines_.Router(TerminalLines(text.substr(printedStatus_)));
        printedStatus_ = text.size();
    }
    for (int n = 1; n <= 5; ++n)
        if (status.ImageVisible(n) && n != marker_ && status.Visible()) {
            marker_ = n;
            Print("\n[" + std::to_string(n) + "/5] " + kSteps[n - 1] + "\n");
        }
}

void CliFrontEnd::OnProgressEvent(int event) {
    TProgressDlg& progress = program_.ProgressDlg();
    const auto e = static_cast<FormEvent>(event);
    if (e == FormEvent::Shown) {
        file_ = progress.FileName();
        fileStartMs_ = loop_.Now();
        lastPercentShown_ = -1;
    }
    if (file_.empty()) return;
    const std::int64_t max = progress.ProgressMax() > 0 ? progress.ProgressMax() : 1;
    const std::int64_t pos = progress.ProgressPosition();
    const int percent = static_cast<int>(pos * 100 / max);
    const double seconds = static_cast<double>(loop_.Now() - fileStartMs_) / 1000.0;
    auto line = [&] {
        char buf[256];
        const double rate = seconds > 0 ? static_cast<double>(pos) / 1024.0 / seconds : 0.0;
        std::snprintf(buf, sizeof buf, "[transfer] %s %3d%% %lld/%lld bytes %.1f KiB/s", file_.c_str(), percent,
                      static_cast<long long>(pos), static_cast<long long>(max), rate);
        return std::string(buf);
    };
    if (e == FormEvent::Hidden) {
        if (!options_.quiet) lines_.Progress(line(), true);
        report_.files.push_back({file_, static_cast<std::uint64_t>(pos), seconds});
        file_.clear();
        return;
    }
    if (lines_.Terminal()) {
        if (!options_.quiet) lines_.Progress(line(), false);
    } else if (percent / 25 != lastPercentShown_ / 25 || lastPercentShown_ < 0) {
        // Without a terminal, a line at the start and at each quarter.
        lastPercentShown_ = percent;
        if (!options_.quiet) lines_.Progress(line(), false);
    }
}
