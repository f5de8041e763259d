// The removal, transfer and activation stages against router scenarios: what every ending
// leaves behind (nothing that still runs), the flash waits' budgets, a file sent again while
// the old files are kept, replies that arrive slowly over a long time, the routers whose prompt
// acknowledges a change, the preferred install's check, and the serial cadence of the watchers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";
const char* const kP = "書き込み準備中に対象機器からの応答がありませんでした。\r\n"
                       "しばらく時間を開けてから再度アプリケーションを実行して下さい。";
const char* const kLoad = "load file=vx5-240.rez server=127.0.0.1 dest=flash";
// A router with old files of three kinds; its compaction estimate is 120 s.
const char* const kRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
    "[flash]\nfiles = old.rez:2345678, old.hlp:5000, cfg.rsc:1200\ncompaction = 120\ncompaction_run = 30\n";
const char* const kEmptyRouter = "[router]\nproduct = VX500\nrelease = 2.3.0\n";

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

void ReleaseOnly(Harness& h) {
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "6144";
    h.package.Write("vx5-240.rez", Bytes(6144, 1));
}

void ReleaseAndPatch(Harness& h) {
    ReleaseOnly(h);
    h.plan.patchFile = "vx5-240-01.paz";
    h.plan.patchFileSize = "2304";
    h.package.Write("vx5-240-01.paz", Bytes(2304, 2));
}

int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

std::int64_t LastReceivedAt(const Harness& h, const std::string& line) {
    std::int64_t at = -1;
    for (const auto& l : h.router.Received())
        if (l.line == line) at = l.atMs;
    return at;
}

class Paths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

std::string PathParamName(const testing::TestParamInfo<Path>& i) { return PathName(i.param); }

// ---- after an ending nothing more happens

struct EndingCase {
    const char* name;
    std::string router;
    std::function<void(Harness&)> package;
    std::vector<MsgResult> answers;
    std::string lastText;  // the box the ending showed last
};

class Endings : public testing::TestWithParam<EndingCase> {};

