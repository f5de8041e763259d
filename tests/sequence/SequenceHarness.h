#pragma once
// A whole install sequence headless: the status window with its wait and transfer windows, the
// real console channel and a scripted operator on the virtual loop, against the simulated
// router in-process, over telnet (real loopback sockets) or over its serial console (a
// pseudo-terminal opened by the channel's serial port with its own threads).
//
//   seqtest::Harness h(seqtest::Path::Serial, "[router]\nrelease = 2.3.0\n");
//   h.plan.releaseFile = "vx5-240.rez";         // the install plan (seqtest::Plan)
//   h.package.Write("vx5-240.rez", bytes);      // files the transfer window serves
//   h.op.Answer(MsgResult::Yes);                // the operator's answers, in order
//   h.Start();                                  // login as the login window does, Timer1 on
//   h.RunUntilState(stFileCheck);  h.Run();     // run until a state / until the run ends
//   h.Commands(), h.op.Boxes(), h.main.statusLog, h.status.Ctx ...
//
// Start() does what the connection and login windows do before the sequence: Timer2's step
// period for the path (1000 ms IP, 1500 ms serial), the channel opened, the login lines typed
// one per period and judged, "set port page=0\r\nset asyn page=0\r\n" and their replies kept
// by the login until both prompts are back, the status window shown, the hourglass, Timer1
// enabled; LogInAfterRestart logs in again the same way while the status window awaits the
// router after a restart. The main window (seqtest::MainWindow) asks the exit
// question as the program's main window does and keeps, instead of writing files, what the
// logs would hold. On the serial path the loop waits in real time for bytes on their way
// through the port's threads before its clock jumps, so both paths run the same in virtual time.

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PackageFolder.h"
#include "PlanStandIn.h"
#include "PtyConsole.h"
#include "Router.h"
#include "Scenario.h"
#include "console/ConsoleChannel.h"
#include "console/uLoginDlg.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/ConsoleChannelLink.h"
#include "sequence/LoginAccount.h"
#include "sequence/MainWindowLink.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

namespace seqtest {

enum class Path { Telnet, Serial };
inline const char* PathName(Path p) { return p == Path::Telnet ? "telnet" : "serial"; }

// The program's main window as the status window reaches it: its flags and its closing with
// the exit question; what the two logs would hold instead of the files.
struct MainWindow : MainWindowLink {
    static constexpr const char* kExitCaption = "確認";
    static constexpr const char* kExitQuestion = "終了してもよろしいですか？";

    MainWindow(Dialogs& d, const RunRecord& r) : dialogs(d), record(r) {}
    Dialogs& dialogs;
    const RunRecord& record;
    bool errorExit = false, closeRefused = false, closed = false;
    bool logsWritten = false;
    std::string statusLog, debugLog;  // what the files would hold; empty: not written

