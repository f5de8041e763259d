// A real echo to 127.0.0.1 through each kind of ICMP socket the system allows this test.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/loop/PollLoop.h"
#include "platform/net/IcmpEcho_posix.h"

namespace {

// Sends one echo and runs the loop until its outcome arrives. The result is empty only if none
// came within 6 seconds.
std::optional<EchoResult> EchoOnce(PollLoop& loop, IcmpEcho& echo, const std::string& address) {
    std::optional<EchoResult> got;
    echo.Send(address, 5000, [&](const EchoResult& r) { got = r; });
    // The callback must not run inside Send, so a caller can finish its own work before the
    // outcome reaches it.
    EXPECT_FALSE(got) << "the outcome comes from the loop";
    bool expired = false;
    // A second longer than the echo's own limit of 5000, so a lost reply still arrives as a
    // timeout outcome and this guard fires only when no outcome is delivered.
    const auto timer = loop.AddTimer(loop.Now() + 6000, [&] { expired = true; });
    loop.RunUntil([&] { return got.has_value() || expired; });
    // The timer's lambda refers to a local, so it must be gone before the function returns.
    loop.CancelTimer(timer);
    return got;
}

TEST(IcmpEcho, Loopback127001AnswersThroughEachKindOfSocket) {
    for (IcmpSocketKind kind : {IcmpSocketKind::Ping, IcmpSocketKind::Raw, IcmpSocketKind::Any}) {
        const char* name = kind == IcmpSocketKind::Ping ? "ping socket" : kind == IcmpSocketKind::Raw ? "raw socket"
                                                                                                      : "either";
        SCOPED_TRACE(name);
        PollLoop loop;
        // Each kind gets its own loop and client. The client is declared after the loop it uses
        // and is therefore destroyed first.
        auto echo = CreatePosixIcmpEcho(loop, kind);
        auto got = EchoOnce(loop, *echo, "127.0.0.1");
        ASSERT_TRUE(got) << "no outcome at all";
        // rfind with position 0 tests for a prefix. A socket the system refuses says nothing about
        // the echo, so the kind is reported and passed over, while any other error fails below.
        if (got->outcome == EchoOutcome::Error && (got->text.rfind("Cannot open", 0) == 0 ||
                                                   got->text.rfind("ICMP echo needs", 0) == 0)) {
            std::printf("[  SKIPPED ] %s: %s\n", name, got->text.c_str());
            continue;
        }
        EXPECT_EQ(got->outcome, EchoOutcome::Reply) << got->text;
        // A second request on the same client: a new sequence, answered as well (on a raw
        // socket the first request's reply must not be taken for it, nor our own request).
        got = EchoOnce(loop, *echo, "127.000.000.001");
        // The octets padded with zeros must still be taken as 127.0.0.1.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->outcome, EchoOutcome::Reply) << got->text;
    }
}

TEST(IcmpEcho, ATextThatIsNoAddressIsAnErrorFromTheLoopAndCancelDropsTheAnswer) {
    PollLoop loop;
    auto echo = CreateSystemIcmpEcho(loop);
    auto got = EchoOnce(loop, *echo, "router");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->outcome, EchoOutcome::Error);

    bool called = false;
    echo->Send("127.0.0.1", 5000, [&](const EchoResult&) { called = true; });
    // Cancelled before the loop has run, so the outcome cannot have been delivered yet and must
    // now never be.
    echo->Cancel();
    bool expired = false;
    // 200 ms of running the loop gives a reply from loopback time to arrive, so a callback that
    // was not dropped would show.
    loop.AddTimer(loop.Now() + 200, [&] { expired = true; });
    loop.RunUntil([&] { return expired; });
    EXPECT_FALSE(called);
}

TEST(IcmpEcho, RefusedSocketsNameBothRemedies) {
    // The two error numbers differ, so the text can be traced: on Linux "Permission denied" is the
    // wording for EACCES, the first argument, and not for EPERM.
    const std::string text = IcmpSocketsRefusedText(EACCES, EPERM);
    EXPECT_NE(text.find("net.ipv4.ping_group_range"), std::string::npos) << text;
    EXPECT_NE(text.find("setcap cap_net_bind_service,cap_net_raw+ep"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
}

}  // namespace
