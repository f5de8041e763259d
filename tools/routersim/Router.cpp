/*
 * Models a router that is reached over telnet and a serial console and that keeps files in flash,
 * loads them by TFTP and restarts into them. Input goes from the socket or pseudo-terminal to the
 * session's Shell, which works on this Router, and the replies return through the session's
 * OutputShaper. Long operations answer at once and end later in an event loop callback, which
 * updates the state and then notifies sessions. Flags such as compacting_, loading_ and
 * restarting_ decide what is accepted meanwhile. Faults from the scenario are woven into the
 * normal paths, many with counters of how often they have struck.
 */
#include "Router.h"

#include <limits>

#include "OutputShaper.h"
#include "PtyConsole.h"
#include "Shell.h"
#include "TelnetFilter.h"
#include "TftpFetch.h"
#include "platform/text/Text.h"

namespace {

// The texts the install stages look for; each is printed exactly so.
const char* const kTransferOk = "File transfer successfully completed.";
const char* const kCompacting = "Flash compacting...";
const char* const kExisting = "Error: The existing file must be deleted before overwriting.";
const char* const kNoSpace = "Error: Insufficient memory or space for file.";
const char* const kWriteError = "Error: Flash write error, the file could not be stored.";

// Brings commands and the scenario's fault patterns into one form for the prefix tests below: "
// SH   Load " becomes "sh load". A blank is written only when another character follows, so none
// is left at the end.
std::string Normalise(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char c : text::LowerCase(text::Trim(s))) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The text comes from the TFTP server and goes into a console message and the log, where a line
// break inside it would split the line. The cast keeps bytes from 0x80 up out of the control range
// on platforms with signed char.
std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return out;
}

// What an injected failure prints: its kind's own text, or the scenario's instead.
std::string FaultText(const std::string& instead, const std::string& own) { return instead.empty() ? own : instead; }

// The first line of a file's bytes, as a firmware image names what it is
// ("... RELEASE IMAGE VX500 2.4.0 ...", "... PATCH VX500 2.4.0 pl.01 ...").
std::string FirstLine(const Flash::File* file) {
    // A missing file and a scenario file, which has no data, both give an empty line, and the
    // callers read that as naming nothing. Only the first 200 bytes are searched, because an image
    // may contain no line break at all.
    if (!file) return {};
    const std::string head = file->data.substr(0, 200);
    return head.substr(0, head.find('\n'));
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The first word of three numbers joined by dots ("2.4.0"); "" when there is none.
std::string ReleaseNamedIn(const std::string& line) {
    std::size_t from = 0;
    while (from < line.size()) {
        std::size_t end = line.find(' ', from);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(from, end - from);
        from = end + 1;
        int dots = 0;
        // The first character must be a digit, so the look back at word[i - 1] below never starts
        // before the word.
        bool ok = !word.empty() && word.size() <= 7 && Digit(word.front()) && Digit(word.back());
        for (std::size_t i = 0; ok && i < word.size(); ++i) {
            if (word[i] == '.') ok = ++dots <= 2 && Digit(word[i - 1]);
            else ok = Digit(word[i]);
        }
        if (ok && dots == 2) return word;
    }
    return {};
}

// The patch level after "pl." ("01"); "" when there is none.
std::string PatchNamedIn(const std::string& line) {
    const std::size_t at = line.find("pl.");
    if (at == std::string::npos) return {};
    std::string level;
    // At most two digits are taken and a single one is padded, so "pl.1" and "pl.012" both give
    // "01".
    for (std::size_t i = at + 3; i < line.size() && Digit(line[i]) && level.size() < 2; ++i) level += line[i];
    if (level.size() == 1) level = "0" + level;
    return level;
}

}  // namespace

// One conversation with the router, over telnet or the console. Callbacks hold raw pointers to it,
// so it lives behind a unique_ptr and keeps its address when it moves into sessions_. Members are
// destroyed in reverse order: the shell goes before the shaper it writes to, and the shaper before
// the socket.
struct Router::Session {
    std::uint64_t id = 0;
    bool console = false;
    std::unique_ptr<TcpSocket> socket;
    TelnetFilter filter;
    std::unique_ptr<OutputShaper> out;
    std::unique_ptr<Shell> shell;
    // Set once by EndSession. From then on input and notifications are ignored while the queued
    // output still goes out.
    bool closing = false;
};

