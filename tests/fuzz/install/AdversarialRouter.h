/*
 * Plays the router end of an install session for a fuzz harness. Bytes from the one telnet
 * connection are cut into lines, run through a login state machine and handed to Execute, which
 * changes the model and builds a reply. Deliver then bends that reply and Queue puts it in line
 * for a timer to send. For a command that gets past the password gate one fuzz byte serves twice:
 * its low three bits pick the delivery, its upper five the meaning. Call Listen before Port, and
 * SetTftpPort before a load arrives; Quiet cannot be undone.
 */
#pragma once
// A router's command line over telnet whose every answer comes from the fuzzer's bytes. It
// keeps a true model of its flash, its load and its install preference, and starts each
// reply from the well-formed text of the command, then bends its delivery (pieces, pauses,
// other line ends, silence, a hang-up, a cut, bytes spoiled) or its meaning (a busy flash,
// errors, a load that fails in one of its ways, a TFTP client that misbehaves). Spoiling
// only ever writes bytes that are no letter or digit, so a bent reply can hide what the
// router holds but never claim something it does not hold: the harness can judge the
// installer's success against the model.
//
// Output leaves in order: a pause holds up everything after it, as on a real line.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "TftpFetcher.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"
#include "platform/text/Text.h"

namespace fuzzinstall {

// The router as the harness wants it at the start. The router keeps its own copy and does not
// write to it, so later changes show in flash_ and the preference fields, not here.
struct RouterSetup {
    std::string user, password;
    std::string product = "VX500";
    std::string version = "2.3.0";  // release version as "sh sys" shows it before the patch
    std::string patch = "00";
    std::string memory = "16384";
    // NoLine and Disabled both let commands through without a password; they differ in that NoLine
    // leaves "Security Mode" out of "sh sys". Enabled puts the password gate in front of load,
    // "del file=" and "set inst=".
    enum class Security { NoLine, Disabled, Enabled } security = Security::NoLine;
    // "Sec Off" is the one value compared against: it changes the prompt and lets the user answer
    // the security password request. With another value those commands are refused when security
    // is enabled.
    std::string privilege = "Manager";
    std::string estimate = "120 seconds";  // "" leaves the line out
    std::int64_t freeBytes = 16000000;     // the flash status's free bytes
    // Routers whose prompt alone acknowledges a change.
    bool promptAcks = false;
    // Name and size of each file in flash at the start. No contents are given, so these files can
    // never count as intact.
    std::vector<std::pair<std::string, std::int64_t>> oldFiles;
    // What the package files hold, by lower-case name: a fetch is good only if it matches.
    std::map<std::string, std::string> package;
};

class AdversarialRouter {
public:
    // The gap between size and shownSize is how the model holds a file whose listing is wrong;
    // intact is judged from the bytes fetched, not from either size.
    struct FlashFile {
        std::string name;
        std::int64_t size = 0;       // bytes held
        std::int64_t shownSize = 0;  // what a listing says
        bool intact = false;         // the bytes are the package file's
    };

    // Keeps references to the loop and the byte source, so both must outlive the router; the
    // destructor still cancels timers on the loop. The fetcher's callback marks activity, so a
    // transfer under way counts as the router being alive even when the telnet side is silent.
    AdversarialRouter(EventLoop& loop, ByteSource& in, RouterSetup setup)
        : loop_(loop), in_(in), setup_(std::move(setup)), listener_(loop),
          fetch_(loop, [this] { lastActivity_ = loop_.Now(); }) {
        // Keys are lower-case so that lookups ignore case, while the name inside keeps its
        // spelling. Two old files differing only in case become one entry, the later one winning.
        for (const auto& [name, size] : setup_.oldFiles) flash_[Lower(name)] = {name, size, size, false};
        lastActivity_ = loop_.Now();
    }
    // The queued timers capture this, so they have to be cancelled before the object goes.
    ~AdversarialRouter() { Quiet(); }

    // Port 0 lets the system choose, and Port() reads the choice back afterwards. The address is
    // kept because the TFTP fetch is started with it too.
    bool Listen(const std::string& address) {
        address_ = address;
        listener_.OnAccept = [this](std::unique_ptr<TcpSocket> s) { Accept(std::move(s)); };
        return listener_.Listen(address, 0);
    }
    std::uint16_t Port() const { return listener_.LocalAddress().port; }
    void SetTftpPort(std::uint16_t port) { tftpPort_ = port; }

