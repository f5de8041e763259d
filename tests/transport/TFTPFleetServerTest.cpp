// The fleet's TFTP port: several installs' servers on one port, each router's datagrams going
// to the server that waits for that router, on a VirtualLoop with peers on 127.0.0.2 and up.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "tests/NetQuirks.h"
#include "tests/transport/TFTPFixture.h"
#include "transport/TFTPFleetServer.h"

using namespace tftptest;

namespace {

using Strings = std::vector<std::string>;

// A router's TFTP client on an address of its own; it records every DATA block it gets in the
// fleet-wide order `trace`.
class Peer {
public:
    // Ack answers each DATA block, Silent takes blocks without a word so that the server has to
    // repeat them, and ErrorAfterFirst answers DATA with an ERROR packet, which ends the transfer
    // at block 1.
    enum class Mode { Ack, Silent, ErrorAfterFirst };

    // Port 0 lets the system pick a free port, so several peers can share one IP address. The
    // trace is held by reference and must stay alive while the loop can still call Read.
    Peer(EventLoop& loop, const std::string& ip, int id, std::vector<std::pair<int, int>>& trace)
        : socket_(loop), id_(id), trace_(trace) {
        EXPECT_TRUE(socket_.Open(ip, 0)) << ip;
        socket_.OnReadable = [this] { Read(); };
    }
    void Send(const std::string& bytes, const SocketAddress& to) { socket_.SendTo(bytes.data(), bytes.size(), to); }
    SocketAddress Address() const { return socket_.LocalAddress(); }

    Mode mode = Mode::Ack;
    std::string content;
    std::vector<std::string> others;  // packets other than DATA
    // Filled for every packet received, DATA or not, so an empty list proves that nothing at all
    // was sent to this peer.
    std::vector<SocketAddress> sources;

private:
    void Read() {
        std::uint8_t buf[2048];
        SocketAddress from;
        const int n = socket_.ReceiveFrom(buf, sizeof buf, from);
        if (n < 0) return;
        const std::string p(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
        sources.push_back(from);
        if (n < 4 || Op(p) != 3) {
            others.push_back(p);
            return;
        }
        // Recorded before the mode is looked at, so repeated and unanswered blocks count too.
        trace_.push_back({id_, Block(p)});
        if (mode == Mode::Silent) return;
        if (mode == Mode::ErrorAfterFirst) {
            Send(ErrorPacket(3, "Disk full"), from);
            return;
        }
        // A repeated block is acknowledged again but its bytes are added only once. The counter
        // never goes back to 1, so a peer can collect one file only; a second download needs a new
        // Peer.
        if (Block(p) == expected_) {
            content.append(p, 4);
            ++expected_;
        }
        Send(Ack(Block(p)), from);
    }
    UdpSocket socket_;
    int id_;
    std::vector<std::pair<int, int>>& trace_;
    std::uint16_t expected_ = 1;
};

// Sets up one shared port with three lanes, each a TTFTPsrv tied to one router address, and one
// Peer per address. A peer sends its request to the shared port, the fleet hands it to the lane of
// the sender's address, and the results show up in laneEvents, trace and log. The plain server of
// the base fixture is configured but not started.
class TFTPFleetTest : public TFTPTest {
protected:
    static constexpr int kRouters = 3;