Router::Router(EventLoop& loop, Scenario scenario)
    : loop_(loop),
      scenario_(std::move(scenario)),
      flash_(scenario_.freeBytes),
      bootMs_(loop.Now()),
      tftpPort_(scenario_.tftpPort),
      fetch_(std::make_unique<TftpFetch>(loop)) {
    // These files take no space, because freeBytes already states what is left beside them.
    for (const auto& f : scenario_.files) flash_.Add({f.name, f.size, 0, {}}, 0);
    install_.currentRelease = scenario_.currentRelease;
    install_.currentPatch = scenario_.currentPatch;
    install_.preferredRelease = scenario_.preferredRelease;
    install_.preferredPatch = scenario_.preferredPatch;
    install_.runningRelease = scenario_.release;
    install_.runningPatch = scenario_.patch;
    // The largest time stands for a lock without end; LockMinutesLeft treats it as a special case.
    if (scenario_.faults.locked) lockedUntil_ = std::numeric_limits<std::int64_t>::max();
    if (!scenario_.tftpSource.empty()) fetch_->SetLocalAddress(scenario_.tftpSource);
}

Router::~Router() {
    *alive_ = false;
    // The timer callbacks use this router, so none may stay armed after it is gone.
    if (compactionTimer_) loop_.CancelTimer(compactionTimer_);
    if (loadTimer_) loop_.CancelTimer(loadTimer_);
    if (restartTimer_) loop_.CancelTimer(restartTimer_);
    // Shells refer to the router and the output sinks reach console_, so the sessions go while
    // those members still exist.
    sessions_.clear();
}

void Router::Log(const std::string& textOut) {
    if (OnLog) OnLog(textOut);
}

void Router::Record(std::uint64_t session, const std::string& line) {
    received_.push_back({session, line, loop_.Now()});
}

void Router::RecordRefused(std::uint64_t session, const std::string& line, const std::string& ending) {
    // Refused lines are kept apart from received_, together with the ending that caused the
    // refusal.
    refused_.push_back({session, line, ending, loop_.Now()});
    Log("session " + std::to_string(session) + ": line \"" + line + "\" refused: ended by " + ending + ", not CR LF");
}

bool Router::Listen(const std::string& address, std::uint16_t port, std::string& error) {
    listener_ = std::make_unique<TcpListener>(loop_);
    if (!listener_->Listen(address, port)) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                SocketErrorText(listener_->Error());
        // Without a listener TelnetAddress returns a default address, so a failed Listen leaves no
        // half-open state behind.
        listener_.reset();
        return false;
    }
    listener_->OnAccept = [this](std::unique_ptr<TcpSocket> s) { Accept(std::move(s)); };
    // A router fetches from the address it is reached at; on loopback that keeps each
    // simulated router apart from the program that serves it.
    std::uint32_t ip = 0;
    // A source address set in the scenario wins. The zero address means every interface and cannot
    // serve as a source, so it is left out.
    if (scenario_.tftpSource.empty() && SocketAddress::ParseIp(address, ip) && ip != 0) fetch_->SetLocalAddress(address);
    return true;
}

SocketAddress Router::TelnetAddress() const { return listener_ ? listener_->LocalAddress() : SocketAddress{}; }

