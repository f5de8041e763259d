/*
 * Checks the settings of TMyComm: their defaults, when a change reaches the port, and which line
 * state, event mask and time-outs Open derives from them. Most tests build a Recorded, set values
 * while the port is closed, call Open, and compare what the RecordingDevice left in the shared
 * DeviceLog. The log outlives the device, so it can still be read after Close. The last test goes
 * the other way and injects events through the log to see which ones reach OnMyCommEvent.
 */
#include <gtest/gtest.h>

#include "PtyPair.h"
#include "RecordingDevice.h"
#include "platform/serial/SerialSpeed.h"
#include "transport/MyComm.h"

namespace {

// Members are built in this order and destroyed in reverse, so comm goes before the loop, log and
// counter that it and its device factory use. devicesMade shows whether a setter created a device.
struct Recorded {
    PollLoop loop;
    PtyPair pty;
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    int devicesMade = 0;
    TMyComm comm{loop, [this] {
                     ++devicesMade;
                     return std::make_unique<RecordingDevice>(log);
                 }};
    Recorded() { comm.SetMyCommName(pty.SlavePath()); }
};

TEST(MyCommSettings, ValuesAfterConstruction) {
    PollLoop loop;
    TMyComm comm(loop);
    EXPECT_EQ(comm.MyCommName(), "COM1");
    EXPECT_EQ(comm.BaudRate(), 9600u);
    EXPECT_EQ(comm.ByteSize(), cbs8);
    EXPECT_EQ(comm.Parity(), cpNone);
    EXPECT_EQ(comm.StopBits(), csb1);
    EXPECT_TRUE(comm.FlowControls().Empty());
    EXPECT_EQ(comm.QueueIn(), 4096u);
    EXPECT_EQ(comm.QueueOut(), 4096u);
    EXPECT_EQ(comm.QueXonLim(), 1024);
    EXPECT_EQ(comm.QueXoffLim(), 3072);
    EXPECT_FALSE(comm.FlowBug());
    EXPECT_TRUE(comm.Events().Empty());
    EXPECT_FALSE(comm.OnMyCommReceive);
    EXPECT_FALSE(comm.OnMyCommTransmit);
    EXPECT_FALSE(comm.OnMyCommEvent);
    EXPECT_FALSE(comm.IsOpen());
}

TEST(MyCommSettings, SpeedTableAndEventMasks) {
    const std::uint32_t speeds[] = {110,   300,   600,   1200,  2400,  4800,   9600,  14400,
                                    19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // An assertion, because the loop below indexes speeds by the size of BaudTable.
    ASSERT_EQ(BaudTable.size(), 15u);
    for (std::size_t i = 0; i < BaudTable.size(); ++i) {
        EXPECT_EQ(BaudTable[i].Speed, speeds[i]);
        EXPECT_EQ(std::string(BaudTable[i].Label), std::to_string(speeds[i]) + "bps");
    }
    EXPECT_EQ(EventMaskBit(evRxChar), 0x0001u);
    EXPECT_EQ(EventMaskBit(evTxEmpty), 0x0004u);
    EXPECT_EQ(EventMaskBit(evRing), 0x0100u);
    EXPECT_EQ(EventMaskBit(evEvent2), 0x1000u);
    EXPECT_EQ(EventsToMask({}), 0u);
    EXPECT_EQ(EventsToMask({evCts, evDsr, evBreak}), 0x0058u);
}

TEST(MyCommSettings, BaudRateZeroSameValueAndChangeWhileClosed) {
    Recorded r;
    try {
        r.comm.SetBaudRate(0);
        FAIL() << "no error";
    } catch (const EMyCommError& e) {
        EXPECT_STREQ(e.what(), "Invalid BaudRate");
    }
    // The refused value leaves the former rate in place.
    EXPECT_EQ(r.comm.BaudRate(), 9600u);

    // While closed a change is only stored: no port is touched.
    r.comm.SetBaudRate(19200);
    EXPECT_EQ(r.comm.BaudRate(), 19200u);
    EXPECT_EQ(r.devicesMade, 0);

    r.comm.Open();
    // Open writes the line state itself, so the count is taken after it.
    const int written = r.log->setStates;
    r.comm.SetBaudRate(19200);
    r.comm.SetParity(cpNone);
    r.comm.SetFlowControls({});
    EXPECT_EQ(r.log->setStates, written) << "an unchanged value must not touch the port";
    EXPECT_THROW(r.comm.SetBaudRate(0), EMyCommError);
    EXPECT_EQ(r.log->setStates, written);

    // While open a change goes to the port at once.
    r.comm.SetBaudRate(57600);
    EXPECT_EQ(r.log->setStates, written + 1);
    std::uint32_t speed = 0;
    // The speed is read from the master, which shares the slave's settings, so this proves the
    // change reached the terminal and not only the log.
    ASSERT_EQ(GetLineSpeed(r.pty.Master(), speed), 0);
    EXPECT_EQ(speed, 57600u);
    r.comm.Close();
}

TEST(MyCommSettings, LineStateWrittenToThePort) {
    struct Case {
        TMyCommFlowControls flow;
        std::uint32_t flags;  // of the bits the component decides
    };
    // Binary and parity check always; DTR and RTS held on unless they are handshakes.
    const Case cases[] = {
        {{}, 0x1013},
        {{cfXonXoff}, 0x1313},
        {{cfDtrDsr}, 0x102B},
        {{cfRtsCts}, 0x2017},
        {{cfXonXoff, cfDtrDsr, cfRtsCts}, 0x232F},
    };
    for (const Case& c : cases) {
        Recorded r;
        // The status window's values.
        r.comm.SetQueueIn(6144);
        r.comm.SetQueueOut(4096);
        r.comm.SetQueXoffLim(4096);
        r.comm.SetBaudRate(4800);
        r.comm.SetByteSize(cbs7);
        r.comm.SetParity(cpSpace);
        r.comm.SetStopBits(csb2);
        r.comm.SetFlowControls(c.flow);
        r.comm.Open();
        CommState s = r.log->LastState();
        r.comm.Close();
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(s.BaudRate, 4800u);
        EXPECT_EQ(s.ByteSize, 7);
        EXPECT_EQ(s.Parity, 4);
        EXPECT_EQ(s.StopBits, 2);
        // The port is given the room left in the input queue when sending must stop: 6144 - 4096 =
        // 2048. XonLim goes through as it is, here the default 1024.
        EXPECT_EQ(s.XoffLim, 2048);
        EXPECT_EQ(s.XonLim, 1024);
        EXPECT_EQ(s.XonChar, 0x11);
        EXPECT_EQ(s.XoffChar, 0x13);
        // The mask keeps just the bits under test. From the base 0x1013, cfXonXoff adds 0x0300;
        // cfDtrDsr turns 0x0010 into 0x0020 and adds 0x0008; cfRtsCts turns 0x1000 into 0x2000 and
        // adds 0x0004. All three together give 0x232F.
        EXPECT_EQ(s.Flags & 0x333F, c.flags);
    }
}

TEST(MyCommSettings, WatchedEventsFollowEventsAndTransmitHandler) {
    struct Case {
        TMyCommEvents events;
        bool transmitHandler;
        std::uint32_t watched;
    };
    // Received characters (0x0001) are watched even with no events chosen. A transmit handler adds
    // 0x0004, and evCts with evRing adds 0x0008 + 0x0100, giving 0x0109.
    const Case cases[] = {
        {{}, false, 0x0001},
        {{}, true, 0x0005},
        {{evCts, evRing}, false, 0x0109},
    };
    for (const Case& c : cases) {
        Recorded r;
        r.comm.SetEvents(c.events);
        // The handler has to be there before Open, which fixes the mask.
        if (c.transmitHandler) r.comm.OnMyCommTransmit = [](TMyComm&) {};
        r.comm.Open();
        r.comm.Close();
        // The mask at Open, then none at Close (perhaps more than once, while its threads end).
        const std::vector<std::uint32_t> masks = r.log->Masks();
        ASSERT_GE(masks.size(), 2u);
        EXPECT_EQ(masks[0], c.watched);
        for (std::size_t i = 1; i < masks.size(); ++i) EXPECT_EQ(masks[i], 0u);
    }
}

TEST(MyCommSettings, TimeOutsFollowSpeedAndDataBits) {
    struct Case {
        std::uint32_t speed;
        TMyCommByteSize size;
        std::uint32_t perByte;  // ms: one character with 4 extra bits, rounded up
    };
    // For 9600 and 8 data bits: (8 + 4) * 1000 / 9600 = 1.25, rounded up to 2. For 300 and 5 bits:
    // 9 * 1000 / 300 = 30 exactly. At 115200 the result is about 0.1, and rounding up keeps it
    // from becoming 0.
    const Case cases[] = {
        {9600, cbs8, 2}, {115200, cbs8, 1}, {110, cbs8, 110}, {300, cbs5, 30}, {2400, cbs7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Recorded r;
        r.comm.SetBaudRate(c.speed);
        r.comm.SetByteSize(c.size);
        r.comm.Open();
        r.comm.Close();
        // timeouts is a plain structure shared with the device, so it is read under the log's
        // mutex.
        std::lock_guard<std::mutex> lock(r.log->mutex);
        EXPECT_EQ(r.log->timeouts.ReadIntervalTimeout, 0xFFFFFFFFu);
        EXPECT_EQ(r.log->timeouts.ReadTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(r.log->timeouts.ReadTotalTimeoutConstant, 1000u);
        // Only this value follows the speed and data bits; the other four are the same in every
        // case.
        EXPECT_EQ(r.log->timeouts.WriteTotalTimeoutMultiplier, c.perByte);
        EXPECT_EQ(r.log->timeouts.WriteTotalTimeoutConstant, 1000u);
    }
}

TEST(MyCommSettings, LineEventsAreLimitedToEvents) {
    const std::uint32_t rx = EventMaskBit(evRxChar), tx = EventMaskBit(evTxEmpty);
    const std::uint32_t cts = EventMaskBit(evCts), brk = EventMaskBit(evBreak);
    struct Case {
        TMyCommEvents events;
        std::uint32_t occurred;
        std::vector<std::uint32_t> raised;  // EventMask of each OnMyCommEvent
    };
    // In the first case only cts passes the filter. In the second, rx and tx are reported because
    // brk occurred with them, in a single call with the combined mask, and cts is left out.
    const Case cases[] = {
        {{evCts}, cts | rx | tx | brk, {cts}},
        {{evRxChar, evTxEmpty, evBreak}, cts | rx | tx | brk, {rx | tx | brk}},
        {{evCts}, rx | tx, {}},  // received characters and an empty send queue alone are no line event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occurred);
        Recorded r;
        std::vector<std::uint32_t> raised;
        r.comm.OnMyCommEvent = [&](TMyComm& sender, std::uint32_t mask) {
            EXPECT_EQ(&sender, &r.comm);
            raised.push_back(mask);
        };
        r.comm.SetEvents(c.events);
        // Set before Open so that the event wait finds it; it reads 0 again once the device has
        // taken it.
        r.log->injectEvents = c.occurred;
        r.comm.Open();
        ASSERT_TRUE(WaitForThreads([&] { return r.log->injectEvents == 0; }));
        if (!c.raised.empty()) RunUntilFor(r.loop, [&] { return raised.size() >= c.raised.size(); });
        // The extra time lets an unwanted further call show up, and is the only loop run when no
        // call is expected.
        RunFor(r.loop, 50);
        r.comm.Close();
        EXPECT_EQ(raised, c.raised);
    }
}

}  // namespace
