#pragma once
// The event loop of the tests. Time is virtual: whenever nothing is ready, the clock jumps to
// the next due timer, so minutes of timers pass in milliseconds and every run gives the same
// result. Real loopback sockets still work, since loopback delivery is immediate; peers must
// live in the same process. When neither a timer nor a socket has anything to do, the loop
// is idle and a run ends.

#include <limits>

#include "platform/loop/PollLoopBase.h"

class VirtualLoop : public PollLoopBase {
public:
    explicit VirtualLoop(std::int64_t startMs = 0);

    std::int64_t Now() const override { return now_; }

    // Runs everything due within the next ms of virtual time; the clock ends exactly there.
    void RunFor(std::int64_t ms);
    // Runs until done() holds, the loop is idle, or maxMs of virtual time have passed.
    bool RunUntilFor(const std::function<bool()>& done, std::int64_t maxMs);
    // Runs until nothing is left to do without the clock moving.
    void RunPending();

    // Real milliseconds an idle loop waits for other threads' posts before it gives up.
    void SetIdleWait(int ms) { idleWaitMs_ = ms; }

    // Peers served by threads of their own (a serial port's receive and send threads) are not
    // seen by the readiness checks. While inFlight says something of theirs is on its way,
    // the loop waits for it in real time, at most limitMs per jump, instead of letting the
    // clock overtake it.
    void SetInFlight(std::function<bool()> inFlight, int limitMs = 2000) {
        inFlight_ = std::move(inFlight);
        inFlightLimitMs_ = limitMs;
    }

protected:
    bool Step(const std::function<bool()>& done) override;

private:
    std::int64_t now_;
    std::int64_t limit_ = std::numeric_limits<std::int64_t>::max();
    int idleWaitMs_ = 0;
    std::function<bool()> inFlight_;
    int inFlightLimitMs_ = 2000;
};