    void SetUp() override {
        TFTPTest::SetUp();
        // The fleet tells routers apart by their addresses.
        if (!netquirks::LoopbackSourceKept(RouterIp(1)))
            GTEST_SKIP() << "datagrams from " << RouterIp(1) << " arrive from another address here";
        fleet.OnLog = [this](const std::string& line) { log.push_back(line); };
        // Port 0 again, so the real port is known only after Open; the tests must send to the
        // address read back here.
        ASSERT_EQ(fleet.Open("127.0.0.1", 0), 0);
        port = fleet.LocalAddress();
        for (int i = 0; i < kRouters; ++i) {
            const std::string ip = RouterIp(i);
            std::uint32_t addr = 0;
            ASSERT_TRUE(SocketAddress::ParseIp(ip, addr));
            fleet.AddRouter(addr);
            auto lane = std::make_unique<TTFTPsrv>(loop);
            lane->SetSharedPort(&fleet);
            lane->SetClientAddress(addr);
            lane->SetRootPath(dir_.string() + "/");
            // The callbacks keep this reference after the loop has moved on. It stays valid
            // because laneEvents is a fixed array whose elements never move, unlike those of a
            // growing vector.
            Strings& mine = laneEvents[i];
            // Each event starts with the virtual time in milliseconds, so the tests can compare
            // exact strings such as "10000 retry 1".
            auto note = [this, &mine](const std::string& what) { mine.push_back(std::to_string(loop.Now()) + " " + what); };
            lane->OnError = [note](TTFTPsrv&, int code, const std::string& msg) {
                note("error " + std::to_string(code) + " " + msg);
            };
            lane->OnProgress = [note](TTFTPsrv&, std::uint32_t n) { note("progress " + std::to_string(n)); };
            lane->OnTimeout = [note](TTFTPsrv&) { note("timeout"); };
            lane->OnRetry = [note](TTFTPsrv&, int n) { note("retry " + std::to_string(n)); };
            lane->OnTransferStart = [note](TTFTPsrv&) { note("transfer start"); };
            lane->OnTransferFinish = [note](TTFTPsrv&) { note("transfer finish"); };
            // Neither OnStart nor OnStop is hooked, so starting or stopping a lane leaves
            // laneEvents empty, and a test may take an empty list to mean that no transfer took
            // place.
            lane->Start();
            ASSERT_TRUE(lane->Active());
            lanes.push_back(std::move(lane));
            peers.push_back(std::make_unique<Peer>(loop, ip, i, trace));
        }
    }
    // The lanes stop first so that no served file is still open when the base class deletes the
    // folder. This also runs after a skipped SetUp, when there are no lanes yet.
    void TearDown() override {
        for (auto& lane : lanes) lane->Stop();
        TFTPTest::TearDown();
    }
    static std::string RouterIp(int i) { return "127.0.0." + std::to_string(2 + i); }

