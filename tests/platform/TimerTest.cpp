/*
 * Checks repeating timers on a virtual clock, where minutes pass at once and each tick has an
 * exact time. A Timer does nothing until SetEnabled(true); from then on it ticks once per interval
 * while the loop runs. The handlers do what a program's handlers do: they stop their own or
 * another timer, throw, or run the loop again from inside. The expected times follow from the
 * moment of enabling or of the last change of interval.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "platform/loop/Timer.h"
#include "platform/loop/VirtualLoop.h"

namespace {

// Notes the virtual time of each tick. The handler keeps a pointer to the recorder, which
// therefore has to stay in place while the timer runs.
struct Recorder {
    VirtualLoop& loop;
    std::vector<std::int64_t> ticks;
    void Attach(Timer& t) {
        t.OnTimer = [this] { ticks.push_back(loop.Now()); };
    }
};

}  // namespace

TEST(VirtualLoopTimers, MinutesOfTimersRunWithExactTickCounts) {
    auto started = std::chrono::steady_clock::now();
    VirtualLoop loop;
    Timer step(loop, 1000), serialStep(loop, 1500), poll(loop, 10000), budget(loop, 20 * 60 * 1000);
    int steps = 0, serialSteps = 0, polls = 0, budgets = 0;
    step.OnTimer = [&] { ++steps; };
    serialStep.OnTimer = [&] { ++serialSteps; };
    poll.OnTimer = [&] { ++polls; };
    budget.OnTimer = [&] {
        ++budgets;
        // Without this it would start another period, as timers repeat.
        budget.SetEnabled(false);  // a one-shot budget, as the program uses it
    };
    for (Timer* t : {&step, &serialStep, &poll, &budget}) t->SetEnabled(true);

    loop.RunFor(20 * 60 * 1000);

    // 1200000 ms hold 1200 periods of 1000, 800 of 1500 and 120 of 10000. The last tick of each
    // falls exactly on the end of the run and still counts.
    EXPECT_EQ(steps, 1200);
    EXPECT_EQ(serialSteps, 800);
    EXPECT_EQ(polls, 120);
    EXPECT_EQ(budgets, 1);
    EXPECT_EQ(loop.Now(), 20 * 60 * 1000);
    auto realMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // Recorded only, not judged, since it depends on the machine.
    RecordProperty("real_ms", static_cast<int>(realMs));
}

TEST(VirtualLoopTimers, EnablingAnEnabledTimerChangesNothing) {
    VirtualLoop loop;
    Recorder r{loop, {}};
    Timer t(loop, 1000);
    r.Attach(t);
    t.SetEnabled(true);
    loop.RunFor(600);
    // Had this restarted the period at 600, the ticks would come at 1600 and then 2600, after the
    // end of the run.
    t.SetEnabled(true);
    loop.RunFor(1900);
    EXPECT_EQ(r.ticks, (std::vector<std::int64_t>{1000, 2000}));
}

TEST(VirtualLoopTimers, ChangingTheIntervalRestartsThePeriod) {
    VirtualLoop loop;
    Recorder r{loop, {}};
    Timer t(loop, 1000);
    r.Attach(t);
    t.SetEnabled(true);
    loop.RunFor(700);
    t.SetInterval(1500);  // next tick 1500 ms from now, not from the last tick
    loop.RunFor(3400);
    // 700 + 1500 is 2200, and one period more is 3700. Keeping the old start would have given 1500
    // for the first.
    EXPECT_EQ(r.ticks, (std::vector<std::int64_t>{2200, 3700}));

    // The same interval again is no change and does not restart.
    loop.RunFor(500);  // now 4600
    t.SetInterval(1500);
    loop.RunFor(700);
    // 3700 + 1500. A restart at 4600 would have moved the tick to 6100, beyond the run's end at
    // 5300.
    EXPECT_EQ(r.ticks.back(), 5200);
}

TEST(VirtualLoopTimers, DisablingATimerWhoseTickIsDueSuppressesIt) {
    VirtualLoop loop;
    Timer first(loop, 1000), second(loop, 1000);
    int secondTicks = 0;
    first.OnTimer = [&] {
        first.SetEnabled(false);
        second.SetEnabled(false);  // second is due at this very moment
    };
    second.OnTimer = [&] { ++secondTicks; };
    // Enabled first, so its tick comes first of the two due at 1000. The loop must look at the
    // second timer again after that handler, not work through a list made before.
    first.SetEnabled(true);
    second.SetEnabled(true);
    loop.RunFor(5000);
    EXPECT_EQ(secondTicks, 0);
}

TEST(VirtualLoopTimers, ReenabledTimerStartsAFreshPeriodAndZeroIntervalNeverFires) {
    VirtualLoop loop;
    Recorder r{loop, {}};
    Timer t(loop, 1000);
    r.Attach(t);
    t.SetEnabled(true);
    loop.RunFor(900);
    t.SetEnabled(false);
    t.SetEnabled(true);
    loop.RunFor(1000);
    // 900 + 1000: nothing is left of the first period, which would have ended at 1000.
    EXPECT_EQ(r.ticks, (std::vector<std::int64_t>{1900}));

    Timer zero(loop, 0);
    int zeroTicks = 0;
    zero.OnTimer = [&] { ++zeroTicks; };
    zero.SetEnabled(true);
    loop.RunFor(10000);
    // An interval of 0 means no ticks. Taken literally it would always be due, and the virtual
    // clock could never move on.
    EXPECT_EQ(zeroTicks, 0);
}

TEST(VirtualLoopTimers, AStepTimerThatStopsItselfAndIsRestartedByItsBranch) {
    // The install sequence's pattern: the handler stops its timer, then starts it again.
    VirtualLoop loop;
    Recorder r{loop, {}};
    Timer t(loop, 1000);
    t.OnTimer = [&] {
        t.SetEnabled(false);
        r.ticks.push_back(loop.Now());
        // The size is checked after the push, so the third tick leaves the timer stopped and the
        // rest of the run is quiet.
        if (r.ticks.size() < 3) t.SetEnabled(true);
    };
    t.SetEnabled(true);
    loop.RunFor(10000);
    EXPECT_EQ(r.ticks, (std::vector<std::int64_t>{1000, 2000, 3000}));
}

TEST(EventLoopErrors, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
    VirtualLoop loop;
    std::vector<std::string> reported;
    loop.SetErrorHandler([&](const std::string& text) { reported.push_back(text); });
    Timer failing(loop, 1000), other(loop, 1500);
    int otherTicks = 0;
    failing.OnTimer = [&] { throw std::runtime_error("Invalid BaudRate"); };
    other.OnTimer = [&] { ++otherTicks; };
    failing.SetEnabled(true);
    other.SetEnabled(true);
    loop.RunFor(3000);
    // Ticks at 1000, 2000 and 3000: a throwing handler does not stop its timer. At 3000 the other
    // timer is due too and must still get its second tick.
    EXPECT_EQ(reported, (std::vector<std::string>{"Invalid BaudRate", "Invalid BaudRate", "Invalid BaudRate"}));
    EXPECT_EQ(otherTicks, 2);
}

TEST(EventLoopNesting, TimersKeepTickingDuringANestedRun) {
    VirtualLoop loop;
    Timer outer(loop, 1000), inner(loop, 300);
    std::vector<std::int64_t> innerTicks;
    bool nestedDone = false;
    inner.OnTimer = [&] { innerTicks.push_back(loop.Now()); };
    outer.OnTimer = [&] {
        // Stopped before the nested run, or it would tick again at 2000 and open a second one
        // inside the first.
        outer.SetEnabled(false);
        // A modal box: runs the loop until something answers it.
        loop.AddTimer(loop.Now() + 1000, [&] { nestedDone = true; });
        loop.RunUntil([&] { return nestedDone; });
        EXPECT_EQ(loop.Now(), 2000);
    };
    outer.SetEnabled(true);
    inner.SetEnabled(true);
    loop.RunFor(2000);
    EXPECT_TRUE(nestedDone);
    // 1200, 1500 and 1800 fall in the nested run, which lasts from 1000 to 2000. They keep the old
    // rhythm, so entering it restarts nothing.
    EXPECT_EQ(innerTicks, (std::vector<std::int64_t>{300, 600, 900, 1200, 1500, 1800}));
}

TEST(VirtualLoopTimers, ANewIntervalOnADisabledTimerSchedulesNothing) {
    VirtualLoop loop;
    Recorder r{loop, {}};
    Timer t(loop, 1000);
    r.Attach(t);
    t.SetInterval(400);
    EXPECT_EQ(loop.PendingTimers(), 0u);
    loop.RunFor(100);

    // Enabled before a stray tick of the new interval would have come: it ticks one period
    // after enabling, once per period.
    t.SetEnabled(true);
    loop.RunFor(1300);
    // Enabled at 100, with 400 between ticks. A tick left over from SetInterval would show up as
    // an extra one at 400.
    EXPECT_EQ(r.ticks, (std::vector<std::int64_t>{500, 900, 1300}));
}

TEST(EventLoopNesting, ANestedTimeLimitedRunStopsAtTheOuterRunsLimit) {
    VirtualLoop loop;
    Timer late(loop, 1500);
    int lateTicks = 0;
    late.OnTimer = [&] { ++lateTicks; };
    late.SetEnabled(true);
    std::int64_t nestedEnd = -1;
    // Starts as true, so that the check below proves the nested run did return false.
    bool nestedResult = true;
    loop.AddTimer(500, [&] {
        // Asks for far more time than the outer run has left, and for a condition that never holds.
        nestedResult = loop.RunUntilFor([] { return false; }, 5000);
        nestedEnd = loop.Now();
    });
    loop.RunFor(1000);
    EXPECT_FALSE(nestedResult);
    EXPECT_LE(nestedEnd, 1000);
    EXPECT_EQ(lateTicks, 0) << "the nested run went past the outer limit";
    EXPECT_EQ(loop.Now(), 1000);

    // A nested run's own shorter limit holds within an outer one too.
    bool innerRan = false;
    int lateTicksInside = -1;
    loop.AddTimer(1250, [&] { innerRan = true; });
    loop.AddTimer(1100, [&] {
        // Starts at 1100 and may go to 1300, well inside the outer limit of 11000. That covers the
        // timer at 1250 but not the late one at 1500.
        loop.RunUntilFor([] { return false; }, 200);
        nestedEnd = loop.Now();
        // Saved here, because the outer run goes on and adds more ticks before the check.
        lateTicksInside = lateTicks;
    });
    loop.RunFor(10000);
    EXPECT_TRUE(innerRan);
    EXPECT_GE(nestedEnd, 1250);
    EXPECT_LE(nestedEnd, 1300);
    EXPECT_EQ(lateTicksInside, 0);
    // Seven periods of 1500 end at 10500; the eighth would end at 12000, after the run's end at
    // 11000.
    EXPECT_EQ(lateTicks, 7);
}
