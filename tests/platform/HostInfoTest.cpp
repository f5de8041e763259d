#include "platform/net/HostInfo.h"

#include <gtest/gtest.h>

#include "platform/net/Socket.h"

TEST(HostInfo, ResolvesToTheFirstIPv4Address) {
    EXPECT_EQ(ResolveFirstIPv4("localhost"), "127.0.0.1");
    EXPECT_EQ(ResolveFirstIPv4("127.0.0.5"), "127.0.0.5");
    EXPECT_EQ(ResolveFirstIPv4(""), "0.0.0.0");
    // The host's own address is dotted decimal whatever the machine's network.
    std::uint32_t ip = 0;
    EXPECT_TRUE(SocketAddress::ParseIp(SystemHostInfo().FirstIPv4Address(), ip));
}