// Builds a session and wires its output, but does not enter it in sessions_; the caller does that,
// and must do so before anything looks the session up by its id.
std::unique_ptr<Router::Session> Router::MakeSession(bool console) {
    auto s = std::make_unique<Session>();
    s->id = nextSession_++;
    s->console = console;
    Session* raw = s.get();
    // The id is added to the seed, so sessions are cut at different places, yet a run with the
    // same order of sessions repeats exactly: seed 7 and session 3 give 10.
    s->out = std::make_unique<OutputShaper>(loop_, scenario_.faults, scenario_.faults.seed + static_cast<std::uint32_t>(s->id),
                                            [this, raw](std::string_view bytes) {
                                                if (raw->console) {
                                                    // Tested at each write, since output can outlive its
                                                    // line; bytes without one are dropped.
                                                    if (console_) console_->Write(bytes);
                                                } else if (raw->socket) {
                                                    raw->socket->Send(bytes);
                                                }
                                            });
    Shell::Io io;
    const bool goAhead = !console && scenario_.faults.telnetGoAhead;
    // The go-ahead goes through the same shaper, so it stays behind its prompt even when output is
    // queued, and through WriteRaw, so its bytes are not taken for text.
    io.write = [raw, goAhead](std::string_view t) {
        raw->out->Write(t);
        // After a prompt ("> ", "login: ", "Password: ") the telnet go-ahead.
        if (goAhead && t.size() >= 2 && (t.substr(t.size() - 2) == "> " || t.substr(t.size() - 2) == ": "))
            raw->out->WriteRaw(TelnetFilter::GoAhead());
    };
    const std::uint64_t id = s->id;
    io.hangup = [this, raw, id] {
        if (raw->console) {
            // The queue is emptied before the reset, so that anything the reset prints is not
            // thrown away with the old output.
            raw->out->Discard();
            raw->shell->Reset();
            return;
        }
        // The shell may be the caller here, so the session is only marked for its end and is
        // deleted later from the loop.
        EndSession(id);
    };
    s->shell = std::make_unique<Shell>(*this, s->id, console, io);
    return s;
}

void Router::Accept(std::unique_ptr<TcpSocket> socket) {
    if (restarting_) return;  // the socket closes as it goes out of scope
    auto s = MakeSession(false);
    Session* raw = s.get();
    const std::uint64_t id = s->id;
    s->socket = std::move(socket);
    Log("session " + std::to_string(id) + ": telnet from " + s->socket->PeerAddress().ToString());
    s->socket->OnRead = [this, raw] { TelnetInput(*raw, raw->socket->Receive()); };
    // A disconnect and an error may both be reported for one connection. Both pass the id, and
    // EndSession ignores an id that is gone or already closing.
    s->socket->OnDisconnect = [this, id] { EndSession(id); };
    s->socket->OnError = [this, id](int) { EndSession(id); };
    // The session must be in the map before the shell starts, or a hang-up or message during the
    // start would not find it. From here on s is empty and only raw may be used.
    sessions_[id] = std::move(s);
    // The options go out ahead of the first text of the shell.
    if (scenario_.faults.telnetOptions) raw->out->WriteRaw(TelnetFilter::OptionsAtConnect());
    raw->shell->Start();
}

void Router::TelnetInput(Session& s, std::string_view bytes) {
    if (s.closing) return;
    // OptionCommands grows over the life of the session, so only the part added by this call is
    // appended: with 6 bytes before and 9 after, the last 3.
    const std::size_t answered = s.filter.OptionCommands().size();
    const std::string text = s.filter.Filter(bytes);
    telnetAnswers_ += s.filter.OptionCommands().substr(answered);
    s.shell->Receive(text);
}

void Router::EndSession(std::uint64_t id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end() || it->second->closing) return;
    Session* s = it->second.get();
    // A second call for the same session stops at the test above, so the close is queued once.
    s->closing = true;
    // The posted step can run after the router is destroyed. It shares ownership of this flag and
    // reads it before it touches any member.
    auto alive = alive_;
    // Whatever is still queued goes out first; the session object goes only after the
    // handler that ended it has returned.
    s->out->WhenDrained([this, alive, id] {
        loop_.Post([this, alive, id] {
            if (!*alive) return;
            // Looked up again by id, because the session may have left the map between the post
            // and this call.
            auto found = sessions_.find(id);
            if (found == sessions_.end()) return;
            if (found->second->socket) found->second->socket->Close();
            sessions_.erase(found);
            Log("session " + std::to_string(id) + ": closed");
        });
    });
}

bool Router::OpenConsole(const std::string& path, std::string& error) {
    auto console = std::make_unique<PtyConsole>(loop_);
    if (!console->Open(path, error)) return false;
    // Assigned only after Open has succeeded, so a failure leaves the router without a new console
    // or session.
    console_ = std::move(console);
    auto s = MakeSession(true);
    Session* raw = s.get();
    consoleSession_ = s->id;
    console_->OnReceive = [this, raw](std::string_view bytes) {
        // What is typed during a restart is lost, as the router is not there to read it.
        if (!restarting_) raw->shell->Receive(bytes);
    };
    sessions_[s->id] = std::move(s);
    Log("serial console at " + path + " (" + console_->DeviceName() + ")");
    return true;
}