    void SetErrorExit() override { errorExit = true; }
    bool ErrorExit() const override { return errorExit; }
    bool CloseRefused() const override { return closeRefused; }
    void CloseMainWindow() override {
        closeRefused = false;
        if (!errorExit &&
            !dialogs.Ask(kExitCaption, kExitQuestion, MsgIcon::Question, MsgResult::No)) {
            closeRefused = true;
            return;
        }
        if (!record.StatusText().empty()) {
            logsWritten = true;
            statusLog = record.StatusText();
            if (errorExit) debugLog = record.Transcript();
        }
        closed = true;
    }
};

// The connection window's choice and the login window's fields, and the login's capture of
// what the router prints while it types.
struct Login : LoginAccount, ConnectionChoice, LoginCapture {
    std::string user = "manager", password = "friend", address = "127.0.0.2";
    int path = 0;
    bool active = false;
    std::string state;  // LoginState

    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    int ControlPath() const override { return path; }
    std::string RouterAddress() const override { return address; }
    bool LoginActive() const override { return active; }
    void AppendLoginState(const std::string& text) override { state += text; }
    void StopLogin() override { active = false; }
};

// The channel link, counting what goes out on the serial line.
class CountingLink : public ConsoleChannelLink {
public:
    using ConsoleChannelLink::ConsoleChannelLink;
    void SendToDevice(const std::string& text) override {
        sent += text.size();
        ConsoleChannelLink::SendToDevice(text);
    }
    std::uint64_t sent = 0;
};

inline Scenario ParseScenario(const std::string& ini) {
    Scenario sc;
    std::string error;
    if (!Scenario::Parse(ini, sc, error)) throw std::runtime_error("scenario: " + error);
    return sc;
}

class Harness {
public:
    Harness(Path path, const std::string& scenarioIni) : path_(path), router(loop, ParseScenario(scenarioIni)) {
        plan.packageFolder = package.Path();
        login.path = path == Path::Telnet ? 0 : 1;
        channel.SetConnectionChoice(&login);
        channel.SetLoginCapture(&login);
        std::string error;
        if (path == Path::Telnet) {
            if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
            channel.TelnetClient.SetPort(router.TelnetAddress().port);
        } else {
            consolePath_ = std::filesystem::temp_directory_path().string() + "/mv_seq_console_" +
                           std::to_string(::getpid()) + "_" + std::to_string(++Serial());
            if (!router.OpenConsole(consolePath_, error)) throw std::runtime_error(error);
            channel.MyComm.SetMyCommName(consolePath_);
            // Count what the port hands over, then route it as the channel's own handler does.
            channel.MyComm.OnMyCommReceive = [this](TMyComm& s, const char* b, std::uint32_t n) {
                received_ += n;
                channel.MyCommReceive(s, b, n);
            };
            loop.SetInFlight([this] { return SerialInFlight(); });
        }
        // The transfer window serves the package on a free loopback port and tells the router.
        progress.TFTPsrv1.SetPort(0);
        progress.TFTPsrv1.SetBindAddress("127.0.0.1");
        progress.TFTPsrv1.OnStart = [this](TTFTPsrv& s) {
            if (s.Active()) router.SetTftpPort(s.LocalAddress().port);
        };
        progress.SetHost(&status);
        status.Windows.SelectDlg = &selectDlg;
        status.Windows.LoginDlg = &loginDlg;
        status.Windows.Connection = &login;
        status.Windows.Login = &login;
        status.Windows.ProgressDlg = &progress;
        status.Windows.CompactionDlg = &compaction;
        compaction.Subscribe([this](FormEvent e) {
            if (e == FormEvent::Shown) waitShown.push_back({loop.Now(), compaction.Label2(), compaction.Label3()});
            if (e == FormEvent::Hidden) waitHiddenAt.push_back(loop.Now());
        });
    }
    ~Harness() {
        channel.CloseDeviceChannel();
        loop.SetInFlight(nullptr);
    }

    // The step period the connection window sets, the login exchange, then the sequence.
    // False when the router did not accept the login.
    bool Start() {
        status.Timer2.SetInterval(Period());
        selectDlg.Show();
        loginDlg.Show();
        return LogIn(10 * 60 * 1000);
    }

    // After the restart, while the status window awaits the router: the login tried as
    // morvane-cli tries it, every tryMs, until the router takes it (true) or the wait is over.
    bool LogInAfterRestart(std::int64_t tryMs = 5000) {
        while (status.AwaitingRouter()) {
            loop.RunUntilFor([&] { return !status.AwaitingRouter(); }, tryMs);
            if (!status.AwaitingRouter()) break;
            ++loginTries;
            if (LogIn(TLoginDlg::kAnswerWaitMs, true)) return true;
        }
        return false;
    }
    int loginTries = 0;

    // The login exchange: the channel opened, the lines typed one per period and judged,
    // the page settings, then the status window shown and its Timer1 started. A router that
    // does not answer is waited for up to answerWaitMs after the last line. A try after the
    // restart gives up once the status window awaits the router no more (its wait ran out).
    bool LogIn(std::int64_t answerWaitMs, bool afterRestart = false) {
        auto givenUp = [&] { return afterRestart && !status.AwaitingRouter(); };
        const int period = Period();
        login.state.clear();
        login.active = true;
        std::string script;
        if (path_ == Path::Telnet) {
            channel.OpenTelnet(login.address);
            script = "\r\n\r\n" + login.user + "\r\n" + login.password + "\r\n";
        } else {
            channel.OpenSerial();
            Send("\r\n");
            script = "\r\rlog\r\n\r\n" + login.user + "\r\n" + login.password + "\r\n";
        }
        for (std::size_t from = 0; from < script.size();) {
            loop.RunFor(period);
            if (givenUp()) return false;
            const std::size_t end = script.find("\r\n", from) + 2;
            Send(script.substr(from, end - from));
            from = end;
        }
        loop.RunFor(period);
        // A slow line may still be printing the last prompt; a connection refused or dropped
        // brings nothing more.
        loop.RunUntilFor(
            [&] {
                return givenUp() || EndsIn(login.state, "> ") || EndsIn(login.state, ": ") ||
                       (path_ == Path::Telnet && !channel.TelnetConnected() && !channel.TelnetClient.Active());
            },
            answerWaitMs);
        const std::string& t = login.state;
        const char judged = t.empty() ? '\0' : t.size() == 1 ? t[0] : t[t.size() - 2];
        if (givenUp()) return false;
        if (judged != '>') {
            login.active = false;
            channel.CloseDeviceChannel();
            return false;
        }
        // The login keeps the page settings' replies and hands over once both prompts are back
        // (a router without them: after the login's quiet period).
        const std::size_t mark = login.state.size();
        Send("set port page=0\r\nset asyn page=0\r\n");
        loop.RunUntilFor([&] { return PromptLines(login.state.substr(mark)) >= 2 && EndsIn(login.state, "> "); },
                         TLoginDlg::kPageQuietMs);
        login.active = false;
        status.ShowStatusDlg();
        op.SetCursor(Cursor::HourGlass);
        if (shownAt < 0) shownAt = loop.Now();
        status.StartTimer1();
        return true;
    }

