// The first stages of the install against router scenarios, each over telnet and over the
// serial console: the listings, the system and security checks, the file-system check and the
// first flash status with its wait, up to the removal stage (or the transfer stage when the
// package keeps the old files), and every way these stages end the run.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

// The operator's boxes, as they must read.
struct Box {
    std::string caption;
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
};

// Expected when the router runs in security mode and the logged-in user lacks the officer
// privilege. The run ends as a failure after "sh user=manager".
const Box kS{"セキュリティチェック",
             "現在、対象機器はセキュリティモードで起動しています。\r\nバージョンアップを行う為には、Seccurity "
             "Officer権限\r\nを持つアカウントでログインして下さい。\r\nなお、その際、RSO "
             "の設定がされていないとIPネットワーク\r\n経由でのログインができない場合があるのでご注意下さい。",
             MsgIcon::Error, MsgButtons::OK};
// Expected when a VX300 may not take the package's version. Which versions it takes depends on its
// memory, as the VX300 cases show.
const Box kA{"バージョンチェック",
             "このファームウエアは、このルータにインストール\r\nすることはできません。このまま終了します。",
             MsgIcon::Error, MsgButtons::OK};
// Expected when the router's model is not an exact entry of the plan's model list.
const Box kB{"機種チェック",
             "このファームウェアは、この機種用ではありません。\r\nバージョンアップ対象の機種を確認して下さい。",
             MsgIcon::Error, MsgButtons::OK};
// Expected when the package's release is older than the router's. Yes goes on with the install; No
// leads to the exit question.
const Box kC{"バージョンチェック",
             "現在、対象機器にはこれからインストールする\r\nものより新しいバージョンのファームウエアが\r\n"
             "インストールされています。このまま続けますか？",
             MsgIcon::Information, MsgButtons::YesNo};
// Expected when the releases are equal and the router's patch level is the same as the package's
// or higher. The answers work as for the older package.
const Box kD{"バージョンチェック",
             "現在、対象機器にはこれからインストールする\r\nものと同じか、もしくは新しいバージョンの\r\n"
             "ファームウエアがインストールされています。\r\nこのまま続けますか？",
             MsgIcon::Information, MsgButtons::YesNo};
// Expected when a package with a patch file and no release file is meant for a release other than
// the one on the router.
const Box kE{"バージョンチェック",
             "このパッチファイルは、現在インストール\r\nされているバージョン用のものではありません。",
             MsgIcon::Error, MsgButtons::OK};
// Expected when the compaction wait has used up its budget of twice the estimate, even if the
// router has stopped answering by then.
const Box kP{"書き込み準備エラー",
             "書き込み準備中に対象機器からの応答がありませんでした。\r\n"
             "しばらく時間を開けてから再度アプリケーションを実行して下さい。",
             MsgIcon::Error, MsgButtons::OK};
// Expected 120 s after a command whose reply never came or never took a form the sequence accepts.
// During the compaction wait the budget ends the run instead.
const Box kNoReply{"応答エラー",
                   "対象機器から必要な応答が得られませんでした。\r\n"
                   "ケーブルや接続をお確かめの上、再度アプリケーションを実行して下さい。",
                   MsgIcon::Error, MsgButtons::OK};
// Asked by MainWindow::CloseMainWindow unless errorExit is set, so it follows a refusal and never
// a failure.
const Box kExit{"確認", "終了してもよろしいですか？", MsgIcon::Question, MsgButtons::YesNo};

// In the order they are sent, which is also the order of the kinds in DeleteList. This must stay
// above kToFlash, which copies it: objects at namespace scope in one source file are initialised
// from top to bottom.
const std::vector<std::string> kListings = {"sh file=*.rsc", "sh file=*.hlp", "sh file=*.paz", "sh file=*.rez"};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> r;
    for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
// The commands of a run without incidents up to the first flash status.
const std::vector<std::string> kToFlash = Join({kListings, {"sh sys", "sh ffile check", "sh flash"}});

