/*
 * Plays the command line of one session with the simulated router, from login to logoff. Bytes
 * enter through Receive, are gathered into lines, and each line is read according to the session's
 * state: a name, a password or a command. Execute puts a command through the scenario's faults and
 * the security password before it reaches the function that answers it. Flash, install information
 * and accounts belong to the shared router object, while the session keeps its own state, user and
 * page length. Replies pass through the pager, which can hold back the rest of a text and turn the
 * next bytes into pager keys.
 */
#include "Shell.h"

#include <cstdio>
#include <cstring>

#include "Replies.h"
#include "Router.h"
#include "platform/net/Socket.h"
#include "platform/text/Text.h"

namespace {

// Characters beyond this length are dropped without echo until the line ends or is shortened.
constexpr std::size_t kMaxLine = 1024;
// MoreKey blanks this text out by its length, so it must stay on a single line.
const char* const kMore = "--More-- (SPACE next page, CR one line, Q quit)";

// A command word written as a prefix of its full name, at least min letters long.
bool Kw(const std::string& word, const char* full, std::size_t min) {
    // Only the typed word is folded, so full has to be given in lower case. With "delete" and min
    // 3, "Del" matches, "de" is too short and "deletes" too long.
    const std::string w = text::LowerCase(word);
    const std::size_t n = std::strlen(full);
    return w.size() >= min && w.size() <= n && std::strncmp(full, w.c_str(), w.size()) == 0;
}

struct Param {
    std::string key;
    std::string value;
    // Tells "user=" (an empty value was given) from a bare "user".
    bool hasValue = false;
};

Param SplitParam(const std::string& word) {
    Param p;
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
    auto eq = word.find('=');
    if (eq == std::string::npos) {
        p.key = word;
    } else {
        p.key = word.substr(0, eq);
        p.value = word.substr(eq + 1);
        p.hasValue = true;
    }
    return p;
}

// Runs of blanks and tabs count as one separator, so no word is empty. There is no quoting: a
// value with a blank in it becomes two words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string Error(const std::string& what) { return "Error: " + what + "\r\n"; }

}  // namespace

// A console session waits silently for "login"; any other starts at the name question. The
// configured page length is only the start value, which "set port page=N" changes for this
// session.
Shell::Shell(Router& router, std::uint64_t id, bool console, Io io)
    : router_(router),
      id_(id),
      console_(console),
      io_(std::move(io)),
      state_(console ? State::Idle : State::LoginName),
      pageLength_(router.Config().page) {}

void Shell::Start() {
    if (!console_) Emit("\r\n\r\nlogin: ");
}

// The timer callbacks hold a bare pointer to this object, so they must be cancelled before it goes
// away.
Shell::~Shell() { StopTimers(); }

void Shell::StopTimers() {
    // An id of 0 means that no timer is pending. The callbacks zero their own id when they fire,
    // so a timer that has already run is not cancelled here.
    for (EventLoop::Id* t : {&busyTimer_, &endlessTimer_})
        if (*t) {
            router_.Loop().CancelTimer(*t);
            *t = 0;
        }
    typedWhileBusy_.clear();
}

// The busy_at fault: the command has been echoed; it runs, and is answered, only after a
// silence of busy_ms, as a router busy deleting a big file.
void Shell::Busy(const std::string& line) {
    EventLoop& loop = router_.Loop();
    // The line is copied into the callback because the caller's string is gone by the time it
    // runs.
    busyTimer_ = loop.AddTimer(loop.Now() + router_.Config().faults.busyMs, [this, line] {
        // Must be cleared before Receive is called below, which would otherwise put the bytes
        // straight back into the buffer.
        busyTimer_ = 0;
        // Keeps Execute from asking BusyHit again for the command that has just waited. The true
        // passed along skips the drop, mute and password steps, which it had already passed before
        // the wait.
        resuming_ = true;
        Execute(line, true);
        resuming_ = false;
        std::string typed;
        // Moved out first, because a typed "logoff" on the console leads to Reset, which clears
        // the member while Receive would still be reading from it.
        typed.swap(typedWhileBusy_);
        Receive(typed);
    });
}

