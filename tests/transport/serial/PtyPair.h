#pragma once
// A pseudo-terminal pair for the serial tests: the component opens the slave as its port,
// the test plays the far end on the master. Mode calls on the master act on the slave, so
// the master shows the line settings the component wrote.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/loop/EventLoop.h"
#include "platform/loop/PollLoop.h"
#include "platform/loop/Timer.h"

// The real-time loop, counting what other threads post to it.
class CountingLoop : public PollLoop {
public:
    void Post(Callback cb) override {
        ++posts;
        PollLoop::Post(std::move(cb));
    }
    std::atomic<int> posts{0};
};

class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
        slave_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { CloseMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    const std::string& SlavePath() const { return slave_; }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // Writes everything, waiting at most maxMs for room; true when all went.
    bool Send(const std::string& data, int maxMs = 5000) {
        std::size_t done = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (done < data.size() && std::chrono::steady_clock::now() < end) {
            ssize_t n = ::write(master_, data.data() + done, data.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
        return done == data.size();
    }

    // Reads until want bytes have come or maxMs has passed.
    std::string Receive(std::size_t want, int maxMs = 5000) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        char buf[4096];
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        return got;
    }

    // Whatever is waiting now.
    std::string Drain() {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

    termios Settings() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }

private:
    int master_ = -1;
    std::string slave_;
};

// Runs the loop until done() holds or maxMs of real time have passed; returns done().
inline bool RunUntilFor(PollLoop& loop, const std::function<bool()>& done, int maxMs = 5000) {
    bool expired = false;
    EventLoop::Id timer = loop.AddTimer(loop.Now() + maxMs, [&] { expired = true; });
    loop.RunUntil([&] { return expired || done(); });
    loop.CancelTimer(timer);
    return done();
}

// Runs the loop for about ms of real time, for checks that something does not happen.
inline void RunFor(PollLoop& loop, int ms) {
    bool expired = false;
    loop.AddTimer(loop.Now() + ms, [&] { expired = true; });
    loop.RunUntil([&] { return expired; });
}

// Waits, without running any loop, for a condition that another thread makes true.
inline bool WaitForThreads(const std::function<bool()>& done, int maxMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
