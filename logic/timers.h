// The six timer machines of the logic simulator and their 100 ms tick.
#pragma once

#include <cstdint>

namespace arvel::logic {

enum class TimerKind : uint8_t { Tond, Tofd, Pons, Mtod, Blnk, Tonr };

constexpr int kTimerCount = 10;

struct TimerState {
    uint8_t state = 0;       // 0 idle, 1 timing (off phase of a blinker), 2 on phase of a blinker, 3 done
    bool elapsed = false;    // the countdown has run out
    bool running = false;    // the countdown is active
    int32_t countdown = 0;   // remaining ticks of 100 ms
    uint32_t start = 0;      // seconds since midnight at the start (tonr only)
    uint32_t accumulated = 0;
};

// Evaluates the machine once with the trigger `in` and the reset `rst` (both
// compared with exactly 1 and 0) and returns its output, 0 or 1. `seconds` is
// the timer's time; `nowSecondOfDay` the clock for tonr.
int32_t runTimer(TimerKind kind, TimerState& t, int32_t in, int32_t rst, int32_t seconds, uint32_t nowSecondOfDay);

// `ticks` ticks of 100 ms of a timer's countdown in one pass (a long pause on
// virtual time jumps the clock instead of ticking millions of times).
void tickTimer(TimerState& t, uint64_t ticks = 1);

} // namespace arvel::logic