// The endless_at fault: a line a second, never a prompt.
void Shell::Endless() {
    EventLoop& loop = router_.Loop();
    // Each timer fires once and its callback sets the next, so the lines go on until StopTimers
    // cancels the pending one.
    endlessTimer_ = loop.AddTimer(loop.Now() + 1000, [this] {
        endlessTimer_ = 0;
        Emit("Collecting flash information ...\r\n");
        Endless();
    });
}

void Shell::Reset() {
    StopTimers();
    state_ = console_ ? State::Idle : State::LoginName;
    line_.clear();
    pendingCr_ = false;
    user_.clear();
    pending_.clear();
    held_.clear();
    pageLength_ = router_.Config().page;
}

// The password question and the pager both interrupt a command session whose user is still set, so
// they count as logged in.
bool Shell::LoggedIn() const {
    return state_ == State::Command || state_ == State::SecurityPassword || state_ == State::More;
}

void Shell::Emit(std::string_view textOut) {
    if (state_ != State::Dead && io_.write) io_.write(textOut);
}

// The state changes before the callback runs, so anything the callback sets off finds the session
// dead and Emit silent.
void Shell::Hangup() {
    state_ = State::Dead;
    if (io_.hangup) io_.hangup();
}

// Looked up by name at each call. The result is null when nobody is logged in or the scenario has
// no such account, so callers have to check it.
const ScenarioUser* Shell::CurrentUser() const { return router_.Config().FindUser(user_); }

std::string Shell::Prompt() const {
    const ScenarioUser* u = CurrentUser();
    if (!u) return "> ";
    if (u->privilege == "Sec Off") return "SecOff > ";
    if (u->privilege == "Manager") return "Manager > ";
    return "> ";
}

// The state is looked at again for each byte, because a command early in the chunk can open the
// pager or hang up. What follows it is then read as pager keys or dropped.
void Shell::Receive(std::string_view bytes) {
    if (busyTimer_) {
        // A real router reads it once it is done; that anything came is the test's concern.
        if (!bytes.empty()) router_.NoteTypedWhileBusy();
        typedWhileBusy_.append(bytes);
        return;
    }
    for (char c : bytes) {
        if (state_ == State::Dead) return;
        if (state_ == State::More) {
            MoreKey(c);
            continue;
        }
        Char(c);
    }
}

// Returns true when Char should go on with the byte, false when it was used up here. A CR is held
// until the next byte shows whether it belongs to a CR LF. For "sh sys", CR, "X" the line is
// refused as "CR and byte 58", and the X then starts the next line.
bool Shell::StrictLineEnd(char c) {
    if (pendingCr_) {
        pendingCr_ = false;
        if (c == '\n') {
            LineEnd();
            return false;
        }
        // Before anything was typed on the line a lone CR only wakes the console up.
        if (!line_.empty()) {
            const unsigned char b = static_cast<unsigned char>(c);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", b);
            RefuseLine(std::string("CR and byte ") + hex);
            if (state_ == State::Dead) return false;
        }
    }
    // A second CR gets here as well: after text, CR CR LF refuses the text at the second CR, and
    // the LF then ends an empty line.
    if (c == '\r') {
        pendingCr_ = true;
        return false;
    }
    if (c == '\n') {
        RefuseLine("LF");
        return false;
    }
    return true;
}

// The typed text is dropped unseen: the router says so and asks again as it did before.
void Shell::RefuseLine(const std::string& ending) {
    std::string line;
    line.swap(line_);
    // A refused password is recorded as a fixed word, so that what was typed does not end up in
    // the record.
    const bool secret = state_ == State::LoginPassword || state_ == State::SecurityPassword;
    router_.RecordRefused(id_, secret ? "(password)" : line, ending);
    // An idle console has asked nothing, so the refusal is recorded but not printed.
    if (state_ == State::Idle) return;
    std::string again;
    switch (state_) {
        case State::LoginName: again = "login: "; break;
        case State::LoginPassword:
        case State::SecurityPassword: again = "Password: "; break;
        default: again = Prompt(); break;
    }
    Emit("\r\n" + Error("Line not ended by CR LF, ignored.") + "\r\n" + again);
}

