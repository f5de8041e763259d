// The telnet connection's client socket over loopback: its events, the Winsock numbers of its
// errors, and the address as typed.

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/loop/VirtualLoop.h"
#include "platform/net/DottedAddress.h"
#include "platform/net/Socket.h"
#include "platform/net/TcpClient.h"

namespace {

#ifndef _WIN32
// Callers see one set of numbers on every system. The mapping is not one to one: ECONNABORTED and
// EPIPE both become 10053, so it cannot be turned back.
TEST(TcpClientErrors, PosixNumbersBecomeWinsockNumbers) {
    const std::pair<int, int> map[] = {
        {ENETRESET, 10052}, {ECONNABORTED, 10053}, {ECONNRESET, 10054}, {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {EPIPE, 10053}, {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051},
        {EADDRNOTAVAIL, 10049}, {EWOULDBLOCK, 10035}, {ENOTCONN, 10057}, {0, 0},
        {ENOENT, ENOENT},  // no Winsock counterpart: passed on
    };
    for (auto [posix, winsock] : map) EXPECT_EQ(WinsockErrorCode(posix), winsock) << posix;
}
#else
TEST(TcpClientErrors, WinsockNumbersStayAsTheyAre) {
    for (int code : {10053, 10054, 10060, 10061, 11001, 0}) EXPECT_EQ(WinsockErrorCode(code), code);
}
#endif

// More lenient than SocketAddress::ParseIp, which refuses a part of four digits: here 0192 and
// 0001 are read as 192 and 1. The result has the first part in its highest byte.
TEST(TcpClientAddress, TypedAddressesAreDecimalWithLeadingZeros) {
    std::uint32_t ip = 0;
    ASSERT_TRUE(ParseDottedDecimal("127.000.000.010", ip));
    EXPECT_EQ(ip, (127u << 24) | 10u) << "010 is ten, not eight";
    ASSERT_TRUE(ParseDottedDecimal("0192.168.0001.1", ip));
    EXPECT_EQ(ip, (192u << 24) | (168u << 16) | (1u << 8) | 1u);
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1..2.3", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1.2.3.-4"})
        EXPECT_FALSE(ParseDottedDecimal(bad, ip)) << bad;
}

// Writes down a client's events in the order they come, with the received text kept apart, as its
// division into reads is not fixed. The handlers hold a pointer to this object, so it must stay
// where it is after Attach.
struct Events {
    std::vector<std::string> seen;
    std::string received;
    void Attach(TcpClient& c, bool consume = true) {
        c.OnConnect = [this](TcpClient&) { seen.push_back("connect"); };
        c.OnRead = [this](TcpClient& s) { received += s.ReceiveText(); };
        c.OnDisconnect = [this](TcpClient&) { seen.push_back("disconnect"); };
        c.OnError = [this, consume](TcpClient&, TErrorEvent kind, int& code) {
            seen.push_back("error " + std::to_string(kind) + " " + std::to_string(code));
            // The code is passed by reference, and setting it to 0 marks the error as dealt with.
            // Left as it is, the error goes on to the loop's error handler.
            if (consume) code = 0;
        };
    }
};

