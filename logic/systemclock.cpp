// The system clock adapter: the only place the logic core asks the OS for the time.
#include "logic/calendar.h"

#include "platform/localtime.h"

#include <ctime>

namespace arvel::logic {

LocalDateTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localTime(t, tm);
    LocalDateTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.weekday = tm.tm_wday;
    return r;
}

} // namespace arvel::logic
