#pragma once
// The command line of one session of the simulated router: the login exchange, the prompt,
// the commands the installer drives, the password request of security commands and the
// pager. It reads typed bytes and prints CR LF text; the router behind it holds the state
// that all sessions share.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/EventLoop.h"

class Router;
struct ScenarioUser;

class Shell {
public:
    struct Io {
        std::function<void(std::string_view)> write;  // text with CR LF line ends
        std::function<void()> hangup;                 // the router ends the session
    };

    // A console session waits for "log" before it asks for a login; a telnet session asks
    // at once.
    Shell(Router& router, std::uint64_t id, bool console, Io io);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void Start();
    void Receive(std::string_view bytes);
    // A message the router prints on its own (end of a load or a compaction).
    void Notify(const std::string& message);
    // Back to the state of a fresh session (the console after a restart).
    void Reset();

    std::uint64_t Id() const { return id_; }
    bool LoggedIn() const;
    const std::string& UserName() const { return user_; }
    int PageLength() const { return pageLength_; }

private:
    enum class State { Idle, LoginName, LoginPassword, Command, SecurityPassword, More, Dead };

    void Char(char c);
    // Char under strict line ends; false when c is taken, true when it goes on as usual.
    bool StrictLineEnd(char c);
    void RefuseLine(const std::string& ending);
    void LineEnd();
    void Line(const std::string& line);
    void Execute(const std::string& line, bool passwordGiven);
    void Emit(std::string_view text);
    void Reply(const std::string& body);
    void Paged(const std::string& text);
    void MoreKey(char c);
    std::string Prompt() const;
    const ScenarioUser* CurrentUser() const;
    void Hangup();
    // The busy_at and endless_at faults (their timers end with the session).
    void Busy(const std::string& line);
    void Endless();
    void StopTimers();

    // The commands.
    bool ShowCommand(const std::vector<std::string>& words);
    void DeleteCommand(const std::vector<std::string>& words);
    void LoadCommand(const std::vector<std::string>& words);
    void SetCommand(const std::vector<std::string>& words);
    bool IsSecurityCommand(const std::vector<std::string>& words) const;

    Router& router_;
    std::uint64_t id_;
    bool console_;
    Io io_;
    State state_;
    std::string line_;
    bool lastCr_ = false;
    bool pendingCr_ = false;  // strict: a CR waits for its LF
    std::string user_;      // logged-in user, or the name typed at "login: "
    std::string pending_;   // security command waiting for the password
    int pageLength_;
    std::string held_;      // the rest of a paged reply
    bool moreLastCr_ = false;
    EventLoop::Id busyTimer_ = 0;
    EventLoop::Id endlessTimer_ = 0;
    bool resuming_ = false;        // the busy command runs now
    std::string typedWhileBusy_;
};
