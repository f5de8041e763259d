#pragma once
// The install status window on the virtual loop against the simulated router in-process,
// with the transfer and wait windows, a scripted operator, and a plain telnet channel that
// routes what the router prints as the console channel does. The test logs in itself (as the
// login window would) and then starts the sequence.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "PtyConsole.h"
#include "Router.h"
#include "Scenario.h"
#include "console/ChannelHost.h"
#include "console/ConnectionChoice.h"
#include "console/ConsoleChannel.h"
#include "console/uGblMthod.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/Socket.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/DeviceChannel.h"
#include "sequence/LoginAccount.h"
#include "sequence/MainWindowLink.h"
#include "sequence/SequencePlan.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

namespace rig {

struct Plan : SequencePlan {
    std::string modelList = "VX500", version = "2.4.0", patchLevel = "1";
    std::string releaseFile, releaseFileSize, patchFile, patchFileSize, helpFile, helpFileSize, otherFiles,
        otherFileSize;
    bool keepOldFiles = false;
    std::string compactionTime, packageFolder, hostAddress = "127.0.0.1";
    std::string ModelList() const override { return modelList; }
    std::string Version() const override { return version; }
    std::string PatchLevel() const override { return patchLevel; }
    std::string ReleaseFile() const override { return releaseFile; }
    std::string ReleaseFileSize() const override { return releaseFileSize; }
    std::string PatchFile() const override { return patchFile; }
    std::string PatchFileSize() const override { return patchFileSize; }
    std::string HelpFile() const override { return helpFile; }
    std::string HelpFileSize() const override { return helpFileSize; }
    std::string OtherFiles() const override { return otherFiles; }
    std::string OtherFileSize() const override { return otherFileSize; }
    bool KeepOldFiles() const override { return keepOldFiles; }
    std::string CompactionTime() const override { return compactionTime; }
    std::string PackageFolder() const override { return packageFolder; }
    std::string HostAddress() const override { return hostAddress; }
};

// The main window as far as the status window sees it: the flags and a closing that asks the
// exit question unless the run failed.
struct MainWindow : MainWindowLink {
    explicit MainWindow(Dialogs& d) : dialogs(d) {}
    Dialogs& dialogs;
    bool errorExit = false, closeRefused = false, closed = false;
    void SetErrorExit() override { errorExit = true; }
    bool ErrorExit() const override { return errorExit; }
    bool CloseRefused() const override { return closeRefused; }
    void CloseMainWindow() override {
        if (!errorExit && !dialogs.Ask("Tessarine", "終了してもよろしいですか？")) {
            closeRefused = true;
            return;
        }
        closed = true;
    }
};

struct Account : LoginAccount, ConnectionChoice {
    std::string user = "manager", password = "friend", address = "127.0.0.2";
    int path = 0;
    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    int ControlPath() const override { return path; }
    std::string RouterAddress() const override { return address; }
};

// The console channel as the install sequence sees it, as the program links it; it counts
// what it sends, so that a serial run can tell when the router has it all.
class ChannelLink : public DeviceChannel {
public:
    explicit ChannelLink(ConsoleChannel& channel) : channel_(channel) {}
    std::uint64_t sent = 0;
    void SetHost(ChannelHost* host) override { channel_.SetHost(host); }
    void SendToDevice(const std::string& text) override {
        sent += text.size();
        channel_.SendToDevice(text);
    }
    void CloseDeviceChannel() override { channel_.CloseDeviceChannel(); }
    bool TelnetConnected() const override { return channel_.TelnetConnected(); }
    bool SerialOpen() const override { return channel_.SerialOpen(); }

private:
    ConsoleChannel& channel_;
};

// The login window as far as the channel sees it.
struct LoginTranscript : LoginCapture {
    bool active = true;
    std::string text;
    bool LoginActive() const override { return active; }
    void AppendLoginState(const std::string& t) override { text += t; }
    void StopLogin() override { active = false; }
};

inline std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

// A package folder in the temporary folder, removed at the end.
class PackageFolder {
public:
    PackageFolder() {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("mv_pkg_" + std::to_string(random()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    ~PackageFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        files[name] = bytes;
    }
    std::string Path() const { return dir_.string() + "/"; }
    std::map<std::string, std::string> files;

private:
    std::filesystem::path dir_;
};

struct Rig {
    // serial: the router's console on a pseudo-terminal, the serial path chosen.
    explicit Rig(const std::string& scenarioIni, bool serial = false) : router(loop, Parse(scenarioIni)) {
        std::string error;
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
        channel.SetConnectionChoice(&account);
        channel.SetLoginCapture(&login);
        channel.TelnetClient.SetPort(router.TelnetAddress().port);
        if (serial) {
            consolePath = package.Path() + "console";
            if (!router.OpenConsole(consolePath, error)) throw std::runtime_error(error);
            account.path = 1;
            channel.MyComm.SetMyCommName(consolePath);
            // Count what reaches the program, and hold the clock while bytes are under way.
            channel.MyComm.OnMyCommReceive = [this](TMyComm& c, const char* b, std::uint32_t n) {
                received += n;
                channel.MyCommReceive(c, b, n);
            };
            loop.SetInFlight([this] {
                const PtyConsole* console = router.Console();
                return link.sent != console->BytesIn() || console->BytesOut() != received || console->Pending() > 0;
            });
            status.Timer2.SetInterval(TStatusDlg::kStepSerialMs);
        }
        progress.TFTPsrv1.SetPort(0);
        progress.TFTPsrv1.SetBindAddress("127.0.0.1");
        progress.TFTPsrv1.OnStart = [this](TTFTPsrv& s) {
            if (s.Active()) router.SetTftpPort(s.LocalAddress().port);
        };
        progress.SetHost(&status);
        status.Windows.ProgressDlg = &progress;
        status.Windows.CompactionDlg = &compaction;
        status.Windows.Login = &account;
        status.Windows.Connection = &account;
        plan.packageFolder = package.Path();
    }

    static Scenario Parse(const std::string& ini) {
        Scenario sc;
        std::string error;
        if (!Scenario::Parse(ini, sc, error)) throw std::runtime_error("scenario: " + error);
        return sc;
    }

    // Logs in as the login window does, then shows the status window and starts Timer1.
    void Start() {
        if (account.path == 0) {
            channel.OpenTelnet(account.address);
            loop.RunUntilFor([&] { return login.text.find("login: ") != std::string::npos; }, 5000);
        } else {
            channel.OpenSerial();
            link.SendToDevice("log\r\n");
            loop.RunUntilFor([&] { return login.text.find("login: ") != std::string::npos; }, 5000);
        }
        for (const std::string& line : {std::string("\r\n"), std::string("\r\n"), account.user + "\r\n",
                                        account.password + "\r\n"}) {
            loop.RunFor(1000);
            link.SendToDevice(line);
        }
        loop.RunFor(1000);
        if (login.text.find("> ") == std::string::npos) throw std::runtime_error("login failed: " + login.text);
        link.SendToDevice("set port page=0\r\nset asyn page=0\r\n");
        loop.RunFor(1000);
        login.active = false;
        status.Show();
        screen().SetCursor(Cursor::HourGlass);
        status.Timer1.SetEnabled(true);
    }

    // Runs the install until it ends (success, failure, refusal) or the budget is spent.
    bool Run(std::int64_t maxMs = 4LL * 3600 * 1000) {
        return loop.RunUntilFor([&] { return !status.Visible() || status.bExitEnabled(); }, maxMs);
    }

    // What a logged-in session typed, passwords shown as "(password)".
    std::vector<std::string> Typed() const {
        std::vector<std::string> r;
        for (const auto& l : router.Received()) r.push_back(l.line);
        return r;
    }
    // The commands typed after the login's page settings, without empty lines.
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
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> r;
        for (const auto& b : op.Boxes()) r.push_back(b.text);
        return r;
    }
    Screen& screen() { return op; }

    VirtualLoop loop;
    ScriptedOperator op{&loop};
    FixedClock clock{LocalDateTime{2026, 12, 16, 9, 30, 0}};
    Plan plan;
    PackageFolder package;
    MainWindow main{op};
    Account account;
    LoginTranscript login;
    ConsoleChannel channel{loop, op};
    ChannelLink link{channel};
    std::string consolePath;
    std::uint64_t received = 0;
    Router router;
    TProgressDlg progress{loop, op, op};
    TStatusDlg status{loop, op, op, link, plan, main};
    TCompactionDlg compaction{loop, clock, status};
};

}  // namespace rig
