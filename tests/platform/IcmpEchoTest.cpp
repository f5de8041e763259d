// A real echo to 127.0.0.1 through the system's echo facility (on POSIX through each kind of ICMP
// socket the system allows this test).

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/loop/PollLoop.h"
#include "platform/net/IcmpEcho.h"
#ifndef _WIN32
#include "platform/net/IcmpEcho_posix.h"
#endif

namespace {

// Loopback answers at once; the bounds are for a machine too busy to run the system's echo
// (under Wine, a helper process) in good time, and cost nothing when the answer comes.
constexpr int kEchoTimeoutMs = 30000;
constexpr int kWaitMs = kEchoTimeoutMs + 30000;

std::optional<EchoResult> EchoOnce(PollLoop& loop, IcmpEcho& echo, const std::string& address) {
    std::optional<EchoResult> got;
    echo.Send(address, kEchoTimeoutMs, [&](const EchoResult& r) { got = r; });
    EXPECT_FALSE(got) << "the outcome comes from the loop";
    bool expired = false;
    const auto timer = loop.AddTimer(loop.Now() + kWaitMs, [&] { expired = true; });
    loop.RunUntil([&] { return got.has_value() || expired; });
    loop.CancelTimer(timer);
    return got;
}

// Whether the outcome says that this user may send no echo at all (no test of the echo then).
bool EchoRefused(const EchoResult& r) {
    return r.outcome == EchoOutcome::Error &&
           (r.text.rfind("Cannot open", 0) == 0 || r.text.rfind("ICMP echo needs", 0) == 0);
}

// Two requests on one client: both answered (on a raw socket the first request's reply must
// not be taken for the second, nor our own request), the second to an address typed with zeros.
void ExpectTwoReplies(PollLoop& loop, IcmpEcho& echo) {
    for (const char* address : {"127.0.0.1", "127.000.000.001"}) {
        auto got = EchoOnce(loop, echo, address);
        ASSERT_TRUE(got) << "no outcome at all for " << address;
        EXPECT_EQ(got->outcome, EchoOutcome::Reply) << address << ": " << got->text;
    }
}

TEST(IcmpEcho, Loopback127001AnswersTheSystemsEcho) {
    PollLoop loop;
    auto echo = CreateSystemIcmpEcho(loop);
    auto first = EchoOnce(loop, *echo, "127.0.0.1");
    ASSERT_TRUE(first);
    if (EchoRefused(*first)) GTEST_SKIP() << first->text;
    ExpectTwoReplies(loop, *echo);
}

#ifndef _WIN32
TEST(IcmpEcho, Loopback127001AnswersThroughEachKindOfSocket) {
    int refused = 0;
    for (IcmpSocketKind kind : {IcmpSocketKind::Ping, IcmpSocketKind::Raw}) {
        const char* name = kind == IcmpSocketKind::Ping ? "ping socket" : "raw socket";
        SCOPED_TRACE(name);
        PollLoop loop;
        auto echo = CreatePosixIcmpEcho(loop, kind);
        auto got = EchoOnce(loop, *echo, "127.0.0.1");
        ASSERT_TRUE(got) << "no outcome at all";
        if (EchoRefused(*got)) {
            // Said, not skipped, while the other kind is still tested.
            std::printf("not tested here: the %s (%s)\n", name, got->text.c_str());
            ++refused;
            continue;
        }
        ExpectTwoReplies(loop, *echo);
    }
    if (refused == 2) GTEST_SKIP() << "this user may open neither kind of ICMP socket";
}
#endif

TEST(IcmpEcho, ATextThatIsNoAddressIsAnErrorFromTheLoopAndCancelDropsTheAnswer) {
    PollLoop loop;
    auto echo = CreateSystemIcmpEcho(loop);
    auto got = EchoOnce(loop, *echo, "router");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->outcome, EchoOutcome::Error);

    bool called = false;
    echo->Send("127.0.0.1", kEchoTimeoutMs, [&](const EchoResult&) { called = true; });
    echo->Cancel();
    bool expired = false;
    loop.AddTimer(loop.Now() + 200, [&] { expired = true; });
    loop.RunUntil([&] { return expired; });
    EXPECT_FALSE(called);
}

#ifndef _WIN32
TEST(IcmpEcho, RefusedSocketsNameBothRemedies) {
    const std::string text = IcmpSocketsRefusedText(EACCES, EPERM);
    EXPECT_NE(text.find("net.ipv4.ping_group_range"), std::string::npos) << text;
    EXPECT_NE(text.find("setcap cap_net_bind_service,cap_net_raw+ep"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
}
#endif

}  // namespace
