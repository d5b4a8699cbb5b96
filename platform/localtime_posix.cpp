#include "localtime.h"

namespace arvel {

bool localTime(std::time_t t, std::tm& out) { return ::localtime_r(&t, &out) != nullptr; }
bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_r(&t, &out) != nullptr; }
std::time_t fromUtc(std::tm& tm) { return ::timegm(&tm); }

} // namespace arvel