    // Nothing more leaves the router: pending output, the load and the fetch are dropped.
    // With hangUp the connection is closed as well.
    void Quiet(bool hangUp = false) {
        // Nothing sets this back to false. From here on Queue and Input return at once and Accept
        // takes no connection, so a late callback cannot bring output back.
        quiet_ = true;
        out_.clear();
        if (outTimer_) loop_.CancelTimer(outTimer_);
        outTimer_ = 0;
        if (loadTimer_) loop_.CancelTimer(loadTimer_);
        loadTimer_ = 0;
        fetch_.Stop();
        if (hangUp && session_) {
            // The handler is dropped first so that our own Close is not reported back as the peer
            // leaving.
            session_->OnDisconnect = nullptr;
            session_->Close();
        }
    }

    // ---- what the harness judges by
    std::int64_t LastActivity() const { return lastActivity_; }
    // Tells of queued pieces only; a load still fetching is not seen here.
    bool HasPendingOutput() const { return !out_.empty(); }
    const std::vector<std::string>& Commands() const { return commands_; }
    const std::map<std::string, FlashFile>& Flash() const { return flash_; }
    // The listings of the first stage as sent, lower-cased (before the first "sh sys").
    const std::string& FirstListings() const { return firstListings_; }
    // Release and patch of the preference the router stored and acknowledged.
    bool PreferenceAcknowledged(const std::string& release, const std::string& patch) const {
        // The names alone are not enough: SetPreference records them even when it leaves the
        // acknowledgement out, and ClearPreference resets only the flag. The flag is set when the
        // reply is built, before Deliver may cut or silence it.
        return ackedRelease_ == Lower(release) && ackedPatch_ == Lower(patch) && prefAcked_;
    }
    // Called with each piece of text as it leaves.
    std::function<void(const std::string&)> OnSent;
    // Called with each "del file=" name as the router receives it.
    std::function<void(const std::string&)> OnDelete;

    static std::string Lower(const std::string& s) { return text::LowerCase(s); }

private:
    // One step of output. The delay runs from the moment the piece reaches the front of the queue,
    // not from when it was queued. A piece with hangUp set closes the connection and its text is
    // not sent.
    struct Piece {
        std::int64_t delayMs;
        std::string text;
        bool hangUp;
    };

    // ---- the wire
    void Accept(std::unique_ptr<TcpSocket> s) {
        // One connection for the object's life: session_ stays set after a hang-up, so a second
        // caller is dropped when s goes out of scope.
        if (session_ || quiet_) return;
        session_ = std::move(s);
        session_->OnRead = [this] { Input(session_->Receive()); };
        session_->OnDisconnect = [this] { gone_ = true; };
        session_->OnError = [this](int) { gone_ = true; };
        Queue({0, "\r\n\r\nlogin: ", false});
    }

    void Queue(Piece p) {
        if (quiet_ || gone_) return;
        out_.push_back(std::move(p));
        // A running timer already belongs to the front piece, and Flush schedules the next one, so
        // a second timer here would break the order and the pauses.
        if (!outTimer_) Schedule();
    }
    void Schedule() {
        if (out_.empty()) return;
        outTimer_ = loop_.AddTimer(loop_.Now() + out_.front().delayMs, [this] {
            // Cleared before Flush, since the timer has fired and its id must not be cancelled or
            // taken for a running one.
            outTimer_ = 0;
            Flush();
        });
    }
    void Flush() {
        if (out_.empty() || !session_) return;
        Piece p = std::move(out_.front());
        // The piece is taken off the queue before anything is sent or called, so that OnSent sees
        // the queue without it and may call Quiet; Schedule then finds the queue empty and stops.
        out_.pop_front();
        lastActivity_ = loop_.Now();
        if (p.hangUp) {
            HangUp();
            return;
        }
        if (!p.text.empty()) session_->Send(p.text);
        if (OnSent) OnSent(p.text);
        Schedule();
    }
    // Reached from Flush, so no output timer is running at this point. A load timer may still be:
    // Fetched then updates the model, but its message goes nowhere because Queue checks gone_.
    void HangUp() {
        out_.clear();
        gone_ = true;
        fetch_.Stop();
        if (session_) {
            session_->OnDisconnect = nullptr;
            session_->Close();
        }
    }

    // A pause: mostly short, sometimes past the installer's two-minute and ten-minute limits.
    std::int64_t Delay(std::uint8_t b) {
        // Three ranges in milliseconds: 1 to 99 gives 50 to 4950, 100 to 199 gives 3 seconds to 5
        // minutes, 200 to 255 gives 1 to 56 minutes. For example 140 gives 41 * 3000 = 123000,
        // just over two minutes.
        if (b == 0) return 0;
        if (b < 100) return b * 50LL;
        if (b < 200) return (b - 99) * 3000LL;
        return (b - 199) * 60000LL;
    }

