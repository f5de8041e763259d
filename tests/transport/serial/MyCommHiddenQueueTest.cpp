// The receive path against a driver whose input-queue count says 0 right after it announced
// received bytes: the bytes must still reach the handler, in chunks and in order.

#include <gtest/gtest.h>

#include <thread>

#include "PtyPair.h"
#include "RecordingDevice.h"
#include "transport/MyComm.h"

namespace {

struct HiddenQueueLine {
    CountingLoop loop;
    PtyPair pty;
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    TMyComm comm{loop, [this] { return std::make_unique<RecordingDevice>(log); }};
    std::string received;
    std::vector<std::size_t> sizes;
    std::vector<std::string> errors;
    bool terminated = true;
    TRxNotifyEvent handler = [this](TMyComm&, const char* buffer, std::uint32_t size) {
        sizes.push_back(size);
        terminated = terminated && buffer[size] == '\0';
        received.append(buffer, size);
    };

    HiddenQueueLine() {
        log->hideInputQueue = true;
        comm.SetMyCommName(pty.SlavePath());
        comm.SetQueueIn(64);
        comm.OnMyCommReceive = handler;
        loop.SetErrorHandler([this](const std::string& text) { errors.push_back(text); });
    }
};

std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + 5) % 251);
    return s;
}

TEST(MyCommHiddenQueue, ReceivesWhatTheCountHidesInChunksOfTheInputQueue) {
    HiddenQueueLine l;
    // The first wait announces received bytes with nothing there: that neither waits nor fails.
    l.log->injectEvents = commevent::RxChar;
    l.comm.Open();
    ASSERT_TRUE(WaitForThreads([&] { return l.log->readsWaiting > 0; }));
    RunFor(l.loop, 50);
    EXPECT_TRUE(l.sizes.empty());

    const std::string small("he\0lo", 5);
    ASSERT_TRUE(l.pty.Send(small));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= small.size(); }));
    EXPECT_EQ(l.received, small);

    // More than one chunk at once: whole, in order, no chunk above QueueIn.
    const std::string burst = Pattern(1000);
    l.received.clear();
    l.sizes.clear();
    ASSERT_TRUE(l.pty.Send(burst));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= burst.size(); }));
    EXPECT_TRUE(l.received == burst);
    EXPECT_GT(l.sizes.size(), 1u);
    for (std::size_t n : l.sizes) EXPECT_LE(n, 64u);
    EXPECT_TRUE(l.terminated);
    EXPECT_EQ(l.log->reads, 0) << "every byte came by the read that does not wait";
    l.comm.Close();
    EXPECT_TRUE(l.errors.empty());
}

TEST(MyCommHiddenQueue, WithoutAHandlerTheBytesStayQueued) {
    HiddenQueueLine l;
    l.comm.OnMyCommReceive = nullptr;
    l.comm.Open();
    ASSERT_TRUE(l.pty.Send("kept"));
    RunFor(l.loop, 200);
    EXPECT_EQ(l.log->readsWaiting, 0);
    l.comm.OnMyCommReceive = l.handler;
    ASSERT_TRUE(l.pty.Send("!"));
    ASSERT_TRUE(RunUntilFor(l.loop, [&] { return l.received.size() >= 5; }));
    EXPECT_EQ(l.received, "kept!");
    l.comm.Close();
    EXPECT_TRUE(l.errors.empty());
}

// The device's read that does not wait, on its own.
TEST(MyCommHiddenQueue, DeviceReadWaitingTakesWhatWaitsAndLeavesAHangUpToTheWait) {
    PtyPair pty;
    std::unique_ptr<SerialDevice> device = CreateSerialDevice();
    ASSERT_EQ(device->Open(pty.SlavePath()), 0);
    CommTimeouts t;
    t.ReadIntervalTimeout = 0xFFFFFFFF;
    t.ReadTotalTimeoutConstant = 60000;  // a read that waited would stall the test
    ASSERT_EQ(device->SetTimeouts(t), 0);
    CommState state;
    ASSERT_EQ(device->GetState(state), 0);
    ASSERT_EQ(device->SetState(state), 0);  // raw: bytes count as they come, not by the line
    ASSERT_EQ(device->SetCommMask(commevent::RxChar), 0);
    ASSERT_EQ(device->PrepareIo(), 0);
    char buf[16] = {};
    std::uint32_t done = 99;
    EXPECT_EQ(device->ReadWaiting(buf, sizeof buf, done), 0);
    EXPECT_EQ(done, 0u);

    ASSERT_TRUE(pty.Send("abcdef"));
    ASSERT_TRUE(WaitForThreads([&] {
        std::uint32_t in = 0;
        return device->ClearError(&in, nullptr) == 0 && in == 6;
    }));
    EXPECT_EQ(device->ReadWaiting(buf, 4, done), 0);
    EXPECT_EQ(std::string(buf, done), "abcd");
    EXPECT_EQ(device->ReadWaiting(buf, sizeof buf, done), 0);
    EXPECT_EQ(std::string(buf, done), "ef");

    pty.CloseMaster();
    EXPECT_EQ(device->ReadWaiting(buf, sizeof buf, done), 0);
    EXPECT_EQ(done, 0u);
    std::uint32_t events = 0;
    EXPECT_NE(device->WaitEvent(events), 0) << "the hang-up is the wait's to report";
    device->Close();
}

}  // namespace
