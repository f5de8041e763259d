#pragma once
// The simulated router: the state all its sessions share (flash, load, install information,
// lock-out, compaction), its telnet listener and its serial console on a pseudo-terminal.
// It runs on any EventLoop: the VirtualLoop in tests, a PollLoop in the routersim program.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Flash.h"
#include "RouterState.h"
#include "Scenario.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

class Shell;
class TftpFetch;
class PtyConsole;

class Router {
public:
    Router(EventLoop& loop, Scenario scenario);
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;
    ~Router();

    // Accepts telnet sessions on address:port (port 0 picks a free one).
    bool Listen(const std::string& address, std::uint16_t port, std::string& error);
    SocketAddress TelnetAddress() const;
    // Serves the serial console on a pseudo-terminal whose other end is linked at path.
    bool OpenConsole(const std::string& path, std::string& error);
    // The serial console, once opened (null before).
    const PtyConsole* Console() const { return console_.get(); }
    // Where "load" fetches from: the port (69 by default), and optionally an address that
    // replaces the one the command names.
    void SetTftpPort(std::uint16_t port) { tftpPort_ = port; }
    void SetTftpServer(const std::string& address) { tftpServer_ = address; }
    // Events worth a line in the program's log (never a password).
    std::function<void(const std::string&)> OnLog;
    // A load has stored a file in the flash.
    std::function<void(const Flash::File&)> OnFileStored;
    // Strict line ends (the default): a line counts only when it ends in CR LF. A line ended by
    // a lone LF, or a CR followed by anything but LF, is refused and not acted on, so that an
    // installer sending a wrong line end is caught. A lone CR before anything was typed on the
    // line (the serial console's wake-up) is passed over. Off: CR, LF and CR LF all end a line,
    // as for a person typing through any terminal program.
    void SetStrictLineEnds(bool strict) { strictLineEnds_ = strict; }
    bool StrictLineEnds() const { return strictLineEnds_; }

    const Scenario& Config() const { return scenario_; }
    const Flash& FlashFiles() const { return flash_; }
    const LoadInfo& Load() const { return load_; }
    const InstallInfo& Install() const { return install_; }
    bool Compacting() const { return compacting_; }
    int Compactions() const { return compactions_; }
    bool Restarting() const { return restarting_; }
    bool Locked() const;
    std::size_t SessionCount() const { return sessions_.size(); }

    // ---- for the shells
    enum class LoginResult { Ok, Wrong, Locked };
    LoginResult Login(const std::string& user, const std::string& password);
    int LockMinutesLeft() const;
    int Logins(const std::string& user) const;
    std::int64_t UptimeMs() const { return loop_.Now() - bootMs_; }
    EventLoop& Loop() { return loop_; }

    enum class DeleteResult { NotFound, Deleted, DeletedCompacting };
    DeleteResult DeleteFile(const std::string& name);
    // Starts a load for a session; the text is what the command prints at once.
    std::string StartLoad(std::uint64_t session, const std::string& file, const std::string& server);
    // False when a compaction is already running.
    bool StartCompaction();
    enum class ClearResult { Deleted, NothingToDelete, ErrorAndOk, Error };
    ClearResult ClearPreferred();
    // The error text of a failure, or "" when the preference was stored.
    std::string SetPreferred(const std::string& release, const std::string& patch, bool hasRelease, bool hasPatch);
    void Restart();
    // Whether this command is the one at which the scenario drops the connection.
    bool DropHit(const std::string& command);
    // Whether the router leaves this command without any answer, not even its prompt.
    bool MuteHit(const std::string& command);
    // The busy_at and endless_at faults apply to this command.
    bool BusyHit(const std::string& command) const;
    bool EndlessHit(const std::string& command) const;
    // A session was sent text while it was busy with a command (busy_at).
    void NoteTypedWhileBusy() { ++typedWhileBusy_; }
    int TypedWhileBusy() const { return typedWhileBusy_; }
    // Every option command (IAC, verb, option) the telnet clients sent, in arrival order.
    const std::string& TelnetAnswers() const { return telnetAnswers_; }
    void Log(const std::string& text);

    // Every line a logged-in session typed, in arrival order: commands as typed (empty lines
    // too), and "(password)" for the answer to a security command's password request.
    struct ReceivedLine {
        std::uint64_t session = 0;
        std::string line;
        std::int64_t atMs = 0;  // loop time of its arrival
    };
    const std::vector<ReceivedLine>& Received() const { return received_; }
    void Record(std::uint64_t session, const std::string& line);
    // Lines refused for their line end, in arrival order: what was typed ("(password)" in
    // place of a password) and the wrong end ("LF", "CR" or "CR" and the byte that followed).
    struct RefusedLine {
        std::uint64_t session = 0;
        std::string line;
        std::string ending;
        std::int64_t atMs = 0;
    };
    const std::vector<RefusedLine>& Refused() const { return refused_; }
    void RecordRefused(std::uint64_t session, const std::string& line, const std::string& ending);

private:
    struct Session;
    void Accept(std::unique_ptr<TcpSocket> socket);
    void TelnetInput(Session& s, std::string_view bytes);
    void EndSession(std::uint64_t id);
    void NotifyAll(const std::string& message);
    void NotifySession(std::uint64_t id, const std::string& message);
    void FinishLoad(std::uint64_t session, const std::string& file, bool ok, std::int64_t bytes, std::uint64_t hash,
                    const std::string& message);
    bool LoadFaultApplies(const std::string& file);
    void FinishCompaction();
    void Boot(const std::string& release, const std::string& patch);
    std::unique_ptr<Session> MakeSession(bool console);

    EventLoop& loop_;
    int typedWhileBusy_ = 0;
    std::string telnetAnswers_;
    Scenario scenario_;
    Flash flash_;
    LoadInfo load_;
    InstallInfo install_;
    std::int64_t bootMs_;
    std::uint16_t tftpPort_;
    std::string tftpServer_;

    std::unique_ptr<TcpListener> listener_;
    std::unique_ptr<PtyConsole> console_;
    std::map<std::uint64_t, std::unique_ptr<Session>> sessions_;
    std::uint64_t nextSession_ = 1;
    std::uint64_t consoleSession_ = 0;

    int failedLogins_ = 0;
    std::int64_t lockedUntil_ = -1;
    std::map<std::string, int> logins_;
    bool compacting_ = false;
    int compactions_ = 0;
    EventLoop::Id compactionTimer_ = 0;
    std::unique_ptr<TftpFetch> fetch_;
    EventLoop::Id loadTimer_ = 0;
    bool loading_ = false;
    int loadFaultsUsed_ = 0;
    int compactingOnDeleteUsed_ = 0;
    int compactingOnLoadUsed_ = 0;
    bool setPrefErrorUsed_ = false;
    int goodLoads_ = 0;
    int prefNotShownUsed_ = 0;
    int clearPrefErrorsUsed_ = 0;
    std::vector<ReceivedLine> received_;
    std::vector<RefusedLine> refused_;
    bool strictLineEnds_ = true;
    int dropHits_ = 0;
    int muteHits_ = 0;
    bool restarting_ = false;
    EventLoop::Id restartTimer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