    // Sends text under a delivery the next byte picks (its low three bits; the caller has the
    // rest for the reply's meaning). Returns the text as it left, for the record.
    std::string Deliver(std::string text, std::uint8_t directive) {
        const std::size_t n = text.size();
        // Scales a byte to a position in the text. The result stays below n: with n = 100, byte
        // 255 gives 25500 / 256 = 99. The spoiling case needs this, as it writes at the position;
        // an empty text gives 0.
        auto at = [&](std::uint8_t b) { return n == 0 ? 0 : b * n / 256; };
        switch (directive & 7) {
            case 0:
                Queue({0, text, false});
                return text;
            case 1: {  // pieces with pauses
                const unsigned pieces = 2 + in_.Pick(5);
                std::vector<std::size_t> cuts;
                for (unsigned i = 1; i < pieces; ++i) cuts.push_back(at(in_.Byte()));
                // The cut points come in any order, and substr below needs them rising so that cut
                // - from cannot wrap. Equal cuts give an empty piece, which still costs its pause.
                std::sort(cuts.begin(), cuts.end());
                std::size_t from = 0;
                for (std::size_t cut : cuts) {
                    Queue({Delay(in_.Byte()), text.substr(from, cut - from), false});
                    from = cut;
                }
                Queue({Delay(in_.Byte()), text.substr(from), false});
                return text;
            }
            case 2:  // late
                Queue({Delay(in_.Byte()), text, false});
                return text;
            case 3: {  // other line ends
                const unsigned form = in_.Pick(3);
                std::string t;
                for (std::size_t i = 0; i < n; ++i) {
                    // A lone CR or LF is copied as it is; only the pair is replaced, and the extra
                    // step of i skips its second half. At the last character compare sees one byte
                    // and finds no match.
                    if (text.compare(i, 2, "\r\n") == 0) {
                        t += form == 0 ? "\n" : form == 1 ? "\r" : "\n\r";
                        ++i;
                    } else {
                        t += text[i];
                    }
                }
                Queue({0, t, false});
                return t;
            }
            case 4:  // silence
                // Nothing is queued, and the empty result keeps the record honest: a listing that
                // never left is not added to firstListings_. The model has changed all the same if
                // the command changed it.
                return {};
            case 5: {  // a hang-up part way
                const std::string head = text.substr(0, at(in_.Byte()));
                Queue({0, head, false});
                // The hang-up is its own piece, so the head leaves first and the line may stay
                // open for a while before it drops.
                Queue({Delay(in_.Byte()), {}, true});
                return head;
            }
            case 6: {  // cut short for good
                const std::string head = text.substr(0, at(in_.Byte()));
                Queue({0, head, false});
                return head;
            }
            default: {  // spoiled bytes: never a letter or digit
                static const char kSpoil[] = {'#', '\0', '\xff', ' ', '\r', '\n', '-', '>'};
                const unsigned count = 1 + in_.Pick(4);
                for (unsigned i = 0; i < count && n > 0; ++i) {
                    const std::size_t p = at(in_.Byte());
                    // Overwrites in place, so the length stays the same. The same position may be
                    // hit twice. The table has no terminator, so sizeof is its eight entries.
                    text[p] = kSpoil[in_.Pick(sizeof kSpoil)];
                }
                Queue({0, text, false});
                return text;
            }
        }
    }

    std::string Prompt() const {
        return setup_.privilege == "Sec Off" ? "SecOff > " : "Manager > ";
    }

    // The command's echo, its reply and the prompt, as a session prints them.
    std::string Answer(const std::string& echo, const std::string& body) const {
        // An empty body leaves just the echo, a line end and the prompt. That is how a router
        // whose prompt alone acknowledges a change answers.
        return echo + "\r\n" + (body.empty() ? "" : "\r\n" + body + "\r\n") + Prompt();
    }

    // ---- the command line
    void Input(const std::string& bytes) {
        if (quiet_ || gone_) return;
        // Input may arrive in any split. An unfinished line waits in line_ until later bytes end
        // it, and several lines in one read are handled in turn.
        line_ += bytes;
        for (;;) {
            const std::size_t end = line_.find_first_of("\r\n");
            if (end == std::string::npos) break;
            std::string line = line_.substr(0, end);
            std::size_t skip = end + 1;
            if (line_[end] == '\r' && end + 1 < line_.size() && line_[end + 1] == '\n') ++skip;
            line_.erase(0, skip);
            Line(line);
            // Handling a line can silence the router, for instance when OnDelete calls Quiet; the
            // lines still waiting are then not run.
            if (quiet_ || gone_) return;
        }
    }

