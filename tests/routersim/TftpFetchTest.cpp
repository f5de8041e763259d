// The router's TFTP client against a hand-driven server socket, for what a well-behaved
// server never does: strangers, repeats and silence.

#include <gtest/gtest.h>

#include "TftpFetch.h"
#include "platform/loop/VirtualLoop.h"

namespace {

struct Packet {
    std::string bytes;
    SocketAddress from;
};

// A bare UDP socket on loopback that the test answers by hand.
struct Peer {
    explicit Peer(VirtualLoop& loop) : socket(loop) { socket.Open("127.0.0.1", 0); }
    bool Next(VirtualLoop& loop, Packet& p, std::int64_t maxMs = 60000) {
        char buf[700];
        bool got = false;
        loop.RunUntilFor(
            [&] {
                int n = socket.ReceiveFrom(buf, sizeof buf, p.from);
                if (n >= 0) {
                    p.bytes.assign(buf, static_cast<std::size_t>(n));
                    got = true;
                }
                return got;
            },
            maxMs);
        return got;
    }
    void Data(std::uint16_t block, const std::string& payload, const SocketAddress& to) {
        std::string pkt = std::string("\0\3", 2) + char(block >> 8) + char(block & 0xFF) + payload;
        socket.SendTo(pkt.data(), pkt.size(), to);
    }
    UdpSocket socket;
};

std::string Ack(std::uint16_t block) { return std::string("\0\4", 2) + char(block >> 8) + char(block & 0xFF); }

}  // namespace

TEST(TftpFetch, RequestsInOctetModeAndIgnoresStrangersAndRepeats) {
    VirtualLoop loop;
    Peer listen(loop), transfer(loop), stranger(loop);
    TftpFetch fetch(loop);
    fetch.SetTimeout(1000);
    fetch.SetRetries(3);
    bool done = false;
    TftpFetch::Result result;
    ASSERT_TRUE(fetch.Start(listen.socket.LocalAddress(), "vx.rez", [&](const TftpFetch::Result& r) {
        done = true;
        result = r;
    }));
    Packet p;
    ASSERT_TRUE(listen.Next(loop, p));
    EXPECT_EQ(p.bytes, std::string("\0\1vx.rez\0octet\0", 15));
    const SocketAddress client = p.from;

    transfer.Data(1, std::string(512, 'a'), client);
    ASSERT_TRUE(transfer.Next(loop, p));
    EXPECT_EQ(p.bytes, Ack(1));

    // Another port is told it has the wrong transfer ID; the transfer goes on.
    stranger.Data(2, "zz", client);
    ASSERT_TRUE(stranger.Next(loop, p));
    EXPECT_EQ(p.bytes.substr(0, 4), std::string("\0\5\0\5", 4));

    // A repeat of block 1 (our acknowledgement was lost) is acknowledged again.
    transfer.Data(1, std::string(512, 'a'), client);
    ASSERT_TRUE(transfer.Next(loop, p));
    EXPECT_EQ(p.bytes, Ack(1));

    transfer.Data(2, "end", client);
    ASSERT_TRUE(transfer.Next(loop, p));
    EXPECT_EQ(p.bytes, Ack(2));
    loop.RunUntilFor([&] { return done; }, 1000);
    ASSERT_TRUE(done);
    EXPECT_EQ(result.kind, TftpFetch::Result::Ok);
    EXPECT_EQ(result.size, 515);

    // The last block repeated after the end is acknowledged while the client lingers.
    transfer.Data(2, "end", client);
    ASSERT_TRUE(transfer.Next(loop, p, 500));
    EXPECT_EQ(p.bytes, Ack(2));
}

TEST(TftpFetch, SilentServerGetsTheRequestAgainThenNoResponse) {
    VirtualLoop loop;
    Peer listen(loop);
    TftpFetch fetch(loop);
    fetch.SetTimeout(2000);
    fetch.SetRetries(2);
    TftpFetch::Result result;
    bool done = false;
    const std::int64_t start = loop.Now();
    fetch.Start(listen.socket.LocalAddress(), "x", [&](const TftpFetch::Result& r) {
        result = r;
        done = true;
    });
    int requests = 0;
    Packet p;
    while (listen.Next(loop, p, 10000)) ++requests;
    loop.RunUntilFor([&] { return done; }, 10000);
    ASSERT_TRUE(done);
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(result.kind, TftpFetch::Result::NoResponse);
    EXPECT_EQ(loop.Now() - start, 6000);
}
