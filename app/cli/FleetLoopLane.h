#pragma once
// One install's view of the loop that a fleet's installs share. Timers, sockets and posted
// callbacks go to the shared loop; what is the install's own stays its own: Quit ends only this
// install's runs (its main window closing quits "the loop"), and an exception escaping one of
// its handlers goes to its own error handler, so one install's error box is that install's.

#include <functional>

#include "platform/loop/EventLoop.h"

class FleetLoopLane : public EventLoop {
public:
    explicit FleetLoopLane(EventLoop& shared) : shared_(shared) {}

    std::int64_t Now() const override { return shared_.Now(); }
    Id AddTimer(std::int64_t dueMs, Callback cb) override {
        return shared_.AddTimer(dueMs, [this, cb = std::move(cb)] { Dispatch(cb); });
    }
    void CancelTimer(Id id) override { shared_.CancelTimer(id); }
    Id Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) override {
        return shared_.Watch(s, events, [this, cb = std::move(cb)](unsigned ready) { Dispatch([&] { cb(ready); }); });
    }
    void SetWatchEvents(Id id, unsigned events) override { shared_.SetWatchEvents(id, events); }
    void Unwatch(Id id) override { shared_.Unwatch(id); }
    // A posted callback becomes a timer due at once. The shared loop runs what was posted in
    // batches, and a callback that opens a modal window (the login) runs a nested loop that
    // cannot reach the rest of its batch: other installs' callbacks would wait for that window
    // to close. Timers are taken one at a time, so a nested run reaches every one that is due.
    void Post(Callback cb) override {
        shared_.Post([this, cb = std::move(cb)]() mutable {
            shared_.AddTimer(shared_.Now(), [this, cb = std::move(cb)] { Dispatch(cb); });
        });
    }
    // The shared loop runs every install's events meanwhile; this run ends on its own
    // condition, on this install's Quit, or on the shared loop's.
    bool RunUntil(const std::function<bool()>& done) override {
        shared_.RunUntil([&] { return done() || quitting_; });
        return done();
    }

private:
    EventLoop& shared_;
};
