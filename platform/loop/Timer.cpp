#include "platform/loop/Timer.h"

Timer::Timer(EventLoop& loop, int intervalMs) : loop_(loop), interval_(intervalMs < 0 ? 0 : intervalMs) {}

Timer::~Timer() { Unschedule(); }

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_)
        Schedule();
    else
        Unschedule();
}

void Timer::SetInterval(int ms) {
    if (ms < 0) ms = 0;
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) {
        Unschedule();
        Schedule();
    }
}

void Timer::Schedule() {
    if (interval_ <= 0) return;
    pending_ = loop_.AddTimer(loop_.Now() + interval_, [this] { Tick(); });
}

void Timer::Unschedule() {
    if (pending_ != 0) {
        loop_.CancelTimer(pending_);
        pending_ = 0;
    }
}

void Timer::Tick() {
    pending_ = 0;
    if (!enabled_) return;
    // The next period starts before the handler runs, as with the toolkit's timers: a handler
    // that opens a modal box keeps being ticked unless it stops its own timer first.
    Schedule();
    if (OnTimer) OnTimer();
}