void Shell::Char(char c) {
    if (router_.StrictLineEnds() && !StrictLineEnd(c)) return;
    // Names and commands are echoed, passwords are not.
    const bool echo = router_.Config().echo && (state_ == State::Command || state_ == State::LoginName);
    // The CR has already ended the line; without this, CR LF would count as a second, empty line.
    if (c == '\n' && lastCr_) {
        lastCr_ = false;
        return;
    }
    if (c == '\0' && lastCr_) return;  // telnet's CR NUL
    lastCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
        LineEnd();
        return;
    }
    if (c == '\b' || c == 0x7F) {
        if (!line_.empty()) {
            line_.pop_back();
            if (echo) Emit("\b \b");
        }
        return;
    }
    // Other control characters are ignored. The cast matters where char is signed: bytes from 0x80
    // up would be negative and be dropped too.
    if (static_cast<unsigned char>(c) < 0x20) return;
    if (line_.size() >= kMaxLine) return;
    line_ += c;
    if (echo && state_ != State::Idle) Emit(std::string_view(&c, 1));
}

void Shell::LineEnd() {
    // The buffer is emptied before the line is handled, so that a message arriving during the
    // command does not print the finished line again after its prompt (see Notify).
    std::string line = line_;
    line_.clear();
    if (state_ != State::Idle) Emit("\r\n");
    Line(line);
}

void Shell::Line(const std::string& raw) {
    // Names and commands are used trimmed, but passwords are compared raw, so blanks around a
    // password count.
    const std::string line = text::Trim(raw);
    switch (state_) {
        case State::Idle:
            // "log" is enough to wake the console; any other line is ignored without an answer.
            if (Kw(line, "login", 3)) {
                state_ = State::LoginName;
                Emit("\r\nlogin: ");
            }
            return;
        case State::LoginName:
            if (line.empty()) {
                Emit("login: ");
                return;
            }
            user_ = line;
            state_ = State::LoginPassword;
            Emit("Password: ");
            return;
        case State::LoginPassword: {
            auto result = router_.Login(user_, raw);
            if (result == Router::LoginResult::Ok) {
                state_ = State::Command;
                router_.Log("session " + std::to_string(id_) + ": " + user_ + " logged in");
                Emit("\r\n" + Prompt());
                return;
            }
            router_.Log("session " + std::to_string(id_) + ": login of \"" + user_ + "\" refused");
            // Forgets the refused name, so CurrentUser finds no account while the name is asked
            // again.
            user_.clear();
            state_ = State::LoginName;
            if (result == Router::LoginResult::Locked) {
                Emit("This device is locked, please try again in " + std::to_string(router_.LockMinutesLeft()) +
                     " minutes.\r\n\r\nlogin: ");
            } else {
                Emit("Login incorrect\r\n\r\nlogin: ");
            }
            return;
        }
        case State::SecurityPassword: {
            router_.Record(id_, "(password)");
            // Set before Reply or Execute runs, as either may move the session on to the pager.
            // Setting it afterwards would overwrite that.
            state_ = State::Command;
            const ScenarioUser* u = CurrentUser();
            std::string command;
            // Emptying pending_ here means that a wrong password discards the command; it has to
            // be typed again.
            command.swap(pending_);
            if (!u || raw != u->password) {
                Reply(Error("Incorrect password, the command was not executed."));
                return;
            }
            Execute(command, true);
            return;
        }
        case State::Command:
            // Empty lines are recorded too, but only real commands are logged.
            router_.Record(id_, line);
            if (line.empty()) {
                if (router_.Config().emptyLinePrompt) Emit(Prompt());
                return;
            }
            router_.Log("session " + std::to_string(id_) + ": " + line);
            Execute(line, false);
            return;
        case State::More:
        case State::Dead:
            return;
    }
}

