#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PtyPair.h"
#include "RecordingDevice.h"
#include "transport/MyComm.h"

namespace {

const char kTooLong[] = "送信データ長が長すぎます。";

struct Line {
    CountingLoop loop;
    PtyPair pty;
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    TMyComm comm{loop, [this] { return std::make_unique<RecordingDevice>(log); }};
    std::string received;
    std::vector<std::string> errors;
    int chunks = 0;
    bool terminated = true;  // every chunk had its zero byte

    Line() {
        comm.SetMyCommName(pty.SlavePath());
        comm.OnMyCommReceive = [this](TMyComm& sender, const char* buffer, std::uint32_t size) {
            EXPECT_EQ(&sender, &comm);
            ++chunks;
            terminated = terminated && buffer[size] == '\0';
            received.append(buffer, size);
        };
        loop.SetErrorHandler([this](const std::string& text) { errors.push_back(text); });
    }
};

std::string Pattern(std::size_t n, unsigned seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) % 251);
    return s;
}

TEST(MyCommTransfer, BytesBothWaysZeroBytesIncluded) {
    Line l;
    l.comm.Open();
    const std::string in("ab\0cd\0\0e\r\n", 10);
    ASSERT_TRUE(l.pty.Send(in));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= in.size(); }));
    EXPECT_EQ(l.received, in);
    EXPECT_TRUE(l.terminated);

    const std::string out("x\0y\0\0z", 6);
    l.comm.SendString(out);
    EXPECT_EQ(l.pty.Receive(out.size()), out);

    // A larger stream arrives whole and in order, in however many chunks.
    const std::string big = Pattern(100000, 3);
    l.received.clear();
    std::thread feeder([&] { l.pty.Send(big, 20000); });
    const bool all = RunUntilFor(l.loop, [&] { return l.received.size() >= big.size(); }, 20000);
    feeder.join();
    ASSERT_TRUE(all);
    EXPECT_TRUE(l.received == big);
    EXPECT_TRUE(l.terminated);
    l.comm.Close();
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, SendStringLimitsAndNoOps) {
    Line l;
    // Too long is refused also while closed; fitting or empty strings on a closed port do nothing.
    try {
        l.comm.SendString(std::string(4097, 'a'));
        FAIL() << "no error";
    } catch (const EMyCommError& e) {
        EXPECT_STREQ(e.what(), kTooLong);
    }
    l.comm.SendString(std::string(4096, 'a'));
    l.comm.SendString("");

    l.comm.Open();
    EXPECT_THROW(l.comm.SendString(std::string(4097, 'b')), EMyCommError);
    l.comm.SendString("");
    const std::string exact = Pattern(4096);
    l.comm.SendString(exact);
    EXPECT_TRUE(l.pty.Receive(exact.size()) == exact);
    l.comm.Close();
    EXPECT_EQ(l.log->writes, 1) << "only the exact-size string reaches the line";
    EXPECT_EQ(l.pty.Drain(), "");
}

TEST(MyCommTransfer, WriteWaitsForRoomWithTheLoopRunning) {
    Line l;
    l.comm.Open();
    // Nobody reads the far end at first, so the line fills up and a Write has to wait. A timer
    // that starts reading can only run if that wait keeps the event loop going.
    std::string far;
    Timer reader(l.loop, 20);
    bool readerStarted = false;
    reader.OnTimer = [&] {
        readerStarted = true;
        far += l.pty.Drain();
    };
    reader.SetEnabled(true);
    std::string sent;
    for (int i = 0; i < 40; ++i) {
        std::string part = Pattern(4096, static_cast<unsigned>(i));
        l.comm.SendString(part);
        sent += part;
    }
    EXPECT_TRUE(readerStarted);
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return far.size() >= sent.size(); }, 20000));
    EXPECT_TRUE(far == sent);
    l.comm.Close();
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, CloseDuringLargeWriteEndsBothThreadsAndRaisesNothingAfter) {
    Line l;
    l.comm.SetQueueOut(32768);
    l.comm.Open();
    // The first batch is more than the pseudo-terminal takes while nobody reads it, so the
    // send thread is inside a write; the second waits in the other buffer.
    l.comm.SendString(Pattern(32768));
    l.comm.SendString(Pattern(32768, 1));
    ASSERT_TRUE(WaitForThreads([&] { return l.log->writes > 0; }));

    // A received chunk handed to the UI thread but not yet delivered when Close comes.
    const int posted = l.loop.posts;
    ASSERT_TRUE(l.pty.Send("late"));
    ASSERT_TRUE(WaitForThreads([&] { return l.loop.posts > posted; }));

    l.comm.Close();
    EXPECT_FALSE(l.comm.IsOpen());
    RunFor(l.loop, 100);
    EXPECT_EQ(l.chunks, 0);
    EXPECT_TRUE(l.errors.empty());
    // Less than both batches reached the line: the rest was dropped.
    EXPECT_LT(l.pty.Drain().size(), 65536u);

    // The port opens again as new.
    l.comm.Open();
    l.comm.SendString("again");
    EXPECT_EQ(l.pty.Receive(5), "again");
    l.comm.Close();
}

