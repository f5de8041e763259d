/*
 * Runs posts, due timers and sockets against a clock that moves only when a step finds nothing
 * ready. Step ends its round at the first source that ran something, and its false result means
 * nothing can happen up to limit_. The run methods lower limit_ for one run and then put the saved
 * value back.
 */
#include "platform/loop/VirtualLoop.h"

#include <chrono>
#include <thread>

VirtualLoop::VirtualLoop(std::int64_t startMs) : now_(startMs) {}

bool VirtualLoop::Step(const std::function<bool()>& done) {
    bool finished = false;
    if (RunPosted(done, finished) > 0 || finished) return true;
    if (RunDueTimers(done, finished) > 0 || finished) return true;
    if (PollOnce(0, done, finished) > 0 || finished) return true;
    // Look once more before the clock jumps, so that nothing in flight on loopback is
    // overtaken by a timer.
    std::this_thread::yield();
    if (PollOnce(0, done, finished) > 0 || finished) return true;
    if (inFlight_) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(inFlightLimitMs_);
        while (inFlight_() && std::chrono::steady_clock::now() < until) {
            // A post from another thread ends the wait at once.
            if (PollOnce(1, done, finished) > 0 || finished) return true;
            if (RunPosted(done, finished) > 0 || finished) return true;
        }
    }

    std::int64_t due = NextDue();
    // The clock only moves here; the timer runs in the next step. With now_ at 100, RunFor(50)
    // sets limit_ to 150: a timer due at 150 is reached, one at 151 is not.
    if (due >= 0 && due <= limit_) {
        if (due > now_) now_ = due;
        return true;
    }
    if (due < 0 && idleWaitMs_ > 0) {
        if (PollOnce(idleWaitMs_, done, finished) > 0 || finished) return true;
    }
    return false;
}

void VirtualLoop::RunFor(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    const std::int64_t saved = limit_;
    limit_ = end < saved ? end : saved;
    RunUntil([] { return false; });
    limit_ = saved;
    // A run that goes idle early leaves now_ short of end.
    if (now_ < end && !quitting_) now_ = end;
}

bool VirtualLoop::RunUntilFor(const std::function<bool()>& done, std::int64_t maxMs) {
    const std::int64_t saved = limit_;
    const std::int64_t end = now_ + maxMs;
    limit_ = end < saved ? end : saved;
    bool result = RunUntil(done);
    limit_ = saved;
    return result;
}

void VirtualLoop::RunPending() {
    const std::int64_t saved = limit_;
    limit_ = now_;
    RunUntil([] { return false; });
    limit_ = saved;
}