void Shell::Reply(const std::string& body) {
    // An empty body, as from a change with ack off, prints the bare prompt without blank lines
    // around it.
    if (body.empty())
        Paged(Prompt());
    else
        Paged("\r\n" + body + "\r\n" + Prompt());
}

void Shell::Paged(const std::string& textOut) {
    if (pageLength_ <= 0) {
        Emit(textOut);
        return;
    }
    std::size_t pos = 0;
    // Steps over one page of line ends; a text with fewer goes out whole. With a page of 22 and a
    // text of 30 line ends, 22 lines are printed and 8 lines plus the prompt are held. With
    // exactly 22 line ends only the prompt is left, and no pager appears.
    for (int lines = 0; lines < pageLength_; ++lines) {
        auto nl = textOut.find("\r\n", pos);
        if (nl == std::string::npos) {
            Emit(textOut);
            return;
        }
        pos = nl + 2;
    }
    if (pos >= textOut.size() || textOut.find("\r\n", pos) == std::string::npos) {
        Emit(textOut);  // what is left fits on the prompt's line
        return;
    }
    Emit(textOut.substr(0, pos));
    held_ = textOut.substr(pos);
    state_ = State::More;
    // The LF of the CR LF that ended the command must not count as a key at the pager.
    moreLastCr_ = lastCr_;
    Emit(kMore);
}

void Shell::MoreKey(char c) {
    if (c == '\n' && moreLastCr_) {
        moreLastCr_ = false;
        return;
    }
    moreLastCr_ = c == '\r';
    // Returns to the line's start, overwrites the pager text with blanks and returns again, so the
    // next output starts in the first column.
    const std::string wipe = "\r" + std::string(std::strlen(kMore), ' ') + "\r";
    if (c == 'q' || c == 'Q') {
        held_.clear();
        state_ = State::Command;
        // The prompt was the tail of the held text that has just been thrown away, so it is
        // printed anew.
        Emit(wipe + Prompt());
        return;
    }
    if (c != ' ' && c != '\r' && c != '\n') return;
    std::string rest;
    rest.swap(held_);
    // Has to leave the pager state before Paged runs, which enters it again if more than a page is
    // left.
    state_ = State::Command;
    Emit(wipe);
    if (c == ' ') {
        Paged(rest);
        return;
    }
    // A line end is sure to be found, because text is held back only when it still contains one.
    // If two lines and the prompt are held, the first CR prints one line and shows the pager
    // again; the second prints the other line and the prompt together.
    auto nl = rest.find("\r\n");
    Emit(rest.substr(0, nl + 2));
    rest.erase(0, nl + 2);
    if (rest.find("\r\n") == std::string::npos) {
        Emit(rest);
        return;
    }
    held_ = rest;
    state_ = State::More;
    Emit(kMore);
}

void Shell::Notify(const std::string& message) {
    switch (state_) {
        case State::Command:
            if (!router_.Config().noticePrompt) {
                Emit("\r\n" + message + "\r\n");
                return;
            }
            // Repeats the half-typed line after the new prompt, since it is still in the buffer
            // and will be part of the command. With echo off it was never visible and stays so.
            Emit("\r\n" + message + "\r\n\r\n" + Prompt() + (router_.Config().echo ? line_ : ""));
            return;
        case State::SecurityPassword:
        case State::More:
        case State::LoginName:
        case State::LoginPassword:
            Emit("\r\n" + message + "\r\n");
            return;
        case State::Idle:
        case State::Dead:
            return;
    }
}

// Judges by the first two words, with the same abbreviations the commands accept. A load therefore
// asks for the password even if its parameters turn out to be wrong.
bool Shell::IsSecurityCommand(const std::vector<std::string>& words) const {
    if (words.empty()) return false;
    const std::string verb = SplitParam(words[0]).key;
    // Deleting the install preference is no security command: the installer has no answer to a
    // password request at that step.
    if (Kw(verb, "load", 3)) return true;
    if (words.size() < 2) return false;
    const std::string what = SplitParam(words[1]).key;
    if (Kw(verb, "delete", 3) && Kw(what, "file", 4)) return true;
    if (Kw(verb, "set", 3) && Kw(what, "install", 4)) return true;
    return false;
}