// ---- login

bool Router::Locked() const { return lockedUntil_ >= 0 && loop_.Now() < lockedUntil_; }

int Router::LockMinutesLeft() const {
    if (!Locked()) return 0;
    // The endless lock has no remaining time to compute, and the sum below could overflow with it;
    // the scenario's lockout time is shown instead, in minutes rounded up.
    if (lockedUntil_ == std::numeric_limits<std::int64_t>::max()) return (scenario_.lockoutTime + 59) / 60;
    // Rounded up, so that a lock still in force never shows 0 minutes: 60001 ms left gives 2.
    return static_cast<int>((lockedUntil_ - loop_.Now() + 59999) / 60000);
}

Router::LoginResult Router::Login(const std::string& user, const std::string& password) {
    // Tested before the password, so even the right one is refused during a lock, and such tries
    // do not count as failures.
    if (Locked()) return LoginResult::Locked;
    const ScenarioUser* u = scenario_.FindUser(user);
    if (u && u->password == password) {
        failedLogins_ = 0;
        // Counted under the name as the scenario spells it, and Logins looks for exactly that
        // spelling.
        ++logins_[u->name];
        return LoginResult::Ok;
    }
    // The count covers the whole router, not one account. With lockoutAfter at 3, the third wrong
    // login in a row is itself answered with Locked, and counting starts again at 0.
    ++failedLogins_;
    if (scenario_.lockoutAfter > 0 && failedLogins_ >= scenario_.lockoutAfter) {
        failedLogins_ = 0;
        lockedUntil_ = loop_.Now() + std::int64_t(scenario_.lockoutTime) * 1000;
        Log("login locked for " + std::to_string(scenario_.lockoutTime) + " s");
        return LoginResult::Locked;
    }
    return LoginResult::Wrong;
}

int Router::Logins(const std::string& user) const {
    auto it = logins_.find(user);
    return it == logins_.end() ? 0 : it->second;
}

// ---- flash

Router::DeleteResult Router::DeleteFile(const std::string& name) {
    // A name that is not found returns before the fault below, so only real deletions use up its
    // count.
    if (!flash_.Remove(name)) return DeleteResult::NotFound;
    if (compactingOnDeleteUsed_ < scenario_.faults.compactingOnDelete) {
        ++compactingOnDeleteUsed_;
        StartCompaction();
        return DeleteResult::DeletedCompacting;
    }
    // Without the fault, a deletion during a running compaction still reports that compaction.
    return compacting_ ? DeleteResult::DeletedCompacting : DeleteResult::Deleted;
}

// Gives false when a compaction is already running, which then keeps its own end time.
bool Router::StartCompaction() {
    if (compacting_) return false;
    compacting_ = true;
    Log("flash compaction started");
    // Without a timer compacting_ stays set, and loads are refused until a restart clears it.
    if (!scenario_.faults.endlessCompaction) {
        // The real duration is compactionRun, separate from the estimate that ShowFlash prints.
        // The cast makes the multiplication 64 bits wide.
        compactionTimer_ = loop_.AddTimer(loop_.Now() + std::int64_t(scenario_.compactionRun) * 1000, [this] {
            compactionTimer_ = 0;
            FinishCompaction();
        });
    }
    return true;
}

void Router::FinishCompaction() {
    // All state is brought up to date before the message goes out, so that a command sent in
    // answer to it already finds the compaction finished.
    compacting_ = false;
    ++compactions_;
    flash_.Compact();
    Log("flash compaction completed");
    NotifyAll("Flash compaction successfully completed.");
}

// ---- load

bool Router::LoadFaultApplies(const std::string& file) {
    // Asking has an effect: each true answer uses up one of the injected failures, so this must be
    // called exactly once per load.
    const ScenarioFaults& f = scenario_.faults;
    if (f.loadError == LoadFault::None) return false;
    if (!f.loadErrorFile.empty() && text::LowerCase(f.loadErrorFile) != text::LowerCase(file)) return false;
    // A count of 0 sets no limit. With a count of 2 the first two matching loads fail and the
    // third runs normally.
    if (f.loadErrorCount > 0 && loadFaultsUsed_ >= f.loadErrorCount) return false;
    ++loadFaultsUsed_;
    return true;
}

