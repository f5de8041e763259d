#pragma once
// The install status window on the virtual loop against the simulated router in-process,
// with the transfer and wait windows, a scripted operator, and a plain telnet channel that
// routes what the router prints as the console channel does. The test logs in itself (as the
// login window would) and then starts the sequence.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Router.h"
#include "Scenario.h"
#include "console/ChannelHost.h"
#include "console/ConnectionChoice.h"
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

// Telnet to the router, routing each received chunk as the console channel does.
class TelnetChannel : public DeviceChannel {
public:
    explicit TelnetChannel(EventLoop& loop) : socket_(loop) {
        socket_.OnConnect = [this] { connected_ = true; };
        socket_.OnDisconnect = [this] { connected_ = false; };
        socket_.OnError = [this](int) { connected_ = false; };
        socket_.OnRead = [this] { Route(TGlobalMethod::NormalizeLineEnds(socket_.Receive())); };
    }
    void Connect(const SocketAddress& to) { socket_.Connect(to); }
    void SetHost(ChannelHost* host) override { host_ = host; }
    void SendToDevice(const std::string& text) override { socket_.Send(text); }
    void CloseDeviceChannel() override {
        if (!connected_) return;
        socket_.Close();
        connected_ = false;  // the close is this side's own: its disconnect follows at once
    }
    bool TelnetConnected() const override { return connected_; }
    bool SerialOpen() const override { return false; }

    bool loginActive = true;
    std::string loginText;

private:
    void Route(const std::string& r) {
        if (loginActive || !host_) {
            loginText += r;
            return;
        }
        ChannelHost& h = *host_;
        h.Transcript() += r;
        const int st = h.InstState();
        if (h.FlashQueryPending()) {
            h.ShLoad() += r;
            h.ReplySnapshot() = h.ShLoad();
            const std::string& s = h.ShLoad();
            if (s.find('>') != std::string::npos && s.find(std::string(38, '-')) != std::string::npos) {
                const std::size_t done = s.find("Flash compaction successfully completed.");
                if (done != std::string::npos) {
                    const std::string piece = s.substr(0, s.find("completed.") + 10);
                    const std::size_t cut = piece.find_last_of("\r\n");
                    h.AppendStatusText("\r\n" + piece.substr(cut == std::string::npos ? 0 : cut + 1) + "\r\n");
                }
                h.SetFlashQueryPending(false);
                h.FlashInfoJudge();
                const std::string& after = h.ShLoad();
                const std::size_t gt = after.rfind('>');
                if (gt != std::string::npos && after.size() - gt - 1 > 2) h.AppendStatusText(after.substr(gt + 1));
            }
        } else if (h.Transferring()) {
            h.AppendStatusText(r);
            h.ResultText() += r;
            h.ReplySnapshot() = h.ResultText();
        } else if (st == RoutedState::stTransfer || h.Verifying()) {
            h.ShLoad() += r;
            h.ReplySnapshot() = h.ShLoad();
            h.ResultText() += r;
        } else if (st == RoutedState::stSecurityCheck || st == RoutedState::stSystemCheck ||
                   st == RoutedState::stListFiles) {
            h.ResultText() += r;
            h.ReplySnapshot() = h.ResultText();
        } else if (st == RoutedState::stVerifyInstall || st == RoutedState::stFileCheck) {
            h.ShLoad() += r;
            if (h.AwaitPrompt() && h.ShLoad().find('>') != std::string::npos) {
                h.SetAwaitPrompt(false);
                h.StartTimer2();
            }
        } else {
            h.AppendStatusText(r);
            h.ResultText() += r;
        }
    }

    TcpSocket socket_;
    ChannelHost* host_ = nullptr;
    bool connected_ = false;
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
    explicit Rig(const std::string& scenarioIni) : router(loop, Parse(scenarioIni)) {
        std::string error;
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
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
        channel.Connect(router.TelnetAddress());
        loop.RunUntilFor([&] { return channel.loginText.find("login: ") != std::string::npos; }, 5000);
        for (const std::string& line : {std::string("\r\n"), std::string("\r\n"), account.user + "\r\n",
                                        account.password + "\r\n"}) {
            loop.RunFor(1000);
            channel.SendToDevice(line);
        }
        loop.RunFor(1000);
        channel.SendToDevice("set port page=0\r\nset asyn page=0\r\n");
        loop.RunFor(1000);
        channel.loginActive = false;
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
    TelnetChannel channel{loop};
    Router router;
    TProgressDlg progress{loop, op, op};
    TStatusDlg status{loop, op, op, channel, plan, main};
    TCompactionDlg compaction{loop, clock, status};
};

}  // namespace rig