// The order of the steps matters: drop and mute come first and are asked only when the command
// arrives, so going on after a password or a busy wait does not count as another arrival.
// passwordGiven is true for both of those second passes.
void Shell::Execute(const std::string& line, bool passwordGiven) {
    if (!passwordGiven && router_.DropHit(line)) {
        router_.Log("session " + std::to_string(id_) + ": dropped at \"" + line + "\"");
        Hangup();
        return;
    }
    if (!passwordGiven && router_.MuteHit(line)) {
        router_.Log("session " + std::to_string(id_) + ": no answer to \"" + line + "\"");
        return;
    }
    const auto words = Words(line);
    const std::string verb = words.empty() ? "" : text::LowerCase(words[0]);

    if (router_.Config().security && !passwordGiven && IsSecurityCommand(words)) {
        const ScenarioUser* u = CurrentUser();
        // Other accounts are refused at once and never see the password question.
        if (!u || u->privilege != "Sec Off") {
            Reply(Error("This command needs Security Officer privilege while the router is in security mode."));
            return;
        }
        // Kept until the next line, which Line takes as the password before it runs this command.
        pending_ = line;
        state_ = State::SecurityPassword;
        Emit("\r\nThis is a security command, enter your password at the prompt\r\nPassword: ");
        return;
    }
    if (!resuming_ && router_.BusyHit(line)) {
        Busy(line);
        return;
    }
    // Also reached after a busy wait, so one command can first fall silent and then be answered
    // without end.
    if (router_.EndlessHit(line)) {
        Endless();
        return;
    }

    if (Kw(verb, "show", 2)) {
        // ShowCommand has printed nothing when it returns false, so the error is the only reply.
        if (!ShowCommand(words)) Reply(Error("Unknown or incomplete command \"" + line + "\"."));
        return;
    }
    if (Kw(verb, "delete", 3)) return DeleteCommand(words);
    if (Kw(verb, "load", 3)) return LoadCommand(words);
    if (Kw(verb, "set", 3)) return SetCommand(words);
    if (Kw(verb, "activate", 3)) {
        if (words.size() != 3 || !Kw(words[1], "flash", 3) || !Kw(words[2], "compact", 4)) {
            Reply(Error("Unknown or incomplete command \"" + line + "\"."));
            return;
        }
        router_.StartCompaction();
        Reply("Flash compacting...\r\nInfo: The compaction goes on in the background; do not restart the "
              "router before it has completed.\r\n");
        return;
    }
    if (Kw(verb, "restart", 4)) {
        if (words.size() != 2 || !Kw(words[1], "reboot", 3)) {
            Reply(Error("Unknown or incomplete command \"" + line + "\"."));
            return;
        }
        // Printed without a prompt, and before Restart is called, so the message is out whatever
        // the restart does to this session.
        Emit("\r\nRestarting the router...\r\n");
        router_.Restart();
        return;
    }
    // These words must be written in full, though in any case, unlike the commands matched with
    // Kw.
    if (verb == "log" || verb == "login") {
        // A new login on the same line, as the console's "log" does.
        user_.clear();
        state_ = State::LoginName;
        Emit("login: ");
        return;
    }
    if (verb == "logoff" || verb == "logout" || verb == "exit" || verb == "quit") {
        Emit("\r\nGoodbye.\r\n");
        // The console line stays open and goes back to waiting for "login"; other sessions end
        // with their connection.
        if (console_)
            Reset();
        else
            Hangup();
        return;
    }
    if (verb == "help" || verb == "?") {
        Reply(
            "show system | show user[=NAME] | show file[=PATTERN] | show load | show flash\r\n"
            "show ffile check | show install | delete file=NAME | delete install=preferred\r\n"
            "load file=NAME server=ADDRESS destination=flash | activate flash compact\r\n"
            "set install=preferred [release=FILE] [patch=FILE] | set port page=N | set asyn page=N\r\n"
            "restart reboot | login | logoff\r\n");
        return;
    }
    Reply(Error("Unknown command \"" + line + "\"."));
}

