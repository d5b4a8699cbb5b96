// Turns the module's measurement log records into the thirteen columns of the
// log table, and three failure bytes of the live status into the failure list.
#pragma once

#include "eventdecoder.h"
#include "records.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace arvel::events {

constexpr int kLogColumns = 13;
using LogRow = std::array<std::string, kLogColumns>;

// Separators of the number columns (the locale's, supplied by the caller).
struct NumberFormat {
    std::string decimal = ".";
    std::string thousands = ",";
};

// A value in number format with 3 significant digits and 1 decimal:
// 21.46 -> "21.5", 1234.5 -> "1,230.0" (with "," as thousands separator).
std::string numberText(float v, const NumberFormat& nf);
// The value that numberText shows, as a number (NaN and infinities unchanged).
double shownValue(float v);

struct LogTime {
    int year, month, day, hour, minute;
};
// The record's time, or nothing when the module's clock was not set.
std::optional<LogTime> logTime(const LogRecord& r);

class LogDecoder {
public:
    LogDecoder(TextLookup texts, NumberFormat nf = {});

    // One cell (column 0..12) of record `index` (0-based).
    std::string cell(const LogRecord& r, int index, int column) const;
    LogRow decode(const LogRecord& r, int index) const;
    std::vector<std::string> headers() const;

private:
    TextLookup texts_;
    NumberFormat nf_;
    std::string unsetTime_;
};

// Translation keys of the failure list for the failure bytes f0, f1, f2, in display order.
std::vector<const char*> failureKeys(uint8_t f0, uint8_t f1, uint8_t f2);
// The same as texts.
std::vector<std::string> failureTexts(uint8_t f0, uint8_t f1, uint8_t f2, const TextLookup& texts);

} // namespace arvel::events