// The user and password are those Login types by default, so the login succeeds and the officer
// privilege is what the case turns on.
const char* const kSecOff = "[router]\nsecurity = on\n[user manager]\npassword = friend\nprivilege = Sec Off\n";
// Ends inside the [router] section with a line break, so a case can append further router keys
// such as "memory = 8192\n".
const char* const kVx300 = "[router]\nproduct = VX300\nrelease = 1.7.3\n";

// Chooses the branch of the Scenario test: Reached runs to the case's state, the other two run
// until the sequence has ended.
enum class Ending {
    Reached,  // the run got to the state it was run to, nothing ended it
    Failure,  // EndWithFailure: ErrorExit, closed without a question
    Refusal,  // the operator said No: closing asks the exit question
};

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, or GoogleTest rejects it.
    const char* name;
    std::string scenario;                      // router scenario
    // Applied after the harness is built and before Start(), so the sequence sees the changed plan
    // from its first step.
    std::function<void(Plan&)> plan;           // changes to the default plan (VX500 2.4.0-1, a release file)
    // One for each Yes/No box, the exit question included. A question left without a scripted
    // answer fails the test.
    std::vector<MsgResult> answers;            // the operator's answers, in order
    Ending ending;
    // Read only with Ending::Reached; the cases that end pass 0.
    int runTo;                                 // state to run to when the run is to go on
    std::vector<Box> boxes;                    // every box, in order
    // Compared as a whole, so an extra command fails as surely as a missing one. Login lines and
    // page settings are not part of it.
    std::vector<std::string> commands;         // every command the router got
    std::function<void(Harness&)> check;       // anything else
    // Compaction is started here because the login alone takes five step periods: a run of 5 s
    // would be over before the first flash status could see it.
    std::function<void(Harness&)> atFileCheck = nullptr;  // done to the router as the file check begins
};

// The test calls plan and check without testing them, and an empty std::function would throw;
// cases with nothing to do pass this or NoCheck. Only atFileCheck may be left out.
void NoPlanChange(Plan&) {}
void NoCheck(Harness&) {}

