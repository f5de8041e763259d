/*
 * Checks how TMyComm sends when SetFlowBug(true) makes its send thread read the modem lines before
 * writing. The first test scripts those lines through a RecordingDevice and its shared DeviceLog,
 * and reads the far end of a pseudo-terminal to see what got out. The second uses the default
 * device, where reading the lines fails, and follows the error to the loop's handler and to the
 * next SendString.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "PtyPair.h"
#include "RecordingDevice.h"
#include "transport/MyComm.h"

namespace {

TEST(MyCommFlowBug, NothingIsWrittenWhileTheHandshakeLineIsOff) {
    struct Case {
        TMyCommFlowControl flow;
        std::uint32_t line;
    };
    // Each handshake is paired with the one input line that may release its data.
    const Case cases[] = {{cfRtsCts, modemline::Cts}, {cfDtrDsr, modemline::Dsr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        PollLoop loop;
        PtyPair pty;
        auto log = std::make_shared<DeviceLog>();
        TMyComm comm(loop, [log] { return std::make_unique<RecordingDevice>(log); });
        comm.SetMyCommName(pty.SlavePath());
        comm.SetFlowBug(true);
        comm.SetFlowControls({c.flow});
        // Set before Open, so the send thread cannot see a line on before the test wants it.
        log->modemLines = 0;  // every input line off
        comm.Open();
        // Open writes settings too, so later counts are taken relative to this one.
        const int statesAtOpen = log->setStates;

        comm.SendString("held");
        // The send thread looks at the lines again and again, and writes nothing meanwhile.
        ASSERT_TRUE(WaitForThreads([&] { return log->modemReads >= 5; }));
        EXPECT_EQ(log->writes, 0);
        EXPECT_EQ(pty.Drain(), "");

        // The other line does not release it.
        log->modemLines = static_cast<int>((modemline::Cts | modemline::Dsr) & ~c.line);
        // Counting from after the change makes sure the thread has looked at the new lines before
        // writes is checked.
        const int reads = log->modemReads;
        ASSERT_TRUE(WaitForThreads([&] { return log->modemReads >= reads + 3; }));
        EXPECT_EQ(log->writes, 0);

        log->modemLines = static_cast<int>(c.line);
        EXPECT_EQ(pty.Receive(4), "held");
        // The settings were written back once, unchanged, before the first batch...
        EXPECT_EQ(log->setStates, statesAtOpen + 1);
        comm.SendString("more");
        EXPECT_EQ(pty.Receive(4), "more");
        // ...and not again.
        EXPECT_EQ(log->setStates, statesAtOpen + 1);
        comm.Close();
    }
}

TEST(MyCommFlowBug, AFailedModemReadEndsTheSendThreadAndLaterWritesSayWhy) {
    PollLoop loop;
    PtyPair pty;
    std::vector<std::string> errors;
    loop.SetErrorHandler([&](const std::string& text) { errors.push_back(text); });
    TMyComm comm(loop);
    comm.SetMyCommName(pty.SlavePath());
    comm.SetFlowBug(true);  // a pseudo-terminal has no modem lines to read
    std::string got;
    comm.OnMyCommReceive = [&](TMyComm&, const char* b, std::uint32_t n) { got.append(b, n); };
    comm.Open();
    comm.SendString("lost");
    const std::string text = std::strerror(ENOTTY);
    // The error is handed over through the loop, so the loop has to run here; WaitForThreads would
    // not deliver it.
    ASSERT_TRUE(RunUntilFor(loop, [&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{text});
    try {
        // With the send thread gone nothing would empty the buffer, so the call must throw, and
        // with the same text as the first report.
        comm.SendString("after");
        FAIL() << "a write after the failure waited or vanished";
    } catch (const EMyCommError& e) {
        EXPECT_EQ(e.what(), text);
    }
    // Receiving goes on.
    ASSERT_TRUE(pty.Send("in"));
    ASSERT_TRUE(RunUntilFor(loop, [&] { return got == "in"; }));
    comm.Close();
}

}  // namespace
