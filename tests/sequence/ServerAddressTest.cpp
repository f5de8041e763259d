// The address the router is told to fetch the files from: by control path, from what is known.

#include "sequence/ServerAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Source = ServerAddress::Source;

constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) { return (a << 24) | (b << 16) | (c << 8) | d; }

struct ChoiceCase {
    const char* what;
    bool overSerial;
    // The PC's end of the telnet connection; 0 when there is none.
    std::uint32_t telnetLocal;
    const char* router;
    std::uint32_t routeEnd;  // what the route lookup gives; 0: no route
    std::string address;
    Source source;
    // Empty means that the route must not be looked up at all.
    std::vector<std::uint32_t> looked;  // the addresses the route was looked up for
};

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, TheAddressTheRouterReaches) {
    const ChoiceCase& c = GetParam();
    // The generated test names hold only an index, so a failure shows the case's description
    // through this trace.
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> looked;
    // Stands in for the route lookup: it answers with the case's fixed end and records each
    // address asked for.
    const auto route = [&](std::uint32_t to) {
        looked.push_back(to);
        return c.routeEnd;
    };
    // The first address of the PC's name is on the Wi-Fi; the router hangs on the cable.
    const ServerAddress got = ChooseServerAddress(c.overSerial, c.telnetLocal, c.router, "172.16.5.9", route);
    EXPECT_EQ(got.address, c.address);
    EXPECT_EQ(got.source, c.source);
    // Comparing the whole list also catches a lookup that was not needed or was made twice.
    EXPECT_EQ(looked, c.looked);
}

// The leading zeros case expects 010 to be read as decimal 10, not octal 8. The last two cases
// keep a usable route end, so falling back to the host name must come from the router address
// being empty or incomplete, not from a failed lookup.
INSTANTIATE_TEST_SUITE_P(
    Paths, Choice,
    testing::Values(
        ChoiceCase{"telnet: the connection's own end", false, Ip(192, 168, 1, 20), "192.168.1.1", Ip(10, 0, 0, 1),
                   "192.168.1.20", Source::TelnetConnection, {}},
        ChoiceCase{"telnet not connected: the route", false, 0, "192.168.1.1", Ip(192, 168, 1, 20), "192.168.1.20",
                   Source::RouteToRouter, {Ip(192, 168, 1, 1)}},
        ChoiceCase{"serial: the route to the router, typed with leading zeros", true, 0, "192.168.001.010",
                   Ip(192, 168, 1, 20), "192.168.1.20", Source::RouteToRouter, {Ip(192, 168, 1, 10)}},
        ChoiceCase{"serial: a telnet end left over does not count", true, Ip(10, 1, 1, 1), "192.168.1.1",
                   Ip(192, 168, 1, 20), "192.168.1.20", Source::RouteToRouter, {Ip(192, 168, 1, 1)}},
        ChoiceCase{"serial, no route: the first address of the PC's name", true, 0, "192.168.1.1", 0, "172.16.5.9",
                   Source::HostName, {Ip(192, 168, 1, 1)}},
        ChoiceCase{"serial, no router address: the PC's name", true, 0, "", Ip(192, 168, 1, 20), "172.16.5.9",
                   Source::HostName, {}},
        ChoiceCase{"serial, an address that is none: the PC's name", true, 0, "192.168.1", Ip(192, 168, 1, 20),
                   "172.16.5.9", Source::HostName, {}}),
    [](const testing::TestParamInfo<ChoiceCase>& i) { return "case" + std::to_string(i.index); });

TEST(ServerAddressLog, TheStatusLogLineNamesTheAddressAndHowItWasFound) {
    EXPECT_EQ(ServerAddressLogLine({"192.168.1.20", Source::TelnetConnection}),
              "TFTPサーバのアドレス: 192.168.1.20 (Telnet接続のPC側アドレス)\r\n");
    EXPECT_EQ(ServerAddressLogLine({"192.168.1.20", Source::RouteToRouter}),
              "TFTPサーバのアドレス: 192.168.1.20 (対象機器への経路のPC側アドレス)\r\n");
    EXPECT_EQ(ServerAddressLogLine({"0.0.0.0", Source::HostName}),
              "TFTPサーバのアドレス: 0.0.0.0 (PCのホスト名の最初のアドレス)\r\n");
    EXPECT_EQ(ServerAddressLogLine({}), "") << "none chosen: no line";
}

}  // namespace
