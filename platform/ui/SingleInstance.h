#pragma once
// Keeps the program to one running instance per user. The first start takes a named lock
// and listens for raise requests; a later start finds the lock taken, asks the running
// instance to bring its window to the front, and ends.
//   POSIX: a lock file and a Unix-domain socket in a folder only the user can enter.
//   Windows: a named mutex, and a hidden window of a known class that later starts look up
//   and send the request to.

#include <functional>
#include <memory>
#include <string>

class EventLoop;

class SingleInstance {
public:
    // name is the lock's name; windowClass is what a later start looks up on Windows.
    explicit SingleInstance(std::string name, std::string windowClass = {});
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Stops listening, which needs the loop still alive: see Listen.
    ~SingleInstance();

    // Takes the lock. True: this is the only instance. False: another one runs, or the lock
    // could not be taken at all (Error() then tells why).
    bool Acquire();
    // First instance: runs onRaise on the loop's thread for every raise request of a later
    // start, and acknowledges the request once onRaise has returned.
    // The listening holds a watch on loop: stop it before the loop goes (the instance is made
    // before the loop, to turn a later start away early, and so would outlive it).
    bool Listen(EventLoop& loop, std::function<void()> onRaise);
    // Ends the listening and lets go of the loop; later starts then find nobody to raise. The
    // lock stays held. Harmless when not listening.
    void StopListening();
    // Later start: asks the running instance to raise its window, waiting at most waitMs for
    // its acknowledgement. True when it acknowledged.
    bool RequestRaise(int waitMs = 3000);

    const std::string& Error() const { return error_; }

    // Where the POSIX side keeps its lock and socket (for tests and diagnostics).
    std::string Folder() const;

private:
    struct Impl;
    std::string name_;
    std::string windowClass_;
    std::string error_;
    std::unique_ptr<Impl> impl_;
};