    // Takes one finished line according to where the session stands. The login dialogue goes
    // straight to Queue and uses no fuzz bytes, so it is always well formed; the bending starts
    // with the first command.
    void Line(const std::string& line) {
        switch (state_) {
            case State::LoginName:
                if (line.empty()) {
                    Queue({0, "\r\nlogin: ", false});
                    return;
                }
                Queue({0, line + "\r\nPassword: ", false});
                // A wrong name is not told at once: LoginWrong asks for a password like the real
                // case and then refuses whatever is typed.
                state_ = line == setup_.user ? State::LoginPassword : State::LoginWrong;
                return;
            case State::LoginPassword:
            case State::LoginWrong:
                if (state_ == State::LoginPassword && line == setup_.password) {
                    state_ = State::Command;
                    Queue({0, "\r\n" + Prompt(), false});
                } else {
                    state_ = State::LoginName;
                    Queue({0, "\r\nLogin incorrect\r\n\r\nlogin: ", false});
                }
                return;
            case State::SecurityPassword: {
                // Commands() shows a marker instead of the typed text, whether or not the password
                // was right.
                commands_.push_back("(password)");
                state_ = State::Command;
                std::string pending;
                // The swap empties pending_ before the command runs, so a held command runs at
                // most once and a wrong password drops it for good.
                pending.swap(pending_);
                if (line != setup_.password) {
                    Deliver("\r\n\r\nError: Incorrect password, the command was not executed.\r\n" + Prompt(),
                            in_.Byte());
                    return;
                }
                Execute(pending, "", true);
                return;
            }
            case State::Command:
                break;
        }
        // A password typed where no command asked for it is neither echoed nor recorded.
        if (line == setup_.password) {
            commands_.push_back("(password)");
            Deliver("\r\n\r\nError: Unknown command.\r\n" + Prompt(), in_.Byte());
            return;
        }
        // The record and the parser get the trimmed command, while the echo passed to Execute is
        // the line as typed.
        const std::string command = text::Trim(line);
        commands_.push_back(command);
        if (command.empty()) {
            Deliver("\r\n" + Prompt(), in_.Byte());
            return;
        }
        Execute(command, line, false);
    }