// Returns true once a reply has been given, even an error, and false if the words fit no show
// command.
bool Shell::ShowCommand(const std::vector<std::string>& words) {
    if (words.size() < 2) return false;
    const Param p = SplitParam(words[1]);
    if (Kw(p.key, "system", 3) && words.size() == 2) {
        Reply(replies::ShowSystem(router_.Config(), router_.Install(), router_.UptimeMs()));
        return true;
    }
    if (Kw(p.key, "user", 4) && words.size() == 2) {
        std::string body = "User Authentication Database\r\n";
        body += "------------------------------------------------------------------------\r\n";
        bool found = false;
        for (const auto& u : router_.Config().users) {
            // Names are compared exactly. "show user=" looks for an empty name and does not list
            // all the accounts.
            if (p.hasValue && u.name != p.value) continue;
            body += replies::ShowUser(u, router_.Logins(u.name));
            found = true;
        }
        body += "------------------------------------------------------------------------\r\n";
        if (!found && p.hasValue)
            Reply(Error("User \"" + p.value + "\" does not exist."));
        else
            Reply(body);
        return true;
    }
    if (Kw(p.key, "file", 4) && words.size() == 2) {
        // "show file=" with nothing after it lists the same as a plain "show file".
        Reply(replies::ShowFiles(router_.FlashFiles(), p.hasValue && !p.value.empty() ? p.value : "*",
                                router_.Config().alwaysListed));
        return true;
    }
    if (Kw(p.key, "load", 4) && words.size() == 2) {
        Reply(replies::ShowLoad(router_.Load(), router_.Config().faults.noLastMessage));
        return true;
    }
    if (Kw(p.key, "flash", 3) && words.size() == 2) {
        Reply(replies::ShowFlash(router_.FlashFiles(), router_.Config(), router_.Compacting(), router_.Compactions()));
        return true;
    }
    // The minimum is the length of the whole word, so "ffile" cannot be shortened.
    if (Kw(p.key, "ffile", 5) && words.size() == 3 && Kw(words[2], "check", 3)) {
        Reply(replies::FileSystemCheck(router_.FlashFiles()));
        return true;
    }
    if (Kw(p.key, "install", 4) && words.size() == 2) {
        Reply(replies::ShowInstall(router_.Install(), router_.Config().installNote));
        return true;
    }
    return false;
}

void Shell::DeleteCommand(const std::vector<std::string>& words) {
    // With any other number of words the key stays empty, matches neither form and leads to the
    // usage error at the end.
    const Param p = words.size() == 2 ? SplitParam(words[1]) : Param{};
    if (Kw(p.key, "file", 4) && p.hasValue && !p.value.empty()) {
        switch (router_.DeleteFile(p.value)) {
            case Router::DeleteResult::NotFound:
                Reply(Error("File \"" + p.value + "\" does not exist."));
                return;
            case Router::DeleteResult::Deleted:
                Reply(router_.Config().ack ? "Operation successful.\r\n" : "");
                return;
            case Router::DeleteResult::DeletedCompacting:
                Reply(std::string("Flash compacting...\r\n") + (router_.Config().ack ? "Operation successful.\r\n" : ""));
                return;
        }
    }
    if (Kw(p.key, "install", 4) && Kw(p.value, "preferred", 4)) {
        // Unlike a file deletion, these replies do not depend on the ack setting.
        switch (router_.ClearPreferred()) {
            case Router::ClearResult::Deleted:
                Reply("Operation successful.\r\n");
                return;
            case Router::ClearResult::NothingToDelete:
                Reply("Install information already deleted, no action required.\r\n");
                return;
            case Router::ClearResult::ErrorAndOk:
                Reply(Error("The install information file could not be removed from flash.") +
                      "Operation successful.\r\n");
                return;
            case Router::ClearResult::Error: {
                const std::string& instead = router_.Config().faults.clearPrefErrorText;
                Reply(instead.empty() ? Error("The install information file could not be removed from flash.")
                                      : instead + "\r\n");
                return;
            }
        }
    }
    Reply(Error("Expected \"delete file=NAME\" or \"delete install=preferred\"."));
}