TEST_P(Endings, NothingRunsOnAfterTheEnd) {
    const EndingCase& c = GetParam();
    Harness h(Path::Telnet, c.router);
    c.package(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().text, c.lastText);
    EXPECT_EQ(h.op.QueuedAnswers(), 0u);
    const std::size_t boxes = h.op.Boxes().size();
    const std::size_t received = h.router.Received().size();
    const bool errorExit = h.main.errorExit;
    const bool visible = h.status.Visible();

    // Well past every limit of the sequence (the longest is the load's ten minutes of silence).
    h.loop.RunFor(2 * 3600 * 1000);
    EXPECT_EQ(h.op.Boxes().size(), boxes) << h.op.Boxes().back().text;
    EXPECT_EQ(h.router.Received().size(), received) << h.router.Received().back().line;
    EXPECT_EQ(h.main.errorExit, errorExit);
    EXPECT_EQ(h.status.Visible(), visible);
    for (const Timer* t : {&h.status.Timer1, &h.status.Timer2, &h.status.Timer3, &h.status.Timer4, &h.status.Timer5,
                           &h.status.Timer6, &h.status.ReplyLimit})
        EXPECT_FALSE(t->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Install, Endings,
    testing::Values(
        EndingCase{"Success", kRouter, ReleaseOnly, {MsgResult::Yes}, kDone},
        EndingCase{"Failure", std::string(kRouter) + "[faults]\nload_error = failed\n", ReleaseOnly, {},
                   "ファイルの転送に失敗しました。"},
        // Question C answered No, then No to the exit question: the window stays open.
        EndingCase{"RefusalWithTheExitRefused", "[router]\nrelease = 2.5.0\n", ReleaseOnly,
                   {MsgResult::No, MsgResult::No}, MainWindow::kExitQuestion},
        // The transfer window's own endings; the exit question refused, so the window stays.
        EndingCase{"TftpTimeoutWithTheExitRefused", std::string(kRouter) + "[faults]\ntftp_stall = 1\n", ReleaseOnly,
                   {MsgResult::OK, MsgResult::No}, MainWindow::kExitQuestion},
        EndingCase{"TftpErrorFromTheRouter", std::string(kRouter) + "[faults]\ntftp_abort = 1\n", ReleaseOnly, {},
                   "File transfer failed with TFTP error 0, Transfer aborted by the client."}),
    [](const testing::TestParamInfo<EndingCase>& i) { return std::string(i.param.name); });

// ---- what the router does behind a box changes nothing once the run has ended

struct BehindBoxCase {
    const char* name;
    std::string router;
    std::vector<MsgResult> answers;  // up to the box
    const char* caption;             // the box behind which the router acts
    const char* typed;               // what makes it act: a query, or the line it hangs up at
    const char* transcriptHas;       // what it said goes to the debug log
    const char* shownAfter;          // what the window still shows after the box opened
};

class BehindBox : public testing::TestWithParam<BehindBoxCase> {};

TEST_P(BehindBox, NothingIsSentOrShownAndAYesCountsAsNo) {
    const BehindBoxCase& c = GetParam();
    Harness h(Path::Telnet, c.router);
    ReleaseOnly(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    // The operator reads the box for a minute and says yes.
    h.op.Answer(MsgResult::Yes, 60000);
    bool acted = false;
    std::uint64_t sentAtBox = 0;
    std::string statusAtBox;
    std::size_t transcriptAtBox = 0;
    h.op.OnBox = [&](const RecordedBox& box) {
        if (acted || box.caption != c.caption) return;
        acted = true;
        sentAtBox = h.link.sent;
        statusAtBox = h.status.StatusText();
        transcriptAtBox = h.status.Transcript().size();
        // Past the sequence: only the router's answer matters here.
        h.channel.SendToDevice(std::string(c.typed) + "\r\n");
    };
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    h.loop.RunFor(2 * 3600 * 1000);
    ASSERT_TRUE(acted);
    EXPECT_EQ(h.link.sent, sentAtBox) << "something was sent after the run had ended";
    EXPECT_EQ(h.status.StatusText(), statusAtBox + c.shownAfter);
    EXPECT_EQ(h.main.statusLog, h.status.StatusText());
    EXPECT_NE(h.status.Transcript().find(c.transcriptHas, transcriptAtBox), std::string::npos);
    EXPECT_NE(h.op.Boxes().back().text, kDone);
    EXPECT_TRUE(h.main.errorExit);
    EXPECT_FALSE(h.status.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Install, BehindBox,
    testing::Values(
        // Message P: a whole flash status arrives behind it, as the reply to a query sent
        // before it would.
        BehindBoxCase{"FlashStatusBehindMessageP", std::string(kRouter) + "[faults]\nendless_compaction = yes\n", {},
                      "書き込み準備エラー", "sh flash", "FFS info", ""},
        // The connection goes while the operator reads a question (its echo of the line it
        // hangs up at came while the run still went on): the yes that follows must neither
        // restart the router nor start a compaction.
        BehindBoxCase{"HangUpBehindTheRestartQuestion", std::string(kRouter) + "[faults]\ndrop_at = bye\n", {},
                      "インストール完了", "bye", "Connection Lost", "bye\r\n"},
        BehindBoxCase{"HangUpBehindTheWriteErrorQuestion",
                      std::string(kEmptyRouter) +
                          "[faults]\nload_error = write_error\nload_error_count = 1\ndrop_at = bye\n",
                      {}, "書き込みエラー", "bye", "Connection Lost", "bye\r\n"}),
    [](const testing::TestParamInfo<BehindBoxCase>& i) { return std::string(i.param.name); });

// ---- a flash wait that runs out of time shows P at once, wherever it is

struct BudgetCase {
    const char* name;
    std::string router;
    std::function<void(Harness&)> package;
    std::vector<MsgResult> answers;
};

class FlashBudgets : public testing::TestWithParam<BudgetCase> {};

TEST_P(FlashBudgets, SpentBudgetShowsPAtOnce) {
    const BudgetCase& c = GetParam();
    Harness h(Path::Telnet, c.router + "endless_compaction = yes\n");
    c.package(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().caption, "書き込み準備エラー");
    EXPECT_EQ(h.op.Boxes().back().text, kP);
    EXPECT_TRUE(h.main.errorExit);
    EXPECT_EQ(h.op.QueuedAnswers(), 0u);
    // The budget's last tick comes one poll period after the last poll, and the box with it.
    EXPECT_EQ(h.op.Boxes().back().shownAt - LastReceivedAt(h, "sh flash"), 10000);
    EXPECT_FALSE(h.progress.TFTPsrv1.Active());
    EXPECT_FALSE(h.compaction.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Install, FlashBudgets,
    testing::Values(
        BudgetCase{"AfterTheDeletions", std::string(kRouter) + "[faults]\n", ReleaseOnly, {}},
        // The router is compacting when the load comes (rule 9), with a load outstanding.
        BudgetCase{"AfterALoadFoundTheFlashCompacting",
                   std::string(kEmptyRouter) + "[faults]\ncompacting_on_load = 1\n", ReleaseOnly, {}},
        BudgetCase{"AfterWriteErrorAnsweredYes",
                   std::string(kEmptyRouter) + "[faults]\nload_error = write_error\nload_error_count = 1\n",
                   ReleaseOnly, {MsgResult::Yes}},
        // Question R: the failed file is deleted, and the compaction before it is sent again.
        BudgetCase{"BeforeAResend", std::string(kEmptyRouter) + "[faults]\nload_status = Load Failed\n", ReleaseOnly,
                   {MsgResult::Yes}},
        BudgetCase{"AfterWriteErrorAtThePreferenceAnsweredYes",
                   "[router]\nrelease = 1.7.0\n[faults]\nset_pref_error = write_error\n",
                   ReleaseOnly, {MsgResult::Yes}}),
    [](const testing::TestParamInfo<BudgetCase>& i) { return std::string(i.param.name); });

// ---- every flash wait lasts at least a minute

struct FloorCase {
    const char* name;
    int routerEstimate;
    std::string compactionTime;  // the package's
    int compactionRun;           // how long the router really compacts, seconds
    bool done;                   // the install gets through
    std::string label3;          // the wait window's expected time
};

class FlashWaitFloor : public testing::TestWithParam<FloorCase> {};

TEST_P(FlashWaitFloor, CompactionAfterTheDeletions) {
    const FloorCase& c = GetParam();
    Harness h(Path::Telnet, "[flash]\nfiles = old.rez:100\ncompaction = " + std::to_string(c.routerEstimate) +
                                "\ncompaction_run = " + std::to_string(c.compactionRun) + "\n");
    ReleaseOnly(h);
    h.plan.compactionTime = c.compactionTime;
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(Count(h.Commands(), "act flash comp"), 1) << "the compaction was started";
    ASSERT_FALSE(h.waitShown.empty());
    EXPECT_EQ(h.waitShown[0].label3, c.label3);
    EXPECT_EQ(h.op.Boxes().back().text, c.done ? kDone : kP);
}

INSTANTIATE_TEST_SUITE_P(
    Install, FlashWaitFloor,
    testing::Values(FloorCase{"RouterEstimatesNothing", 0, "", 45, true, "予想待ち時間：約1分"},
                    FloorCase{"RouterEstimatesNothingAndTakesOverAMinute", 0, "", 75, false, "予想待ち時間：約1分"},
                    FloorCase{"RouterEstimatesLessThanAPoll", 4, "", 45, true, "予想待ち時間：約1分"},
                    FloorCase{"PackageSaysZero", 120, "0", 45, true, "予想待ち時間：約1分"},
                    // A package time that is no whole number leaves the router's estimate.
                    FloorCase{"PackageTimeNotAWholeNumber", 120, "2.5", 195, true, "予想待ち時間：約3分"}),
    [](const testing::TestParamInfo<FloorCase>& i) { return std::string(i.param.name); });

// ---- a file sent again while the old files are kept

TEST(LaterStages, ResendWithOldFilesKeptDeletesOnlyTheFailedFile) {
    Harness h(Path::Telnet, std::string(kRouter) + "[faults]\nsize_offset = 1\nsize_offset_count = 1\n");
    ReleaseOnly(h);
    h.plan.helpFile = "vx5-240.hlp";
    h.plan.otherFiles = "new.rsc";
    h.package.Write("vx5-240.hlp", Bytes(300, 3));
    h.package.Write("new.rsc", Bytes(200, 4));
    h.plan.keepOldFiles = true;
    h.op.Answer(MsgResult::Yes);  // question R
    h.op.Answer(MsgResult::Yes);  // restart
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    std::vector<std::string> deleted;
    for (const auto& c : h.Commands())
        if (c.rfind("del file=", 0) == 0) deleted.push_back(c);
    EXPECT_EQ(deleted, std::vector<std::string>{"del file=vx5-240.rez"});
    for (const char* old : {"old.rez", "old.hlp", "cfg.rsc"}) EXPECT_NE(h.router.FlashFiles().Find(old), nullptr) << old;
    EXPECT_EQ(Count(h.Commands(), kLoad), 2);
}

// ---- the size check of a file whose kind is written in capitals

TEST(LaterStages, AnOtherFileNamedInCapitalsIsSizeChecked) {
    Harness h(Path::Telnet, std::string(kRouter) + "[faults]\nsize_offset = 1\n");
    h.plan.releaseFile = "vx5-240.rez";  // no size given: not checked
    h.package.Write("vx5-240.rez", Bytes(6144, 1));
    h.plan.otherFiles = "CFG2.RSC";
    h.plan.otherFileSize = "200";
    h.package.Write("CFG2.RSC", Bytes(200, 4));
    h.op.Answer(MsgResult::No);  // question R: the listed size never matches
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().caption, "転送エラー");
    EXPECT_NE(h.op.Boxes().back().text.find("CFG2.RSC"), std::string::npos);
}

// ---- replies that come slowly

struct SlowCase {
    const char* name;
    int chunkDelayMs;  // longest pause between two pieces of a reply
};

class SlowLine : public testing::TestWithParam<std::tuple<SlowCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

// Pauses longer than a step period inside a reply must not have it judged before its prompt;
// a reply that takes minutes while the router keeps printing must not be cut off.
TEST_P(SlowLine, RepliesAreJudgedWholeAndWaitedForWhileTheyCome) {
    const SlowCase& c = std::get<0>(GetParam());
    Harness h(std::get<1>(GetParam()),
              "[router]\nproduct = VX500\nrelease = 2.3.0\nsecurity = on\n"
              "[user manager]\npassword = friend\nprivilege = Sec Off\n"
              "[flash]\nfiles = a.rsc:10, b.rsc:10, c.rsc:10, d.rsc:10, old.hlp:20, old.rez:100\n"
              "[faults]\nchunks = yes\nseed = 3\nchunk_delay = " +
                  std::to_string(c.chunkDelayMs) + "\n");
    ReleaseOnly(h);
    h.plan.helpFile = "vx5-240.hlp";
    h.plan.otherFiles = "new.rsc";
    h.package.Write("vx5-240.hlp", Bytes(300, 3));
    h.package.Write("new.rsc", Bytes(200, 4));
    ASSERT_TRUE(h.Start()) << h.login.state;
    ASSERT_TRUE(h.RunUntilState(stDeleteFiles, 24LL * 3600 * 1000)) << h.op.Boxes().size();
    EXPECT_TRUE(h.op.Boxes().empty()) << h.op.Boxes().front().text;
    EXPECT_EQ(h.status.Ctx.RouterModel, "VX500");
    EXPECT_EQ(h.status.Ctx.RouterVersion, "2.3.0");
    EXPECT_EQ(h.Commands()[5], "sh user=manager") << "security mode seen";
    EXPECT_EQ(h.status.Ctx.DeleteList, "a.rsc\r\nb.rsc\r\nc.rsc\r\nd.rsc\r\nold.hlp\r\nold.rez\r\n");
}

INSTANTIATE_TEST_SUITE_P(Routers, SlowLine,
                         testing::Combine(testing::Values(SlowCase{"PausesOverAStep", 2500},
                                                          SlowCase{"MinutesLong", 10000}),
                                          testing::Values(Path::Telnet, Path::Serial)),
                         [](const testing::TestParamInfo<std::tuple<SlowCase, Path>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
                         });

// ---- routers whose prompt alone acknowledges a change, and the models that keep the preference

struct AckCase {
    const char* name;
    std::string router;
    bool acknowledged;  // the set-preference reply without "Operation successful." passes
};

class PromptAcknowledges : public testing::TestWithParam<AckCase> {};

TEST_P(PromptAcknowledges, SetPreference) {
    const AckCase& c = GetParam();
    Harness h(Path::Telnet, c.router + "ack = off\n");
    ReleaseOnly(h);
    h.plan.modelList = "";
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text,
              c.acknowledged ? std::string(kDone)
                             : std::string("インストール情報の設定結果を対象機器から確認できませんでした。\r\n対象機器の"
                                           "状態を確認したのち、再度アプリケーションを実行して下さい。"));
}

INSTANTIATE_TEST_SUITE_P(Routers, PromptAcknowledges,
                         testing::Values(AckCase{"Version101", "[router]\nrelease = 1.0.1\n", true},
                                         AckCase{"Version11", "[router]\nrelease = 1.1\n", true},
                                         AckCase{"Version170", "[router]\nrelease = 1.7.0\n", true},
                                         AckCase{"ModelVX300", "[router]\nproduct = VX300\nrelease = 2.3.0\n", true},
                                         AckCase{"Version171", "[router]\nrelease = 1.7.1\n", false},
                                         AckCase{"ModelVX3000", "[router]\nproduct = VX3000\nrelease = 2.3.0\n", false}),
                         [](const testing::TestParamInfo<AckCase>& i) { return std::string(i.param.name); });

struct ModelCase {
    const char* name;
    const char* product;
    bool clears;  // "del inst=pref" is sent
};

class PreferenceModels : public testing::TestWithParam<ModelCase> {};

// The first five characters of the model decide, not the whole name.
TEST_P(PreferenceModels, ClearTheOldPreferenceOrNot) {
    const ModelCase& c = GetParam();
    Harness h(Path::Telnet, std::string("[router]\nrelease = 2.3.0\nproduct = ") + c.product + "\n");
    ReleaseOnly(h);
    h.plan.modelList = "";
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    EXPECT_EQ(Count(h.Commands(), "del inst=pref"), c.clears ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Routers, PreferenceModels,
                         testing::Values(ModelCase{"VX160", "VX160", false}, ModelCase{"VX130E", "VX130E", false},
                                         ModelCase{"VX12", "VX12", true}, ModelCase{"VX140", "VX140", true}),
                         [](const testing::TestParamInfo<ModelCase>& i) { return std::string(i.param.name); });

// ---- the preferred install must name every file of the package

TEST(LaterStages, PreferredInstallWithoutThePatchAsksV) {
    // The current install already names both files, the preferred one the release alone, and
    // the router does not change it: only the preferred section may count, and both files must
    // be in it.
    Harness h(Path::Telnet,
              "[router]\nproduct = VX130\nrelease = 2.3.0\n"
              "[install]\ncurrent_release = vx5-240.rez\ncurrent_patch = vx5-240-01.paz\n"
              "preferred_release = vx5-240.rez\npreferred_patch =\n"
              "[faults]\npref_not_shown = yes\n");
    ReleaseAndPatch(h);
    h.plan.modelList = "VX130";
    h.op.Answer(MsgResult::No);  // question V
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_EQ(h.op.Boxes().size(), 2u);
    EXPECT_EQ(h.op.Boxes()[0].caption, "インストールチェックエラー");
    EXPECT_EQ(h.op.Boxes()[1].text,
              "インストーラを終了します。\r\n対象機器の状態を確認したのち、再度アプリケーションを実行して下さい");
    EXPECT_TRUE(h.main.errorExit);
}

// ---- the watchers' cadence on each path

TEST_P(Paths, DeletionAndLoadStatusWatchersTickEveryStepPeriod) {
    Harness h(GetParam(), "[flash]\nfiles = a.rez:10, b.rez:10\n");
    ReleaseOnly(h);
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_EQ(h.op.Boxes().back().text, kDone);
    const int period = GetParam() == Path::Telnet ? 1000 : 1500;
    // A deletion's reply is seen at Timer3's first tick, the next deletion one Timer2 step later.
    EXPECT_EQ(h.ReceivedAt("del file=b.rez") - h.ReceivedAt("del file=a.rez"), 2 * period);
    // The load status is seen at Timer6's first tick; Timer5 lists the file a second later.
    EXPECT_EQ(LastReceivedAt(h, "sh file=*.rez") - h.ReceivedAt("sh load"), period + 1000);
}

INSTANTIATE_TEST_SUITE_P(Watchers, Paths, testing::Values(Path::Telnet, Path::Serial), PathParamName);

}  // namespace
