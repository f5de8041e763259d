// The login window and the console channel against the simulated router, over telnet on
// loopback and over its serial console on a pseudo-terminal, in virtual time.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "PtyConsole.h"
#include "Router.h"
#include "Scenario.h"
#include "StandIns.h"
#include "console/uLoginDlg.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const std::string kPageOff = "set port page=0\r\nset asyn page=0\r\n";
const char kBase[] = "[router]\nproduct = VX500\n[user manager]\npassword = friend\nprivilege = Manager\n";

Scenario MakeScenario(const std::string& ini) {
    Scenario sc;
    std::string error;
    if (!Scenario::Parse(ini, sc, error)) throw std::runtime_error("scenario: " + error);
    return sc;
}

struct RouterLogin {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    ConsoleChannel channel{loop, op};
    TLoginDlg dlg{loop, op, op, channel};
    std::unique_ptr<Router> router;
    bool serial;
    std::string consolePath;
    std::uint64_t received = 0;  // bytes the serial port handed to the channel
    std::uint64_t sentBefore = 0;  // bytes the console had taken before this attempt

    RouterLogin(const std::string& ini, bool serialPath) : serial(serialPath) {
        router = std::make_unique<Router>(loop, MakeScenario(ini));
        std::string error;
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        dlg.SetConnectionChoice(&choice);
        dlg.SetLoginHost(&host);
        host.onShow = [this] { dlg.Hide(); };
        if (!serial) {
            if (!router->Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
            choice.address = "127.0.0.2";
            channel.TelnetClient.SetPort(router->TelnetAddress().port);
        } else {
            consolePath = ::testing::TempDir() + "login-console-" + std::to_string(::getpid());
            if (!router->OpenConsole(consolePath, error)) throw std::runtime_error(error);
            choice.path = 1;
            channel.MyComm.SetMyCommName(consolePath);
            channel.MyComm.OnMyCommReceive = [this](TMyComm& c, const char* b, std::uint32_t n) {
                received += n;
                channel.MyCommReceive(c, b, n);
            };
            // The serial port's threads are no loop peers: hold the clock while bytes of the
            // exchange are on their way in either direction.
            loop.SetInFlight([this] {
                const PtyConsole* console = router ? router->Console() : nullptr;
                if (!console || !channel.SerialOpen()) return false;
                return console->BytesIn() < ExpectedSent() || console->BytesOut() != received || console->Pending() > 0;
            });
        }
        dlg.SetLoginActive(true);
        dlg.Show();
    }
    ~RouterLogin() {
        loop.SetInFlight(nullptr);
        channel.CloseDeviceChannel();
    }
    // What the login has given the port in this attempt: CR LF, the lines so far, and the page
    // settings once it has sent them (before the status window shows: the hand-over waits for
    // their replies, so the clock must wait for them too).
    std::uint64_t ExpectedSent() const {
        return sentBefore + 2 + static_cast<std::uint64_t>(dlg.LoginCursor() - 1) +
               (dlg.PageSettingsSent() ? kPageOff.size() : 0);
    }
    void Ok(const std::string& user, const std::string& password) {
        if (serial) sentBefore = router->Console()->BytesIn();
        dlg.SettxtUserName(user);
        dlg.SettxtUserPass(password);
        loop.Invoke([&] { dlg.bOKClick(); });
    }
    void RunToJudgement() {
        loop.RunUntilFor([&] { return !dlg.Timer1.Enabled(); }, 20000);
        loop.RunFor(500);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : op.Boxes()) t.push_back(b.text);
        return t;
    }
    bool RouterGot(const std::string& line) const {
        for (const auto& r : router->Received())
            if (r.line == line) return true;
        return false;
    }
};