void Shell::LoadCommand(const std::vector<std::string>& words) {
    std::string file, server, dest;
    // Parameters may come in any order, and a repeated one replaces the earlier value.
    // "method=tftp" is accepted and changes nothing.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Param p = SplitParam(words[i]);
        if (Kw(p.key, "file", 4) && p.hasValue)
            file = p.value;
        else if (Kw(p.key, "server", 3) && p.hasValue)
            server = p.value;
        else if (Kw(p.key, "destination", 4) && p.hasValue)
            dest = p.value;
        else if (Kw(p.key, "method", 3) && Kw(p.value, "tftp", 2))
            continue;
        else {
            Reply(Error("Parameter \"" + words[i] + "\" is not valid for load."));
            return;
        }
    }
    // Only receives the result of the address check; StartLoad is given the address as typed.
    std::uint32_t ip = 0;
    if (file.empty()) return Reply(Error("Parameter FILE is required."));
    if (server.empty() || !SocketAddress::ParseIp(server, ip))
        return Reply(Error("Parameter SERVER needs an IP address."));
    if (!dest.empty() && !Kw(dest, "flash", 3)) return Reply(Error("Only DESTINATION=FLASH is supported."));
    if (dest.empty()) return Reply(Error("Parameter DESTINATION is required."));
    Reply(router_.StartLoad(id_, file, server));
}

void Shell::SetCommand(const std::vector<std::string>& words) {
    if (words.size() < 2) return Reply(Error("Unknown or incomplete command."));
    const Param what = SplitParam(words[1]);
    if (Kw(what.key, "install", 4)) {
        if (!Kw(what.value, "preferred", 4)) return Reply(Error("Only INSTALL=PREFERRED can be set."));
        std::string rel, pat;
        // The flags tell a parameter that was left out from one given empty, as in "patch=", which
        // still counts as given.
        bool hasRel = false, hasPat = false;
        for (std::size_t i = 2; i < words.size(); ++i) {
            const Param p = SplitParam(words[i]);
            if (Kw(p.key, "release", 3) && p.hasValue) {
                rel = p.value;
                hasRel = true;
            } else if (Kw(p.key, "patch", 3) && p.hasValue) {
                pat = p.value;
                hasPat = true;
            } else {
                return Reply(Error("Parameter \"" + words[i] + "\" is not valid for set install."));
            }
        }
        if (!hasRel && !hasPat) return Reply(Error("Parameter RELEASE or PATCH is required."));
        // An empty string means success; anything else is printed as the reply's whole body.
        const std::string failure = router_.SetPreferred(rel, pat, hasRel, hasPat);
        if (!failure.empty())
            Reply(failure);
        else
            Reply(router_.Config().ack ? "Operation successful.\r\n" : "");
        return;
    }
    if (Kw(what.key, "port", 4) || Kw(what.key, "asyn", 4)) {
        if (words.size() != 3) return Reply(Error("Expected PAGE=N."));
        const Param p = SplitParam(words[2]);
        int page = -1;
        // At most three characters, all digits: "-5" and "1000" are refused, and std::stoi can
        // neither throw nor leave the range 0 to 999.
        if (Kw(p.key, "page", 4) && p.hasValue && !p.value.empty() && p.value.size() <= 3 &&
            p.value.find_first_not_of("0123456789") == std::string::npos)
            page = std::stoi(p.value);
        if (page < 0) return Reply(Error("Expected PAGE=N with N from 0 to 999."));
        // Takes effect from the acknowledgement on, for this session only, whether "port" or
        // "asyn" was named. 0 turns the pager off, and Reset restores the scenario's value.
        pageLength_ = page;
        Reply(router_.Config().ack ? "Operation successful.\r\n" : "");
        return;
    }
    Reply(Error("Unknown or incomplete command."));
}
