#include "logic/calendar.h"

#include <gtest/gtest.h>

using namespace arvel;
using namespace arvel::logic;

namespace {

LocalDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return fromCivilSeconds(civilSeconds(y, mo, d, h, mi, s));
}

TimerRow row(uint8_t state, int y, int mo, int d, int h, int mi, int s, int wd)
{
    return TimerRow{state, static_cast<uint8_t>(y - 1900), static_cast<uint8_t>(mo), static_cast<uint8_t>(d),
                    static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s),
                    static_cast<uint8_t>(wd)};
}

TimerEntry timer(uint8_t mode, std::initializer_list<TimerRow> rows)
{
    TimerEntry e{};
    e.mode = mode;
    e.rowCount = static_cast<uint8_t>(rows.size());
    int i = 0;
    for (const TimerRow& r : rows)
        e.rows[i++] = r;
    return e;
}

TEST(Calendar, CivilConversionsRoundTripWithWeekdays)
{
    const LocalDateTime t = at(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.weekday, 4);  // a Thursday
    EXPECT_EQ(at(2024, 5, 5, 0, 0, 0).weekday, 0);  // a Sunday
    const LocalDateTime next = fromCivilSeconds(civilSeconds(t) + 2);
    EXPECT_EQ(next.month, 3);
    EXPECT_EQ(next.day, 1);
}

// Daily: on at 08:00, off at 16:00.
TEST(Calendar, DailyTimerFollowsTheNearestRow)
{
    const TimerEntry daily = timer(3, {row(1, 2000, 0, 0, 8, 0, 0, 0), row(0, 2000, 0, 0, 16, 0, 0, 0)});
    EXPECT_EQ(calendarTimerState(daily, at(2024, 5, 6, 9, 0, 0)), 1);   // after 08:00, nearest
    EXPECT_EQ(calendarTimerState(daily, at(2024, 5, 6, 15, 0, 0)), 1);  // before 16:00, nearest: inverse of off
    EXPECT_EQ(calendarTimerState(daily, at(2024, 5, 6, 17, 0, 0)), 0);  // after 16:00
    EXPECT_EQ(calendarTimerState(daily, at(2024, 5, 6, 7, 0, 0)), 0);   // before 08:00: inverse of on
    EXPECT_EQ(calendarTimerState(daily, at(2024, 5, 6, 8, 0, 0)), 0);   // exactly at the row counts as later
}

TEST(Calendar, EachModeMeasuresItsOwnWay)
{
    const LocalDateTime now = at(2024, 5, 15, 12, 0, 0);  // a Wednesday
    struct Case {
        const char* name;
        TimerEntry t;
        uint8_t state;
    } cases[] = {
        // yearly: on from 1 May, off from 1 September
        {"yearly", timer(0, {row(1, 2000, 5, 1, 0, 0, 0, 0), row(0, 2000, 9, 1, 0, 0, 0, 0)}), 1},
        // monthly: on from the 20th, off from the 25th (now the 15th is nearer the 20th: before it)
        {"monthly", timer(1, {row(1, 2000, 0, 20, 0, 0, 0, 0), row(0, 2000, 0, 25, 0, 0, 0, 0)}), 0},
        // weekly: on Monday 06:00, off Friday 18:00
        {"weekly", timer(2, {row(1, 2000, 0, 0, 6, 0, 0, 1), row(0, 2000, 0, 0, 18, 0, 0, 5)}), 1},
        // fixed: on 2024-05-14, off 2024-05-20
        {"fixed", timer(4, {row(1, 2024, 5, 14, 0, 0, 0, 0), row(0, 2024, 5, 20, 0, 0, 0, 0)}), 1},
        // fixed, both far in the past (more than 10 000 000 s away): no row counts
        {"fixed far", timer(4, {row(1, 1990, 1, 1, 0, 0, 0, 0), row(0, 1991, 1, 1, 0, 0, 0, 0)}), 0},
        {"off", timer(5, {row(1, 2000, 0, 0, 6, 0, 0, 1), row(0, 2000, 0, 0, 18, 0, 0, 5)}), 0},
        {"one row", timer(3, {row(1, 2000, 0, 0, 6, 0, 0, 0)}), 0},
        {"unknown mode", timer(9, {row(1, 2000, 0, 0, 6, 0, 0, 0), row(1, 2000, 0, 0, 7, 0, 0, 0)}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendarTimerState(c.t, now), c.state) << c.name;
}

TEST(Calendar, TiesGoToTheFirstRowAndRowCountIsCapped)
{
    // 10:00 and 14:00 are both two hours from noon; the first row wins.
    TimerEntry t = timer(3, {row(1, 2000, 0, 0, 10, 0, 0, 0), row(1, 2000, 0, 0, 14, 0, 0, 0)});
    EXPECT_EQ(calendarTimerState(t, at(2024, 5, 6, 12, 0, 0)), 1);
    t.rowCount = 200;  // a damaged record: only the 20 rows it has are read
    EXPECT_EQ(calendarTimerState(t, at(2024, 5, 6, 12, 0, 0)), 1);
}

TEST(Calendar, StoredFieldsAreMaskedToTheirBits)
{
    TimerEntry t = timer(3, {row(1, 2000, 0, 0, 8, 0, 0, 0), row(0, 2000, 0, 0, 16, 0, 0, 0)});
    t.rows[0].hour = 8 | 0xC0;
    t.rows[0].state = 0xFF;
    EXPECT_EQ(calendarTimerState(t, at(2024, 5, 6, 9, 0, 0)), 1);
}

} // namespace
