/*
 * Drives ConsoleOperator and RunReport, which together make up what a command-line run tells its
 * operator. ConsoleOperator shows message boxes as prefixed text lines and answers questions by
 * policy or from typed input; RunReport turns a run into JSON and its restart check into one
 * sentence. The operator tests wire a Console, which captures both output streams and feeds
 * scripted input, into a ConsoleOperator, then compare the captured text with the lists the
 * operator keeps.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/cli/ConsoleOperator.h"
#include "app/cli/RunReport.h"

namespace {

// The callbacks capture this, so a Console has to stay in place and outlive the operator built
// from its Io(). After a copy or move they would still write to the old object.
struct Console {
    std::string out, err;
    std::deque<std::string> typed;
    ConsoleOperator::Io Io() {
        return {[this](const std::string& s) { out += s; }, [this](const std::string& s) { err += s; },
                [this]() -> std::optional<std::string> {
                    // An empty queue stands for end of input, not for an empty line.
                    if (typed.empty()) return std::nullopt;
                    std::string l = typed.front();
                    typed.pop_front();
                    return l;
                }};
    }
};

TEST(ConsoleOperator, PrintsEachBoxWithItsKindTitleAndLines) {
    Console c;
    ConsoleOperator op(c.Io(), AnswerPolicy::Yes, AnswerPolicy::No, false);
    // The \r\n inside the text has to become two prefixed lines, each ended by a bare \n. The
    // title takes the first line, and the body is indented two blanks behind the same prefix.
    op.Error("通信エラー", "対象機器に接続できませんでした。\r\n再度実行して下さい。");
    op.Information("情報", "バージョンアップが完了しました。");
    EXPECT_EQ(c.err, "[error] 通信エラー\n[error]   対象機器に接続できませんでした。\n[error]   再度実行して下さい。\n");
    EXPECT_EQ(c.out, "[info] 情報\n[info]   バージョンアップが完了しました。\n");
    ASSERT_EQ(op.Errors().size(), 1u);
    EXPECT_EQ(op.Informations().size(), 1u);
}

TEST(ConsoleOperator, AnswersByPolicyAndTellsARefusal) {
    Console c;
    ConsoleOperator op(c.Io(), AnswerPolicy::Yes, AnswerPolicy::No, false);
    // Both calls to op pass the same icon, so title and text are what tells the two questions, and
    // with them the two policies, apart. Rewording these strings may move a question to the other
    // policy.
    EXPECT_TRUE(op.Ask("バージョンチェック", "このまま続けますか？", MsgIcon::Information));
    EXPECT_FALSE(op.Refused());
    // The restart question follows --restart, and No to it is no refusal.
    EXPECT_FALSE(op.Ask("インストール完了", "最後に再起動しますか？", MsgIcon::Information));
    EXPECT_FALSE(op.Refused());
    EXPECT_NE(c.out.find("[question] バージョンチェック\n[question]   このまま続けますか？\n[answer] はい\n"),
              std::string::npos);
    EXPECT_NE(c.out.find("[answer] いいえ\n"), std::string::npos);
    ASSERT_EQ(op.Questions().size(), 2u);

    ConsoleOperator no(c.Io(), AnswerPolicy::No, AnswerPolicy::No, true);
    EXPECT_FALSE(no.Ask("バージョンチェック", "このまま続けますか？"));
    EXPECT_TRUE(no.Refused());
}

TEST(ConsoleOperator, ExitQuestionIsAnsweredYesSilently) {
    Console c;
    ConsoleOperator op(c.Io(), AnswerPolicy::No, AnswerPolicy::No, false);
    // Both the policy and the default button say No here, yet the answer is Yes: the exit question
    // goes around both and leaves no trace in the output or in Questions().
    EXPECT_TRUE(op.Ask("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgResult::No));
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(op.Questions().empty());
    EXPECT_FALSE(op.Refused());
}

TEST(ConsoleOperator, AsksOnTheTerminalUntilAnAnswerAndTakesEndOfInputAsNo) {
    Console c;
    // The first Ask takes both lines: "maybe" is no answer, so it reads on, and " y " counts as
    // yes in spite of its blanks. The second Ask finds the queue empty, which is No and marks a
    // refusal.
    c.typed = {"maybe", " y "};
    ConsoleOperator op(c.Io(), AnswerPolicy::Ask, AnswerPolicy::Ask, true);
    EXPECT_TRUE(op.Ask("バージョンチェック", "続けますか？"));
    // Quiet still shows a question that waits for the operator.
    EXPECT_NE(c.out.find("[question] バージョンチェック"), std::string::npos);
    EXPECT_FALSE(op.Ask("バージョンチェック", "続けますか？"));
    EXPECT_TRUE(op.Refused());
}

// The logins tried while the router restarts fail as they may: their boxes are kept apart.
TEST(ConsoleOperator, BoxesWhileHeldAreNeitherPrintedNorCounted) {
    Console c;
    ConsoleOperator op(c.Io(), AnswerPolicy::Yes, AnswerPolicy::Yes, false);
    bool held = true;
    // The predicate is asked anew for a later box, and held is captured by reference, so flipping
    // the flag below is enough to end the hold. Boxes held until then stay in HeldErrors() and are
    // not printed afterwards.
    op.HoldWhile([&held] { return held; });
    op.Error("通信エラー", "対象機器に接続できませんでした。");
    EXPECT_EQ(c.err, "");
    EXPECT_TRUE(op.Errors().empty());
    ASSERT_EQ(op.HeldErrors().size(), 1u);
    EXPECT_EQ(op.HeldErrors()[0].first, "通信エラー");
    held = false;
    op.Error("応答エラー", "再起動後の対象機器に接続できませんでした。");
    EXPECT_EQ(c.err, "[error] 応答エラー\n[error]   再起動後の対象機器に接続できませんでした。\n");
    EXPECT_EQ(op.Errors().size(), 1u);
    EXPECT_EQ(op.HeldErrors().size(), 1u);
}

// What the check after the restart found, as the outcome line and the fleet's summary say it.
TEST(RunReport, AfterRestartInALine) {
    // Starts from a check in which everything went well and lets each case spoil the fields it
    // names. The fields are independent, so a case must also reset what follows from its change,
    // such as matched when release differs.
    auto result = [](auto change) {
        RestartCheckResult r;
        r.awaited = true;
        r.waitLimit = 600;
        r.back = true;
        r.checked = true;
        r.release = "2.4.0";
        r.patch = "01";
        r.expectedRelease = "2.4.0";
        r.expectedPatch = "01";
        r.matched = true;
        // The clause about old files depends on this list: with it empty, the sentence ends
        // without one, even when the check could not be completed.
        r.deferred = {"old.rez"};
        r.deferredDeleted = true;
        r.completed = true;
        change(r);
        return r;
    };
    const struct {
        RestartCheckResult r;
        const char* line;
    } cases[] = {
        {result([](auto& r) { r.awaited = false; }), ""},
        {result([](auto&) {}), "after restart the router runs 2.4.0 patch 01; the old files were deleted after the check"},
        {result([](auto& r) { r.deferred.clear(), r.deferredDeleted = false; }), "after restart the router runs 2.4.0 patch 01"},
        {result([](auto& r) { r.release = "2.3.0", r.matched = false, r.deferredDeleted = false, r.completed = false; }),
         "after restart the router runs 2.3.0 patch 01, not the package's 2.4.0 patch 01; the old files stay on the flash"},
        {result([](auto& r) { r.back = false, r.checked = false, r.matched = false, r.deferredDeleted = false, r.completed = false; }),
         "after restart the router did not come back within 600 s; the old files stay on the flash"},
        {result([](auto& r) { r.loginRefused = true, r.checked = false, r.matched = false, r.deferredDeleted = false,
                              r.completed = false; }),
         "after restart the router refused the login; the old files stay on the flash"},
        {result([](auto& r) { r.checked = false, r.matched = false, r.deferred.clear(), r.completed = false; }),
         "after restart the router was back, but what runs could not be read"},
        // The release runs, but the run ended while the old files were being deleted.
        {result([](auto& r) { r.deferredDeleted = false, r.completed = false; }),
         "after restart the router runs 2.4.0 patch 01; the old files' deletion did not finish"},
    };
    for (const auto& c : cases) EXPECT_EQ(AfterRestartSummary(c.r), c.line);

    RunReport report;
    report.afterRestart = result([](auto& r) { r.release = "2.3.0", r.matched = false, r.completed = false; });
    EXPECT_NE(report.ToJson().find("\"after_restart\": {\"wait_limit_seconds\": 600, \"waited_seconds\": 0, \"back\": true"),
              std::string::npos)
        << report.ToJson();
    EXPECT_NE(report.ToJson().find("\"release\": \"2.3.0\", \"patch\": \"01\", \"expected_release\": \"2.4.0\""),
              std::string::npos);
    EXPECT_EQ(RunReport().ToJson().find("after_restart"), std::string::npos);
}

TEST(RunReport, JsonEscapesAndKeepsUtf8) {
    RunReport r;
    r.outcome = "success";
    r.package = "C:\\pkg\\\"a\".ini";
    r.files.push_back({"vx500-240.rez", 1234, 1.5});
    r.questions.push_back({"バージョンチェック", "a\r\nb", "yes"});
    const std::string j = r.ToJson();
    // Two layers of escaping: in JSON the path C:\pkg\"a".ini gets each backslash doubled and a
    // backslash before each quote, and the C++ literal escapes those again.
    EXPECT_NE(j.find("\"package\": \"C:\\\\pkg\\\\\\\"a\\\".ini\""), std::string::npos) << j;
    EXPECT_NE(j.find("{\"name\": \"vx500-240.rez\", \"bytes\": 1234, \"seconds\": 1.500}"), std::string::npos) << j;
    EXPECT_NE(j.find("\"text\": \"a\\r\\nb\", \"answer\": \"yes\""), std::string::npos) << j;
    EXPECT_EQ(JsonString(std::string("\x01", 1)), "\"\\u0001\"");
}

}  // namespace