// Returns the immediate reply to the load command; the outcome follows later through FinishLoad.
// Refusals return before load_ is touched, so the load information still describes the previous
// load.
std::string Router::StartLoad(std::uint64_t session, const std::string& file, const std::string& server) {
    if (loading_) return "Error: A load is already in progress.\r\n";
    const std::string notStarted =
        std::string(kCompacting) + "\r\nInfo: The load was not started; try again when the compaction has completed.\r\n";
    if (compacting_) return notStarted;
    // The first loads of a run, as many as the fault says, find the flash starting a compaction
    // instead.
    if (compactingOnLoadUsed_ < scenario_.faults.compactingOnLoad) {
        ++compactingOnLoadUsed_;
        StartCompaction();
        return notStarted;
    }
    if (flash_.Find(file)) return std::string(kExisting) + "\r\n";
    // Asked only after the refusals above, so a load that never begins does not use up an injected
    // failure.
    const LoadFault fault = LoadFaultApplies(file) ? scenario_.faults.loadError : LoadFault::None;
    const std::string instead = scenario_.faults.loadErrorText;
    if (fault == LoadFault::MustDelete) return FaultText(instead, kExisting) + "\r\n";

    load_ = LoadInfo{};
    load_.status = "Loading";
    load_.fileName = file;
    load_.server = server;
    load_.lastMessage = "Loading";
    // Stays set until FinishLoad or Restart clears it, and every load command in between is
    // refused.
    loading_ = true;
    Log("load of " + file + " from " + server + (fault == LoadFault::None ? "" : " (fault injected)"));

    // Captures by value, because the timer fires after this function has returned. The timer id is
    // cleared first in the callback, so nobody cancels a timer that has already fired.
    auto failLater = [this, session, file](std::int64_t afterMs, std::string message) {
        loadTimer_ = loop_.AddTimer(loop_.Now() + afterMs, [this, session, file, message] {
            loadTimer_ = 0;
            FinishLoad(session, file, false, 0, 0, message);
        });
    };
    const std::int64_t quick = 500;
    // The faults listed here replace the transfer altogether. The remaining ones concern the
    // received file, so they run through a real transfer and are applied in done.
    switch (fault) {
        case LoadFault::FileNotFound:
            failLater(quick, FaultText(instead, "File transfer failed: File not found."));
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        case LoadFault::AccessViolation:
            failLater(quick, FaultText(instead, "File transfer failed: Access violation."));
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        case LoadFault::NoResponse:
            // Waits as long as a real client would through all its tries: a timeout of 5 s with 3
            // retries gives 20 s.
            failLater(std::int64_t(scenario_.tftpTimeout) * 1000 * (scenario_.tftpRetries + 1),
                      FaultText(instead, "File transfer failed: No response from the TFTP server."));
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        case LoadFault::Failed:
            failLater(quick, FaultText(instead, "File transfer failed."));
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        case LoadFault::Other:
            failLater(quick, FaultText(instead, "Load aborted: the flash is busy with another task."));
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        case LoadFault::Silent:
            // The load hangs: "sh load" keeps saying "Loading" and nothing more is printed.
            return "Info: Loading " + file + " from " + server + " into flash.\r\n";
        default:
            break;
    }

    SocketAddress to;
    // A configured tftpServer_ only redirects the packets; messages and load information keep the
    // address given in the command.
    SocketAddress::ParseIp(tftpServer_.empty() ? server : tftpServer_, to.ip);
    to.port = tftpPort_;
    fetch_->SetTimeout(scenario_.tftpTimeout * 1000);
    fetch_->SetRetries(scenario_.tftpRetries);
    fetch_->SetLoss(scenario_.faults.tftpLoss, scenario_.faults.seed);
    // The limit is the free space at the start; space of deleted files does not count until a
    // compaction.
    fetch_->SetLimit(flash_.Free());
    fetch_->SetStallAfter(scenario_.faults.tftpStall);
    fetch_->SetAbortAfter(scenario_.faults.tftpAbort);
    auto alive = alive_;
    // Ends the session that ordered the load but not the load itself. Its final message then finds
    // no telnet session and is dropped, while the load information still shows the result.
    fetch_->SetBlockHook(scenario_.faults.dropInTransfer, [this, alive, session] {
        if (!*alive) return;
        auto it = sessions_.find(session);
        if (it == sessions_.end() || it->second->closing) return;
        Log("session " + std::to_string(session) + ": dropped during the transfer");
        Session* s = it->second.get();
        if (s->console) {
            // The serial console cannot hang up: it forgets the login and waits for "log".
            s->out->Discard();
            s->shell->Reset();
        } else {
            EndSession(session);
        }
    });
    // Runs when the transfer ends. Every failure ends in FinishLoad and returns; only a complete
    // file reaches the checks after the first switch.
    auto done = [this, alive, session, file, fault, instead](const TftpFetch::Result& r) {
        if (!*alive) return;
        switch (r.kind) {
            case TftpFetch::Result::Ok:
                break;
            case TftpFetch::Result::ServerError:
                // A negative code is no TFTP error number, so only the general message is printed.
                // Codes 1 and 2 are the protocol's own for a missing file and an access violation.
                if (r.code < 0)
                    FinishLoad(session, file, false, r.size, 0, "File transfer failed.");
                else if (r.code == 1)
                    FinishLoad(session, file, false, r.size, 0, "File transfer failed: File not found.");
                else if (r.code == 2)
                    FinishLoad(session, file, false, r.size, 0, "File transfer failed: Access violation.");
                else
                    FinishLoad(session, file, false, r.size, 0,
                               "File transfer failed: TFTP error " + std::to_string(r.code) + " (" +
                                   Printable(r.message) + ").");
                return;
            case TftpFetch::Result::NoResponse:
                FinishLoad(session, file, false, r.size, 0, "File transfer failed: No response from the TFTP server.");
                return;
            case TftpFetch::Result::TooLarge:
                FinishLoad(session, file, false, r.size, 0, kNoSpace);
                return;
            case TftpFetch::Result::LocalError:
                FinishLoad(session, file, false, r.size, 0, "File transfer failed: the TFTP client could not send.");
                return;
        }
        // The router checks what it received before it writes it to flash.
        switch (fault) {
            case LoadFault::NotForModel:
                FinishLoad(session, file, false, r.size, 0,
                           FaultText(instead, "Error: File not intended for this router model."));
                return;
            case LoadFault::HeaderInvalid:
                FinishLoad(session, file, false, r.size, 0, FaultText(instead, "Error: File header invalid."));
                return;
            case LoadFault::InsufficientMemory:
                FinishLoad(session, file, false, r.size, 0, FaultText(instead, kNoSpace));
                return;
            case LoadFault::WriteError:
                FinishLoad(session, file, false, r.size, 0, FaultText(instead, kWriteError));
                return;
            default:
                break;
        }
        const ScenarioFaults& f = scenario_.faults;
        // Read before FinishLoad raises goodLoads_, so a count of 1 affects the first good load
        // only, and 0 affects them all.
        const bool offset = f.sizeOffsetCount == 0 || goodLoads_ < f.sizeOffsetCount;
        const std::int64_t listed = r.size + (offset ? f.sizeOffset : 0);
        // The listed size may be shifted by the fault but not below 0: 5000 bytes with an offset
        // of -6000 are listed as 0. The space taken is always the true size.
        if (!flash_.Add({file, listed < 0 ? 0 : listed, r.hash, r.data}, r.size)) {
            FinishLoad(session, file, false, r.size, 0, kNoSpace);
            return;
        }
        // Called while the load still counts as running and before the success message is printed.
        if (OnFileStored) OnFileStored(*flash_.Find(file));
        FinishLoad(session, file, true, r.size, r.hash, kTransferOk);
    };
    const bool started = fetch_->Start(to, file, done);
    if (!started) {
        // Even this failure is reported by timer, so the "Info: Loading" reply comes first, as
        // with the other failures.
        failLater(quick, "File transfer failed: the TFTP client could not open its socket.");
    }
    return "Info: Loading " + file + " from " + server + " into flash.\r\n";
}

