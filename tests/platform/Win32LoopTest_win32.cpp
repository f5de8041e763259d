// The Windows program's loop over the window message queue: timers, posts and sockets, in
// its own nested runs and inside the system's message box.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/Timer.h"
#include "platform/loop/Win32Loop_win32.h"
#include "platform/net/Socket.h"

namespace {

// Bounds every run, so that a fault fails the test instead of hanging it.
bool RunFor(Win32Loop& loop, const std::function<bool()>& done, int limitMs = 5000) {
    bool expired = false;
    EventLoop::Id guard = loop.AddTimer(loop.Now() + limitMs, [&] { expired = true; });
    bool r = loop.RunUntil([&] { return expired || done(); });
    loop.CancelTimer(guard);
    return r && !expired;
}

std::unique_ptr<Win32Loop> MakeLoop() {
    try {
        return std::make_unique<Win32Loop>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

#define LOOP_OR_SKIP(name)                                                         \
    auto name##Owner = MakeLoop();                                                 \
    if (!name##Owner) GTEST_SKIP() << "no window can be made here (no display?)"; \
    Win32Loop& name = *name##Owner

}  // namespace

TEST(Win32Loop, TimersFireInDueOrderAndACancelledOneNever) {
    LOOP_OR_SKIP(loop);
    std::string order;
    const auto now = loop.Now();
    loop.AddTimer(now + 60, [&] { order += 'c'; });
    loop.AddTimer(now + 20, [&] { order += 'b'; });
    EventLoop::Id cancelled = loop.AddTimer(now + 40, [&] { order += 'x'; });
    loop.AddTimer(now - 5, [&] { order += 'a'; });  // overdue: at once
    loop.CancelTimer(cancelled);
    EXPECT_TRUE(RunFor(loop, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, "abc");
    EXPECT_GE(loop.Now(), now + 60);

    // A classic timer over the loop ticks again and again until disabled.
    Timer timer(loop, 15);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3) timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(RunFor(loop, [&] { return !timer.Enabled(); }));
    EXPECT_EQ(ticks, 3);
}

TEST(Win32Loop, PostsFromOtherThreadsRunOnTheLoopThreadInOrder) {
    LOOP_OR_SKIP(loop);
    const DWORD loopThread = ::GetCurrentThreadId();
    std::vector<int> got;
    bool allOnLoopThread = true;
    std::thread poster([&] {
        for (int i = 0; i < 500; ++i)
            loop.Post([&, i] {
                got.push_back(i);
                allOnLoopThread = allOnLoopThread && ::GetCurrentThreadId() == loopThread;
            });
    });
    poster.join();
    EXPECT_TRUE(RunFor(loop, [&] { return got.size() == 500; }));
    ASSERT_EQ(got.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(got[i], i);
    EXPECT_TRUE(allOnLoopThread);
}

TEST(Win32Loop, ARunEndsInTheMiddleOfABatchAndTheRestWaitsForTheOuterRun) {
    LOOP_OR_SKIP(loop);
    std::string order;
    bool first = false;
    loop.Post([&] {
        order += '1';
        first = true;
    });
    loop.Post([&] { order += '2'; });
    EXPECT_TRUE(loop.RunUntil([&] { return first; }));
    EXPECT_EQ(order, "1");
    EXPECT_TRUE(RunFor(loop, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, "12");
}

TEST(Win32Loop, NestedRunsKeepTimersGoingAndQuitEndsThemAll) {
    LOOP_OR_SKIP(loop);
    int ticks = 0;
    bool innerDone = false, innerReturned = false;
    Timer tick(loop, 10);
    tick.OnTimer = [&] { ++ticks; };
    tick.SetEnabled(true);
    loop.AddTimer(loop.Now() + 10, [&] {
        // A modal window's run inside a handler.
        innerReturned = loop.RunUntil([&] { return innerDone; });
    });
    loop.AddTimer(loop.Now() + 100, [&] { innerDone = true; });
    EXPECT_TRUE(RunFor(loop, [&] { return innerReturned; }));
    EXPECT_GE(ticks, 3);

    // Quit from inside a nested run ends the nested and the outer run.
    bool nestedReturned = false;
    loop.AddTimer(loop.Now(), [&] {
        loop.AddTimer(loop.Now() + 20, [&] { loop.Quit(); });
        loop.RunUntil([] { return false; });
        nestedReturned = true;
    });
    EXPECT_FALSE(loop.RunUntil([] { return false; }));
    EXPECT_TRUE(nestedReturned);
    EXPECT_TRUE(loop.Quitting());
}

TEST(Win32Loop, SocketReadinessIsLevelTriggeredAndEndsWithUnwatch) {
    LOOP_OR_SKIP(loop);
    UdpSocket a(loop), b(loop);
    ASSERT_TRUE(a.Open("127.0.0.1", 0));
    ASSERT_TRUE(b.Open("127.0.0.1", 0));
    // The system announces a datagram once and again only after a read: a handler that leaves
    // it waiting must still be called again, as poll would.
    std::vector<std::string> got;
    int readerCalls = 0;
    a.OnReadable = [&] {
        if (++readerCalls == 1) return;
        char buf[64];
        SocketAddress from;
        int n = a.ReceiveFrom(buf, sizeof buf, from);
        if (n >= 0) got.emplace_back(buf, static_cast<std::size_t>(n));
    };
    bool settledFirst = false;  // the loop has looked at the new socket once
    loop.AddTimer(loop.Now() + 30, [&] { settledFirst = true; });
    RunFor(loop, [&] { return settledFirst; });
    ASSERT_TRUE(b.SendTo("one", 3, a.LocalAddress()));
    EXPECT_TRUE(RunFor(loop, [&] { return got.size() == 1; }));
    ASSERT_TRUE(b.SendTo("two", 3, a.LocalAddress()));
    ASSERT_TRUE(b.SendTo("three", 5, a.LocalAddress()));
    EXPECT_TRUE(RunFor(loop, [&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));

    // TCP: the connection is announced, text goes both ways, the close is seen.
    TcpListener listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0)) << listener.Error();
    std::unique_ptr<TcpSocket> server;
    std::string serverGot, clientGot;
    listener.OnAccept = [&](std::unique_ptr<TcpSocket> s) {
        server = std::move(s);
        server->OnRead = [&] {
            serverGot += server->Receive();
            if (serverGot == "sh sys\r\n") server->Send(std::string(200000, 'm'));
        };
    };
    TcpSocket client(loop);
    bool connected = false, disconnected = false;
    client.OnConnect = [&] {
        connected = true;
        client.Send("sh sys\r\n");
    };
    client.OnRead = [&] { clientGot += client.Receive(); };
    client.OnDisconnect = [&] { disconnected = true; };
    ASSERT_TRUE(client.Connect(listener.LocalAddress()));
    // More than a send buffer holds: the rest goes out when the socket is writable again.
    EXPECT_TRUE(RunFor(loop, [&] { return clientGot.size() == 200000; }));
    EXPECT_TRUE(connected);
    server.reset();
    EXPECT_TRUE(RunFor(loop, [&] { return disconnected; }));

    // A refused connection is told as an error.
    TcpListener gone(loop);
    ASSERT_TRUE(gone.Listen("127.0.0.1", 0));
    SocketAddress closedPort = gone.LocalAddress();
    gone.Close();
    TcpSocket refused(loop);
    int error = 0;
    refused.OnError = [&](int e) { error = e; };
    refused.OnConnect = [&] { error = -1; };
    if (refused.Connect(closedPort)) {
        EXPECT_TRUE(RunFor(loop, [&] { return error != 0; }));
    }
    EXPECT_NE(error, -1);

    // After Close (unwatch and close) nothing more is called for the socket.
    int calls = 0;
    a.OnReadable = [&] { ++calls; };
    ASSERT_TRUE(b.SendTo("late", 4, a.LocalAddress()));
    a.Close();
    bool settled = false;
    loop.AddTimer(loop.Now() + 50, [&] { settled = true; });
    RunFor(loop, [&] { return settled; });
    EXPECT_EQ(calls, 0);
}

namespace {

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lp) {
    wchar_t title[64];
    if (::GetWindowTextW(hwnd, title, 64) && std::wstring(title) == L"loop test box") {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Wine without a display makes message-only windows but no window that shows.
bool CanShowWindows() {
    HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return false;
    ::DestroyWindow(probe);
    return true;
}

}  // namespace

TEST(Win32Loop, TimersPostsAndSocketsGoOnInsideTheSystemsMessageBox) {
    LOOP_OR_SKIP(loop);
    if (!CanShowWindows()) GTEST_SKIP() << "no display: no box can be shown";
    UdpSocket a(loop), b(loop);
    ASSERT_TRUE(a.Open("127.0.0.1", 0));
    ASSERT_TRUE(b.Open("127.0.0.1", 0));
    bool received = false, posted = false;
    int ticks = 0;
    a.OnReadable = [&] {
        char buf[16];
        SocketAddress from;
        received = a.ReceiveFrom(buf, sizeof buf, from) > 0 || received;
    };
    Timer tick(loop, 10);
    HWND box = nullptr;
    tick.OnTimer = [&] {
        ++ticks;
        if (ticks == 2) {
            ASSERT_TRUE(b.SendTo("x", 1, a.LocalAddress()));
            std::thread([&] { loop.Post([&] { posted = true; }); }).join();
        }
        if (!box) ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
        // Only what runs inside the box's own loop can answer it.
        if (box && received && posted && ticks > 5) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
    bool answered = false;
    loop.AddTimer(loop.Now(), [&] {
        tick.SetEnabled(true);
        ::MessageBoxW(nullptr, L"inside", L"loop test box", MB_OK | MB_TASKMODAL);
        answered = true;
    });
    EXPECT_TRUE(RunFor(loop, [&] { return answered; }, 10000));
    EXPECT_TRUE(received);
    EXPECT_TRUE(posted);
}