TEST(TcpClientEvents, ConnectReadAndACloseOfEitherSide) {
    VirtualLoop loop;
    // On 127.0.0.10, typed with a leading zero: an octal reading would go to 127.0.0.8.
    TcpListener listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.0.10", 0));
    std::unique_ptr<TcpSocket> server;
    listener.OnAccept = [&](std::unique_ptr<TcpSocket> s) { server = std::move(s); };

    TcpClient client(loop);
    // The telnet port is the default until SetPort is called.
    EXPECT_EQ(client.Port(), 23);
    Events ev;
    ev.Attach(client);
    client.SetAddress("127.0.0.010");
    client.SetPort(listener.LocalAddress().port);
    EXPECT_FALSE(client.SendText("early")) << "not connected yet: dropped";
    client.Open();
    // Active holds from Open on, while Connected has to wait for the loop.
    EXPECT_TRUE(client.Active());
    // Waits for both ends, since the accept and the client's connect event may come in either
    // order.
    loop.RunUntilFor([&] { return server && client.Connected(); }, 1000);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(ev.seen, std::vector<std::string>{"connect"});

    // Seven bytes, three of a telnet option command and four of text. Bytes above 127 and control
    // characters must pass unchanged.
    EXPECT_TRUE(client.SendText("\xff\xfd\x01 raw"));
    std::string serverGot;
    // Set after the send without losing anything, because the data is read only when the loop
    // runs.
    server->OnRead = [&] { serverGot += server->Receive(); };
    loop.RunUntilFor([&] { return serverGot.size() == 7; }, 1000);
    EXPECT_EQ(serverGot, "\xff\xfd\x01 raw");
    server->Send("login: ");
    loop.RunUntilFor([&] { return !ev.received.empty(); }, 1000);
    EXPECT_EQ(ev.received, "login: ");

    // Closing a connected client raises the disconnect event, as the peer's close does.
    client.Close();
    // No loop run lies between, so the event came from within Close itself.
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_FALSE(client.Active());

    // The same object connects again with the address and port it already has.
    client.Open();
    loop.RunUntilFor([&] { return client.Connected(); }, 1000);
    server.reset();
    loop.RunUntilFor([&] { return !client.Connected(); }, 1000);
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"connect", "disconnect", "connect", "disconnect"}));
}

TEST(TcpClientEvents, ClosingWhileConnectingRaisesNothing) {
    VirtualLoop loop;
    TcpListener listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    TcpClient client(loop);
    Events ev;
    ev.Attach(client);
    client.SetAddress("127.0.0.1");
    client.SetPort(listener.LocalAddress().port);
    client.Open();
    client.Close();
    // Gives a connect or disconnect event that was still on its way the time to appear.
    loop.RunFor(100);
    EXPECT_TRUE(ev.seen.empty());
}

TEST(TcpClientEvents, ErrorsComeFromTheLoopWithTheirKindAndAreThrownUnlessConsumed) {
    VirtualLoop loop;
    std::uint16_t freePort;
    {
        TcpListener gone(loop);
        ASSERT_TRUE(gone.Listen("127.0.0.1", 0));
        // The listener goes at the end of this block, which leaves a port that was just free and
        // has no listener.
        freePort = gone.LocalAddress().port;
    }
    std::vector<std::string> shown;
    loop.SetErrorHandler([&](const std::string& text) { shown.push_back(text); });

    TcpClient client(loop);
    Events ev;
    // Errors are recorded but not consumed, so they must reach the loop's error handler as well.
    ev.Attach(client, false);
    client.SetAddress("127.0.0.1");
    client.SetPort(freePort);
    client.Open();
    // Even a refusal that the system reports at once is held back until the loop runs, so a caller
    // never gets the event inside its own Open.
    EXPECT_TRUE(ev.seen.empty());
    loop.RunUntilFor([&] { return !ev.seen.empty(); }, 1000);
    // Kind 3 is the connect error, and the code is the Winsock number on Linux too.
    EXPECT_EQ(ev.seen, std::vector<std::string>{"error 3 10061"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("(10061), on connect"), std::string::npos) << shown[0];
    EXPECT_FALSE(client.Active());

    // A host text that is no address: reported as a connect error too, never inside Open.
    ev.seen.clear();
    client.SetAddress("router.example");
    client.Open();
    EXPECT_TRUE(ev.seen.empty());
    // The client counts as active until the loop has delivered the error, which then ends it.
    EXPECT_TRUE(client.Active());
    loop.RunPending();
    EXPECT_EQ(ev.seen, std::vector<std::string>{"error 3 11001"});
    EXPECT_FALSE(client.Active());
    // ... and a Close before the loop gets to it drops the report.
    ev.seen.clear();
    client.Open();
    client.Close();
    loop.RunPending();
    EXPECT_TRUE(ev.seen.empty());
}

}  // namespace