void Router::FinishLoad(std::uint64_t session, const std::string& file, bool ok, std::int64_t bytes,
                        std::uint64_t, const std::string& message) {
    loading_ = false;
    const ScenarioFaults& f = scenario_.faults;
    // goodLoads_ is still the number of earlier successes here, so it must be read before the
    // increment below. The false status replaces only a successful one.
    const bool lie = !f.loadStatus.empty() && (f.loadStatusCount == 0 || goodLoads_ < f.loadStatusCount);
    load_.status = ok ? (lie ? f.loadStatus : "Load Complete") : "Load Failed";
    if (ok) ++goodLoads_;
    load_.bytes = bytes;
    load_.lastMessage = message;
    Log("load of " + file + ": " + message + " (" + std::to_string(bytes) + " bytes)");
    // Comes last, so that load_ and loading_ already tell the result when the session reads the
    // message.
    NotifySession(session, message);
}

// ---- install information

Router::ClearResult Router::ClearPreferred() {
    const ScenarioFaults& f = scenario_.faults;
    // The injected error leaves the preferred install as it was, in the ErrorAndOk form too. A
    // count of 0 repeats it without end.
    if (f.clearPrefError != ClearPrefFault::None &&
        (f.clearPrefErrorCount == 0 || clearPrefErrorsUsed_ < f.clearPrefErrorCount)) {
        ++clearPrefErrorsUsed_;
        return f.clearPrefError == ClearPrefFault::ErrorAndOk ? ClearResult::ErrorAndOk : ClearResult::Error;
    }
    if (install_.preferredRelease.empty() && install_.preferredPatch.empty()) return ClearResult::NothingToDelete;
    install_.preferredRelease.clear();
    install_.preferredPatch.clear();
    return ClearResult::Deleted;
}

