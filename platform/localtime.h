// Broken-down times of the C library that differ in name between Linux and Windows.
#pragma once

#include <ctime>

namespace arvel {

// The local time of `t` (false when the system cannot convert it).
bool localTime(std::time_t t, std::tm& out);
// The UTC time of `t`.
bool utcTime(std::time_t t, std::tm& out);
// The time of a broken-down UTC time (timegm).
std::time_t fromUtc(std::tm& tm);

} // namespace arvel
