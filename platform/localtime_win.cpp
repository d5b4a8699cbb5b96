#include "localtime.h"

namespace arvel {

bool localTime(std::time_t t, std::tm& out) { return ::localtime_s(&out, &t) == 0; }
bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_s(&out, &t) == 0; }
std::time_t fromUtc(std::tm& tm) { return ::_mkgmtime(&tm); }

} // namespace arvel