// Builds the whole table anew on each call. The tests know a case by its index alone, so the order
// must be the same every time; entries may be added anywhere.
std::vector<Case> Cases() {
    return {
        {"OldFilesListedInKindOrder",
         "[flash]\nfiles = d.rez:40, c.paz:30, b.hlp:20, a.rsc:10, notes.txt:5\n", NoPlanChange, {}, Ending::Reached,
         stDeleteFiles, {}, kToFlash,
         [](Harness& h) {
             // The scenario lists the files the other way round; the order here is that of the
             // four listings. notes.txt matches none of the patterns and must not be deleted.
             EXPECT_EQ(h.status.Ctx.DeleteList, "a.rsc\r\nb.hlp\r\nc.paz\r\nd.rez\r\n");
             EXPECT_EQ(h.status.Ctx.RouterModel, "VX500");
             EXPECT_EQ(h.status.Ctx.RouterVersion, "2.3.0");
             // Idle flash: no wait window; the marker moves to step 2.
             EXPECT_TRUE(h.waitShown.empty());
             EXPECT_FALSE(h.status.ImageVisible(1));
             EXPECT_TRUE(h.status.ImageVisible(2));
             // The estimate is taken from the first status even when no compaction runs. As no
             // wait window closes here, EstimateTaken stays set, unlike after a wait.
             EXPECT_TRUE(h.status.Ctx.FlashChecked);
             EXPECT_TRUE(h.status.Ctx.EstimateTaken);
             EXPECT_EQ(h.status.Ctx.CompactEstimate, 120);
         }},
        {"NoFilesOfAnyKind", "", NoPlanChange, {}, Ending::Reached, stDeleteFiles, {}, kToFlash,
         [](Harness& h) { EXPECT_EQ(h.status.Ctx.DeleteList, ""); }},
        {"SecFileCompletesAListingWithoutNames", "[flash]\nalways_listed = enc.sec\n", NoPlanChange, {},
         Ending::Reached, stDeleteFiles, {}, kToFlash, [](Harness& h) { EXPECT_EQ(h.status.Ctx.DeleteList, ""); }},
        {"PatchOnlyPackageKeepsTheReleaseAndTakesAnyListing",
         "[flash]\nfiles = d.rez:40, c.paz:30\nalways_listed = notes.txt\n",
         [](Plan& p) {
             // With no release file, d.rez must stay out of the delete list, and a listing that
             // shows just notes.txt is accepted. Version 2.3.0 equals the router's release, so the
             // check of the patch's version passes.
             p.releaseFile = "";
             p.patchFile = "vx5-230-01.paz";
             p.version = "2.3.0";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash,
         [](Harness& h) { EXPECT_EQ(h.status.Ctx.DeleteList, "c.paz\r\n"); }},
        {"ListingOfNoKnownFormEndsAfterTheLimit", "[flash]\nalways_listed = notes.txt\n", NoPlanChange, {},
         Ending::Failure, 0, {kNoReply}, {"sh file=*.rsc"},
         [](Harness& h) {
             // Measured from the moment the router got the command. The loop's time is virtual, so
             // the 120 s limit can be checked to the millisecond on both paths.
             EXPECT_EQ(h.op.Boxes()[0].shownAt - h.ReceivedAt("sh file=*.rsc"), 120000);
             EXPECT_NE(h.main.debugLog.find("## Command      = sh file=*.rsc\r\n"), std::string::npos);
         }},

        {"SecurityModeWithTheOfficerPrivilege", kSecOff, NoPlanChange, {}, Ending::Reached, stDeleteFiles, {},
         Join({kListings, {"sh sys", "sh user=manager", "sh sys", "sh ffile check", "sh flash"}}), NoCheck},
        {"SecurityModeWithoutTheOfficerPrivilege", "[router]\nsecurity = on\n", NoPlanChange, {}, Ending::Failure, 0,
         {kS}, Join({kListings, {"sh sys", "sh user=manager"}}), NoCheck},
        {"SystemReplyWithoutASecurityLine", "[router]\nsecurity_line = off\n", NoPlanChange, {}, Ending::Reached,
         stDeleteFiles, {}, kToFlash, NoCheck},
        {"SilentSystemCheckEndsAfterTheLimit", "[faults]\nmute_at = sh sys\n", NoPlanChange, {}, Ending::Failure, 0,
         {kNoReply}, Join({kListings, {"sh sys"}}),
         [](Harness& h) {
             // The four listings were answered and did not use up the limit: the 120 s count from
             // "sh sys" alone.
             EXPECT_EQ(h.op.Boxes()[0].shownAt - h.ReceivedAt("sh sys"), 120000);
             // Both logs hold the report: which command, how long.
             const std::string report = "##===== No Reply =====\r\n## Command      = sh sys\r\n## Waited       = 120 s\r\n";
             EXPECT_NE(h.main.statusLog.find(report), std::string::npos) << h.main.statusLog;
             EXPECT_NE(h.main.debugLog.find(report), std::string::npos);
         }},

        {"Vx300With8MBRefuses174", std::string(kVx300) + "memory = 8192\n",
         [](Plan& p) {
             // The default list names only the VX500, so a VX300 case must replace it or the model
             // box would come. With 8192 kB, 1.7.4 is refused while the next case's 1.7.5 is
             // taken.
             p.modelList = "VX300";
             p.version = "1.7.4";
         },
         {}, Ending::Failure, 0, {kA}, Join({kListings, {"sh sys"}}), NoCheck},
        {"Vx300With8MBTakes175", std::string(kVx300) + "memory = 8192\n",
         [](Plan& p) {
             p.modelList = "VX300";
             p.version = "1.7.5";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"Vx300WithMoreMemoryRefusesWhatSortsAfter174", kVx300,
         [](Plan& p) {
             // With more memory the rule turns round: 1.7.5 sorts after 1.7.4 and is refused,
             // though the 8 MB router takes it. The list holds two models parted by '|', so the
             // refusal is not about the model.
             p.modelList = "VX120|VX300";
             p.version = "1.7.5";
         },
         {}, Ending::Failure, 0, {kA}, Join({kListings, {"sh sys"}}), NoCheck},
        {"Vx300WithMoreMemoryTakes174", kVx300,
         [](Plan& p) {
             // The limit itself is still allowed: 1.7.4 does not sort after 1.7.4.
             p.modelList = "VX300";
             p.version = "1.7.4";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"Vx300WithMoreMemoryTakes173SameVersionLowerPatch", kVx300,
         [](Plan& p) {
             // The same release as the router's 1.7.3, so the patch level decides. The package's
             // level 1 is above the router's, and no question comes.
             p.modelList = "VX300";
             p.version = "1.7.3";
             p.patchLevel = "1";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"Vx300ComparesAsText110SortsBefore174", kVx300,
         [](Plan& p) {
             // Compared as text, "1.10.0" and "1.7.4" first differ at the third character, and '1'
             // sorts before '7'. So 1.10.0 stays under the limit although 10 is more than 7, and
             // no box is expected.
             p.modelList = "VX300";
             p.version = "1.10.0";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"Vx300OldFirmwareSkipsTheSecurityCheck", "[router]\nproduct = VX300\nrelease = 1.1\nsecurity = on\n",
         [](Plan& p) {
             // Security is on in the scenario, yet kToFlash holds no "sh user=manager": at release
             // 1.1 the sequence goes on without asking for the user's privilege.
             p.modelList = "VX300";
             p.version = "1.7.4";
         },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},

        {"ModelInTheList", "[router]\nproduct = VX130\n", [](Plan& p) { p.modelList = "VX120|VX130"; }, {},
         Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"ModelMatchesExactly", "[router]\nproduct = VX1300\n", [](Plan& p) { p.modelList = "VX120|VX130"; }, {},
         Ending::Failure, 0, {kB}, Join({kListings, {"sh sys"}}), NoCheck},
        {"NoModelListChecksNoModel", "[router]\nproduct = VX999\n", [](Plan& p) { p.modelList = ""; }, {},
         Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},

        {"OlderPackageAnsweredYes", "", [](Plan& p) { p.version = "2.1.9"; }, {MsgResult::Yes}, Ending::Reached,
         stDeleteFiles, {kC}, kToFlash, NoCheck},
        {"OlderPackageAnsweredNo", "", [](Plan& p) { p.version = "2.1.9"; }, {MsgResult::No, MsgResult::Yes},
         Ending::Refusal, 0, {kC, kExit}, Join({kListings, {"sh sys"}}),
         [](Harness& h) {
             // The first answer refuses the older package, the second confirms the exit. The
             // window then closes without errorExit, so just the status log is kept and the debug
             // log stays empty.
             EXPECT_TRUE(h.main.closed);
             EXPECT_TRUE(h.main.debugLog.empty());
         }},
        {"SamePatchLevelAnsweredYes", "[router]\nrelease = 2.4.0\npatch = 01\n", NoPlanChange, {MsgResult::Yes},
         Ending::Reached, stDeleteFiles, {kD}, kToFlash,
         [](Harness& h) { EXPECT_EQ(h.status.Ctx.RouterPatch, "01"); }},
        {"NewerPatchLevelAnsweredNoAndTheExitRefused", "[router]\nrelease = 2.4.0\npatch = 05\n", NoPlanChange,
         {MsgResult::No, MsgResult::No}, Ending::Refusal, 0, {kD, kExit}, Join({kListings, {"sh sys"}}),
         [](Harness& h) {
             // "No" to the exit question: both windows stay, the exit button stays enabled.
             EXPECT_FALSE(h.main.closed);
             EXPECT_TRUE(h.main.closeRefused);
             EXPECT_TRUE(h.status.Visible());
         }},
        {"LowerRouterPatchAsksNothing", "[router]\nrelease = 2.4.0\npatch = 02\n", [](Plan& p) { p.patchLevel = "3"; },
         {}, Ending::Reached, stDeleteFiles, {}, kToFlash, NoCheck},
        {"PatchForAnotherVersion", "", [](Plan& p) {
             // The version stays at the default 2.4.0 while the router runs 2.3.0. A release file
             // would make this an ordinary upgrade; a patch alone has nothing to apply to.
             p.releaseFile = "";
             p.patchFile = "vx5-240-01.paz";
         },
         {}, Ending::Failure, 0, {kE}, Join({kListings, {"sh sys"}}), NoCheck},

        {"FlashBusyAtTheStart", "[flash]\ncompaction_run = 45\n", NoPlanChange, {}, Ending::Reached, stDeleteFiles, {},
         Join({kListings, {"sh sys", "sh ffile check", "sh flash", "sh flash", "sh flash", "sh flash", "sh flash",
                           "sh flash", "sh flash"}}),
         [](Harness& h) {
             ASSERT_EQ(h.waitShown.size(), 1u);
             // The harness clock is fixed at 01:46:50, so this text doesn't depend on how long the
             // login and listings took.
             EXPECT_EQ(h.waitShown[0].label2, "開始時間：01:46:50");
             // 120 s / 60 = 2 minutes, plus one.
             EXPECT_EQ(h.waitShown[0].label3, "予想待ち時間：約3分");
             ASSERT_EQ(h.waitHiddenAt.size(), 1u);
             // The first poll at once (1 ms), then every 10 s until the router says "none".
             std::vector<std::int64_t> polls;
             for (const auto& l : h.router.Received())
                 if (l.line == "sh flash") polls.push_back(l.atMs);
             // The first status and six polls, at about 0, 10, 20, 30, 40 and 50 s. Compaction
             // runs for 45 s, so the poll at 50 s is the first to find it finished.
             ASSERT_EQ(polls.size(), 7u);
             EXPECT_EQ(polls[1] - polls[0], 1);
             // Starts at 2 because the gap before polls[1] is the 1 ms checked above.
             for (std::size_t i = 2; i < polls.size(); ++i) EXPECT_EQ(polls[i] - polls[i - 1], 10000);
             EXPECT_EQ(h.status.Timer4.Interval(), 1);  // the wait window's close set it back
             // Together with the elapsed time back at 0, this lets a later wait take its own
             // estimate and start with a full budget.
             EXPECT_FALSE(h.status.Ctx.EstimateTaken);
             EXPECT_EQ(h.status.Ctx.CompactElapsed, 0);
             EXPECT_TRUE(h.status.ImageVisible(2));
         },
         [](Harness& h) { h.router.StartCompaction(); }},
        {"PackageCompactionTimeOverridesTheRouter", "[flash]\ncompaction_run = 5\n",
         [](Plan& p) { p.compactionTime = "300"; }, {}, Ending::Reached, stDeleteFiles, {},
         Join({kToFlash, {"sh flash", "sh flash"}}),
         [](Harness& h) {
             ASSERT_EQ(h.waitShown.size(), 1u);
             // The plan's 300 s give 300 / 60 + 1 = 6 minutes; the router's own 120 s would have
             // given 3.
             EXPECT_EQ(h.waitShown[0].label3, "予想待ち時間：約6分");
         },
         [](Harness& h) { h.router.StartCompaction(); }},
        {"NoEstimateMeansTenMinutes", "[flash]\ncompaction_run = 5\n[faults]\nno_estimate = yes\n", NoPlanChange, {},
         Ending::Reached, stDeleteFiles, {}, Join({kToFlash, {"sh flash", "sh flash"}}),
         [](Harness& h) {
             ASSERT_EQ(h.waitShown.size(), 1u);
             // Without an estimate from the router or the package, 600 s are assumed: 600 / 60 + 1
             // = 11.
             EXPECT_EQ(h.waitShown[0].label3, "予想待ち時間：約11分");
             EXPECT_EQ(h.status.Ctx.CompactEstimate, 600);
         },
         [](Harness& h) { h.router.StartCompaction(); }},
        {"BudgetSpentEndsAtOnce", "[faults]\nendless_compaction = yes\n", NoPlanChange, {},
         Ending::Failure, 0, {kP},
         // The first status, then 24 polls of 10 counted seconds: twice the estimate of 120.
         Join({kToFlash, std::vector<std::string>(24, "sh flash")}),
         [](Harness& h) {
             EXPECT_EQ(h.status.Ctx.PrepTimeout, 8);
             // 24 polls of 10 s each make 240, which is twice the estimate of 120 s.
             EXPECT_EQ(h.status.Ctx.CompactElapsed, 240);
             // The 24 polls belong to one wait: the window is shown once and hidden once, not anew
             // for each status.
             ASSERT_EQ(h.waitShown.size(), 1u);
             ASSERT_EQ(h.waitHiddenAt.size(), 1u);
             // Spent at the 25th tick: 1 ms and 24 periods of 10 s after the wait began; the
             // box comes with it.
             std::vector<std::int64_t> polls;
             for (const auto& l : h.router.Received())
                 if (l.line == "sh flash") polls.push_back(l.atMs);
             // polls[1] went out at the first tick, 1 ms into the wait. The 25th tick comes 24
             // periods of 10000 ms later and sends no further command.
             EXPECT_EQ(h.waitHiddenAt[0] - polls[1], 240000);
             EXPECT_EQ(h.op.Boxes()[0].shownAt, h.waitHiddenAt[0]);
         },
         [](Harness& h) { h.router.StartCompaction(); }},
        // The router stops answering "sh flash" within the wait: the budget still ends it, with
        // P, not with a silence that blames the cable.
        {"BudgetSpentWithAStatusUnanswered", "[faults]\nendless_compaction = yes\nmute_at = sh flash\nmute_after = 3\n",
         NoPlanChange, {}, Ending::Failure, 0, {kP}, Join({kToFlash, {"sh flash", "sh flash"}}),
         [](Harness& h) { EXPECT_EQ(h.op.Boxes()[0].shownAt - h.ReceivedAt("sh flash") - 1, 240000); },
         [](Harness& h) { h.router.StartCompaction(); }},
        {"SilentFileCheckEndsAfterTheLimit", "[faults]\nmute_at = sh ffile\n", NoPlanChange, {}, Ending::Failure, 0,
         {kNoReply}, Join({kListings, {"sh sys", "sh ffile check"}}), NoCheck},
        {"SilentFlashStatusEndsAfterTheLimit", "[faults]\nmute_at = sh flash\n", NoPlanChange, {}, Ending::Failure, 0,
         {kNoReply}, kToFlash, NoCheck},
        {"KeepOldFilesGoesStraightToTheTransfer", "[flash]\nfiles = d.rez:40\n",
         [](Plan& p) { p.keepOldFiles = true; }, {}, Ending::Reached, stTransfer, {}, kToFlash,
         [](Harness& h) {
             // The marker goes from step 1 to step 3. d.rez is on the router, but no removal
             // command is expected and step 2 is never marked.
             EXPECT_FALSE(h.status.ImageVisible(1));
             EXPECT_FALSE(h.status.ImageVisible(2));
             EXPECT_TRUE(h.status.ImageVisible(3));
         }},
    };
}

// The parameter is a case's index in Cases() and the path to run it over.
class FirstStages : public testing::TestWithParam<std::tuple<int, Path>> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no Harness tries to open a console
        // where pseudo-terminals are not to be had. The telnet half still runs.
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

// Sets up the router, plan and answers, logs in, runs to the case's state or to the end, then
// compares the boxes and commands in full. The case's own check comes last, when everything it may
// look at has settled.
TEST_P(FirstStages, Scenario) {
    // A copy, not a reference: Cases() returns a temporary, and a reference to one of its elements
    // would dangle after this line.
    const Case c = Cases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Path path = std::get<1>(GetParam());
    Harness h(path, c.scenario);
    c.plan(h.plan);
    // Queued before the start, as a box is answered within the loop's run and the test gets no
    // turn in between.
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start()) << h.login.state;
    ASSERT_TRUE(h.status.Visible());
    // Start() shows both windows and doesn't hide them itself; they must be gone once the status
    // window is up.
    EXPECT_FALSE(h.selectDlg.Visible());
    EXPECT_FALSE(h.loginDlg.Visible());
    EXPECT_EQ(h.status.Caption(), "インストール状況");
    EXPECT_FALSE(h.status.bExitEnabled());
    if (c.atFileCheck) {
        ASSERT_TRUE(h.RunUntilState(stFileCheck));
        c.atFileCheck(h);
    }

    if (c.ending == Ending::Reached) {
        // RunUntilState also stops when the sequence ends early and then returns false, so a wrong
        // ending fails here with the state it stopped in instead of running on to the time limit.
        ASSERT_TRUE(h.RunUntilState(c.runTo)) << "state " << h.status.Ctx.InstState;
        // Let the new state take its first step's worth of time: nothing must end the run.
        EXPECT_FALSE(h.status.bExitEnabled());
        EXPECT_TRUE(h.status.Visible());
        EXPECT_FALSE(h.main.errorExit);
    } else {
        ASSERT_TRUE(h.Run());
        EXPECT_TRUE(h.status.bExitEnabled());
        // Start() set the hourglass; every ending has to put the normal cursor back.
        EXPECT_EQ(h.op.GetCursor(), Cursor::Default);
        EXPECT_EQ(h.main.errorExit, c.ending == Ending::Failure);
        // Only a failure is sure to close the windows. After a refusal that depends on the answer
        // to the exit question, so those cases look at it in their own check.
        if (c.ending == Ending::Failure) {
            EXPECT_TRUE(h.main.closed);
            EXPECT_FALSE(h.status.Visible());
            // The logs as the main window writes them: nothing while the window shows no text.
            EXPECT_EQ(h.main.logsWritten, !h.status.StatusText().empty());
            if (h.main.logsWritten) {
                // A failure has set errorExit, and with it the main window keeps the whole
                // transcript as the debug log.
                EXPECT_EQ(h.main.debugLog, h.status.Transcript());
            }
        }
    }

    std::vector<Box> boxes;
    for (const auto& b : h.op.Boxes()) boxes.push_back({b.caption, b.text, b.icon, b.buttons});
    // Must stop the test on a mismatch, as the loop below indexes both lists with the same i.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, c.boxes[i].caption) << i;
        EXPECT_EQ(boxes[i].text, c.boxes[i].text) << i;
        EXPECT_EQ(boxes[i].icon, c.boxes[i].icon) << i;
        EXPECT_EQ(boxes[i].buttons, c.boxes[i].buttons) << i;
    }
    // A Yes/No box has to have been answered from the script; without this a question nobody
    // expected could pass on a default answer. Boxes with only OK need no answer.
    for (const auto& b : h.op.Boxes()) EXPECT_TRUE(b.scripted || b.buttons == MsgButtons::OK) << b.text;
    // For a run that went on, this is taken as the new state is reached, so that state's own first
    // command is not in the expected list.
    EXPECT_EQ(h.Commands(), c.commands);
    c.check(h);
}

// Joins the case's name and the path, as in "ModelInTheList_serial", so that a failing test shows
// both and the two runs of a case have different names.
std::string CaseName(const testing::TestParamInfo<std::tuple<int, Path>>& info) {
    return std::string(Cases()[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
           PathName(std::get<1>(info.param));
}

// Range leaves out its upper end, so the indexes run from 0 to the last case, each paired with
// both paths. A case added to Cases() is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Routers, FirstStages,
                         testing::Combine(testing::Range(0, static_cast<int>(Cases().size())),
                                          testing::Values(Path::Telnet, Path::Serial)),
                         CaseName);

}  // namespace
