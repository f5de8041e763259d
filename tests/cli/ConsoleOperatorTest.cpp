/*
 * Checks how message boxes and questions turn into console lines and answers, and how a run's
 * report is written as JSON. Console plays the terminal: the operator writes through its two
 * output callbacks and reads typed lines from its queue, which keeps normal and error output
 * apart. The operator's first policy covers ordinary questions and the second the restart
 * question.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/cli/ConsoleOperator.h"
#include "app/cli/RunReport.h"

namespace {

struct Console {
    std::string out, err;
    std::deque<std::string> typed;
    // The callbacks hold this, so the Console must outlive the operator built from them and stay
    // where it is.
    ConsoleOperator::Io Io() {
        return {[this](const std::string& s) { out += s; }, [this](const std::string& s) { err += s; },
                [this]() -> std::optional<std::string> {
                    // An empty queue plays the end of input.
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
    op.Error("通信エラー", "対象機器に接続できませんでした。\r\n再度実行して下さい。");
    op.Information("情報", "バージョンアップが完了しました。");
    // The CR LF inside the text splits it into two lines, and each gets the prefix again.
    EXPECT_EQ(c.err, "[error] 通信エラー\n[error]   対象機器に接続できませんでした。\n[error]   再度実行して下さい。\n");
    EXPECT_EQ(c.out, "[info] 情報\n[info]   バージョンアップが完了しました。\n");
    ASSERT_EQ(op.Errors().size(), 1u);
    EXPECT_EQ(op.Informations().size(), 1u);
}

TEST(ConsoleOperator, AnswersByPolicyAndTellsARefusal) {
    Console c;
    ConsoleOperator op(c.Io(), AnswerPolicy::Yes, AnswerPolicy::No, false);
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
    // The policies and the default button all say No, yet the answer is Yes.
    EXPECT_TRUE(op.Ask("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgResult::No));
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(op.Questions().empty());
    EXPECT_FALSE(op.Refused());
}

TEST(ConsoleOperator, AsksOnTheTerminalUntilAnAnswerAndTakesEndOfInputAsNo) {
    Console c;
    // "maybe" is no answer, so the question reads on; " y " counts despite its blanks and empties
    // the queue.
    c.typed = {"maybe", " y "};
    ConsoleOperator op(c.Io(), AnswerPolicy::Ask, AnswerPolicy::Ask, true);
    EXPECT_TRUE(op.Ask("バージョンチェック", "続けますか？"));
    // Quiet still shows a question that waits for the operator.
    EXPECT_NE(c.out.find("[question] バージョンチェック"), std::string::npos);
    // Nothing is left to read, which gives No and marks a refusal.
    EXPECT_FALSE(op.Ask("バージョンチェック", "続けますか？"));
    EXPECT_TRUE(op.Refused());
}

TEST(RunReport, JsonEscapesAndKeepsUtf8) {
    RunReport r;
    r.outcome = "success";
    // The value is C:\pkg\"a".ini. JSON puts a backslash before each backslash and quote, and the
    // expected literal below escapes those once more for C++.
    r.package = "C:\\pkg\\\"a\".ini";
    r.files.push_back({"vx500-240.rez", 1234, 1.5});
    r.questions.push_back({"バージョンチェック", "a\r\nb", "yes"});
    const std::string j = r.ToJson();
    EXPECT_NE(j.find("\"package\": \"C:\\\\pkg\\\\\\\"a\\\".ini\""), std::string::npos) << j;
    EXPECT_NE(j.find("{\"name\": \"vx500-240.rez\", \"bytes\": 1234, \"seconds\": 1.500}"), std::string::npos) << j;
    EXPECT_NE(j.find("\"text\": \"a\\r\\nb\", \"answer\": \"yes\""), std::string::npos) << j;
    EXPECT_EQ(JsonString(std::string("\x01", 1)), "\"\\u0001\"");
}

}  // namespace
