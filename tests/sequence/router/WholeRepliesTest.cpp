// Replies judged only once they are whole, on a line that stops in the worst places (the echo of
// a deletion before the router has answered it, a failure before its reason, an error before the
// prompt that acknowledges it), over telnet and serial; and reply forms that only some routers
// print, each of which one rule must not take for another.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";
const char* const kF1 = "ファイルが見つかりません。";
const char* const kF3 = "ファイルの転送に失敗しました。";
const char* const kW = "Flash への書き込みに失敗しました。\r\n再度実行しますか？";
const char* const kDI = "インストール情報を削除できませんでした。\r\n再度、コマンドを実行しますか？";
const char* const kQ = "インストーラを終了します。\r\nFlash の状態を確認の上、再度実行してください。";
const char* const kV = "インストール情報が見つかりません。\r\n再度実行しますか？";
const char* const kQ2 = "インストーラを終了します。\r\n対象機器の状態を確認したのち、再度アプリケーションを実行して下さい";

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

void ReleaseAndHelp(Harness& h) {
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "6144";
    h.package.Write("vx5-240.rez", Bytes(6144, 1));
    h.plan.helpFile = "vx5-240.hlp";
    h.plan.helpFileSize = "300";
    h.package.Write("vx5-240.hlp", Bytes(300, 3));
}

// The texts of the run's boxes; the restart question, which lists the package, left out.
std::vector<std::string> BoxTexts(const Harness& h) {
    std::vector<std::string> texts;
    for (const auto& b : h.op.Boxes())
        if (b.caption != "インストール完了") texts.push_back(b.text);
    return texts;
}

// ---- a line that stops in the middle of a reply, longer than any watcher's period

struct PausedCase {
    const char* name;
    std::string router;  // [router] and [flash] keys; the pause places are added
    std::string pauseAfter;
    std::vector<MsgResult> answers;
    std::vector<std::string> boxes;  // every box of the run, in order
};

void PrintTo(const PausedCase& c, std::ostream* os) { *os << c.name; }

class PausedReplies : public testing::TestWithParam<std::tuple<PausedCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(PausedReplies, AreJudgedWhole) {
    const PausedCase& c = std::get<0>(GetParam());
    // Small random pieces besides, and pauses longer than any watcher's period at the places.
    Harness h(std::get<1>(GetParam()),
              c.router + "[faults]\nchunks = yes\nseed = 7\npause = 4000\npause_after = " + c.pauseAfter + "\n");
    ReleaseAndHelp(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start()) << h.login.state;
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(BoxTexts(h), c.boxes);
    EXPECT_EQ(h.op.QueuedAnswers(), 0u);
    // Every deletion was answered with the password it asked for, and no old file was left.
    const std::vector<std::string> cmds = h.Commands();
    for (std::size_t i = 0; i < cmds.size(); ++i)
        if (cmds[i].rfind("del file=", 0) == 0 && h.router.Config().security) {
            ASSERT_LT(i + 1, cmds.size());
            EXPECT_EQ(cmds[i + 1], "(password)") << cmds[i];
        }
    for (const char* old : {"old.rez", "old.hlp"}) EXPECT_EQ(h.router.FlashFiles().Find(old), nullptr) << old;
}

const char* const kSecurityRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\nsecurity = on\n"
    "[user manager]\npassword = friend\nprivilege = Sec Off\n"
    "[flash]\nfiles = old.rez:100, old.hlp:20\n";
const char* const kPlainRouter = "[router]\nproduct = VX500\nrelease = 2.3.0\n[flash]\nfiles = old.rez:100, old.hlp:20\n";
// A router whose prompt alone acknowledges a change.
const char* const kPromptAckRouter =
    "[router]\nproduct = VX500\nrelease = 1.7.0\nack = off\n[flash]\nfiles = old.rez:100, old.hlp:20\n";

