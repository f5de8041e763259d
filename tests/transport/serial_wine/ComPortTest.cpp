// The serial port component and device on a real COM port of Windows (under Wine, a
// pseudo-terminal mapped to the port), whose far end serial_wine.sh plays on the host:
//   MORVANE_COM_PORT    the port, such as COM5
//   MORVANE_COM_SEND    a file whose bytes the program sends; the far end checks them
//   MORVANE_COM_EXPECT  a file with the bytes the far end sends back once it has them all:
//                       four pieces of 5 bytes, then the rest in one burst
// Only the last test moves bytes; the far end stays silent until then. Where Wine's serial
// support falls short of Windows, the test says so and is skipped there.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/PollLoop.h"
#include "transport/serial/RecordingDevice.h"
#include "platform/serial/SerialDevice.h"
#include "transport/MyComm.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#define REQUIRE_PORT()                                                                  \
    const std::string port = Env("MORVANE_COM_PORT");                                   \
    if (port.empty()) GTEST_SKIP() << "no COM port given (serial_wine.sh gives one)"

// A device opened and set up as the component does it, closed at the end.
struct OpenDevice {
    std::unique_ptr<SerialDevice> device = CreateSerialDevice();
    int opened;
    explicit OpenDevice(const std::string& port) : opened(device->Open(port)) {
        if (opened != 0) return;
        CommTimeouts t;
        t.ReadIntervalTimeout = 0xFFFFFFFF;
        t.ReadTotalTimeoutConstant = 300;
        t.WriteTotalTimeoutConstant = 1000;
        device->SetTimeouts(t);
        device->SetCommMask(commevent::RxChar);
        device->PrepareIo();
    }
    ~OpenDevice() { device->Close(); }
};

TEST(ComPort, LineSettingsReachThePort) {
    REQUIRE_PORT();
    OpenDevice d(port);
    ASSERT_EQ(d.opened, 0) << SerialErrorText(d.opened);
    struct Case {
        std::uint32_t speed;
        std::uint8_t stopBits;
    };
    // The data bits and parity are left out: a pseudo-terminal always keeps 8 bits, no parity.
    for (const Case& c : {Case{9600, 0}, Case{19200, 2}, Case{57600, 0}, Case{115200, 2}}) {
        CommState s;
        ASSERT_EQ(d.device->GetState(s), 0);
        s.BaudRate = c.speed;
        s.ByteSize = 8;
        s.Parity = 0;
        s.StopBits = c.stopBits;
        ASSERT_EQ(d.device->SetState(s), 0) << c.speed;
        CommState back;
        ASSERT_EQ(d.device->GetState(back), 0);
        EXPECT_EQ(back.BaudRate, c.speed);
        EXPECT_EQ(back.StopBits, c.stopBits) << c.speed;
        EXPECT_EQ(back.ByteSize, 8);
    }
}

