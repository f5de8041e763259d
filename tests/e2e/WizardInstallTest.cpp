// The whole program on the virtual clock against the simulated router in-process: the wizard
// from the package window through the connection window's echo check and the login window to
// the status window and the end of the install, on the lab ports the command line gives.

#include <gtest/gtest.h>

#include <memory>

#include "../app/ScriptedEcho.h"
#include "../app/TempFolder.h"
#include "Router.h"
#include "Scenario.h"
#include "app/Program.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uStartDlg.h"
#include "console/ConsoleChannel.h"
#include "console/uLoginDlg.h"
#include "platform/files/FileIO.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

namespace {

const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";

Scenario NormalRouter() {
    Scenario sc;
    std::string error;
    if (!Scenario::LoadFile(MORVANE_SOURCE_DIR "/examples/router/normal.ini", sc, error)) throw std::runtime_error(error);
    return sc;
}

struct WholeProgram {
    TempFolder startup, temp;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 16, 9, 30, 0}};
    // The PC's name resolves first to an address on another network, where nothing answers
    // (127.0.0.9 stands for it): the router must be told the address it reaches.
    FixedHostInfo host{"127.0.0.9"};
    ScriptedEcho echo{loop};
    AppServices services{loop, op, op, files, clock, host, &echo};
    Router router{loop, NormalRouter()};
    std::unique_ptr<Program> program;
    std::vector<std::string> errors;

    WholeProgram() {
        loop.SetErrorHandler([this](const std::string& text) { errors.push_back(text); });
        std::string error;
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
        StartupInfo info{{kExample}, startup.Path(), "", temp.Path()};
        // The lab ports: the router's telnet port, and any free port for the TFTP server,
        // which the router is told once the server runs.
        info.telnetPort = router.TelnetAddress().port;
        info.tftpPort = 0;
        program = std::make_unique<Program>(services, info);
        TTFTPsrv& server = program->ProgressDlg().TFTPsrv1;
        server.SetBindAddress("127.0.0.1");
        server.OnStart = [this](TTFTPsrv& s) {
            if (s.Active()) router.SetTftpPort(s.LocalAddress().port);
        };
        program->Start();
    }
    void Click(const std::function<void()>& handler) {
        loop.Invoke(handler);
        loop.RunPending();
    }
    TLoginDlg& login() { return *program->Windows().LoginDlg; }
    TStatusDlg& status() { return *program->Windows().StatusDlg; }
};

TEST(WizardInstall, FromThePackageWindowThroughTheLoginToTheEndOfTheInstall) {
    WholeProgram p;
    EXPECT_EQ(p.program->Channel().TelnetClient.Port(), p.router.TelnetAddress().port);
    p.Click([&] { p.program->ProductDlg().NextClick(); });
    p.Click([&] { p.program->StartDlg().bOKClick(); });
    TSelectDlg& select = p.program->SelectDlg();
    ASSERT_TRUE(select.Visible());

    // The operator types the password a moment after the login window shows, inside its modal
    // run, and presses OK.
    int loginShown = 0;
    p.login().Subscribe([&](FormEvent e) {
        if (e != FormEvent::Shown) return;
        ++loginShown;
        EXPECT_TRUE(p.login().Modal());
        EXPECT_TRUE(p.login().LoginActive());
        EXPECT_EQ(p.status().Timer2.Interval(), 1000);
        p.loop.AddTimer(p.loop.Now() + 800, [&] {
            p.login().SettxtUserPass("friend");
            p.login().bOKClick();
        });
    });
    p.op.Answer(MsgResult::Yes);  // restart now
    bool statusShown = false;
    p.status().Subscribe([&](FormEvent e) { statusShown = statusShown || e == FormEvent::Shown; });

    // The router stays silent once, then answers.
    p.echo.Then(EchoOutcome::TimedOut);
    p.echo.Then(EchoOutcome::Reply);
    select.SeteIPAddr("127.0.0.2");
    p.Click([&] { select.bOKClick(); });
    ASSERT_TRUE(p.loop.RunUntilFor(
        [&] { return statusShown && (p.status().bExitEnabled() || !p.status().Visible()); }, 4LL * 3600 * 1000));

    EXPECT_EQ(loginShown, 1);
    ASSERT_EQ(p.echo.Requests().size(), 2u);
    EXPECT_EQ(p.echo.Requests()[1].address, "127.0.0.2");
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    ASSERT_FALSE(p.op.Boxes().empty());
    EXPECT_EQ(p.op.Boxes().back().text, "バージョンアップが完了しました。");
    EXPECT_TRUE(p.status().Visible());
    EXPECT_FALSE(select.Visible()) << "the status window hides the connection window";
    EXPECT_FALSE(p.login().Visible()) << "and the login window";
    EXPECT_FALSE(p.login().LoginActive());
    EXPECT_EQ(p.router.Install().currentRelease, "vx5-240.rez");
    EXPECT_FALSE(p.program->Ended());

    // The exit button, then Yes: the program ends and leaves its status log.
    p.op.Answer(MsgResult::Yes);
    p.Click([&] { p.status().bExitClick(); });
    EXPECT_TRUE(p.program->Ended());
    EXPECT_TRUE(p.startup.Exists("261216_093000.log"));

    // The router fetched from this end of the telnet connection, and the log says so last.
    bool loaded = false;
    for (const auto& l : p.router.Received()) loaded = loaded || l.line == "load file=vx5-240.rez server=127.0.0.1 dest=flash";
    EXPECT_TRUE(loaded);
    const std::string log = p.startup.Read("261216_093000.log");
    const std::string last = "\r\nTFTPサーバのアドレス: 127.0.0.1 (Telnet接続のPC側アドレス)\r\n";
    // On Windows the log is in the system's code page, whose bytes are fewer than UTF-8's.
    const std::string written = ToSystemTextEncoding(last);
    ASSERT_GE(log.size(), written.size());
    EXPECT_EQ(log.substr(log.size() - written.size()), written);
}

}  // namespace
