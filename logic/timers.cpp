/*
 * Implements six timer kinds as small state machines over a TimerState owned by the caller.
 * runTimer hands each call to the machine of its kind, which reads the input and reset, moves the
 * state and returns the output, 0 or 1. Time arrives separately: tickTimer counts a running timer
 * down and marks it elapsed, which a machine notices only at its next call. The clock-driven kind
 * uses no ticks and compares the second passed in with the one kept at its start.
 */
#include "logic/timers.h"

#include <algorithm>

namespace arvel::logic {

namespace {

// The numbers are kept in TimerState::state and seen by its readers, so they must not be
// renumbered. OnPhase belongs to the blinker alone; the other machines answer 0 for it through
// their default branch.
enum : uint8_t { Idle = 0, Timing = 1, OnPhase = 2, Done = 3 };

// Overwrites whatever an earlier run left, including the elapsed mark. That is why machines may go
// back to Idle without clearing it.
void startTimer(TimerState& t, int32_t seconds)
{
    // Ten ticks per second; a time beyond what the counter holds is capped
    // rather than wrapped.
    const int64_t ticks = std::clamp<int64_t>(int64_t{seconds} * 10, 0, INT32_MAX);
    t.countdown = static_cast<int32_t>(ticks);
    t.elapsed = false;
    t.running = true;
}

void stopTimer(TimerState& t) { t.running = false; }

// The input must stay on for the whole delay. Dropping it or resetting returns to Idle, and the
// next start counts the full time again.
int32_t onDelay(TimerState& t, int32_t in, int32_t rst, int32_t seconds)
{
    switch (t.state) {
    case Idle:
        if (in == 1 && rst == 0) {
            startTimer(t, seconds);
            t.state = Timing;
        }
        return 0;
    case Timing:
        if (in == 0 || rst == 1) {
            t.state = Idle;
            stopTimer(t);
            return 0;
        }
        // Tests in == 1 explicitly, so an input such as 2 neither completes the delay nor cancels
        // it.
        if (in == 1 && t.elapsed) {
            t.state = Done;
            return 1;
        }
        return 0;
    case Done:
        if (in == 0 || rst == 1) {
            // No stopTimer is needed here, since ticks leave an elapsed timer alone and the next
            // start sets it up anew.
            t.state = Idle;
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

// Differs from onDelay in that the input counts only at the start. After that only a reset leads
// back to Idle, both while timing and when done.
int32_t latchingOnDelay(TimerState& t, int32_t in, int32_t rst, int32_t seconds)
{
    switch (t.state) {
    case Idle:
        if (in == 1 && rst == 0) {
            startTimer(t, seconds);
            t.state = Timing;
        }
        return 0;
    case Timing:
        if (rst == 1) {
            t.state = Idle;
            stopTimer(t);
            return 0;
        }
        if (t.elapsed) {
            t.state = Done;
            return 1;
        }
        return 0;
    case Done:
        if (rst == 1) {
            t.state = Idle;
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

int32_t offDelay(TimerState& t, int32_t in, int32_t rst, int32_t seconds)
{
    switch (t.state) {
    case Idle:
        // An input of 0 starts the delay even on a first call, so the output is then 1 until the
        // time is over.
        if (in == 0 && rst == 0) {
            startTimer(t, seconds);
            t.state = Timing;
            return 1;
        }
        if (rst == 1)
            return 0;
        return in == 1 ? 1 : 0;
    case Timing:
        if (rst == 1) {
            t.state = Idle;
            stopTimer(t);
            return 0;
        }
        // The input coming back cancels the delay, so a later drop gets the full time again.
        if (in == 1) {
            stopTimer(t);
            t.state = Idle;
            return 1;
        }
        if (t.elapsed) {
            t.state = Done;
            return 0;
        }
        // The output holds while the delay runs: that is what an off-delay is for.
        return 1;
    case Done:
        // Only the input leads out of Done. A reset keeps the output at 0 and the state where it
        // is, so the delay is not started again while the input stays off.
        if (rst == 0 && in == 1) {
            t.state = Idle;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t pulse(TimerState& t, int32_t in, int32_t rst, int32_t seconds)
{
    switch (t.state) {
    case Idle:
        if (rst == 0 && in == 1) {
            startTimer(t, seconds);
            t.state = Timing;
            return 1;
        }
        return 0;
    // The input is not looked at while the pulse runs, so dropping it early does not shorten the
    // pulse.
    case Timing:
        if (rst == 1) {
            stopTimer(t);
            t.state = Idle;
            return 0;
        }
        if (t.elapsed) {
            t.state = Done;
            return 0;
        }
        return 1;
    case Done:
        // Waiting for an input of 0 keeps a lasting 1 from producing one pulse after another.
        if (in == 0)
            t.state = Idle;
        return 0;
    default:
        return 0;
    }
}

int32_t blinker(TimerState& t, int32_t in, int32_t rst, int32_t seconds)
{
    // Comes before the switch so that input off or reset ends either phase at once. The countdown
    // may run on unread, because the next start reloads it.
    if (rst == 1 || in == 0) {
        t.state = Idle;
        return 0;
    }
    switch (t.state) {
    case Idle:
        if (in == 1 && rst == 0) {
            startTimer(t, seconds);
            t.state = Timing;
        }
        return 0;
    case Timing:
        if (t.elapsed) {
            t.state = OnPhase;
            // Each phase reloads the same time, and the reload also clears the elapsed mark. Left
            // set, that mark would flip the output at every call.
            startTimer(t, seconds);
            return 1;
        }
        return 0;
    case OnPhase:
        if (t.elapsed) {
            t.state = Timing;
            startTimer(t, seconds);
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

int32_t clockOnDelay(TimerState& t, int32_t in, int32_t rst, int32_t seconds, uint32_t now)
{
    switch (t.state) {
    case Idle:
        if (rst == 0 && in == 1) {
            // Only the starting second is kept. The running flag stays off, so ticks have no
            // effect on this kind.
            t.start = now;
            t.state = Timing;
        }
        return 0;
    case Timing:
        if (rst == 1) {
            t.accumulated = 0;
            t.state = Idle;
            return 0;
        }
        // An input of 0 merely postpones the comparison and leaves the start as it was, so time
        // spent with the input off counts too.
        if (in == 1) {
            const uint32_t passed = now - t.start;
            // Both sides are widened to 64 bits. Compared as unsigned 32-bit numbers, a time of -5
            // would turn into 4294967291 and not be reached.
            if (int64_t{passed} >= int64_t{seconds}) {
                t.state = Done;
                return 1;
            }
        }
        return 0;
    case Done:
        if (rst == 1) {
            t.state = Idle;
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

} // namespace

int32_t runTimer(TimerKind kind, TimerState& t, int32_t in, int32_t rst, int32_t seconds, uint32_t nowSecondOfDay)
{
    switch (kind) {
    case TimerKind::Tond: return onDelay(t, in, rst, seconds);
    case TimerKind::Tofd: return offDelay(t, in, rst, seconds);
    case TimerKind::Pons: return pulse(t, in, rst, seconds);
    case TimerKind::Mtod: return latchingOnDelay(t, in, rst, seconds);
    case TimerKind::Blnk: return blinker(t, in, rst, seconds);
    case TimerKind::Tonr: return clockOnDelay(t, in, rst, seconds, nowSecondOfDay);
    }
    // Reached only for a kind value outside the enumerators. The state is then left unchanged.
    return 0;
}

// Takes many ticks in one step with the same outcome as single ones, so a long simulated wait
// costs no loop. From a countdown of 5, five ticks leave 0 and six mark it elapsed.
void tickTimer(TimerState& t, uint64_t ticks)
{
    if (!t.running || t.elapsed || ticks == 0)
        return;
    // Each tick takes one off the countdown; the tick that finds it at zero marks it elapsed.
    if (static_cast<uint64_t>(t.countdown > 0 ? t.countdown : 0) >= ticks) {
        // The cast cannot lose anything, because ticks is no larger than the countdown here.
        t.countdown -= static_cast<int32_t>(ticks);
        return;
    }
    t.countdown = 0;
    t.elapsed = true;
}

} // namespace arvel::logic
