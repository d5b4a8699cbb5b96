// Local date and time as the logic simulator sees it, and the state of the
// module's four calendar timers (environment flags tk1..tk4) at a given moment.
#pragma once

#include "model/records.h"

#include <cstdint>

namespace arvel::logic {

struct LocalDateTime {
    int year = 2000;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 6;  // 0 = Sunday
};

// Seconds since 1970-01-01 00:00:00 of the date and time read as is (no zone).
int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second);
// The date, time and weekday `seconds` after 1970-01-01 00:00:00.
LocalDateTime fromCivilSeconds(int64_t seconds);
inline int64_t civilSeconds(const LocalDateTime& t)
{
    return civilSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second);
}
inline uint32_t secondOfDay(const LocalDateTime& t)
{
    return static_cast<uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
}

// The PC's clock, injected so that runs and tests can use any time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

// State (0/1) of one calendar timer at `now`. A timer with fewer than two rows,
// switched off, of an unknown mode, or with no row near enough to `now` is 0.
uint8_t calendarTimerState(const TimerEntry& timer, const LocalDateTime& now);

} // namespace arvel::logic
