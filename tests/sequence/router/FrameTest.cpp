// The status window's frame on both paths: when the first command goes out, the step periods
// of the two paths, the exit button, and closing the window while the install runs.

#include <gtest/gtest.h>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

class Frame : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(Frame, FirstCommandOneSecondAfterTheWindowAndOneStepPeriodPerPath) {
    Harness h(GetParam(), "[flash]\nfiles = a.rsc:10\n");
    ASSERT_TRUE(h.Start());
    const int period = GetParam() == Path::Telnet ? 1000 : 1500;
    EXPECT_EQ(h.status.Timer2.Interval(), period);
    EXPECT_EQ(h.status.StepInterval(), period);
    // Nothing is sent when the window is shown; Timer1 sends the first listing a second later.
    h.loop.RunFor(999);
    EXPECT_TRUE(h.Commands().empty());
    ASSERT_TRUE(h.RunUntilState(stFileCheck));
    EXPECT_EQ(h.ReceivedAt("sh file=*.rsc") - h.shownAt, 1000);
    // Each listing: judged one step period after it was sent, the next one sent by Timer1 a
    // second after that.
    EXPECT_EQ(h.ReceivedAt("sh file=*.hlp") - h.ReceivedAt("sh file=*.rsc"), period + 1000);
    EXPECT_EQ(h.ReceivedAt("sh file=*.paz") - h.ReceivedAt("sh file=*.hlp"), period + 1000);
    EXPECT_EQ(h.ReceivedAt("sh file=*.rez") - h.ReceivedAt("sh file=*.paz"), period + 1000);
    EXPECT_EQ(h.ReceivedAt("sh sys") - h.ReceivedAt("sh file=*.rez"), period + 1000);
    // The system reply is judged twice, one period apart: security mode, then the package.
    ASSERT_TRUE(h.RunUntilState(stDeleteFiles));
    EXPECT_EQ(h.ReceivedAt("sh ffile check") - h.ReceivedAt("sh sys"), 3 * period);
    // The prompt after "sh ffile check" starts Timer2; one period later the file check is done,
    // and one more later the flash check sends "sh flash".
    EXPECT_EQ(h.ReceivedAt("sh flash") - h.ReceivedAt("sh ffile check"), 2 * period);
    EXPECT_FALSE(h.status.bExitEnabled());
    EXPECT_TRUE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.GetCursor(), Cursor::HourGlass);
}

TEST_P(Frame, ClosingDuringTheRunAsksWhileTheSequenceGoesOn) {
    Harness h(GetParam(), "");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunUntil([&] { return h.status.Ctx.ListIndex == 1; }));
    // The operator takes 8 s over the question and says No.
    h.op.Answer(MsgResult::No, 8000);
    const std::int64_t asked = h.loop.Now();
    h.loop.Invoke([&] { h.status.Close(); });
    ASSERT_EQ(h.op.Boxes().size(), 1u);
    EXPECT_EQ(h.op.Boxes()[0].caption, "確認");
    EXPECT_EQ(h.op.Boxes()[0].text, "終了してもよろしいですか？");
    EXPECT_EQ(h.op.Boxes()[0].defaultButton, MsgResult::No);
    // Listings went on behind the box.
    EXPECT_GT(h.ReceivedAt("sh file=*.paz"), asked);
    EXPECT_LT(h.ReceivedAt("sh file=*.paz"), asked + 8000);
    EXPECT_TRUE(h.status.Visible());
    EXPECT_TRUE(h.main.closeRefused);
    EXPECT_FALSE(h.main.closed);
    EXPECT_FALSE(h.status.bExitEnabled());
    ASSERT_TRUE(h.RunUntilState(stDeleteFiles));

    // Yes ends the program; the run had not failed, so no debug log.
    h.op.Answer(MsgResult::Yes);
    h.loop.Invoke([&] { h.status.Close(); });
    EXPECT_FALSE(h.status.Visible());
    EXPECT_TRUE(h.main.closed);
    EXPECT_FALSE(h.main.errorExit);
    EXPECT_TRUE(h.main.debugLog.empty());
    EXPECT_EQ(h.main.statusLog, h.status.StatusText());
}

