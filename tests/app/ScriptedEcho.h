#pragma once
// Stands in for the system's ICMP echo in tests: answers each request from a script, on the
// loop, after a short round trip, or after the full time-out when it stays silent. Records
// every request and when it was sent.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/loop/EventLoop.h"
#include "platform/net/IcmpEcho.h"

class ScriptedEcho : public IcmpEcho {
public:
    static constexpr std::int64_t kRoundTripMs = 3;

    struct Request {
        std::string address;
        int timeoutMs;
        std::int64_t sentAt;
    };

    explicit ScriptedEcho(EventLoop& loop) : loop_(loop) {}
    ~ScriptedEcho() override { Cancel(); }

    // The answer to the next request; requests beyond the script time out.
    void Then(EchoOutcome outcome, std::string text = {}) { script_.push_back({outcome, std::move(text)}); }

    const std::vector<Request>& Requests() const { return requests_; }
    bool Outstanding() const { return timer_ != 0; }
    // Requests sent while another was outstanding: the facility takes one at a time.
    int Overlaps() const { return overlaps_; }

    void Send(const std::string& address, int timeoutMs, std::function<void(const EchoResult&)> done) override {
        if (timer_) ++overlaps_;
        Cancel();
        requests_.push_back({address, timeoutMs, loop_.Now()});
        EchoResult result{EchoOutcome::TimedOut, {}};
        if (!script_.empty()) {
            result = script_.front();
            script_.pop_front();
        }
        const std::int64_t delay = result.outcome == EchoOutcome::TimedOut ? timeoutMs : kRoundTripMs;
        timer_ = loop_.AddTimer(loop_.Now() + delay, [this, result, done = std::move(done)] {
            timer_ = 0;
            done(result);
        });
    }
    void Cancel() override {
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = 0;
    }

private:
    EventLoop& loop_;
    std::deque<EchoResult> script_;
    std::vector<Request> requests_;
    EventLoop::Id timer_ = 0;
    int overlaps_ = 0;
};