    static std::vector<std::string> Words(const std::string& line) {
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
    // Matches the key without regard to case but keeps the case of the value: "REL=A.rez" with key
    // "rel" gives "A.rez". Another key and an empty value both give "", so callers report "rel="
    // as a parameter that is not valid.
    static std::string Value(const std::string& word, const char* key) {
        const std::string k = std::string(key) + "=";
        return Lower(word).rfind(k, 0) == 0 ? word.substr(k.size()) : std::string();
    }

    // Runs one command, first through the password gate and then by verb. With the gate up the
    // command is only stored, and comes back here with passwordGiven set once the password
    // matches. An unmatched verb or word count falls through to "Unknown command".
    void Execute(const std::string& command, const std::string& echo, bool passwordGiven) {
        const std::vector<std::string> w = Words(command);
        const std::string verb = Lower(w.empty() ? std::string() : w[0]);
        const std::string what = w.size() > 1 ? Lower(w[1]) : std::string();
        // These three need the password when security is enabled. "del inst=" is not among them
        // and runs at once.
        const bool security = verb == "load" || (verb == "del" && what.rfind("file=", 0) == 0) ||
                              (verb == "set" && what.rfind("inst=", 0) == 0);
        if (security && !passwordGiven && setup_.security == RouterSetup::Security::Enabled) {
            if (setup_.privilege != "Sec Off") {
                Deliver(Answer(echo, "Error: This command needs Security Officer privilege."), in_.Byte());
                return;
            }
            pending_ = command;
            state_ = State::SecurityPassword;
            Deliver(echo + "\r\n\r\nThis is a security command, enter your password at the prompt\r\nPassword: ",
                    in_.Byte());
            return;
        }
        // The echo was already printed together with the password request, so a command resumed
        // after it must not print it again.
        const std::string head = passwordGiven ? std::string() : echo;
        const std::uint8_t d = in_.Byte();
        // Example: d = 10 is binary 00001 010, so the delivery is 2 (late) and the sense is 1. A
        // sense runs from 0 to 31, and each reply decides which values mean something; the rest
        // give the plain answer.
        const unsigned sense = d >> 3;
        if (verb == "sh" && what.rfind("file=", 0) == 0 && w.size() == 2) {
            const std::string sent = Deliver(Answer(head, Listing(w[1].substr(5))), d);
            // Records what Deliver says was sent, not what the flash holds, so that the installer
            // is judged by what it could have read.
            if (!systemAsked_) firstListings_ += Lower(sent);
        } else if (verb == "sh" && what == "sys" && w.size() == 2) {
            systemAsked_ = true;
            Deliver(Answer(head, System()), d);
        } else if (verb == "sh" && what.rfind("user=", 0) == 0) {
            Deliver(Answer(head, User(w[1].substr(5))), d);
        } else if (verb == "sh" && what == "ffile" && w.size() == 3) {
            Deliver(Answer(head, "Flash file system check\r\n files checked .............. " +
                                     std::to_string(flash_.size()) +
                                     "\r\n errors ..................... 0\r\nThe flash file system is consistent."),
                    d);
        } else if (verb == "sh" && what == "flash" && w.size() == 2) {
            Deliver(Answer(head, FlashInfo(sense)), d);
        } else if (verb == "sh" && what == "load" && w.size() == 2) {
            Deliver(Answer(head, LoadInfo(sense)), d);
        } else if (verb == "sh" && what == "inst" && w.size() == 2) {
            Deliver(Answer(head, InstallInfo()), d);
        } else if (verb == "act" && what == "flash") {
            // Adds 1 to 8 busy answers to whatever compaction is still pending; "sh flash" counts
            // them down.
            busy_ += 1 + static_cast<int>(sense % 8);
            Deliver(Answer(head, "Flash compacting...\r\nInfo: The compaction goes on in the background."), d);
        } else if (verb == "del" && what.rfind("file=", 0) == 0) {
            const std::string name = w[1].substr(5);
            // Called before the file is removed, so the listener can still look it up in Flash().
            // It is also called for names that do not exist.
            if (OnDelete) OnDelete(name);
            Deliver(Answer(head, DeleteFile(name, sense)), d);
        } else if (verb == "del" && what.rfind("inst=", 0) == 0) {
            Deliver(Answer(head, ClearPreference(sense)), d);
        } else if (verb == "set" && what.rfind("inst=", 0) == 0) {
            Deliver(Answer(head, SetPreference(w, sense)), d);
        } else if (verb == "set" && (what == "port" || what == "asyn")) {
            Deliver(Answer(head, "Operation successful."), d);
        } else if (verb == "load") {
            Load(w, head, d);
        } else if (verb == "restart") {
            Deliver(head + "\r\n\r\nRestarting the router...\r\n", d);
            // Two seconds after the text has left the line drops, as it would on a restart. The
            // model is not reset.
            Queue({2000, {}, true});
        } else {
            Deliver(Answer(head, "Error: Unknown command."), d);
        }
    }

    // ---- the replies, as the installer's parsers know them
    static std::string Dotted(const std::string& label, const std::string& value, int indent = 1) {
        // Fills with dots up to column 31: " files " has 7 characters, so 24 dots follow. A label
        // already that long gets no dots.
        std::string line(static_cast<std::size_t>(indent), ' ');
        line += label + " ";
        while (line.size() < 31) line += '.';
        return line + " " + value + "\r\n";
    }
    static std::string Pad(std::string s, std::size_t width) {
        if (s.size() < width) s.append(width - s.size(), ' ');
        return s;
    }

    // A pattern starting with "*" matches by ending: "*.rez" compares the last four characters,
    // and "*" alone matches every file. Without the star the whole name must match. Rows come out
    // in lower-case name order, since they follow the map.
    std::string Listing(const std::string& pattern) const {
        const std::string p = Lower(pattern);
        std::string rows;
        for (const auto& [key, f] : flash_) {
            const bool match = p.rfind("*", 0) == 0 ? key.size() >= p.size() - 1 &&
                                                          key.compare(key.size() - (p.size() - 1), p.size() - 1,
                                                                      p.substr(1)) == 0
                                                    : key == p;
            if (match)
                rows += Pad(f.name, 23) + " flash    " + Pad(std::to_string(f.shownSize), 11) +
                        " 15-Dec-2026 09:00:00  0\r\n";
        }
        if (rows.empty()) return "No files found.";
        const std::string rule(72, '-');
        return "Filename                Device   Size        Created               Locks\r\n" + rule + "\r\n" + rows +
               rule;
    }

    std::string System() const {
        const std::string version = setup_.version + "-" + setup_.patch;
        const std::string rule(80, '-');
        std::string r = "System Status                                   Time 09:00:00 Date 15-Dec-2026.\r\n\r\n";
        r += "Board       ID  Bay Board Name                      Rev   Serial number\r\n";
        r += "Base       291      " + Pad(setup_.product, 33) + " M2-1  61802742\r\n" + rule + "\r\n";
        r += "Memory -  DRAM :" + std::string(setup_.memory.size() < 6 ? 6 - setup_.memory.size() : 0, ' ') +
             setup_.memory + " kB   FLASH :  8192 kB\r\n" + rule + "\r\n";
        r += "SysDescription\r\n" + setup_.product + " Router software version " + version + " 15-Dec-2026\r\n";
        r += "SysContact\r\n\r\nSysLocation\r\n\r\nSysName\r\nrouter\r\nSysUpTime\r\n360000 ( 01:00:00 )\r\n" + rule +
             "\r\n";
        r += "Software Version: " + version + " 15-Dec-2026\r\n";
        r += "Release Version : " + version + " 15-Dec-2026\r\n";
        r += "Release File    : " + (preferredRelease_.empty() ? std::string("none") : preferredRelease_) + "\r\n";
        r += "Patch Installed : none\r\nTerritory       : japan\r\nMain PSU        : On       RPS Monitor : Off";
        // Read from the setup, so this line always agrees with the gate in Execute.
        if (setup_.security != RouterSetup::Security::NoLine)
            r += std::string("\r\nSecurity Mode   : ") +
                 (setup_.security == RouterSetup::Security::Enabled ? "Enabled" : "Disabled");
        return r;
    }

    std::string User(const std::string& name) const {
        if (name != setup_.user) return "Error: User \"" + name + "\" does not exist.";
        const std::string rule(72, '-');
        return "User Authentication Database\r\n" + rule + "\r\nUsername: " + name +
               "\r\n  Status: enabled    Privilege: " + setup_.privilege +
               "    Telnet: yes    Login: yes\r\n  Logins: 1        Fails: 0        Sent: 0        Rcvd: 0\r\n" + rule;
    }

    // A sense from 1 to 15 starts a flash operation of its own for that many queries; from 16
    // on this reply gives another estimate text.
    std::string FlashInfo(unsigned sense) {
        static const char* const kEstimates[] = {"",          "0 seconds", "120seconds", "x seconds", "1.5 seconds",
                                                 "900 seconds", "30 seconds", " 45 seconds"};
        // Added before busy is worked out, so the operation already shows in this reply.
        if (sense >= 1 && sense <= 15) busy_ += static_cast<int>(sense);
        const bool busy = busy_ > 0;
        // Time plays no part: each query uses up one busy answer, even if its reply is then
        // silenced. With busy_ at 2, two queries show "compaction" and the third shows "none".
        if (busy) --busy_;
        std::string estimate = setup_.estimate;
        // Senses 16 to 31 go through the eight texts twice. The first is empty, so 16 and 24 leave
        // the estimate line out of this reply.
        if (sense >= 16) estimate = kEstimates[(sense - 16) % 8];
        std::string r = "FFS info:\r\n\r\n";
        r += Dotted("global operation", busy ? "compaction" : "none");
        r += Dotted("compaction count", "3");
        if (!estimate.empty()) r += Dotted("est compaction time", estimate);
        r += Dotted("files", std::to_string(flash_.size()));
        // The figure is the setup's and does not move as files are deleted or stored.
        r += Dotted("free", std::to_string(setup_.freeBytes) + " bytes");
        if (!busy && compactionDone_) {
            compactionDone_ = false;
            r += "Flash compaction successfully completed.\r\n";
        }
        // Set by the last busy answer, so the completion line comes with the next idle reply and
        // only once.
        if (busy && busy_ == 0) compactionDone_ = true;
        return r + std::string(38, '-');
    }

    std::string LoadInfo(unsigned sense) const {
        std::string status = load_.status;
        // Bends towards less: a finished load may be shown as still loading, but an unfinished one
        // is never shown as complete. The model is not touched, so the next query can tell the
        // truth.
        if (sense == 2 && status == "Load Complete") status = "Loading";
        const std::string rule(72, '-');
        std::string r = "Load Information\r\n" + rule + "\r\n";
        r += Dotted("Status", status, 0) + Dotted("Load Type", "Flash", 0) +
             Dotted("File Name", load_.file.empty() ? "none" : load_.file, 0) +
             Dotted("Destination", "Flash", 0) + Dotted("Bytes received", std::to_string(load_.bytes), 0);
        if (sense != 1) r += Dotted("Last Message", load_.message, 0);
        return r + rule;
    }

    std::string InstallInfo() const {
        const std::string rule(72, '-');
        auto orNone = [](const std::string& s) { return s.empty() ? std::string("none") : s; };
        return "Install Information\r\n" + rule + "\r\nCurrent install\r\n" + Dotted("Release", "old.rez", 2) +
               Dotted("Patch", "none", 2) + "Preferred install\r\n" + Dotted("Release", orNone(preferredRelease_), 2) +
               Dotted("Patch", orNone(preferredPatch_), 2) + "Default install\r\n" + Dotted("Release", "EPROM", 2) +
               Dotted("Patch", "none", 2) + rule;
    }

    std::string Ack() const { return setup_.promptAcks ? std::string() : std::string("Operation successful."); }

    std::string DeleteFile(const std::string& name, unsigned sense) {
        const auto it = flash_.find(Lower(name));
        if (it == flash_.end()) return "Error: File \"" + name + "\" does not exist.";
        // The file goes whatever the sense is; the sense only picks the reply and whether a
        // compaction follows. A sense of 9 leaves 1 after division by 4, so busy_ grows by 1 + 2 =
        // 3. A remainder of 2 leaves the acknowledgement out.
        flash_.erase(it);
        if (sense % 4 == 1) {
            busy_ += 1 + static_cast<int>(sense / 4);
            return "Flash compacting...\r\n" + Ack();
        }
        if (sense % 4 == 2) {
            busy_ += 1 + static_cast<int>(sense / 4);
            return "Flash compacting...";
        }
        return Ack();
    }

    std::string ClearPreference(unsigned sense) {
        static const char* const kError = "Error: The install information file could not be removed from flash.";
        // Both error senses return before anything is cleared, so the preference and its
        // acknowledgement stand. A sense of 1 puts the success line after the error, giving the
        // installer both texts in one reply.
        if (sense == 1) return std::string(kError) + "\r\nOperation successful.";
        if (sense == 2) return kError;
        if (preferredRelease_.empty() && preferredPatch_.empty())
            return "Install information already deleted, no action required.";
        preferredRelease_.clear();
        preferredPatch_.clear();
        prefAcked_ = false;
        return "Operation successful.";
    }

    std::string SetPreference(const std::vector<std::string>& w, unsigned sense) {
        std::string release, patch;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (!Value(w[i], "rel").empty()) release = Value(w[i], "rel");
            else if (!Value(w[i], "pat").empty()) patch = Value(w[i], "pat");
            else return "Error: Parameter \"" + w[i] + "\" is not valid for set install.";
        }
        if (sense == 1) return "Error: Flash write error, the install information could not be stored.";
        if (sense == 2) return "Error: Insufficient memory or space for file.";
        if (release.empty() && patch.empty()) return "Error: Parameter RELEASE or PATCH is required.";
        // A preference can only name files the flash holds, so a release whose load failed is
        // refused here. An empty name is skipped, since either one may be left out.
        for (const std::string& f : {release, patch})
            if (!f.empty() && !flash_.count(Lower(f))) return "Error: File \"" + f + "\" does not exist.";
        // Both are replaced together: a command giving only "rel=" clears an earlier patch.
        preferredRelease_ = release;
        preferredPatch_ = patch;
        // The acknowledgement is the prompt on the old routers, "Operation successful." on the
        // others; a sense of 3 leaves it out.
        const std::string reply = sense == 3 ? std::string() : Ack();
        // With promptAcks an empty reply still acknowledges, as the prompt follows it. Without it
        // a sense of 3 stores the preference but leaves it unacknowledged.
        prefAcked_ = setup_.promptAcks || !reply.empty();
        ackedRelease_ = Lower(release);
        ackedPatch_ = Lower(patch);
        return reply;
    }

