/*
 * Hands out router indices in rising order and keeps the counts that decide whether the next may
 * start. Each index Next returns must come back through one Ended call, or its place stays taken.
 */
#include "FleetWaves.h"

#include <algorithm>

FleetWaves::FleetWaves(std::size_t routers, int parallel, int canary, int maxFailures)
    : routers_(routers),
      parallel_(std::max(parallel, 1)),
      canary_(std::min(routers, static_cast<std::size_t>(std::max(canary, 0)))),
      maxFailures_(std::max(maxFailures, 0)) {}

std::string FleetWaves::Held() const {
    if (maxFailures_ > 0 && failures_ >= maxFailures_) return "failure limit";
    if (canaryMissed_) return "canary not installed";
    return {};
}

std::optional<std::size_t> FleetWaves::Next() {
    // With parallel 4 and canary 2, routers 0 and 1 start, and router 2 waits until both end with
    // status 0.
    if (next_ >= routers_ || running_ >= parallel_ || !Held().empty()) return std::nullopt;
    // The canaries go first, and the others wait until every one of them is installed.
    if (next_ >= canary_ && canariesInstalled_ < canary_) return std::nullopt;
    ++running_;
    return next_++;
}

void FleetWaves::Ended(std::size_t router, int status) {
    --running_;
    // A refused router (3) is no failure here, yet as a canary it still holds the rest.
    if (status == 1 || status == 2) ++failures_;
    if (router < canary_) {
        if (status == 0)
            ++canariesInstalled_;
        else
            canaryMissed_ = true;
    }
}