class LoginAgainstRouter : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(LoginAgainstRouter, LogsInAndTurnsThePagerOff) {
    RouterLogin t(kBase, GetParam());
    t.Ok("manager", "friend");
    t.RunToJudgement();
    EXPECT_TRUE(t.op.Boxes().empty()) << t.Texts()[0];
    EXPECT_EQ(t.host.statusShown, 1);
    EXPECT_EQ(t.host.timer1Starts, 1);
    const std::string& s = t.dlg.LoginState();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.substr(s.size() - 2), "> ") << s;
    EXPECT_TRUE(t.RouterGot("set port page=0"));
    EXPECT_TRUE(t.RouterGot("set asyn page=0"));
    EXPECT_EQ(t.host.transcript.rfind(s, 0), 0u) << "the transcript holds the login's text too";
    EXPECT_NE(t.dlg.PageReply().find("Operation successful."), std::string::npos)
        << "the page settings' replies are kept by the login";
    EXPECT_EQ(t.host.resultText, "") << "none of them for the install's first reply";
    EXPECT_EQ(t.host.endedOnError, 0);
}

TEST_P(LoginAgainstRouter, AWrongPasswordThenARetryInTheSameWindow) {
    RouterLogin t(kBase, GetParam());
    t.Ok("manager", "wrong");
    t.RunToJudgement();
    ASSERT_EQ(t.Texts(), std::vector<std::string>{TLoginDlg::kMessage4});
    EXPECT_TRUE(t.dlg.Visible());
    EXPECT_EQ(t.host.statusShown, 0);
    const std::string first = t.dlg.LoginState();

    t.Ok("manager", "friend");
    t.RunToJudgement();
    EXPECT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.host.statusShown, 1);
    EXPECT_EQ(t.dlg.LoginState().rfind(first, 0), 0u) << "the failed attempt's text stays in front";
}

TEST_P(LoginAgainstRouter, ALockedRouterClosesTheWindow) {
    RouterLogin t(std::string(kBase) + "[faults]\nlocked = yes\n", GetParam());
    t.Ok("manager", "friend");
    t.RunToJudgement();
    ASSERT_EQ(t.Texts(), std::vector<std::string>{TLoginDlg::kMessage3});
    EXPECT_EQ(t.op.Boxes()[0].caption, "ログインエラー");
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_FALSE(t.channel.TelnetConnected() || t.channel.SerialOpen());
}

TEST_P(LoginAgainstRouter, ARouterThatGoesAwayDuringTheLoginIsJudgedByTheLogin) {
    RouterLogin t(kBase, GetParam());
    t.Ok("manager", "friend");
    t.loop.RunFor(GetParam() ? 3200 : 2200);  // two lines typed
    // The hang-up reaches the channel from the serial port's receive thread: hold the clock in
    // real time until it has, or the next tick would overtake it.
    t.loop.SetInFlight([&t] {
        return t.serial && t.channel.SerialOpen() && t.host.transcript.find("Connection Lost") == std::string::npos;
    });
    t.router.reset();  // the connection closes; the console's line hangs up
    t.RunToJudgement();
    t.loop.RunFor(10000);
    // What the router said last was a login prompt: the Part's judgement of that is a failed
    // login, and the window stays for another try. No box of the channel, no ending.
    ASSERT_EQ(t.Texts(), std::vector<std::string>{TLoginDlg::kMessage4}) << t.dlg.LoginState();
    EXPECT_TRUE(t.dlg.Visible());
    EXPECT_TRUE(t.dlg.bOKEnabled());
    EXPECT_EQ(t.host.endedOnError, 0);
    EXPECT_EQ(t.host.timersStopped, 0);
    EXPECT_EQ(t.host.statusShown, 0);
    EXPECT_FALSE(t.channel.TelnetConnected() || t.channel.SerialOpen());
    EXPECT_NE(t.host.transcript.find("##===== Connection Lost ====="), std::string::npos) << t.host.transcript;
}

