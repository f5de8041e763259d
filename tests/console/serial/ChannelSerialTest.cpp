// The console channel over a real serial port: a pseudo-terminal whose far end the test plays,
// with the serial component's receive and send threads.

#include <gtest/gtest.h>

#include "PtyPair.h"
#include "StandIns.h"
#include "console/ConsoleChannel.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const std::string kCancelled =
    "対象機器との接続がキャンセルされました。\r\nケーブルが抜けていないかなどをお確かめの上、\r\n再度実行して下さい。";

// Uses a PollLoop, so time here is real and the port's threads run against it. The channel keeps
// pointers to the host, choice and login, and is declared last so that it is destroyed first,
// while they and the pseudo-terminal still exist.
struct SerialChannel {
    PtyPair pty;
    PollLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    StandInLogin login;
    ConsoleChannel channel{loop, op};

    SerialChannel() {
        choice.path = 1;
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        channel.SetLoginCapture(&login);
        channel.MyComm.SetMyCommName(pty.SlavePath());
        channel.OpenSerial();
    }
};

TEST(ConsoleChannelSerialLine, SendsGoOutOnTheLineAndChunksAreRouted) {
    SerialChannel t;
    ASSERT_TRUE(t.channel.SerialOpen());
    t.channel.SendToDevice("\r\rlog\r\n");
    EXPECT_EQ(t.pty.Receive(7), "\r\rlog\r\n");

    t.host.state = RoutedState::stSystemCheck;
    ASSERT_TRUE(t.pty.Send("Manager \n> "));
    EXPECT_TRUE(RunUntilFor(t.loop, [&] { return t.host.resultText.size() >= 12; }));
    EXPECT_EQ(t.host.resultText, "Manager \r\n> ");  // a lone LF ends its line
    EXPECT_EQ(t.host.transcript, "Manager \r\n> ");

    t.channel.CloseDeviceChannel();
    EXPECT_FALSE(t.channel.SerialOpen());
    EXPECT_FALSE(t.channel.MyComm.IsOpen());
}

TEST(ConsoleChannelSerialLine, ALineThatDiesUnderTheRunEndsItOnce) {
    SerialChannel t;
    t.host.state = 2;
    t.host.transcript = "T";
    t.pty.CloseMaster();  // the other end is gone
    EXPECT_TRUE(RunUntilFor(t.loop, [&] { return t.host.endedOnError > 0; }));
    // The send side fails too once something is written; still one ending.
    try {
        // The write may throw or may still be accepted, depending on how far the hang-up has got;
        // both are fine.
        t.channel.SendToDevice("sh sys\r\n");
    } catch (const EMyCommError&) {
    }
    // Leaves time for a second report from the other thread, so that the counts of one below mean
    // something.
    RunFor(t.loop, 200);
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].caption, "通信エラー");
    EXPECT_EQ(t.op.Boxes()[0].text, kCancelled);
    EXPECT_EQ(t.host.endedOnError, 1);
    EXPECT_EQ(t.host.timersStopped, 1);
    EXPECT_EQ(t.login.stopped, 1);
    // The preset "T" shows that the notice is appended on a new line and replaces nothing.
    EXPECT_EQ(t.host.transcript.rfind("T\r\n##===== Connection Lost =====\r\n## Serial line: ", 0), 0u)
        << t.host.transcript;
}

TEST(ConsoleChannelSerialLine, ALineThatGoesWhereAnEndIsExpectedIsNoFailure) {
    {
        SerialChannel t;
        t.host.disconnectExpected = true;
        t.pty.CloseMaster();
        RunFor(t.loop, 300);
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_EQ(t.host.endedOnError, 0);
    }
    {
        SerialChannel t;
        // Closed from this side first, so the later hang-up finds no open port to report.
        t.channel.CloseDeviceChannel();
        t.pty.CloseMaster();
        RunFor(t.loop, 300);
        EXPECT_TRUE(t.op.Boxes().empty());
    }
}

}  // namespace