    // Runs until the sequence has ended (an ending enables bExit) or maxMs have passed.
    bool Run(std::int64_t maxMs = 6LL * 3600 * 1000) {
        return loop.RunUntilFor([&] { return status.bExitEnabled() || !status.Visible(); }, maxMs);
    }
    bool RunUntil(const std::function<bool()>& done, std::int64_t maxMs = 3600LL * 1000) {
        return loop.RunUntilFor([&] { return done() || status.bExitEnabled() || !status.Visible(); }, maxMs) &&
               done();
    }
    bool RunUntilState(int state, std::int64_t maxMs = 3600LL * 1000) {
        return RunUntil([&] { return status.Ctx.InstState == state; }, maxMs);
    }

    // The lines typed in the logged-in session after the login's page settings, empty lines
    // left out, the password as "(password)".
    std::vector<std::string> Commands() const {
        std::vector<std::string> r;
        bool started = false;
        for (const auto& l : router.Received()) {
            if (l.line == "set asyn page=0") {
                started = true;
                continue;
            }
            if (started && !l.line.empty()) r.push_back(l.line);
        }
        return r;
    }
    // Loop time at which a command was first received, or -1.
    std::int64_t ReceivedAt(const std::string& line) const {
        for (const auto& l : router.Received())
            if (l.line == line) return l.atMs;
        return -1;
    }

    VirtualLoop loop;
    ScriptedOperator op{&loop};
    FixedClock clock{LocalDateTime{2026, 12, 15, 1, 46, 50}};
    Plan plan;
    PackageFolder package;
    Login login;
    Form selectDlg{loop, "TSelectDlg"};
    Form loginDlg{loop, "TLoginDlg"};

private:
    Path path_;
    std::string consolePath_;
    std::uint64_t received_ = 0;

public:
    Router router;
    ConsoleChannel channel{loop, op};
    CountingLink link{channel};
    TProgressDlg progress{loop, op, op};
    TStatusDlg status{loop, op, op, link, plan, main};
    MainWindow main{op, status};
    TCompactionDlg compaction{loop, clock, status};
    std::int64_t shownAt = -1;  // loop time the status window was shown
    // Each showing of the wait window: when, and its two texts then; each hiding.
    struct WaitShown {
        std::int64_t atMs;
        std::string label2, label3;
    };
    std::vector<WaitShown> waitShown;
    std::vector<std::int64_t> waitHiddenAt;

private:
    static int& Serial() {
        static int n = 0;
        return n;
    }
    void Send(const std::string& text) { link.SendToDevice(text); }
    int Period() const { return path_ == Path::Telnet ? TStatusDlg::kStepIpMs : TStatusDlg::kStepSerialMs; }
    static int PromptLines(const std::string& t) {
        int n = 0;
        for (std::size_t from = 0; from <= t.size();) {
            std::size_t end = t.find("\r\n", from);
            if (end == std::string::npos) end = t.size();
            const std::size_t mark = t.find("> ", from);
            if (mark != std::string::npos && mark + 2 <= end) ++n;
            from = end + 2;
        }
        return n;
    }
    static bool EndsIn(const std::string& t, const char* end) {
        const std::size_t n = std::char_traits<char>::length(end);
        return t.size() >= n && t.compare(t.size() - n, n, end) == 0;
    }
    bool SerialInFlight() const {
        const PtyConsole* console = router.Console();
        if (!console || !channel.SerialOpen()) return false;
        return link.sent != console->BytesIn() || console->BytesOut() != received_ || console->Pending() > 0;
    }
};

}  // namespace seqtest
