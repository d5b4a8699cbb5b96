/*
 * Converts dates to second counts and back, and decides whether a calendar timer is on.
 * calendarTimerState reduces the current time and each timer row to one number on the scale of the
 * timer's mode, takes the nearest row and derives the state from the side of it on which the
 * current time lies. The fixed mode uses civilSeconds as its scale, and fromCivilSeconds is the
 * way back. Everything is computed from the arguments; no state is kept.
 */
#include "logic/calendar.h"

#include <algorithm>
#include <cstdlib>

namespace arvel::logic {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last: 1
    // March is day 0 and 29 February day 365 of such a year.
    y -= m <= 2;
    // Division rounds towards zero, so negative years are shifted first to make it round down and
    // keep yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr int kModeYearly = 0, kModeMonthly = 1, kModeWeekly = 2, kModeDaily = 3, kModeFixed = 4;
// About 115 days in seconds. A row must be closer than this to count, which matters only in the
// yearly and fixed modes, whose scales reach that far.
constexpr int64_t kNearLimit = 10000000;

int64_t measure(int mode, int year, int month, int day, int hour, int minute, int second, int weekday)
{
    switch (mode) {
    case kModeYearly:
        // Each month counts as 31 days, which keeps dates in order but not their true distance: 28
        // February is day 90 and 1 March day 94.
        return ((int64_t{month} * 31 + day) * 24 + hour) * 3600 + minute * 60 + second;
    case kModeMonthly:
        return int64_t{day} * 86400 + hour * 3600 + minute * 60 + second;
    case kModeWeekly:
        return int64_t{weekday} * 86400 + hour * 3600 + minute * 60 + second;
    case kModeDaily:
        return int64_t{hour} * 3600 + minute * 60 + second;
    default:
        // A stored month or day of 0 (the wildcard) is read as the first.
        return civilSeconds(year, std::max(month, 1), std::max(day, 1), hour, minute, second);
    }
}

} // namespace

int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Clamping keeps the month formula in range. A day past the end of a short month runs on: 31
    // April gives 1 May.
    const unsigned m = static_cast<unsigned>(std::clamp(month, 1, 12));
    const unsigned d = static_cast<unsigned>(std::clamp(day, 1, 31));
    return daysFromCivil(year, m, d) * 86400 + int64_t{hour} * 3600 + minute * 60 + second;
}

LocalDateTime fromCivilSeconds(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // A time before 1970 leaves a negative remainder. For -1 it becomes 86399 on day -1, which is
    // 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // 1970-01-01 was a Thursday.
    t.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    return t;
}

uint8_t calendarTimerState(const TimerEntry& timer, const LocalDateTime& now)
{
    const int mode = timer.mode;
    if (timer.rowCount < 2 || mode > kModeFixed)
        return 0;
    const int rows = std::min<int>(timer.rowCount, 20);
    const int64_t nowMeasure = measure(mode, now.year, now.month, now.day, now.hour, now.minute, now.second,
                                       now.weekday);
    int best = -1;
    int64_t bestDiff = kNearLimit;
    int64_t bestMeasure = 0;
    for (int i = 0; i < rows; ++i) {
        const TimerRow& r = timer.rows[i];
        // The masks keep only the bits that hold each value, and the year is stored as an offset
        // from 1900.
        const int64_t m = measure(mode, 1900 + r.year, r.month & 0x0F, r.day & 0x1F, r.hour & 0x3F,
                                  r.minute & 0x3F, r.second & 0x3F, r.weekday & 0x07);
        const int64_t diff = std::llabs(m - nowMeasure);
        // The strict comparison lets the earlier row win when two are equally near.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
            bestMeasure = m;
        }
    }
    if (best < 0)
        return 0;
    const uint8_t bit = timer.rows[best].state & 1;
    // After the row its own bit holds; before it, or exactly on it, the opposite. A daily row at
    // 08:00 with bit 1 gives 0 up to 08:00:00 and 1 from 08:00:01.
    return bestMeasure < nowMeasure ? bit : static_cast<uint8_t>(bit ^ 1);
}

} // namespace arvel::logic
