#pragma once
// The order in which a fleet's routers start: in the fleet file's order, up to --parallel at
// once; with --canary N the first N alone, and the others only once all N ended installed;
// with --max-failures N none after N installs have failed. A router already running always
// runs to its end.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class FleetWaves {
public:
    // canary, maxFailures: 0 for none.
    FleetWaves(std::size_t routers, int parallel, int canary, int maxFailures);

    // The router to start now (it counts as running from here on), or none: every router
    // has started, --parallel are running, or the rest are held.
    std::optional<std::size_t> Next();
    // A running router's install ended with this exit status (0 installed, 1 or 2 failed).
    void Ended(std::size_t router, int status);

    int Running() const { return running_; }
    // Why the routers not yet started never will: "failure limit", "canary not installed",
    // or "" while they still may.
    std::string Held() const;

private:
    std::size_t routers_;
    int parallel_;
    std::size_t canary_;
    int maxFailures_;
    std::size_t next_ = 0;
    int running_ = 0;
    int failures_ = 0;
    std::size_t canariesInstalled_ = 0;
    bool canaryMissed_ = false;  // a canary ended other than installed
};