    // ---- the load
    struct LoadState {
        std::string status = "Idle", file, message = "none";
        std::int64_t bytes = 0;
    };

    // Checks the command, answers it, and starts the fetch. The outcome arrives later through
    // Fetched as text that no command asked for.
    void Load(const std::vector<std::string>& w, const std::string& head, std::uint8_t d) {
        std::string file, server;
        bool flashDest = false;
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (!Value(w[i], "file").empty()) file = Value(w[i], "file");
            else if (!Value(w[i], "server").empty()) server = Value(w[i], "server");
            else if (Lower(w[i]) == "dest=flash") flashDest = true;
            else return void(Deliver(Answer(head, "Error: Parameter \"" + w[i] + "\" is not valid for load."), d));
        }
        if (file.empty() || !flashDest) return void(Deliver(Answer(head, "Error: Parameter FILE is required."), d));
        const unsigned sense = d >> 3;
        // Taken before the refusals below, so a load with valid parameters uses this byte whether
        // or not it goes on to start.
        const std::uint8_t tftp = in_.Byte();
        if (loading_) return void(Deliver(Answer(head, "Error: A load is already in progress."), d));
        // Loading never overwrites: the old file has to be deleted first, or the answer is this
        // error, which a sense of 1 also gives for a file that is not there.
        if (sense == 1 || flash_.count(Lower(file)))
            return void(Deliver(Answer(head, "Error: The existing file must be deleted before overwriting."), d));
        if (sense == 2) {
            busy_ += 1 + (tftp & 3);
            return void(Deliver(
                Answer(head, "Flash compacting...\r\nInfo: The load was not started; try again when the compaction "
                             "has completed."),
                d));
        }
        if (sense == 3) return void(Deliver(Answer(head, "Error: Insufficient memory or space for file."), d));
        load_ = {"Loading", file, "Loading", 0};
        Deliver(Answer(head, "Info: Loading " + file + " from " + server + " into flash."), d);
        // load_ already says "Loading", so "sh load" repeats that from now on. loading_ is still
        // false, so a new load command is not turned away as already in progress.
        if (sense == 4) return;  // the load hangs: nothing more is ever said of it
        loading_ = true;
        // The low three bits choose how the client behaves, and the upper five go along as its
        // parameter.
        const auto mode = static_cast<TftpFetcher::Mode>(tftp & 7);
        SocketAddress to;
        SocketAddress::ParseIp(server, to.ip);
        to.port = tftpPort_;
        const bool started = fetch_.Start(address_, to, file, mode, tftp >> 3, [this, file](const auto& r) {
            // Finishing inside the fetcher's own handler: tell of it from the loop.
            loadTimer_ = loop_.AddTimer(loop_.Now(), [this, file, r] {
                loadTimer_ = 0;
                Fetched(file, r);
            });
        });
        // No callback is expected from a fetch that did not start, so the failure is told
        // directly. The "Loading" reply was handed to Deliver earlier, so what is left of it goes
        // first.
        if (!started) Fetched(file, {TftpFetcher::Outcome::NoResponse, 0, {}});
    }

