#pragma once
// The real-time event loop over poll(2) / WSAPoll, for tools and headless front ends.

#include "platform/loop/PollLoopBase.h"

class PollLoop : public PollLoopBase {
public:
    PollLoop();
    std::int64_t Now() const override;

protected:
    bool Step(const std::function<bool()>& done) override;
};