std::string Router::SetPreferred(const std::string& release, const std::string& patch, bool hasRelease,
                                 bool hasPatch) {
    // Strikes once per router, before any file is looked up. An empty string returned from this
    // method means success.
    if (!setPrefErrorUsed_ && scenario_.faults.setPrefError != LoadFault::None) {
        setPrefErrorUsed_ = true;
        const std::string& instead = scenario_.faults.setPrefErrorText;
        if (scenario_.faults.setPrefError == LoadFault::WriteError)
            return FaultText(instead, "Error: Flash write error, the install information could not be stored.") +
                   "\r\n";
        return FaultText(instead, kNoSpace) + "\r\n";
    }
    // Both files are checked before either is stored, so a missing patch cannot leave a new
    // release half set.
    if (hasRelease && !flash_.Find(release)) return "Error: File \"" + release + "\" does not exist.\r\n";
    if (hasPatch && !flash_.Find(patch)) return "Error: File \"" + patch + "\" does not exist.\r\n";
    // Reports success but stores nothing. The counter moves only when a count is given: with 2,
    // the first two settings are lost and the third is kept.
    if (scenario_.faults.prefNotShown &&
        (scenario_.faults.prefNotShownCount == 0 || prefNotShownUsed_++ < scenario_.faults.prefNotShownCount))
        return "";
    if (hasRelease) {
        install_.preferredRelease = release;
        if (!hasPatch) install_.preferredPatch.clear();  // a patch belongs to the release it was made for
    }
    // A patch given alone joins the release already preferred.
    if (hasPatch) install_.preferredPatch = patch;
    return "";
}

// ---- restart, faults, messages