// Routers whose line ends or telnet bytes are their own: the login's judgement and the page
// settings' hand-over see the prompts as from a plain router (a go-ahead after "Password: "
// used to be the character the login judged).
TEST_P(LoginAgainstRouter, LineEndsAndTelnetBytesOfTheirOwn) {
    for (const char* faults : {"telnet_options = yes\ntelnet_go_ahead = yes\n", "line_ends = lf\nchunks = yes\n",
                               "line_ends = crcrlf\nchunks = yes\nseed = 3\n"}) {
        SCOPED_TRACE(faults);
        RouterLogin t(std::string(kBase) + "[faults]\n" + faults, GetParam());
        t.Ok("manager", "friend");
        t.RunToJudgement();
        EXPECT_TRUE(t.op.Boxes().empty()) << t.Texts()[0];
        EXPECT_EQ(t.host.statusShown, 1);
        const std::string& s = t.dlg.LoginState();
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s.substr(s.size() - 2), "> ") << s;
        EXPECT_EQ(s.find('\xFF'), std::string::npos);
        EXPECT_NE(t.dlg.PageReply().find("Operation successful.\r\n"), std::string::npos) << t.dlg.PageReply();
    }
}

// A router slow to check a password: its answer leaves seconds after the password line (and the
// line end it echoes at once). The login waits for it rather than judging the bare line end.
TEST_P(LoginAgainstRouter, ARouterSlowToCheckThePasswordIsWaitedFor) {
    struct SlowCase {
        int pauseMs;
        const char* password;
        const char* box;  // nullptr: logged in
    };
    const SlowCase cases[] = {
        {3000, "friend", nullptr},
        {8000, "friend", nullptr},
        {3000, "wrong", TLoginDlg::kMessage4},
    };
    for (const SlowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.pauseMs) + " ms, " + c.password);
        RouterLogin t(std::string(kBase) + "[faults]\npause_after = Password: \\n\npause = " +
                          std::to_string(c.pauseMs) + "\n",
                      GetParam());
        const std::int64_t interval = GetParam() ? 1500 : 1000;
        const std::int64_t passwordAt = t.loop.Now() + 4 * interval;
        std::int64_t judgedAt = -1;
        t.host.onShow = [&] {
            judgedAt = t.loop.Now();
            t.dlg.Hide();
        };
        t.op.OnBox = [&](const auto&) {
            if (judgedAt < 0) judgedAt = t.loop.Now();
        };
        t.Ok("manager", c.password);
        t.RunToJudgement();
        if (!c.box) {
            EXPECT_TRUE(t.op.Boxes().empty()) << t.Texts()[0] << t.dlg.LoginState();
            EXPECT_EQ(t.host.statusShown, 1);
            EXPECT_TRUE(t.RouterGot("set port page=0"));
        } else {
            EXPECT_EQ(t.Texts(), std::vector<std::string>{c.box}) << t.dlg.LoginState();
            EXPECT_EQ(t.host.statusShown, 0);
        }
        EXPECT_GE(judgedAt, passwordAt + c.pauseMs) << "not before the answer";
        // Well before the wait's 10 s bound; a few ticks of slack, since on the serial path the
        // port's threads hand the answer over when they get to run (slow under a sanitizer).
        EXPECT_LE(judgedAt, passwordAt + c.pauseMs + 4 * interval);
    }
}

TEST(LoginAgainstRouterTelnet, ADropAtThePageSettingsEndsTheLoginInsteadOfWaitingForever) {
    // The router hangs up at the page setting, the first command after the login, before the
    // status window has taken over: nothing to install over.
    RouterLogin t(std::string(kBase) + "[faults]\ndrop_at = set port\n", false);
    t.Ok("manager", "friend");
    t.RunToJudgement();
    t.loop.RunFor(2000);
    EXPECT_EQ(t.host.statusShown, 0);
    EXPECT_EQ(t.Texts(), std::vector<std::string>{TLoginDlg::kMessage1});
    EXPECT_EQ(t.host.timersStopped, 0);
    EXPECT_EQ(t.host.endedOnError, 0);
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_FALSE(t.channel.TelnetConnected());
}

INSTANTIATE_TEST_SUITE_P(Paths, LoginAgainstRouter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Serial" : "Telnet"; });

}  // namespace
