// Installs of a fleet share one loop through lanes: one install's end (its main window quits
// "the loop") and one install's error stay its own.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/cli/FleetLoopLane.h"
#include "platform/loop/VirtualLoop.h"

namespace {

TEST(FleetLoopLane, QuitEndsOnlyThatLanesRunsWhileTheSharedLoopGoesOn) {
    VirtualLoop shared;
    FleetLoopLane a(shared), b(shared);
    std::vector<std::string> seen;
    bool bDone = false;
    a.AddTimer(1000, [&] {
        seen.push_back("a quits");
        a.Quit();
    });
    b.AddTimer(3000, [&] {
        seen.push_back("b done");
        bDone = true;
    });
    // A modal run of b's, nested inside a run of a's, as two installs' windows may nest.
    a.Post([&] {
        b.RunUntil([&] { return bDone; });
        seen.push_back("b's run returned");
    });
    EXPECT_FALSE(a.RunUntil([] { return false; }));
    EXPECT_TRUE(a.Quitting());
    EXPECT_FALSE(b.Quitting());
    EXPECT_FALSE(shared.Quitting());
    EXPECT_EQ(seen, (std::vector<std::string>{"a quits", "b done", "b's run returned"}));
    EXPECT_EQ(shared.Now(), 3000);
}

TEST(FleetLoopLane, AnErrorEscapingAHandlerGoesToItsOwnLanesHandler) {
    VirtualLoop shared;
    FleetLoopLane a(shared), b(shared);
    std::vector<std::string> errorsA, errorsB, errorsShared;
    a.SetErrorHandler([&](const std::string& t) { errorsA.push_back(t); });
    b.SetErrorHandler([&](const std::string& t) { errorsB.push_back(t); });
    shared.SetErrorHandler([&](const std::string& t) { errorsShared.push_back(t); });
    int ranAfter = 0;
    a.AddTimer(10, [] { throw std::runtime_error("a's timer"); });
    b.Post([] { throw std::runtime_error("b's post"); });
    b.AddTimer(20, [&] { ++ranAfter; });
    shared.RunFor(100);
    EXPECT_EQ(errorsA, std::vector<std::string>{"a's timer"});
    EXPECT_EQ(errorsB, std::vector<std::string>{"b's post"});
    EXPECT_TRUE(errorsShared.empty());
    EXPECT_EQ(ranAfter, 1);
}

}  // namespace

namespace {

// One install's posted callback that runs a nested loop (a modal window) must not hold up the
// callbacks other installs posted at the same time.
TEST(FleetLoopLane, APostedCallbackInANestedRunDoesNotHoldUpAnotherLanesPosts) {
    VirtualLoop shared;
    FleetLoopLane a(shared), b(shared);
    std::vector<std::string> seen;
    a.Post([&] {
        seen.push_back("a opens its window");
        a.RunUntil([&] { return shared.Now() >= 5000; });
        seen.push_back("a's window closed");
    });
    b.Post([&] { seen.push_back("b at " + std::to_string(shared.Now())); });
    b.Post([&] { seen.push_back("b again"); });
    shared.RunFor(6000);
    EXPECT_EQ(seen, (std::vector<std::string>{"a opens its window", "b at 0", "b again", "a's window closed"}));
}

}  // namespace
