/*
 * Checks the timer kinds at two levels. Most tests hold a TimerState in a Drive, which passes
 * ticks and then calls runTimer, so the outputs can be compared tick by tick. The scripted tests
 * run the same timers through a ScriptRun on simulated time, where the timer count decides which
 * of them receive ticks. The last test compares tickTimer's bulk form with single ticks.
 */
#include "support.h"

#include "logic/timers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// Drives one timer: before each call, `ticks` ticks of 100 ms pass.
struct Drive {
    TimerKind kind;
    int32_t seconds;
    TimerState t;
    // Ticks pass before the call, so the tick ahead of a starting call finds the timer not yet
    // running and is lost. With ticks = 0 only the clock value moves, which suits the clock-driven
    // kind.
    int32_t call(int32_t in, int32_t rst, int ticks = 1, uint32_t now = 0)
    {
        for (int i = 0; i < ticks; ++i)
            tickTimer(t);
        return runTimer(kind, t, in, rst, seconds, now);
    }
    // Output of `n` calls, one per tick.
    std::vector<int32_t> calls(int n, int32_t in, int32_t rst)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(call(in, rst));
        return out;
    }
};

// Gives the index of the first nonzero output, or -1 if there is none. As calls() makes one call
// per tick, the index is also the number of ticks since the first call.
int firstOne(const std::vector<int32_t>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i])
            return static_cast<int>(i);
    return -1;
}

TEST(Timers, OnDelayGoesOnAfterItsTimeAndOffWithItsInput)
{
    Drive d{TimerKind::Tond, 2, {}};
    const auto out = d.calls(30, 1, 0);
    EXPECT_EQ(firstOne(out), 21);  // 20 ticks count down, the next one marks it elapsed
    EXPECT_EQ(out.back(), 1);
    EXPECT_EQ(d.call(0, 0), 0);
    EXPECT_EQ(d.t.state, 0);
    // Dropping the input while timing restarts from scratch.
    d.calls(10, 1, 0);
    EXPECT_EQ(d.call(0, 0), 0);
    EXPECT_EQ(firstOne(d.calls(30, 1, 0)), 21);
    EXPECT_EQ(d.call(1, 1), 0);  // reset
}

TEST(Timers, LatchingOnDelayIgnoresItsInputOnceStarted)
{
    Drive d{TimerKind::Mtod, 1, {}};
    EXPECT_EQ(d.call(1, 0), 0);
    const auto out = d.calls(15, 0, 0);
    // The starting call was made separately, so index 0 already has one tick behind it. Ten ticks
    // empty the countdown at index 9 and the eleventh, at index 10, marks it elapsed.
    EXPECT_EQ(firstOne(out), 10);
    EXPECT_EQ(out.back(), 1);
    EXPECT_EQ(d.call(0, 1), 0);
    EXPECT_EQ(d.call(0, 0), 0);
}

TEST(Timers, OffDelayHoldsItsOutputForItsTime)
{
    Drive d{TimerKind::Tofd, 1, {}};
    EXPECT_EQ(d.call(1, 0), 1);       // input on: output on, idle
    const auto out = d.calls(15, 0, 0);  // input off: the output holds 1 s
    // The delay starts in this first call with input 0. The countdown reaches zero at index 10 and
    // the output drops at index 11.
    EXPECT_EQ(out.front(), 1);
    EXPECT_EQ(out[9], 1);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(d.t.state, 3);
    EXPECT_EQ(d.call(1, 0), 1);       // input back: on again
    EXPECT_EQ(d.call(0, 1), 0);       // reset wins
}

TEST(Timers, PulseLastsItsTimeThenWaitsForTheInputToDrop)
{
    Drive d{TimerKind::Pons, 3, {}};
    const auto out = d.calls(40, 1, 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[29], 1);
    // Thirty ticks empty the countdown at index 30, where the output is still 1. The thirty-first
    // ends the pulse although the input stays on.
    EXPECT_EQ(out[31], 0);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(d.call(0, 0), 0);
    EXPECT_EQ(d.call(1, 0), 1);  // a new pulse after the input was 0 once
}

TEST(Timers, BlinkerAlternatesStartingOff)
{
    Drive d{TimerKind::Blnk, 1, {}};
    const auto out = d.calls(60, 1, 0);
    EXPECT_EQ(out[0], 0);
    // Collects the indices where the output changes: 11, 22, 33, 44 and 55 for this run of 60
    // calls.
    std::vector<size_t> edges;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
            edges.push_back(i);
    ASSERT_GE(edges.size(), 4u);
    // Each phase reloads 10 ticks and needs one more to be marked elapsed, hence 11 rather than
    // 10.
    for (size_t i = 1; i < edges.size(); ++i)
        EXPECT_EQ(edges[i] - edges[i - 1], 11u);  // about a second per phase
    EXPECT_EQ(d.call(0, 0), 0);
    EXPECT_EQ(d.t.state, 0);
}

