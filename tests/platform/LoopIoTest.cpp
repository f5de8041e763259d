/*
 * Drives real loopback sockets, threads and timers through the two event loops and checks what the
 * callbacks see. A test makes its loop first, hands it to the sockets, sets their callbacks and
 * then runs the loop until a condition holds. Under VirtualLoop the clock may move for timers but
 * not for socket traffic, so several tests compare Now() with its starting value. The PollLoop
 * tests use real time and check that work posted by another thread runs on the thread that runs
 * the loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/loop/PollLoop.h"
#include "platform/net/Socket.h"
#include "platform/loop/VirtualLoop.h"

TEST(VirtualLoopSockets, TcpOverLoopbackArrivesWithoutVirtualTimePassing) {
    VirtualLoop loop(5000);
    TcpListener listener(loop);
    // Port 0 lets the system choose a free port; LocalAddress then tells which one it was.
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0)) << listener.Error();
    std::unique_ptr<TcpSocket> server;
    std::string serverGot, clientGot;
    listener.OnAccept = [&](std::unique_ptr<TcpSocket> s) {
        // The accepted socket is kept outside the callback, since a unique_ptr left to die here
        // would close the connection at once.
        server = std::move(s);
        server->OnRead = [&] {
            // TCP keeps no message borders, so the pieces are gathered and the answer goes out
            // only when the whole request is there.
            serverGot += server->Receive();
            if (serverGot == "sh sys\r\n") server->Send("Manager > ");
        };
    };
    TcpSocket client(loop);
    bool connected = false;
    client.OnConnect = [&] {
        connected = true;
        client.Send("sh sys\r\n");
    };
    client.OnRead = [&] { clientGot += client.Receive(); };
    ASSERT_TRUE(client.Connect(listener.LocalAddress()));
    // A timer far away: it must not be reached while the exchange is under way.
    bool timerFired = false;
    // Due at 65000. A loop that jumped to its next timer while bytes were still on their way would
    // fire it and spoil the check of Now().
    loop.AddTimer(loop.Now() + 60000, [&] { timerFired = true; });

    EXPECT_TRUE(loop.RunUntil([&] { return clientGot == "Manager > "; }));
    EXPECT_TRUE(connected);
    EXPECT_EQ(serverGot, "sh sys\r\n");
    EXPECT_EQ(loop.Now(), 5000);
    EXPECT_FALSE(timerFired);

    // The peer closing is seen as a disconnect.
    bool disconnected = false;
    client.OnDisconnect = [&] { disconnected = true; };
    // Destroying the server's socket closes its end of the connection.
    server.reset();
    EXPECT_TRUE(loop.RunUntil([&] { return disconnected; }));
    EXPECT_FALSE(client.Connected());
}

TEST(VirtualLoopSockets, AReaderMayDeleteItsSocketWhenTheLastDataArrivesWithTheClose) {
    VirtualLoop loop;
    TcpListener listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    listener.OnAccept = [&](std::unique_ptr<TcpSocket> s) {
        // A full receive buffer's worth, so that the reader finds the close right behind it.
        s->Send(std::string(4096, 'x'));
        // s goes out of scope here: the peer sees the data and the close together.
    };
    auto client = std::make_unique<TcpSocket>(loop);
    std::string got;
    bool disconnected = false;
    client->OnRead = [&] {
        got += client->Receive();
        // This destroys the socket from within its own read callback. It has to be the last step:
        // Receive still needs the socket, and the callback belongs to it.
        client.reset();  // the reader is done with the connection
    };
    client->OnDisconnect = [&] { disconnected = true; };
    ASSERT_TRUE(client->Connect(listener.LocalAddress()));
    loop.RunUntilFor([&] { return client == nullptr; }, 10000);
    // One more round gives a disconnect that was still queued for the deleted socket the chance to
    // show itself.
    loop.RunPending();
    // The client is gone after its first read, so that single Receive must have returned all 4096
    // bytes.
    EXPECT_EQ(got, std::string(4096, 'x'));
    EXPECT_EQ(client, nullptr);
    EXPECT_FALSE(disconnected);
}

TEST(VirtualLoopSockets, UdpPairExchangesDatagramsWithoutVirtualTimePassing) {
    VirtualLoop loop;
    UdpSocket a(loop), b(loop);
    ASSERT_TRUE(a.Open("127.0.0.1", 0));
    ASSERT_TRUE(b.Open("127.0.0.1", 0));
    std::string got;
    SocketAddress from;
    b.OnReadable = [&] {
        char buf[600];
        int n = b.ReceiveFrom(buf, sizeof buf, from);
        // A negative count leaves got empty, and the run below goes on waiting.
        if (n >= 0) got.assign(buf, static_cast<std::size_t>(n));
    };
    // A TFTP read request of 17 bytes: two of opcode, nine for the name with its zero, six for the
    // mode, whose zero is the literal's own terminator. The comparison needs the explicit size, as
    // the first byte is already a zero.
    const char rrq[] = "\0\1boot.rez\0octet";
    ASSERT_TRUE(a.SendTo(rrq, sizeof rrq, b.LocalAddress()));
    EXPECT_TRUE(loop.RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::string(rrq, sizeof rrq));
    EXPECT_EQ(from, a.LocalAddress());
    EXPECT_EQ(loop.Now(), 0);
}

TEST(Sockets, ABoundPortReportsAddressInUseAndARefusedConnectReportsItsError) {
    VirtualLoop loop;
    UdpSocket first(loop), second(loop);
    ASSERT_TRUE(first.Open("127.0.0.1", 0));
    EXPECT_FALSE(second.Open("127.0.0.1", first.LocalAddress().port));
    EXPECT_EQ(second.Error(), SocketErrorAddressInUse());

    // Connecting to a port nobody listens on.
    TcpListener probe(loop);
    ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
    SocketAddress closed = probe.LocalAddress();
    // The port was free a moment ago and now has no listener, so connecting to it should be
    // refused.
    probe.Close();
    TcpSocket client(loop);
    int error = 0;
    client.OnError = [&](int e) { error = e; };
    // A refusal may come back from Connect itself or later through OnError, depending on the
    // system. Both ways end in the same variable.
    if (client.Connect(closed))
        EXPECT_TRUE(loop.RunUntil([&] { return error != 0; }));
    else
        error = client.Error();
    EXPECT_EQ(error, SocketErrorConnectionRefused());
}

TEST(SocketAddressParse, AcceptsOnlyDottedQuads) {
    std::uint32_t ip = 0;
    EXPECT_TRUE(SocketAddress::ParseIp("127.0.0.2", ip));
    // The first part of the address lands in the highest byte: 127 gives 0x7f, the final 2 the
    // lowest byte.
    EXPECT_EQ(ip, 0x7f000002u);
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1.2.3.0004"})
        EXPECT_FALSE(SocketAddress::ParseIp(bad, ip)) << bad;
}

TEST(PollLoopPost, CallbacksPostedFromAnotherThreadRunInOrderOnTheLoop) {
    PollLoop loop;
    // No lock is needed, because the callbacks and the condition of RunUntil both run on the
    // loop's thread.
    std::vector<int> got;
    std::thread::id loopThread = std::this_thread::get_id();
    std::atomic<bool> wrongThread{false};
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            loop.Post([&, i] {
                if (std::this_thread::get_id() != loopThread) wrongThread = true;
                got.push_back(i);
            });
    });
    EXPECT_TRUE(loop.RunUntil([&] { return got.size() == 100; }));
    // The hundredth callback can run before the producer has returned from its last Post, and a
    // thread must be joined before its object goes.
    producer.join();
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(PollLoopTimers, RealTimeTimerFiresAndQuitEndsTheRun) {
    PollLoop loop;
    int fired = 0;
    loop.AddTimer(loop.Now() + 20, [&] {
        ++fired;
        loop.Quit();
    });
    loop.Run();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(loop.Quitting());
}

TEST(Sockets, UdpTellsNothingWaitingFromAnErrorAndABindFailureFromACreateFailure) {
    VirtualLoop loop;
    UdpSocket a(loop), b(loop);
    ASSERT_TRUE(a.Open("127.0.0.1", 0));
    EXPECT_FALSE(a.BindFailed());
    char buf[16];
    SocketAddress from;
    // The result is -1 both for an empty queue and for a failure; an Error() of 0 is what marks
    // the empty queue.
    EXPECT_EQ(a.ReceiveFrom(buf, sizeof buf, from), -1);
    EXPECT_EQ(a.Error(), 0);

    EXPECT_FALSE(b.Open("127.0.0.1", a.LocalAddress().port));
    EXPECT_TRUE(b.BindFailed());
    EXPECT_EQ(b.Error(), SocketErrorAddressInUse());
}

TEST(VirtualLoopInFlight, APostOnItsWayIsWaitedForBeforeTheClockJumps) {
    VirtualLoop loop;
    std::atomic<bool> onItsWay{true};
    std::vector<std::string> order;
    loop.AddTimer(1000, [&] { order.push_back("timer"); });
    // With nothing else to do the loop would jump straight to the timer at 1000. While this
    // function says true it waits in real time for a post instead.
    loop.SetInFlight([&] { return onItsWay.load(); });
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.Post([&] {
            order.push_back("post");
            // Cleared by the posted callback itself, not by the peer after Post, so the wait
            // cannot end before the callback has run.
            onItsWay = false;
        });
    });
    loop.RunFor(2000);
    peer.join();
    EXPECT_EQ(order, (std::vector<std::string>{"post", "timer"}));

    // Nothing arrives: the wait is bounded and the clock goes on.
    VirtualLoop stuck;
    bool fired = false;
    stuck.AddTimer(1000, [&] { fired = true; });
    // The second argument limits the wait; without a limit a function that keeps saying true would
    // hold the clock for good.
    stuck.SetInFlight([] { return true; }, 20);
    stuck.RunFor(2000);
    EXPECT_TRUE(fired);
}
