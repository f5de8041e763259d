#pragma once
// A classic UI timer. Enabling an enabled timer changes nothing; changing the interval of an
// enabled timer restarts its period; a disabled timer never fires, not even a tick that was
// already due. An interval of 0 never fires. Unlike the toolkit default, a new timer starts
// disabled, so that nothing ticks before its owner means it to.

#include <functional>

#include "platform/loop/EventLoop.h"

class Timer {
public:
    explicit Timer(EventLoop& loop, int intervalMs = 1000);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int ms);

    std::function<void()> OnTimer;

private:
    void Schedule();
    void Unschedule();
    void Tick();

    EventLoop& loop_;
    int interval_;
    bool enabled_ = false;
    EventLoop::Id pending_ = 0;
};