TEST(Timers, ClockOnDelayMeasuresWithTheClock)
{
    Drive d{TimerKind::Tonr, 5, {}};
    EXPECT_EQ(d.call(1, 0, 0, 1000), 0);
    EXPECT_EQ(d.call(1, 0, 0, 1004), 0);
    // The start stays at 1000 through this call, so the next one at 1005 measures the full 5
    // seconds.
    EXPECT_EQ(d.call(0, 0, 0, 1004), 0);  // input 0 keeps it timing
    EXPECT_EQ(d.call(1, 0, 0, 1005), 1);
    EXPECT_EQ(d.call(1, 0, 0, 1006), 1);
    EXPECT_EQ(d.call(1, 1, 0, 1007), 0);
}

TEST(Timers, ValuesOtherThanZeroAndOneDoNothing)
{
    Drive d{TimerKind::Tond, 1, {}};
    EXPECT_EQ(d.call(2, 0), 0);
    EXPECT_EQ(d.t.state, 0);
    EXPECT_EQ(d.call(1, 0), 0);
    EXPECT_EQ(d.call(2, 0), 0);
    // An input of 2 neither starts an idle timer nor resets a timing one.
    EXPECT_EQ(d.t.state, 1);
}

TEST(Timers, HugeAndNegativeTimesStayWithinTheCounter)
{
    TimerState t;
    runTimer(TimerKind::Tond, t, 1, 0, INT32_MAX, 0);
    // The product with ten ticks per second would overflow 32 bits, so the countdown is capped at
    // the largest value.
    EXPECT_EQ(t.countdown, INT32_MAX);
    TimerState n;
    runTimer(TimerKind::Tond, n, 1, 0, -5, 0);
    tickTimer(n);
    // A negative time counts as zero, and the first tick marks it elapsed.
    EXPECT_TRUE(n.elapsed);
}

TEST(Timers, ScriptedTimersOnTheTickWithTheTimerCount)
{
    ScriptRun r(400);
    r.sim.setTimerCount(3);
    r.go("int l1;\nint l2;\nint l3;\nint l4;\nint n;\nmain(){\nwhile(n < 300){\n"
         "l1 = tond(0, 1, 0, 2);\nl2 = blnk(1, 1, 0, 1);\nl3 = pons(2, 1, 0, 3);\nl4 = tond(5, 1, 0, 1);\n"
         "n = n + 1;\n};\n};\n");
    ASSERT_EQ(r.error(), -1) << describeEnd(r.result);
    // 300 steps of 30 ms: 9 s of simulated time.
    EXPECT_EQ(r.g("l1"), 1);
    // The 3 s pulse is long over after 9 s, and its input has not dropped to allow another.
    EXPECT_EQ(r.g("l3"), 0);
    EXPECT_EQ(r.g("l4"), 0);  // timer 5 lies beyond the timer count: it never counts down
    EXPECT_EQ(r.sim.view().timers[5].state, 1);
}

TEST(Timers, OnDelayInAScriptTakesAboutItsTime)
{
    ScriptRun r(1000);
    r.sim.setTimerCount(3);
    r.go("int l1;\nint l2;\nmain(){\nwhile(l1 == 0){\nl1 = tond(0, 1, 0, 2);\nl2 = l2 + 1;\n};\n};\n");
    ASSERT_EQ(r.error(), -1);
    // About 2 s at 30 ms a turn (the loop turn itself is one step).
    EXPECT_GE(r.time->elapsedMs(), 2100);
    EXPECT_LE(r.time->elapsedMs(), 2300);
}

TEST(Timers, OutOfRangeTimerNumbersAreIgnored)
{
    // A number outside the timers gives 0 and lets the script go on without an error.
    ScriptRun r;
    r.go("int a;\nint b;\nmain(){\na = tond(10, 1, 0, 1);\nb = tond(-1, 1, 0, 1);\n};\n");
    EXPECT_EQ(r.error(), -1);
    EXPECT_EQ(r.g("a"), 0);
    EXPECT_EQ(r.g("b"), 0);
}

} // namespace

TEST(Timers, ManyTicksInOnePassEqualSingleTicks)
{
    // The cases sit around the turning point. With a countdown of 5, five ticks end at 0 and not
    // elapsed, while six mark it elapsed. The others cover a countdown of zero, a stopped timer,
    // one already elapsed and zero ticks.
    struct Case {
        bool running, elapsed;
        int32_t countdown;
        uint64_t ticks;
    } cases[] = {
        {true, false, 5, 3}, {true, false, 5, 5}, {true, false, 5, 6}, {true, false, 5, 400},
        {true, false, 0, 1}, {true, false, 0, 2}, {false, false, 5, 9}, {true, true, 5, 9}, {true, false, 7, 0},
    };
    for (const auto& c : cases) {
        // Both states begin alike and only the way the ticks are delivered differs, so any
        // disagreement comes from the bulk arithmetic.
        TimerState one, many;
        one.running = many.running = c.running;
        one.elapsed = many.elapsed = c.elapsed;
        one.countdown = many.countdown = c.countdown;
        for (uint64_t i = 0; i < c.ticks; ++i)
            tickTimer(one);
        tickTimer(many, c.ticks);
        EXPECT_EQ(many.countdown, one.countdown) << c.countdown << " after " << c.ticks;
        EXPECT_EQ(many.elapsed, one.elapsed) << c.countdown << " after " << c.ticks;
    }
}