// The wait window holds the keyboard while the router prepares its flash: its close (close
// box, Alt+F4, Escape) is the status window's, which asks; No leaves the wait as it was.
TEST_P(Frame, ClosingTheWaitWindowAsksAndTheWaitGoesOn) {
    Harness h(GetParam(), "[flash]\nfiles = old.rez:100, old.hlp:20\ncompaction_run = 45\n");
    ASSERT_TRUE(h.Start());
    // The router's flash is busy when the sequence first looks.
    ASSERT_TRUE(h.RunUntilState(stFileCheck));
    h.router.StartCompaction();
    ASSERT_TRUE(h.RunUntil([&] { return h.compaction.Visible() && h.status.Timer4.Interval() == 10000; }));
    const bool estimateTaken = h.status.Ctx.EstimateTaken;
    h.op.Answer(MsgResult::No);
    h.loop.Invoke([&] { h.compaction.CloseBoxClick(); });
    ASSERT_EQ(h.op.Boxes().size(), 1u);
    EXPECT_EQ(h.op.Boxes()[0].text, "終了してもよろしいですか？");
    EXPECT_TRUE(h.compaction.Visible());
    EXPECT_TRUE(h.status.Visible());
    EXPECT_TRUE(h.status.Timer4.Enabled());
    EXPECT_EQ(h.status.Timer4.Interval(), 10000);
    EXPECT_EQ(h.status.Ctx.EstimateTaken, estimateTaken);

    // The wait ends as the router's flash becomes idle, with the one window it opened.
    ASSERT_TRUE(h.RunUntilState(stDeleteFiles));
    EXPECT_EQ(h.waitShown.size(), 1u);
    EXPECT_EQ(h.waitHiddenAt.size(), 1u);
    EXPECT_FALSE(h.main.closed);

    // Yes ends the program from the wait window of the compaction after the deletions.
    ASSERT_TRUE(h.RunUntil([&] { return h.compaction.Visible(); }));
    h.op.Answer(MsgResult::Yes);
    h.loop.Invoke([&] { h.compaction.CloseBoxClick(); });
    EXPECT_TRUE(h.main.closed);
    EXPECT_FALSE(h.status.Visible());
    EXPECT_FALSE(h.main.errorExit);
}

TEST_P(Frame, AfterARefusalTheExitButtonClosesTheChannelAndAsksAgain) {
    Harness h(GetParam(), "");
    h.plan.version = "2.1.9";
    h.op.Answer(MsgResult::No);  // question C
    h.op.Answer(MsgResult::No);  // the exit question the refusal's closing asks
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_TRUE(h.status.Visible());
    EXPECT_TRUE(h.status.bExitEnabled());
    EXPECT_TRUE(h.channel.TelnetConnected() || h.channel.SerialOpen());
    h.op.Answer(MsgResult::Yes);
    h.loop.Invoke([&] { h.status.bExitClick(); });
    EXPECT_FALSE(h.channel.TelnetConnected());
    EXPECT_FALSE(h.channel.SerialOpen());
    EXPECT_FALSE(h.status.Visible());
    EXPECT_TRUE(h.main.closed);
    ASSERT_EQ(h.op.Boxes().size(), 3u);
    EXPECT_EQ(h.op.Boxes()[2].text, "終了してもよろしいですか？");
    // The channel's close is on purpose: no error box follows.
    h.loop.RunFor(5000);
    EXPECT_EQ(h.op.Boxes().size(), 3u);
}

TEST_P(Frame, ShowingResetsTheContextAndListsThePackageFilesInOrder) {
    Harness h(GetParam(), "");
    h.plan.patchFile = "vx5-240-01.paz";
    h.plan.helpFile = "vx5-240.hlp";
    h.plan.otherFiles = "a.cfg,long-name.txt,x";
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.status.Ctx.InstState, stListFiles);
    EXPECT_EQ(h.status.Ctx.TransferList,
              "vx5-240.rez\r\nvx5-240-01.paz\r\nvx5-240.hlp\r\na.cfg\r\nlong-name.txt\r\nx\r\n");
    EXPECT_TRUE(h.status.Ctx.AdvanceFile);
    EXPECT_TRUE(h.status.ImageVisible(1));
    for (int n = 2; n <= 5; ++n) EXPECT_FALSE(h.status.ImageVisible(n));
}

INSTANTIATE_TEST_SUITE_P(Paths, Frame, testing::Values(Path::Telnet, Path::Serial),
                         [](const testing::TestParamInfo<Path>& i) { return PathName(i.param); });

}  // namespace
