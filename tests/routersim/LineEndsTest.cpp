// Strict line ends: the simulated router takes a line only when it ends in CR LF, so that an
// installer sending a wrong line end fails every test that drives it.

#include <gtest/gtest.h>

#include "SimHarness.h"

using namespace sim;

namespace {

const char* const kBase = "[router]\nproduct = VX500\n[user manager]\npassword = friend\n";

TEST(RouterLineEnds, OnlyCrLfEndsACommandLine) {
    const struct {
        const char* what;
        std::string typed;  // after a good "sh sys" is cut short, what follows shows the end
        bool executed;
        const char* ending;
    } cases[] = {
        {"CR LF", "sh sys\r\n", true, ""},
        {"CR LF in two pieces", "sh sys\r", true, ""},  // the LF follows below
        {"a lone LF", "sh sys\n", false, "LF"},
        {"a lone CR, then the next command", "sh sys\rsh flash\r\n", false, "CR and byte 73"},
        {"telnet's CR NUL", std::string("sh sys\r\0", 8), false, "CR and byte 00"},
        {"LF CR", "sh sys\n\r\n", false, "LF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedIn r(kBase);
        ASSERT_TRUE(r.router.StrictLineEnds()) << "strict unless a person's terminal asks otherwise";
        const std::size_t before = r.router.Received().size();
        r.client->Take();
        r.client->Send(c.typed);
        if (c.typed == "sh sys\r") {
            r.loop.RunFor(100);
            r.client->Send("\n");
        }
        r.client->WaitFor("Manager > ");
        r.loop.RunFor(500);
        const std::string reply = r.client->Take();
        EXPECT_EQ(reply.find("Release Version") != std::string::npos, c.executed) << reply;
        bool recorded = false;
        for (std::size_t i = before; i < r.router.Received().size(); ++i)
            recorded |= r.router.Received()[i].line == "sh sys";
        EXPECT_EQ(recorded, c.executed);
        if (c.executed) {
            EXPECT_TRUE(r.router.Refused().empty());
            continue;
        }
        ASSERT_EQ(r.router.Refused().size(), 1u);
        EXPECT_EQ(r.router.Refused()[0].line, "sh sys");
        EXPECT_EQ(r.router.Refused()[0].ending, c.ending);
        EXPECT_NE(reply.find("Error: Line not ended by CR LF, ignored.\r\n\r\nManager > "), std::string::npos) << reply;
    }
}

TEST(RouterLineEnds, ALoginLineWithAWrongEndIsRefusedAndAskedAgain) {
    VirtualLoop loop;
    Router router(loop, MakeScenario(kBase));
    std::string error;
    ASSERT_TRUE(router.Listen("127.0.0.2", 0, error)) << error;
    TcpClient c(loop, router.TelnetAddress());
    const std::string t = c.TypeLines({"\r\n", "manager\r\n", "friend\n", "friend\r\n"}, 1000);
    // The password with a lone LF is not tried; the one after it logs in.
    EXPECT_EQ(Judged(t), '>') << t;
    EXPECT_NE(t.find("Error: Line not ended by CR LF, ignored.\r\n\r\nPassword: "), std::string::npos) << t;
    ASSERT_EQ(router.Refused().size(), 1u);
    EXPECT_EQ(router.Refused()[0].line, "(password)") << "a password is never kept";
    EXPECT_EQ(router.Refused()[0].ending, "LF");
    EXPECT_EQ(router.Logins("manager"), 1);
}

TEST(RouterLineEnds, LenientRouterTakesAnyLineEnd) {
    LoggedIn r(kBase);
    r.router.SetStrictLineEnds(false);
    for (const char* typed : {"sh sys\n", "sh sys\r", "sh sys\r\n"}) {
        r.client->Take();
        r.client->Send(typed);
        ASSERT_TRUE(r.client->WaitFor("Release Version")) << typed;
        r.client->WaitFor("Manager > ");
        r.loop.RunFor(200);
    }
    EXPECT_TRUE(r.router.Refused().empty());
}

}  // namespace
