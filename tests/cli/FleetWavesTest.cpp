// The order in which a fleet's routers start: --parallel, the canaries first, and the
// failure limit, run over routers whose installs end in a given order with given statuses.

#include <gtest/gtest.h>

#include <deque>

#include "app/cli/FleetWaves.h"

namespace {

struct Wave {
    const char* name;
    int parallel, canary, maxFailures;
    std::vector<int> statuses;  // each router's exit status when its install ends
    const char* trace;          // what started and ended, in order, the oldest running ending first
    const char* held;
};

class FleetWavesTest : public ::testing::TestWithParam<Wave> {};

TEST_P(FleetWavesTest, StartsAndHoldsAsTheOptionsSay) {
    const Wave& w = GetParam();
    FleetWaves waves(w.statuses.size(), w.parallel, w.canary, w.maxFailures);
    std::string trace;
    std::deque<std::size_t> running;
    for (;;) {
        while (auto next = waves.Next()) {
            trace += "s" + std::to_string(*next) + " ";
            running.push_back(*next);
        }
        EXPECT_EQ(waves.Running(), static_cast<int>(running.size()));
        if (running.empty()) break;
        const std::size_t ended = running.front();
        running.pop_front();
        trace += "e" + std::to_string(ended) + " ";
        waves.Ended(ended, w.statuses[ended]);
    }
    EXPECT_EQ(trace, w.trace);
    EXPECT_EQ(waves.Held(), w.held);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FleetWavesTest,
    ::testing::Values(
        Wave{"ParallelAlone", 2, 0, 0, {0, 1, 0, 3, 0}, "s0 s1 e0 s2 e1 s3 e2 s4 e3 e4 ", ""},
        Wave{"CanariesFirstTheRestOnceAllAreInstalled", 8, 2, 0, {0, 0, 0, 0}, "s0 s1 e0 e1 s2 s3 e2 e3 ", ""},
        Wave{"CanariesTakeTheirTurnsWithinParallel", 1, 2, 0, {0, 0, 0}, "s0 e0 s1 e1 s2 e2 ", ""},
        Wave{"AFailedCanaryHoldsTheRest", 8, 2, 0, {0, 1, 0, 0}, "s0 s1 e0 e1 ", "canary not installed"},
        Wave{"ARefusedCanaryHoldsTheRest", 8, 1, 0, {3, 0, 0}, "s0 e0 ", "canary not installed"},
        Wave{"MoreCanariesThanRouters", 8, 5, 0, {0, 0}, "s0 s1 e0 e1 ", ""},
        Wave{"TheFailureLimitStopsNewStarts", 1, 0, 2, {1, 0, 2, 0, 0}, "s0 e0 s1 e1 s2 e2 ", "failure limit"},
        Wave{"RunningInstallsRunToTheirEndAfterTheLimit", 3, 0, 1, {0, 1, 0, 0, 0}, "s0 s1 s2 e0 s3 e1 e2 e3 ",
             "failure limit"},
        Wave{"RefusalsAreNoFailures", 1, 0, 1, {3, 3, 0}, "s0 e0 s1 e1 s2 e2 ", ""},
        Wave{"TheLimitCountsAfterTheCanaries", 2, 1, 1, {0, 0, 1, 0, 0}, "s0 e0 s1 s2 e1 s3 e2 e3 ", "failure limit"}),
    [](const ::testing::TestParamInfo<Wave>& info) { return info.param.name; });

}  // namespace