INSTANTIATE_TEST_SUITE_P(
    Routers, PausedReplies,
    testing::Combine(
        testing::Values(
            // The echo of each deletion comes first; the password request follows the pause.
            PausedCase{"DeletionEchoBeforeThePasswordRequest", kSecurityRouter,
                       "del file=old.hlp | del file=old.rez", {MsgResult::Yes}, {kDone}},
            // "File transfer failed" comes before its reason.
            PausedCase{"LoadFailureBeforeItsReason",
                       std::string(kPlainRouter) + "[faults]\nload_error = file_not_found\n",
                       "File transfer failed", {}, {kF1}},
            // The write error comes before the prompt that acknowledges it: question W, not
            // the unacknowledged router's message.
            PausedCase{"PreferenceErrorBeforeItsPrompt",
                       std::string(kPromptAckRouter) + "[faults]\nset_pref_error = write_error\n",
                       "could not be stored.", {MsgResult::No}, {kW, kQ}},
            // "Operation successful." before the error that spoils it: question DI.
            PausedCase{"PreferenceDeletedBeforeItsError",
                       std::string(kPlainRouter) +
                           "[faults]\nclear_pref_error = error\nclear_pref_error_count = 1\n"
                           "clear_pref_error_text = Operation successful. Error: the install information stays.\n",
                       "Operation successful.", {MsgResult::No}, {kDI, kQ}},
            // A ">" above the install information hands over before the preferred install is in.
            PausedCase{"InstallInformationAfterAnEarlyMark",
                       std::string(kPlainRouter) + "[install]\nnote = Boot order: flash > EPROM\n", "flash >",
                       {MsgResult::Yes}, {kDone}}),
        testing::Values(Path::Telnet, Path::Serial)),
    [](const testing::TestParamInfo<std::tuple<PausedCase, Path>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
    });

// ---- routers that print no prompt after a message of their own, or for an empty line

struct PromptlessCase {
    const char* name;
    std::string router;
    std::vector<MsgResult> answers;
    std::vector<std::string> boxes;
};

void PrintTo(const PromptlessCase& c, std::ostream* os) { *os << c.name; }

class PromptlessReplies : public testing::TestWithParam<std::tuple<PromptlessCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

// Without a prompt the watchers fall back on a quiet line: the run neither waits out a reply
// limit nor judges a message a pause has cut.
TEST_P(PromptlessReplies, AreJudgedOnceTheLineFallsQuiet) {
    const PromptlessCase& c = std::get<0>(GetParam());
    Harness h(std::get<1>(GetParam()), c.router);
    ReleaseAndHelp(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start()) << h.login.state;
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(BoxTexts(h), c.boxes);
    EXPECT_EQ(h.op.QueuedAnswers(), 0u);
    if (c.boxes == std::vector<std::string>{kDone}) {
        for (const char* old : {"old.rez", "old.hlp"}) EXPECT_EQ(h.router.FlashFiles().Find(old), nullptr) << old;
        for (const char* file : {"vx5-240.rez", "vx5-240.hlp"}) EXPECT_NE(h.router.FlashFiles().Find(file), nullptr) << file;
    }
}

const char* const kNoPromptKeys = "notice_prompt = off\nempty_line_prompt = off\n";

INSTANTIATE_TEST_SUITE_P(
    Routers, PromptlessReplies,
    testing::Combine(
        testing::Values(
            // Deletions with the password each asks for, compactions and loads whose endings
            // come on their own lines, on a line that comes in random pieces.
            PromptlessCase{"InstallsWithoutPrompts",
                           "[router]\nproduct = VX500\nrelease = 2.3.0\nsecurity = on\n" + std::string(kNoPromptKeys) +
                               "[user manager]\npassword = friend\nprivilege = Sec Off\n"
                               "[flash]\nfiles = old.rez:100, old.hlp:20\n"
                               "[faults]\nchunks = yes\nseed = 11\ncompacting_on_delete = 1\n",
                           {MsgResult::Yes}, {kDone}},
            // The load's failure comes in two lines with a pause between them, shorter than
            // the quiet period: judged by its reason, not as a bare failure.
            PromptlessCase{"LoadFailurePausedBetweenItsLines",
                           "[router]\nproduct = VX500\nrelease = 2.3.0\n" + std::string(kNoPromptKeys) +
                               "[flash]\nfiles = old.rez:100, old.hlp:20\n"
                               "[faults]\nload_error = file_not_found\n"
                               "load_error_text = File transfer failed.\\nError: File not found.\n"
                               "pause_after = File transfer failed.\\n\npause = 6000\n",
                           {}, {kF1}}),
        testing::Values(Path::Telnet, Path::Serial)),
    [](const testing::TestParamInfo<std::tuple<PromptlessCase, Path>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
    });