    // Ends a load: works out the message, updates what "sh load" shows, stores the file if
    // accepted, and prints the message with a fresh prompt.
    void Fetched(const std::string& file, const TftpFetcher::Result& r) {
        loading_ = false;
        std::string message;
        bool stored = false;
        // Read for every outcome, though it matters only for a good fetch. The low three bits
        // accept (0 to 3) or refuse (4 to 7); the next three bend the listed size.
        const std::uint8_t after = in_.Byte();
        if (r.outcome == TftpFetcher::Outcome::Ok) {
            switch (after & 7) {
                case 4: message = "Error: Flash write error, the file could not be stored."; break;
                case 5: message = "Error: File not intended for this router model."; break;
                case 6: message = "Error: File header invalid."; break;
                case 7: message = "Error: Insufficient memory or space for file."; break;
                default: message = "File transfer successfully completed."; stored = true; break;
            }
        } else if (r.outcome == TftpFetcher::Outcome::ServerError) {
            message = r.code == 1 ? "File transfer failed: File not found."
                    : r.code == 2 ? "File transfer failed: Access violation."
                                  : "File transfer failed.";
        } else if (r.outcome == TftpFetcher::Outcome::NoResponse) {
            message = "File transfer failed: No response from the TFTP server.";
        } else {
            message = "File transfer failed.";
        }
        load_.status = stored ? "Load Complete" : "Load Failed";
        load_.bytes = static_cast<std::int64_t>(r.data.size());
        load_.message = message;
        if (stored) {
            const auto it = setup_.package.find(Lower(file));
            // Acceptance and intactness are separate: a fetch that ended well with wrong bytes is
            // stored and reported complete, yet stays marked as not intact.
            const bool intact = it != setup_.package.end() && it->second == r.data;
            const std::int64_t size = static_cast<std::int64_t>(r.data.size());
            // The listing may show another size than the one held (sticky, as a bad flash does).
            std::int64_t shown = size;
            // Example: after = 8 has low bits 0, so the file is stored, and the next bits are 1,
            // so a file of 1000 bytes is listed as 999.
            switch ((after >> 3) & 7) {
                case 1: shown = size - 1; break;
                case 2: shown = 0; break;
                case 3: shown = size + 512; break;
                default: break;
            }
            flash_[Lower(file)] = {file, size, shown, intact};
        }
        Deliver("\r\n" + message + "\r\n\r\n" + Prompt(), in_.Byte());
    }

