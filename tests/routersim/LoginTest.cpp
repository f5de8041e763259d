/*
 * Logs in to the simulated router over telnet and over its serial console, and checks the prompt
 * each attempt ends in and the lock that repeated failures bring. TelnetRouter joins a loop and a
 * listening router, and each Connect opens a new session on that router, so failures from separate
 * sessions add up. The console tests open a path on the router and type into it through a
 * PtyClient. Time moves as the tests run the loop, which is how a lock of ten minutes can run out
 * within a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "SimHarness.h"

using namespace sim;

namespace {

// Three failures lock the device for 600 seconds; the lock test counts on both numbers.
const char* const kBase = R"(
[router]
product = VX500
release = 2.3.0
patch = 01
lockout_after = 3
lockout_time = 600
[user manager]
password = friend
privilege = Manager
)";

// The loop is declared before the router because members are built in that order and the router's
// constructor needs it. A failed Listen throws, since gtest's ASSERT macros cannot be used in a
// constructor.
struct TelnetRouter {
    explicit TelnetRouter(const std::string& ini) : router(loop, MakeScenario(ini)) {
        std::string error;
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
    }
    std::unique_ptr<TcpClient> Connect() { return std::make_unique<TcpClient>(loop, router.TelnetAddress()); }
    VirtualLoop loop;
    Router router;
};

}  // namespace

TEST(RouterLogin, TelnetLoginEndsInThePromptOrAsksAgain) {
    TelnetRouter r(kBase);
    auto ok = r.Connect();
    std::string t = TelnetLogin(*ok, "manager", "friend");
    // Judged gives '>' when the text ends in a command prompt and ':' when the router is asking
    // for a login again.
    EXPECT_EQ(Judged(t), '>') << t;
    // "Manager > " is 10 characters long, so this checks that nothing follows the prompt.
    EXPECT_EQ(t.substr(t.size() - 10), "Manager > ");
    // The password is never echoed.
    EXPECT_EQ(t.find("friend"), std::string::npos);

    auto wrong = r.Connect();
    t = TelnetLogin(*wrong, "manager", "enemy");
    EXPECT_EQ(Judged(t), ':') << t;
    EXPECT_NE(t.find("Login incorrect"), std::string::npos);
    EXPECT_EQ(t.find("This device is locked"), std::string::npos);

    auto unknown = r.Connect();
    t = TelnetLogin(*unknown, "nobody", "friend");
    EXPECT_EQ(Judged(t), ':');
}

TEST(RouterLogin, ThirdFailureLocksTheDeviceUntilTheLockRunsOut) {
    TelnetRouter r(kBase);
    // Two failures, each on its own connection, stay below the limit of three and must not mention
    // a lock.
    for (int i = 0; i < 2; ++i) {
        auto c = r.Connect();
        EXPECT_EQ(TelnetLogin(*c, "manager", "bad").find("locked"), std::string::npos);
    }
    auto third = r.Connect();
    std::string t = TelnetLogin(*third, "manager", "bad");
    EXPECT_EQ(Judged(t), ':');
    EXPECT_NE(t.find("This device is locked"), std::string::npos);

    // Even the right password is refused while the lock lasts.
    auto locked = r.Connect();
    t = TelnetLogin(*locked, "manager", "friend");
    EXPECT_EQ(Judged(t), ':');
    EXPECT_NE(t.find("This device is locked"), std::string::npos);

    // Passes the whole lockout_time of 600 s, after which the right password works again.
    r.loop.RunFor(600 * 1000);
    auto later = r.Connect();
    EXPECT_EQ(Judged(TelnetLogin(*later, "manager", "friend")), '>');
}

TEST(RouterLogin, LockedFaultRefusesEveryLogin) {
    TelnetRouter r(std::string(kBase) + "[faults]\nlocked = yes\n");
    auto c = r.Connect();
    std::string t = TelnetLogin(*c, "manager", "friend");
    EXPECT_EQ(Judged(t), ':');
    EXPECT_NE(t.find("This device is locked"), std::string::npos);
}

TEST(RouterLogin, SerialConsoleLogsInAfterLog) {
    VirtualLoop loop;
    loop.SetIdleWait(50);
    Router router(loop, MakeScenario(kBase));
    const std::string path = ::testing::TempDir() + "routersim-console-" + std::to_string(::getpid());
    std::string error;
    ASSERT_TRUE(router.OpenConsole(path, error)) << error;
    PtyClient c(loop, path);

    // What the installer types over the serial port: CR LF at once, then its script.
    c.Send("\r\n");
    loop.RunFor(200);
    EXPECT_EQ(c.text, "") << "an idle console waits for \"log\"";
    std::string t = c.TypeLines({"\r\rlog\r\n", "\r\n", "manager\r\n", "friend\r\n"}, 1500);
    // TypeLines may return before the login is finished, so the prompt gets up to 2 s more.
    loop.RunUntilFor([&] { return Judged(c.text) == '>'; }, 2000);
    EXPECT_EQ(Judged(c.text), '>') << c.text;
    EXPECT_NE(c.text.find("login: "), std::string::npos);

    // Commands work on the console as on telnet.
    std::string reply = c.Command("sh flash");
    EXPECT_NE(reply.find("global operation"), std::string::npos) << reply;

    // A second run of the installer finds the console logged in; "log" starts a new login,
    // and a wrong password is judged a failure.
    c.Take();
    c.TypeLines({"\r\rlog\r\n", "\r\n", "manager\r\n", "wrong\r\n"}, 1500);
    loop.RunUntilFor([&] { return c.text.find("Login incorrect") != std::string::npos; }, 2000);
    EXPECT_EQ(Judged(c.text), ':') << c.text;

    // Two more failures lock the router, on the console as over telnet.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        c.Take();
        c.TypeLines({"\r\rlog\r\n", "\r\n", "manager\r\n", "wrong\r\n"}, 1500);
        // Looks for a login prompt only after "Password: ", as the one shown before it would end
        // the wait too early. While no password prompt has come, the inner find gives npos, the
        // outer one finds nothing and the wait goes on.
        loop.RunUntilFor([&] { return c.text.find("\r\nlogin: ", c.text.find("Password: ")) != std::string::npos; },
                         2000);
    }
    EXPECT_EQ(Judged(c.text), ':') << c.text;
    EXPECT_NE(c.text.find("This device is locked"), std::string::npos) << c.text;
}

TEST(RouterLogin, ConsoleLinkIsNotPutOverAnOrdinaryFile) {
    VirtualLoop loop;
    Router router(loop, MakeScenario(kBase));
    const std::string path = ::testing::TempDir() + "routersim-plain-" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::string error;
    // Opening the console must fail and leave a reason when the path is already taken by an
    // ordinary file.
    EXPECT_FALSE(router.OpenConsole(path, error));
    EXPECT_NE(error.find("not a symbolic link"), std::string::npos);
    std::remove(path.c_str());
}