void Router::Restart() {
    // Clears what a real restart would lose, boots the preferred files and ends the telnet
    // sessions, then waits for restartTime. Files in flash, the compaction count and the login
    // counts are kept.
    Log("restart");
    restarting_ = true;
    fetch_->Cancel();
    // Cleared directly and not through FinishLoad, so the broken-off load prints no message and
    // does not count as good.
    loading_ = false;
    if (loadTimer_) loop_.CancelTimer(loadTimer_);
    loadTimer_ = 0;
    if (compactionTimer_) loop_.CancelTimer(compactionTimer_);
    compactionTimer_ = 0;
    // The broken-off compaction never reaches Compact, so the space of deleted files stays
    // reclaimable.
    compacting_ = false;
    load_ = LoadInfo{};
    if (!scenario_.faults.restartBootsOld) Boot(install_.preferredRelease, install_.preferredPatch);
    // A router that comes up with another configuration knows the accounts by other passwords.
    if (!scenario_.faults.restartPassword.empty())
        for (ScenarioUser& user : scenario_.users) user.password = scenario_.faults.restartPassword;
    failedLogins_ = 0;
    // Lifts every lock, including the endless one set by the scenario.
    lockedUntil_ = -1;
    // The ids are copied first, so that ending sessions cannot disturb a walk over the map.
    std::vector<std::uint64_t> ids;
    for (auto& [id, s] : sessions_) ids.push_back(id);
    for (auto id : ids) {
        auto& s = sessions_[id];
        if (s->console)
            s->shell->Reset();
        else
            EndSession(id);
    }
    if (scenario_.faults.restartGone) {
        // Nothing answers any more: telnet connections are refused, the console stays silent.
        listener_.reset();
        Log("the router does not come back");
        // restarting_ stays set on this path, and that keeps the console silent for good.
        return;
    }
    auto up = [this] {
        restartTimer_ = 0;
        restarting_ = false;
        // The uptime counts from the end of the restart, not from the command.
        bootMs_ = loop_.Now();
        Log("restart completed: release " + install_.runningRelease + " patch " + install_.runningPatch);
    };
    restartTimer_ = loop_.AddTimer(loop_.Now() + std::int64_t(scenario_.restartTime) * 1000, up);
}

// The router starts from these files: the scenario says what runs then, or else the files'
// first lines do; a release file that names none leaves the release as it was, and no patch
// file is patch level 00.
void Router::Boot(const std::string& release, const std::string& patch) {
    // The current files change even if they name no version. A first line with "2.4.0" and a patch
    // line with "pl.01" make ShowSystem print "2.4.0-01".
    install_.currentRelease = release;
    install_.currentPatch = patch;
    std::string running = scenario_.restartRelease;
    if (running.empty()) running = ReleaseNamedIn(FirstLine(flash_.Find(release)));
    if (!running.empty()) install_.runningRelease = running;
    std::string level = scenario_.restartPatch;
    // Only an empty patch name means level 00. A patch file that names no level leaves the running
    // level as it was.
    if (level.empty()) level = patch.empty() ? std::string("00") : PatchNamedIn(FirstLine(flash_.Find(patch)));
    if (!level.empty()) install_.runningPatch = level;
}

bool Router::DropHit(const std::string& command) {
    if (scenario_.faults.dropAt.empty()) return false;
    const std::string want = Normalise(scenario_.faults.dropAt);
    if (Normalise(command).rfind(want, 0) != 0) return false;
    // Equality makes the drop happen once: with dropAfter at 2, the second matching command loses
    // the session and the third, sent after a new login, goes through.
    return ++dropHits_ == scenario_.faults.dropAfter;
}

bool Router::BusyHit(const std::string& command) const {
    const std::string& at = scenario_.faults.busyAt;
    // rfind with position 0 can match only at the start, so this is a prefix test: a pattern "sh
    // load" also catches longer commands. Nothing is counted, so the fault holds for every match.
    return !at.empty() && Normalise(command).rfind(Normalise(at), 0) == 0;
}

bool Router::EndlessHit(const std::string& command) const {
    const std::string& at = scenario_.faults.endlessAt;
    return !at.empty() && Normalise(command).rfind(Normalise(at), 0) == 0;
}

bool Router::MuteHit(const std::string& command) {
    if (scenario_.faults.muteAt.empty()) return false;
    if (Normalise(command).rfind(Normalise(scenario_.faults.muteAt), 0) != 0) return false;
    // Unlike DropHit this stays true from the given match onward, so repeating the command brings
    // no reply either.
    return ++muteHits_ >= scenario_.faults.muteAfter;
}

void Router::NotifyAll(const std::string& message) {
    // A session that ends inside Notify is erased later from the loop, so the map does not change
    // during this walk.
    for (auto& [id, s] : sessions_)
        if (!s->closing && s->shell->LoggedIn()) s->shell->Notify(message);
}

void Router::NotifySession(std::uint64_t id, const std::string& message) {
    // The login is not asked for here, unlike in NotifyAll: the session that ordered the load is
    // told even if it has logged out since. An unknown id is ignored.
    auto it = sessions_.find(id);
    if (it != sessions_.end() && !it->second->closing) it->second->shell->Notify(message);
}
