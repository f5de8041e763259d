#pragma once
// Whether a reply of the router is whole, so that it may be judged: the one rule that the
// login, the console channel's hand-backs and every watcher of the install sequence ask. A
// reply judged before it is whole is misread (a failure before its reason, a listing before
// its last names), and a command sent before the one before has been answered reaches a
// router that is still busy.
//
//   Reply                                      Whole when
//   query (listing, "sh sys" from "System      its last line holds the prompt (PromptOnLastLine,
//     Status" on, "sh user=", "sh ffile          SystemReplyWhole)
//     check", "sh inst", "sh load")
//   "sh flash"                                 it holds a ">" and the 38-hyphen rule line
//   the hand-back after "sh inst" and          a ">" anywhere (the query's own rule then waits
//     "sh ffile check"                           for its last line)
//   a query read at the watcher's ticks        unchanged since the tick before (Stable)
//   the login's answer to the password         text came after the password line, and the
//                                                transcript ends in ": " or "> "
//   a watched command (Whole): deletion,       1. a prompt back for each line sent, the last one
//     load, install preference, compaction,       on the reply's last line (Answered);
//     the password asked for, the page         2. the last line asks for a password;
//     settings after the login                 3. nothing has come for kQuietMs, and
//                                                 a. the last line ends in the prompt (a router
//                                                    that prints none for an empty line), or
//                                                 b. the last line is ended and a prompt came
//                                                    after the command's last line (the router
//                                                    answered, then printed a message of its own
//                                                    and no prompt after it), or
//                                                 c. the last line is ended, or nothing came at
//                                                    all, and the router has printed no prompt
//                                                    since the rule was reset.
// A router that prints prompts is so waited for until its prompt, however long it is silent
// (the reply limits of the readers bound that); the quiet period alone ends a reply only for a
// router seen to print none.

#include <cstdint>
#include <string>
#include <string_view>

class ReplyRule {
public:
    static constexpr int kQuietMs = 10000;
    static constexpr const char* kPromptSign = "> ";
    static constexpr const char* kFlashRule = "--------------------------------------";

    // ---- the rules of the table that need nothing but the reply
    static bool PromptOnLastLine(std::string_view reply);
    static bool SystemReplyWhole(std::string_view reply);
    static bool FlashInfoWhole(std::string_view reply);
    static bool PromptMark(std::string_view reply);
    static bool Answered(std::string_view reply, int lines);
    static bool PasswordRequested(std::string_view reply);
    // The buffer is not empty and equals the snapshot; otherwise the snapshot takes the buffer.
    static bool Stable(const std::string& buffer, std::string& snapshot);
    // The part of the transcript from answerFrom on is the answer to the password line.
    static bool LoginAnswerWhole(std::string_view transcript, std::size_t answerFrom);

    // ---- a watched command
    // Forgets the router's prompts seen so far (a new connection, or a new exchange).
    void Reset();
    // Every text the router sent, as it comes.
    void TextReceived(std::string_view text, std::int64_t now);
    // The command whose reply Whole judges has gone out.
    void CommandSent(std::string_view command);
    bool Whole(std::string_view reply, std::int64_t now) const;
    bool PromptsSeen() const { return promptsSeen_; }

private:
    int linesSent_ = 1;
    std::string lastLine_;      // the command's last line, as the router echoes it
    bool promptsSeen_ = false;
    std::string tail_;          // the end of the text so far, to find a prompt cut between chunks
    std::int64_t lastTextAt_ = 0;
};