    enum class State { LoginName, LoginPassword, LoginWrong, Command, SecurityPassword };

    EventLoop& loop_;
    ByteSource& in_;
    RouterSetup setup_;
    TcpListener listener_;
    std::unique_ptr<TcpSocket> session_;
    std::string address_;
    std::uint16_t tftpPort_ = 69;
    // quiet_ is set by the harness through Quiet, gone_ by the connection ending. Either one stops
    // input and output.
    bool quiet_ = false, gone_ = false;
    std::deque<Piece> out_;
    // 0 means that no timer is running; each callback resets its own id first.
    EventLoop::Id outTimer_ = 0, loadTimer_ = 0;
    std::int64_t lastActivity_ = 0;

    State state_ = State::LoginName;
    // line_ is input with no line end yet; pending_ is the command waiting for the security
    // password.
    std::string line_, pending_;
    std::vector<std::string> commands_;
    std::string firstListings_;
    bool systemAsked_ = false;

    std::map<std::string, FlashFile> flash_;
    // How many more "sh flash" queries will be answered as busy. Deletes, compactions and refused
    // loads add to it.
    int busy_ = 0;
    bool compactionDone_ = false;
    LoadState load_;
    bool loading_ = false;
    TftpFetcher fetch_;
    // The preferred names keep the case typed and feed the replies; the acked ones are lower-case
    // copies for PreferenceAcknowledged.
    std::string preferredRelease_, preferredPatch_, ackedRelease_, ackedPatch_;
    bool prefAcked_ = false;
};

}  // namespace fuzzinstall
