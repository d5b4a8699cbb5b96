/*
 * Runs scripts in the background through InterpreterTask and checks pacing, stopping, timer ticks
 * and the finished callback. Each test builds the state, sleeper and clock first, then the step
 * control, and the task last, so the task is destroyed before the objects it was given. start
 * takes the script and refuses a second one while a run is active; wait blocks until the end and
 * returns the RunResult. The tests read the simulator's values only after wait, when the script no
 * longer changes them.
 */
#include "support.h"

#include "logic/interpretertask.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace arvel;
using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// Records the pauses asked for; sleeps only a little so threads still interleave.
class FakeSleeper : public Sleeper {
public:
    void sleepMs(int ms) override
    {
        {
            // The lock covers the push alone. Holding it during the sleep below would make taken()
            // wait for the pause to end.
            std::lock_guard lock(m);
            calls.push_back(ms);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Returns a copy made under the lock, so a caller can go through it while the run is still
    // adding pauses.
    std::vector<int> taken()
    {
        std::lock_guard lock(m);
        return calls;
    }
    std::mutex m;
    std::vector<int> calls;
};

class FixedClock : public Clock {
public:
    // The same value on each call keeps the runs independent of the real time of day.
    LocalDateTime now() const override { return LocalDateTime{}; }
};

TEST(InterpreterTask, PacedStepsSleepTwentyThenTenAndRefreshTheDisplay)
{
    SimulatorState sim;
    FakeSleeper sleeper;
    FixedClock clock;
    std::atomic<int> refreshes{0};
    PacedStepControl control(sim, sleeper, [&] { ++refreshes; });
    InterpreterTask task(sim, clock, control);
    ASSERT_TRUE(task.start(cr("int l1;\nint m3;\nmain(){\nl1 = 5;\nm3 = 1;\nseto(2, 1);\n};\n"), calendarOff()));
    const RunResult r = task.wait();
    EXPECT_EQ(r.end, RunResult::End::Returned);
    const auto calls = sleeper.taken();
    ASSERT_GE(calls.size(), 6u);
    // Pauses come in pairs, 20 then 10. The bound i + 1 < size leaves out a last pause that has no
    // partner.
    for (size_t i = 0; i + 1 < calls.size(); i += 2) {
        EXPECT_EQ(calls[i], 20);
        EXPECT_EQ(calls[i + 1], 10);
    }
    // The display is refreshed exactly once per step.
    EXPECT_EQ(refreshes.load(), static_cast<int>(r.steps));
    const SimulatorView v = sim.view();
    EXPECT_EQ(v.lValues[0], 5);
    // l2 is not declared by the script, so its entry holds no value, while l1 shows its 5 in entry
    // 0. Markers and outputs are shifted by one in the same way: m3 is markers[2] and output 2 is
    // outputsShown[1].
    EXPECT_FALSE(v.lValues[1].has_value());
    EXPECT_EQ(v.markers[2], true);
    EXPECT_EQ(v.outputsShown[1], 1);
}

TEST(InterpreterTask, SecondStartIsRefusedAndStopEndsAnEndlessMain)
{
    SimulatorState sim;
    FakeSleeper sleeper;
    FixedClock clock;
    PacedStepControl control(sim, sleeper);
    InterpreterTask task(sim, clock, control);
    std::atomic<bool> finished{false};
    ASSERT_TRUE(task.start(cr("int a;\nmain(){\nwhile(1){\na = a + 1;\n};\n};\n"), calendarOff(),
                           [&](const RunResult&) { finished = true; }));
    EXPECT_TRUE(task.active());
    EXPECT_FALSE(task.start("main(){ };", calendarOff()));
    // Ten recorded pauses prove that the endless loop is really running before it is stopped.
    while (sleeper.taken().size() < 10)
        std::this_thread::yield();
    task.stop();
    // stop returns only after the run has ended: the task is already inactive and the callback has
    // been called.
    EXPECT_FALSE(task.active());
    EXPECT_TRUE(finished.load());
    // The result stays available, so wait can still be called after stop.
    EXPECT_EQ(task.wait().end, RunResult::End::Stopped);
    // A new run may start once the last one ended.
    ASSERT_TRUE(task.start("main(){ };", calendarOff()));
    EXPECT_EQ(task.wait().end, RunResult::End::Returned);
}

TEST(InterpreterTask, StopEndsALongWaitAndANestedLoop)
{
    // The first script sits in one long wait and the second never leaves its inner loop, so a stop
    // noticed only between steps of main would not end them.
    for (const char* script : {"int a;\nmain(){\nwait(100000000);\n};\n",
                               "int a;\nmain(){\nwhile(1){ while(1){ a = a + 1; } };\n};\n"}) {
        SimulatorState sim;
        FakeSleeper sleeper;
        FixedClock clock;
        PacedStepControl control(sim, sleeper);
        InterpreterTask task(sim, clock, control);
        ASSERT_TRUE(task.start(cr(script), calendarOff()));
        // Gives the run time to get into the wait or the inner loop; an earlier stop would test
        // less.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        task.stop();
        EXPECT_EQ(task.wait().end, RunResult::End::Stopped) << script;
    }
}

TEST(InterpreterTask, OwnTickDrivesTheTimers)
{
    SimulatorState sim;
    sim.setTimerCount(1);
    FakeSleeper sleeper;
    FixedClock clock;
    PacedStepControl control(sim, sleeper);
    InterpreterTask task(sim, clock, control);
    // The script loops until tond gives a non-zero value, and that depends on the timer ticks
    // moving on.
    task.enableOwnTick(sleeper);
    ASSERT_TRUE(task.start(cr("int l1;\nmain(){\nwhile(l1 == 0){\nl1 = tond(0, 1, 0, 1);\n};\n};\n"), calendarOff()));
    const RunResult r = task.wait();
    EXPECT_EQ(r.end, RunResult::End::Returned);
    EXPECT_GE(sim.view().elapsedTicks, 11u);
}

TEST(InterpreterTask, ReturnRegisterCarriesOverToTheNextRun)
{
    SimulatorState sim;
    FakeSleeper sleeper;
    FixedClock clock;
    PacedStepControl control(sim, sleeper);
    InterpreterTask task(sim, clock, control);
    ASSERT_TRUE(task.start(cr("int l1;\nseven(){ return 7; }\nmain(){\nl1 = seven();\n};\n"), calendarOff()));
    ASSERT_EQ(task.wait().end, RunResult::End::Returned);
    ASSERT_TRUE(task.start(cr("int l1;\nnone(){ l1 = 1; }\nmain(){\nl1 = none();\n};\n"), calendarOff()));
    ASSERT_EQ(task.wait().end, RunResult::End::Returned);
    // none() returns nothing, so the call yields the 7 that seven() left behind in the run before.
    // That value also overwrites the 1 which none() itself stored in l1. Both runs have to use the
    // same task for this.
    EXPECT_EQ(sim.view().lValues[0], 7);
}

TEST(InterpreterTask, ErrorsReachTheFinishedCallback)
{
    SimulatorState sim;
    FakeSleeper sleeper;
    FixedClock clock;
    PacedStepControl control(sim, sleeper);
    InterpreterTask task(sim, clock, control);
    RunResult seen;
    ASSERT_TRUE(task.start("int a;\rf(){ }\r", calendarOff(), [&](const RunResult& r) { seen = r; }));
    // seen is a plain object written by the callback, so it may be read only once wait has
    // returned. The script defines f but no main, which is what makes the run fail.
    task.wait();
    EXPECT_EQ(seen.errorIndex, ErrFunctionUndefined);
}

} // namespace