    // Declared before the lanes, which hold a pointer to it, and therefore destroyed after them.
    TFTPFleetServer fleet{loop};
    SocketAddress port;
    std::vector<std::unique_ptr<TTFTPsrv>> lanes;
    std::vector<std::unique_ptr<Peer>> peers;
    Strings laneEvents[kRouters];
    std::vector<std::pair<int, int>> trace;  // (router, block) in the order the DATA arrived
    Strings log;
};

TEST_F(TFTPFleetTest, TransfersToSeveralRoutersInterleaveAndEachGetsItsOwnFile) {
    // The sizes cover three endings: 3000 bytes make five full blocks and one of 440, 1501 end
    // with a block of 477, and 2048 fill four blocks exactly, so an empty fifth has to mark the
    // end.
    const std::string files[kRouters] = {Pattern(3000), Pattern(1500) + "x", Pattern(512 * 4)};
    for (int i = 0; i < kRouters; ++i) Write("fw" + std::to_string(i) + ".rez", files[i]);
    for (int i = 0; i < kRouters; ++i) peers[i]->Send(Rrq("fw" + std::to_string(i) + ".rez"), port);
    Settle();

    for (int i = 0; i < kRouters; ++i) {
        EXPECT_EQ(peers[i]->content, files[i]) << i;
        // Everything came from the one port.
        for (const SocketAddress& from : peers[i]->sources) EXPECT_EQ(from, port);
        EXPECT_TRUE(peers[i]->others.empty());
    }
    EXPECT_EQ(laneEvents[1], (Strings{"0 transfer start", "0 progress 512", "0 progress 1024", "0 progress 1501",
                                      "0 transfer finish"}));
    EXPECT_EQ(laneEvents[2].size(), 2u + 5u);  // blocks of 512, 512, 512, 512 and 0
    // Lock-step per router, but the routers take turns: every router had its first block
    // before any had its last.
    std::size_t firstLast = trace.size();
    std::size_t lastFirst = 0;
    for (int i = 0; i < kRouters; ++i) {
        // These start values make a router without any block fail the test: its first would stay
        // at trace.size(), which ends up in lastFirst and cannot be less than firstLast.
        std::size_t first = trace.size(), last = 0;
        for (std::size_t k = 0; k < trace.size(); ++k) {
            if (trace[k].first != i) continue;
            first = std::min(first, k);
            last = k;
        }
        firstLast = std::min(firstLast, last);
        lastFirst = std::max(lastFirst, first);
    }
    // With strict turns the first blocks sit at 0, 1 and 2 and the shortest file, three blocks
    // long, ends at about 7. Serving one router after another would put the last router's first
    // block behind another's last one.
    EXPECT_LT(lastFirst, firstLast);
    EXPECT_TRUE(log.empty());
}

TEST_F(TFTPFleetTest, EachInstallSeesOnlyItsOwnTimeOutAndErrors) {
    for (int i = 0; i < kRouters; ++i) Write("fw" + std::to_string(i) + ".rez", Pattern(2000));
    peers[0]->mode = Peer::Mode::Silent;
    peers[2]->mode = Peer::Mode::ErrorAfterFirst;
    for (int i = 0; i < kRouters; ++i) peers[i]->Send(Rrq("fw" + std::to_string(i) + ".rez"), port);
    Settle();

    // The block goes out at 0 and again at each of the four retries, 10 seconds apart; the fifth
    // silent period ends in the time-out. Progress 512 appears although nothing was acknowledged,
    // and "transfer finish" also follows a failure, so it does not mean success.
    EXPECT_EQ(laneEvents[0], (Strings{"0 transfer start", "0 progress 512", "10000 retry 1", "20000 retry 2",
                                      "30000 retry 3", "40000 retry 4", "50000 timeout", "50000 transfer finish"}));
    EXPECT_EQ(peers[1]->content, Pattern(2000));
    EXPECT_EQ(laneEvents[1].back(), "0 transfer finish");
    // The event carries code 0; the router's own code, 3, appears only in the text.
    EXPECT_EQ(laneEvents[2], (Strings{"0 transfer start", "0 progress 512",
                                      "0 error 0 File transfer failed with TFTP error 3, Disk full.",
                                      "0 transfer finish"}));
    // The silent router got its block five times, nobody else more than once.
    int silentBlocks = 0;
    for (auto& [router, block] : trace) silentBlocks += router == 0;
    EXPECT_EQ(silentBlocks, 5);
    // Five sends of one block to the silent router, four blocks for 2000 bytes (3 * 512 + 464) to
    // the second, and one to the router that reported an error.
    EXPECT_EQ(trace.size(), 5u + 4u + 1u);
}

TEST_F(TFTPFleetTest, ADuplicateReadRequestDuringATransferChangesNothing) {
    Write("fw.rez", Pattern(1200));
    // Same address as router 0 but another port; the id 9 would tell its blocks apart in the
    // trace.
    Peer newPort(loop, RouterIp(0), 9, trace);
    peers[0]->Send(Rrq("fw.rez"), port);
    // The router asks again from a new port while its transfer runs.
    newPort.Send(Rrq("fw.rez"), port);
    Settle();

    EXPECT_EQ(peers[0]->content, Pattern(1200));
    EXPECT_EQ(laneEvents[0], (Strings{"0 transfer start", "0 progress 512", "0 progress 1024", "0 progress 1200",
                                      "0 transfer finish"}));
    // Not even a refusal was sent: the extra request is dropped without reply or log line.
    EXPECT_TRUE(newPort.sources.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(TFTPFleetTest, ReadRequestsFromAddressesNobodyWaitsForAreRefusedAndLogged) {
    Write("fw.rez", Pattern(100));
    std::uint32_t idle = 0;
    ASSERT_TRUE(SocketAddress::ParseIp("127.0.0.9", idle));
    fleet.AddRouter(idle);  // in the fleet, but its install waits for nothing
    lanes[1]->Stop();       // its install has closed its transfer window

    Peer stranger(loop, "127.0.0.50", 50, trace);
    Peer notWaiting(loop, "127.0.0.9", 9, trace);
    // The log is checked by index below, so the order of these sends matters. The stray ACK must
    // add neither a reply nor a log line.
    stranger.Send(Rrq("fw.rez"), port);
    stranger.Send(Ack(1), port);  // anything but a read request gets no reply
    notWaiting.Send(Rrq("fw.rez"), port);
    peers[1]->Send(Rrq("fw.rez"), port);
    Settle();

    const std::string refused = ErrorPacket(2, "File access violation");
    EXPECT_EQ(stranger.others, Strings{refused});
    EXPECT_EQ(notWaiting.others, Strings{refused});
    EXPECT_EQ(peers[1]->others, Strings{refused});
    EXPECT_TRUE(trace.empty());
    for (const Strings& events : laneEvents) EXPECT_TRUE(events.empty());
    ASSERT_EQ(log.size(), 3u);
    // The colon closes the address, so that a longer one with the same beginning cannot match.
    EXPECT_NE(log[0].find("\"fw.rez\" from 127.0.0.50:"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("no router of the fleet"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("127.0.0.9:"), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("not waiting"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find(RouterIp(1) + ":"), std::string::npos) << log[2];

    // Once its install waits again, the router is served.
    lanes[1]->Start();
    peers[1]->Send(Rrq("fw.rez"), port);
    Settle();
    EXPECT_EQ(peers[1]->content, Pattern(100));
}

TEST_F(TFTPFleetTest, ARouterFetchingFromAnotherAddressIsServedByTheOneInstallWaitingForThatFile) {
    Write("a.rez", Pattern(1300));
    Write("b.rez", Pattern(700));
    // One lane waits for a.rez, two for b.rez and none for c.rez, which gives the three outcomes
    // for an unknown address: served, refused as ambiguous, refused as unwanted.
    lanes[0]->SetAwaitedName("a.rez");
    lanes[1]->SetAwaitedName("b.rez");
    lanes[2]->SetAwaitedName("b.rez");
    std::uint32_t idle = 0;
    ASSERT_TRUE(SocketAddress::ParseIp("127.0.0.9", idle));
    fleet.AddRouter(idle);  // in the fleet, its install waits for nothing

    Peer other(loop, "127.0.0.12", 12, trace);  // the router of lane 0, from another of its addresses
    Peer twoWaiting(loop, "127.0.0.13", 13, trace);
    Peer noneWaiting(loop, "127.0.0.14", 14, trace);
    Peer early(loop, "127.0.0.9", 9, trace);
    other.Send(Rrq("a.rez"), port);
    twoWaiting.Send(Rrq("b.rez"), port);
    noneWaiting.Send(Rrq("c.rez"), port);
    early.Send(Rrq("a.rez"), port);  // a router of the fleet before its install waits: never another's
    Settle();

    EXPECT_EQ(other.content, Pattern(1300));
    for (const SocketAddress& from : other.sources) EXPECT_EQ(from, port);
    EXPECT_EQ(laneEvents[0], (Strings{"0 transfer start", "0 progress 512", "0 progress 1024", "0 progress 1300",
                                      "0 transfer finish"}));
    // The lanes that were candidates for b.rez must not notice the refused request.
    EXPECT_TRUE(laneEvents[1].empty());
    EXPECT_TRUE(laneEvents[2].empty());
    const Strings refused{ErrorPacket(2, "File access violation")};
    EXPECT_EQ(twoWaiting.others, refused);
    EXPECT_EQ(noneWaiting.others, refused);
    EXPECT_EQ(early.others, refused);
    ASSERT_EQ(log.size(), 4u);
    // Finds a line by its sender, so the checks do not depend on the order of the log. If there is
    // none, the returned text fails the check and shows up in its message.
    auto logOf = [this](const std::string& from) {
        for (const std::string& line : log)
            if (line.find(" from " + from + ":") != std::string::npos) return line;
        return std::string("(none from " + from + ")");
    };
    EXPECT_NE(logOf("127.0.0.12").find("\"a.rez\""), std::string::npos);
    EXPECT_NE(logOf("127.0.0.12").find("served to the install of 127.0.0.2, the one waiting for that file"),
              std::string::npos)
        << logOf("127.0.0.12");
    EXPECT_NE(logOf("127.0.0.13").find("no router of the fleet, and 2 installs wait for that file"), std::string::npos)
        << logOf("127.0.0.13");
    EXPECT_NE(logOf("127.0.0.14").find("no router of the fleet, and no install waits for that file"), std::string::npos)
        << logOf("127.0.0.14");
    EXPECT_NE(logOf("127.0.0.9").find("whose install is not waiting for a fetch: refused"), std::string::npos)
        << logOf("127.0.0.9");

    // Once served, the install waits no more: the same request again is refused ...
    log.clear();
    Peer again(loop, "127.0.0.15", 15, trace);
    again.Send(Rrq("a.rez"), port);
    Settle();
    EXPECT_EQ(again.others, refused);
    // ... until its next file's transfer window starts its server again.
    lanes[0]->Start();
    // A new peer, because the first one at this address has already counted past block 1 and would
    // collect nothing.
    Peer next(loop, "127.0.0.12", 16, trace);
    next.Send(Rrq("a.rez"), port);
    Settle();
    EXPECT_EQ(next.content, Pattern(1300));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find("served to the install of 127.0.0.2"), std::string::npos) << log[1];
}

TEST_F(TFTPFleetTest, ThePortQueuesFarMoreUnreadDatagramsThanAPlainSocket) {
    // Hundreds of routers acknowledging at once overflow a queue of the default size.
    UdpSocket plain(loop);
    ASSERT_TRUE(plain.Open("127.0.0.1", 0));
    const int byDefault = plain.SetReceiveBuffer(0);
    ASSERT_GT(byDefault, 0);
    EXPECT_GE(fleet.ReceiveBuffer(), 2 * byDefault);
    // The lanes are still started at this point, so TearDown stops them on a port that is already
    // closed.
    fleet.Close();
    EXPECT_EQ(fleet.ReceiveBuffer(), -1);
}

TEST_F(TFTPFleetTest, AnAddressIsServedForOneInstallAndOnlyWhileThePortIsOpen) {
    TTFTPsrv second(loop);
    second.SetSharedPort(&fleet);
    second.SetClientAddress(lanes[0]->ClientAddress());
    Strings events;
    second.OnError = [&](TTFTPsrv&, int code, const std::string&) { events.push_back("error " + std::to_string(code)); };
    second.OnStart = [&](TTFTPsrv& s) { events.push_back(s.Active() ? "start active" : "start inactive"); };
    second.Start();
    // The number differs between platforms, so it is looked up. A failed Start reports the error
    // first and still calls OnStart, with Active() false.
    const std::string inUse = std::to_string(SocketErrorAddressInUse());
    EXPECT_EQ(events, (Strings{"error " + inUse, "start inactive"}));

    fleet.Close();
    events.clear();
    // No lane uses this address, so the second failure cannot come from a clash with another
    // install. A closed port gives the same error code as an address already taken.
    second.SetClientAddress(0x7F0000FE);
    second.Start();
    EXPECT_EQ(events, (Strings{"error " + inUse, "start inactive"}));
}

}  // namespace