TEST(MyCommTransfer, CloseAbortsAWriteThatBeganJustAfterItsPurge) {
    Line l;
    // At 110 bit/s a full batch may take two hours by its time-out; nobody reads the far end.
    l.comm.SetBaudRate(110);
    l.comm.SetQueueOut(65535);
    l.comm.Open();
    l.log->holdWritesUntilPurges = l.log->purges + 1;
    l.comm.SendString(Pattern(65535));
    ASSERT_TRUE(WaitForThreads([&] { return l.log->writes > 0; }));
    l.comm.Close();  // a hang here is the fault
    EXPECT_FALSE(l.comm.IsOpen());
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, CloseWakesAWaitForLineEventsThatBeganAfterTheMaskWasCleared) {
    Line l;
    l.log->holdWaitsUntilMaskCleared = true;
    l.comm.Open();
    l.comm.Close();  // a hang here is the fault
    EXPECT_FALSE(l.comm.IsOpen());
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, CloseWhileWriteWaitsReturnsWithoutQueuing) {
    Line l;
    l.comm.Open();
    Timer closer(l.loop, 50);
    bool closed = false;
    closer.OnTimer = [&] {
        closer.SetEnabled(false);
        l.comm.Close();
        closed = true;
    };
    closer.SetEnabled(true);
    for (int i = 0; i < 100 && !closed; ++i) l.comm.SendString(Pattern(4096));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(l.comm.IsOpen());
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, TheReceiveHandlerIsFollowedAsItIsAtEachReceive) {
    Line l;
    TRxNotifyEvent handler = [&l](TMyComm&, const char* buffer, std::uint32_t size) {
        l.received.append(buffer, size);
    };
    l.comm.OnMyCommReceive = nullptr;
    l.comm.Open();
    ASSERT_TRUE(l.pty.Send("early"));
    RunFor(l.loop, 200);
    EXPECT_EQ(l.received, "");

    // Assigned after Open: it gets what comes next, and what waited in the queue with it.
    l.comm.OnMyCommReceive = handler;
    ASSERT_TRUE(l.pty.Send("late"));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= 9; }));
    EXPECT_EQ(l.received, "earlylate");

    // Taken away again: the bytes stay in the queue until there is a handler once more.
    l.comm.OnMyCommReceive = nullptr;
    EXPECT_FALSE(l.comm.OnMyCommReceive);
    ASSERT_TRUE(l.pty.Send("kept"));
    RunFor(l.loop, 200);
    EXPECT_EQ(l.received, "earlylate");
    l.comm.OnMyCommReceive = handler;
    ASSERT_TRUE(l.pty.Send("!"));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= 14; }));
    EXPECT_EQ(l.received, "earlylatekept!");
    l.comm.Close();
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommTransfer, TransmitEventOnlyWithAHandlerAtOpen) {
    Line l;
    int transmitted = 0;
    int lineEvents = 0;
    l.comm.OnMyCommEvent = [&](TMyComm&, std::uint32_t) { ++lineEvents; };
    l.comm.Open();
    // Assigned after Open: the send queue running empty is not watched.
    l.comm.OnMyCommTransmit = [&](TMyComm& sender) {
        EXPECT_EQ(&sender, &l.comm);
        ++transmitted;
    };
    l.comm.SendString("one");
    EXPECT_EQ(l.pty.Receive(3), "one");
    RunFor(l.loop, 100);
    EXPECT_EQ(transmitted, 0);
    l.comm.Close();

    l.comm.Open();
    l.comm.SendString("two");
    EXPECT_EQ(l.pty.Receive(3), "two");
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return transmitted > 0; }));
    l.comm.Close();
    EXPECT_EQ(lineEvents, 0);
}

TEST(MyCommTransfer, HangUpOfTheFarEndIsReportedOnce) {
    Line l;
    l.comm.Open();
    l.pty.CloseMaster();
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return !l.errors.empty(); }));
    RunFor(l.loop, 50);
    EXPECT_EQ(l.errors, std::vector<std::string>{"Input/output error"});
    l.comm.Close();
}

}  // namespace
