// Which of the PC's addresses a peer reaches it at: the local end of a connection, and the
// local end of the route to an address. Loopback only.

#include <gtest/gtest.h>

#include <memory>

#include "platform/loop/VirtualLoop.h"
#include "platform/net/RouteAddress.h"
#include "platform/net/Socket.h"
#include "platform/net/TcpClient.h"

namespace {

TEST(LocalAddress, TheTelnetConnectionsOwnEndIsTheAddressThePeerSees) {
    for (const char* listenAt : {"127.0.0.1", "127.0.0.10"}) {
        SCOPED_TRACE(listenAt);
        VirtualLoop loop;
        TcpListener listener(loop);
        ASSERT_TRUE(listener.Listen(listenAt, 0));
        std::unique_ptr<TcpSocket> accepted;
        listener.OnAccept = [&](std::unique_ptr<TcpSocket> s) { accepted = std::move(s); };
        TcpClient client(loop);
        EXPECT_EQ(client.LocalAddress().ip, 0u) << "not connected yet";
        client.SetAddress(listenAt);
        client.SetPort(listener.LocalAddress().port);
        client.Open();
        ASSERT_TRUE(loop.RunUntilFor([&] { return client.Connected() && accepted; }, 10000));
        const std::uint32_t seen = accepted->PeerAddress().ip;
        EXPECT_NE(seen, 0u);
        EXPECT_EQ(client.LocalAddress().ip, seen);

        // The route to the listener's address ends at the same local address.
        std::uint32_t to = 0;
        ASSERT_TRUE(SocketAddress::ParseIp(listenAt, to));
        EXPECT_EQ(LocalAddressTowards(to), seen);

        client.Close();
        EXPECT_EQ(client.LocalAddress().ip, 0u) << "closed";
    }
}

TEST(LocalAddress, NoAddressNoRoute) { EXPECT_EQ(LocalAddressTowards(0), 0u); }

}  // namespace