TEST(ComPort, ReadsReturnOnTheirTimeOutsWhenNothingComes) {
    REQUIRE_PORT();
    OpenDevice d(port);
    ASSERT_EQ(d.opened, 0) << SerialErrorText(d.opened);
    char buffer[64];
    std::uint32_t done = 99;
    EXPECT_EQ(d.device->Read(buffer, sizeof buffer, done), 0);  // after its 300 ms
    EXPECT_EQ(done, 0u);
    done = 99;
    EXPECT_EQ(d.device->ReadWaiting(buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0u);
    // The port's own time-outs are back afterwards: this read waits its time-out again.
    done = 99;
    EXPECT_EQ(d.device->Read(buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0u);
}

TEST(ComPort, AnIdleWaitForLineEventsStaysUntilTheMaskChanges) {
    REQUIRE_PORT();
    OpenDevice d(port);
    ASSERT_EQ(d.opened, 0) << SerialErrorText(d.opened);
    std::atomic<bool> returned{false};
    std::atomic<std::uint32_t> events{0xFFFFFFFF};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        std::uint32_t e = 0;
        result = d.device->WaitEvent(e);
        events = e;
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool early = returned;
    d.device->SetCommMask(0);  // what Close does to end the receive thread's wait
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(events, 0u);
    if (early && UnderWine())
        GTEST_SKIP() << "Wine ends WaitCommEvent on an idle line at once, without an event, "
                        "so the receive thread goes round again every few milliseconds";
    EXPECT_FALSE(early) << "the wait returned with nothing watched happening";
}

TEST(ComPort, ModemLinesCanBeRead) {
    REQUIRE_PORT();
    OpenDevice d(port);
    ASSERT_EQ(d.opened, 0) << SerialErrorText(d.opened);
    std::uint32_t lines = 0;
    int r = d.device->ModemStatus(lines);
    if (r != 0 && UnderWine())
        GTEST_SKIP() << "GetCommModemStatus fails under Wine on this port: " << SerialErrorText(r);
    EXPECT_EQ(r, 0) << SerialErrorText(r);
}

TEST(ComPort, ASecondOpenIsRefused) {
    REQUIRE_PORT();
    OpenDevice first(port);
    ASSERT_EQ(first.opened, 0) << SerialErrorText(first.opened);
    std::unique_ptr<SerialDevice> second = CreateSerialDevice();
    int r = second->Open(port);
    second->Close();
    if (r == 0 && UnderWine()) GTEST_SKIP() << "Wine does not refuse a second open of a COM port";
    EXPECT_EQ(r, ERROR_ACCESS_DENIED) << SerialErrorText(r);
}

// Runs the loop until done() holds or maxMs have passed; returns done().
bool RunUntilFor(PollLoop& loop, const std::function<bool()>& done, int maxMs) {
    bool expired = false;
    EventLoop::Id timer = loop.AddTimer(loop.Now() + maxMs, [&] { expired = true; });
    loop.RunUntil([&] { return expired || done(); });
    loop.CancelTimer(timer);
    return done();
}

// The far end sends its first bytes a few at a time, on a line that has gone quiet in between.
constexpr std::size_t kFirstPieces = 20;

TEST(ComPort, BytesBothWaysWithTheFarEnd) {
    REQUIRE_PORT();
    const std::string out = ReadFile(Env("MORVANE_COM_SEND"));
    const std::string expect = ReadFile(Env("MORVANE_COM_EXPECT"));
    ASSERT_FALSE(out.empty());
    ASSERT_FALSE(expect.empty());

    PollLoop loop;
    std::vector<std::string> errors;
    loop.SetErrorHandler([&](const std::string& text) { errors.push_back(text); });
    // The first bytes are received as from a driver whose queue count says none, the rest
    // as the port counts them.
    auto log = std::make_shared<DeviceLog>();
    log->hideInputQueue = true;
    TMyComm comm(loop, [log] { return std::make_unique<RecordingDevice>(log); });
    // The program's own queue sizes and limits, at a speed and stop bits of their own.
    comm.SetMyCommName(port);
    comm.SetBaudRate(57600);
    comm.SetStopBits(csb2);
    comm.SetQueueIn(6144);
    comm.SetQueueOut(4096);
    comm.SetQueXoffLim(4096);
    std::string received;
    std::size_t chunks = 0;
    bool terminated = true;
    comm.OnMyCommReceive = [&](TMyComm&, const char* buffer, std::uint32_t size) {
        ++chunks;
        terminated = terminated && buffer[size] == '\0';
        received.append(buffer, size);
        if (received.size() >= kFirstPieces) log->hideInputQueue = false;
    };
    comm.Open();

    // Out in pieces of at most QueueOut bytes; the far end answers once it has them all.
    for (std::size_t at = 0; at < out.size(); at += 4096) comm.SendString(out.substr(at, 4096));
    const bool all = RunUntilFor(loop, [&] { return received.size() >= expect.size(); }, 60000);
    comm.Close();
    EXPECT_TRUE(all) << "received " << received.size() << " of " << expect.size() << " bytes";
    EXPECT_TRUE(received == expect) << "the received bytes differ from what the far end sent";
    EXPECT_GT(chunks, 1u) << "a burst larger than the input queue comes in several chunks";
    EXPECT_GT(log->readsWaiting, 0);
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