// ---- reply forms one rule must not take for another

struct FormCase {
    const char* name;
    std::string router;
    std::vector<MsgResult> answers;
    std::vector<std::string> boxes;
    std::string neverSent;  // a command the run must not send (empty: none)
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class ReplyForms : public testing::TestWithParam<FormCase> {};

TEST_P(ReplyForms, KeepToTheirRule) {
    const FormCase& c = GetParam();
    Harness h(Path::Telnet, c.router);
    ReleaseAndHelp(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(BoxTexts(h), c.boxes);
    EXPECT_EQ(h.op.QueuedAnswers(), 0u);
    if (!c.neverSent.empty()) {
        const auto cmds = h.Commands();
        EXPECT_EQ(std::count_if(cmds.begin(), cmds.end(),
                                [&](const std::string& s) { return s.rfind(c.neverSent, 0) == 0; }),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routers, ReplyForms,
    testing::Values(
        // "write error" without "Error" is no write error: the load's failure is rule 8's.
        FormCase{"LoadWriteErrorWithoutError",
                 std::string(kPlainRouter) +
                     "[faults]\nload_error = failed\nload_error_text = File transfer failed: flash write error.\n",
                 {}, {kF3}, ""},
        // At the preference the prompt acknowledges it, and "sh inst" then finds nothing.
        FormCase{"PreferenceWriteErrorWithoutError",
                 std::string(kPromptAckRouter) +
                     "[faults]\nset_pref_error = write_error\n"
                     "set_pref_error_text = Flash write error, the install information could not be stored.\n",
                 {MsgResult::No}, {kV, kQ2}, ""},
        // "Ena" only on a line after the security mode line: no security check.
        FormCase{"EnabledAfterTheSecurityModeLine",
                 "[router]\nsecurity = off\nsys_extra = Ethernet Ports  : Enabled\n", {MsgResult::Yes}, {kDone},
                 "sh user="}),
    [](const testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });

// ---- the compaction estimate: its forms, and the one the wait after the deletions keeps

struct EstimateCase {
    const char* name;
    std::string flash;   // [flash] keys besides the files
    std::string label3;  // the wait window after the deletions
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class CompactionEstimates : public testing::TestWithParam<EstimateCase> {};

TEST_P(CompactionEstimates, WaitWindowAfterTheDeletions) {
    const EstimateCase& c = GetParam();
    Harness h(Path::Telnet, "[flash]\nfiles = old.rez:100\ncompaction_run = 30\n" + c.flash);
    ReleaseAndHelp(h);
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(BoxTexts(h), std::vector<std::string>{kDone});
    ASSERT_EQ(h.waitShown.size(), 1u);
    EXPECT_EQ(h.waitShown[0].label3, c.label3);
}

INSTANTIATE_TEST_SUITE_P(
    Routers, CompactionEstimates,
    testing::Values(EstimateCase{"NumberWithoutBlank", "compaction_text = 150\n", "予想待ち時間：約3分"},
                    EstimateCase{"NoNumber", "compaction_text = soon\n", "予想待ち時間：約11分"},
                    EstimateCase{"NoNumberBeforeTheLastBlank", "compaction_text = about 150\n",
                                 "予想待ち時間：約11分"},
                    // The first status (flash idle, no window) gave 120; the router says 900
                    // once the files are deleted, but the wait keeps the first estimate.
                    EstimateCase{"ChangedAfterTheDeletions", "compaction = 120\ncompaction_reclaim = 900\n",
                                 "予想待ち時間：約3分"}),
    [](const testing::TestParamInfo<EstimateCase>& i) { return std::string(i.param.name); });

}  // namespace
