/*
 * Supplies a steady clock and one turn of the loop: posted callbacks, then due timers, then a wait
 * on the sockets.
 */
#include "platform/loop/PollLoop.h"

#include <chrono>

PollLoop::PollLoop() = default;

std::int64_t PollLoop::Now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool PollLoop::Step(const std::function<bool()>& done) {
    bool finished = false;
    RunPosted(done, finished);
    if (finished) return true;
    RunDueTimers(done, finished);
    if (finished || quitting_) return true;
    std::int64_t due = NextDue();
    int timeout = -1;
    // Without a timer the wait has no limit. A timer 250 ms away gives 250 and an overdue one 0; a
    // wait above 1000000 is cut there, and the next turn works out the rest.
    if (due >= 0) {
        std::int64_t wait = due - Now();
        timeout = wait < 0 ? 0 : static_cast<int>(wait > 1000000 ? 1000000 : wait);
    }
    PollOnce(timeout, done, finished);
    return true;
}
