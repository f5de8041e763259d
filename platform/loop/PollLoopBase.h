#pragma once
// Shared machinery of the poll-based loops: a timer queue, socket watches, a queue of posted
// callbacks and a wake-up channel that lets other threads interrupt a blocking poll.
// PollLoop waits in real time; VirtualLoop jumps its clock to the next due timer.

#include <map>
#include <memory>
#include <mutex>
#include <deque>

#include "platform/loop/EventLoop.h"

class WakeChannel;

class PollLoopBase : public EventLoop {
public:
    PollLoopBase();
    ~PollLoopBase() override;

    Id AddTimer(std::int64_t dueMs, Callback cb) override;
    void CancelTimer(Id id) override;
    Id Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) override;
    void SetWatchEvents(Id id, unsigned events) override;
    void Unwatch(Id id) override;
    void Post(Callback cb) override;
    bool RunUntil(const std::function<bool()>& done) override;
    void Quit() override;

    std::size_t PendingTimers() const { return timers_.size(); }

protected:
    // Waits for readiness at most timeoutMs (-1: no limit, 0: just look) and dispatches
    // what is ready. Returns the number of callbacks dispatched.
    int PollOnce(int timeoutMs, const std::function<bool()>& done, bool& finished);
    // Runs posted callbacks and timers due at Now(). Same return convention.
    int RunPosted(const std::function<bool()>& done, bool& finished);
    int RunDueTimers(const std::function<bool()>& done, bool& finished);
    // Due time of the earliest timer, or -1.
    std::int64_t NextDue() const;

    // One turn of the loop; the two loops differ only in how they wait.
    virtual bool Step(const std::function<bool()>& done) = 0;

private:
    struct TimerEntry {
        Id id;
        Callback cb;
    };
    struct WatchEntry {
        NativeSocket socket;
        unsigned events;
        std::function<void(unsigned)> cb;
    };

    Id nextId_ = 1;
    std::multimap<std::int64_t, TimerEntry> timers_;  // due -> entry, stable for equal due times
    std::map<Id, std::multimap<std::int64_t, TimerEntry>::iterator> timerIndex_;
    std::map<Id, WatchEntry> watches_;
    std::mutex postMutex_;
    std::deque<Callback> posted_;
    std::unique_ptr<WakeChannel> wake_;
};
