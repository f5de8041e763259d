// The one rule for a whole reply: each row of its table, and a watched command's reply on the
// quiet line.

#include <gtest/gtest.h>

#include <string>

#include "console/ReplyRule.h"

namespace {

const std::string kRule(38, '-');

TEST(ReplyRule, RepliesThatNeedOnlyTheirText) {
    EXPECT_TRUE(ReplyRule::PromptOnLastLine("sh file=*.rez\r\n\r\nNo files found.\r\n\r\nManager > "));
    EXPECT_FALSE(ReplyRule::PromptOnLastLine("sh file=*.rez\r\n\r\nManager > x\r\nNo files"));
    EXPECT_FALSE(ReplyRule::PromptOnLastLine("Manager > "));  // the echo's line: nothing answered yet

    EXPECT_TRUE(ReplyRule::SystemReplyWhole("Manager > sh sys\r\nRouter System Status\r\nSysName\r\n\r\nManager > "));
    EXPECT_FALSE(ReplyRule::SystemReplyWhole("Manager > sh sys\r\nRouter System"));
    EXPECT_FALSE(ReplyRule::SystemReplyWhole("Manager > sh sys\r\nManager > "));

    EXPECT_TRUE(ReplyRule::FlashInfoWhole("FFS info:\r\n" + kRule + "\r\nManager > "));
    EXPECT_FALSE(ReplyRule::FlashInfoWhole("FFS info:\r\n" + kRule + "\r\n"));
    EXPECT_FALSE(ReplyRule::FlashInfoWhole("Manager > sh flash\r\n"));

    EXPECT_TRUE(ReplyRule::PromptMark("Boot order: flash > EPROM"));
    EXPECT_FALSE(ReplyRule::PromptMark("sh inst\r\n"));

    std::string snapshot = "old";
    EXPECT_FALSE(ReplyRule::Stable("a", snapshot));
    EXPECT_EQ(snapshot, "a");
    EXPECT_TRUE(ReplyRule::Stable("a", snapshot));
    snapshot.clear();
    EXPECT_FALSE(ReplyRule::Stable("", snapshot));

    const std::string before = "login: manager\r\nPassword: ";
    EXPECT_FALSE(ReplyRule::LoginAnswerWhole(before, before.size())) << "the password prompt answers nothing";
    EXPECT_TRUE(ReplyRule::LoginAnswerWhole(before + "\r\nManager > ", before.size()));
    EXPECT_TRUE(ReplyRule::LoginAnswerWhole(before + "\r\nLogin incorrect\r\n\r\nlogin: ", before.size()));
    EXPECT_FALSE(ReplyRule::LoginAnswerWhole(before + "\r\nLogin inc", before.size()));
}

// A deletion ("\r\ndel file=old.rez\r\n": two lines) judged at once and after the quiet period.
TEST(ReplyRule, AWatchedCommandsReply) {
    const std::int64_t quiet = ReplyRule::kQuietMs;
    struct Case {
        const char* name;
        bool promptsSeen;  // the router printed a prompt before the command
        std::string reply;
        bool atOnce, afterQuiet;
    } cases[] = {
        {"a prompt for each line", true, "\r\nManager > del file=old.rez\r\n\r\nOperation successful.\r\n\r\nManager > ",
         true, true},
        {"the echo's prompt only", true, "\r\nManager > del file=old.rez", false, false},
        {"password request", true, "\r\nManager > del file=old.rez\r\nThis is a security command\r\nPassword: ", true, true},
        // a router still deleting after the echo is waited for until its prompt
        {"silent after the echo", true, "\r\nManager > del file=old.rez\r\n", false, false},
        {"silent after the echo, no echo", true, "\r\nManager > \r\n", false, false},
        // a router that prints no prompt for the empty line
        {"no prompt for the empty line", true, "\r\ndel file=old.rez\r\n\r\nOperation successful.\r\n\r\nManager > ",
         false, true},
        // answered, then a message of the router's own without a prompt after it
        {"a message after the answer", true,
         "\r\ndel file=old.rez\r\n\r\nManager > \r\nFlash compacting...\r\n", false, true},
        {"a message cut in its line", true, "\r\ndel file=old.rez\r\n\r\nManager > \r\nFlash compac", false, false},
        // a router seen to print no prompt at all
        {"no prompts at all", false, "\r\ndel file=old.rez\r\nOperation successful.\r\n", false, true},
        {"no prompts, a line cut", false, "\r\ndel file=old.rez\r\nOperation succ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyRule rule;
        rule.TextReceived(c.promptsSeen ? "sh file=*.rez\r\n\r\nManager > " : "sh file=*.rez\r\n\r\n", 0);
        rule.CommandSent("\r\ndel file=old.rez\r\n");
        rule.TextReceived(c.reply, 1000);
        EXPECT_EQ(rule.Whole(c.reply, 1000), c.atOnce);
        EXPECT_EQ(rule.Whole(c.reply, 1000 + quiet - 1), c.atOnce);
        EXPECT_EQ(rule.Whole(c.reply, 1000 + quiet), c.afterQuiet);
    }
}

TEST(ReplyRule, APromptCutBetweenTwoChunksIsSeenAndResetForgetsIt) {
    ReplyRule rule;
    rule.TextReceived("Manager >", 0);
    EXPECT_FALSE(rule.PromptsSeen());
    rule.TextReceived(" ", 0);
    EXPECT_TRUE(rule.PromptsSeen());
    rule.Reset();
    EXPECT_FALSE(rule.PromptsSeen());
}

}  // namespace
