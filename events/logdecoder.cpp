/*
 * Converts log records cell by cell into display text, and failure bytes into an ordered list of
 * translation keys. LogDecoder::decode runs cell over the columns; cell reads the raw fields,
 * sending floats through numberText, which rounds with shownValue, and the date through logTime.
 * Texts come from the TextLookup held by the decoder or passed to failureTexts. failureKeys yields
 * keys only, so its result does not depend on the language.
 */
#include "logdecoder.h"

#include <cmath>
#include <cstdio>

namespace arvel::events {

double shownValue(float v)
{
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    // Three significant digits first, as a printed number would carry them.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.2e", static_cast<double>(v));
    const double three = std::strtod(buf, nullptr);
    const double r = std::round(three * 10.0) / 10.0;
    return r == 0.0 ? 0.0 : r;  // no negative zero
}

std::string numberText(float v, const NumberFormat& nf)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    const double shown = shownValue(v);
    char buf[64];
    // Only the magnitude is printed, so the grouping below counts digits alone and the sign is
    // added at the end. The largest float has 39 whole digits and fits.
    std::snprintf(buf, sizeof buf, "%.1f", std::fabs(shown));
    // snprintf may follow the process locale; the digits are what matters here.
    std::string digits(buf);
    const size_t sep = digits.find_first_of(".,");
    std::string whole = digits.substr(0, sep);
    const std::string frac = sep == std::string::npos ? "0" : digits.substr(sep + 1);
    std::string grouped;
    // A separator goes in where a multiple of three digits remains: in "1230" at i = 1, giving
    // "1,230".
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += nf.thousands;
        grouped += whole[i];
    }
    const bool negative = shown < 0 && (whole != "0" || frac != "0");
    return (negative ? "-" : "") + grouped + nf.decimal + frac;
}

// The year byte alone decides whether there is a time; the other fields pass through unchecked.
std::optional<LogTime> logTime(const LogRecord& r)
{
    if (r.year == 0 || r.year == 0xFF)
        return std::nullopt;
    return LogTime{r.year + 2000, r.month, r.day, r.hour, r.minute};
}

// unsetTime_ calls the member texts_, not the moved-from parameter, so texts_ must stay declared
// before it in the class.
LogDecoder::LogDecoder(TextLookup texts, NumberFormat nf)
    : texts_(std::move(texts)), nf_(std::move(nf)), unsetTime_(texts_("log_time_unset"))
{
}

std::vector<std::string> LogDecoder::headers() const
{
    std::vector<std::string> h;
    for (int c = 0; c < kLogColumns; ++c)
        h.push_back(texts_("loggrid.c" + std::to_string(c)));
    return h;
}

std::string LogDecoder::cell(const LogRecord& r, int index, int column) const
{
    auto bit = [](uint8_t v, int n) { return std::string(1, (v >> n) & 1 ? '1' : '0'); };
    switch (column) {
    case 0: return std::to_string(index + 1);
    case 1: {
        const auto tm = logTime(r);
        if (!tm)
            return unsetTime_;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04i.%02i.%02i %02i:%02i", tm->year, tm->month, tm->day, tm->hour, tm->minute);
        return buf;
    }
    case 2: return numberText(floatLE(r.temperature), nf_);
    case 3: return numberText(floatLE(r.ai1), nf_);
    case 4: return numberText(floatLE(r.ai2), nf_);
    case 5: {
        // Bit 0 becomes the leftmost character: inputs 0x05 reads "10100000".
        std::string s(8, '0');
        for (int i = 0; i < 8; ++i)
            s[static_cast<size_t>(i)] = (r.inputs >> i) & 1 ? '1' : '0';
        return s;
    }
    // The flag columns do not follow bit order: columns 8, 11 and 12 take bits 4, 2 and 3.
    case 6: return bit(r.flags, 0);
    case 7: return bit(r.flags, 1);
    case 8: return bit(r.flags, 4);
    case 9: return std::to_string(static_cast<int>(r.netLevel));
    case 10: return std::to_string(static_cast<unsigned>(r.value30));
    case 11: return bit(r.flags, 2);
    case 12: return bit(r.flags, 3);
    default: return {};
    }
}

LogRow LogDecoder::decode(const LogRecord& r, int index) const
{
    LogRow row;
    for (int c = 0; c < kLogColumns; ++c)
        row[static_cast<size_t>(c)] = cell(r, index, c);
    return row;
}

std::vector<const char*> failureKeys(uint8_t f0, uint8_t f1, uint8_t f2)
{
    auto on = [](uint8_t v, int n) { return ((v >> n) & 1) != 0; };
    std::vector<const char*> k;
    const std::pair<bool, const char*> first[] = {
        {on(f1, 6), "IDS_479"}, {on(f2, 0), "IDS_480"}, {on(f2, 1), "IDS_485"}, {on(f1, 2), "IDS_195"},
        {on(f1, 3), "IDS_162"}, {on(f1, 5), "IDS_494"}, {on(f1, 4), "IDS_495"}, {on(f1, 7), "IDS_496"},
        {on(f2, 6), "IDS_502"}, {on(f2, 4), "IDS_503"}, {on(f2, 5), "IDS_500"}, {on(f2, 3), "IDS_504"},
    };
    for (const auto& [cond, key] : first)
        if (cond)
            k.push_back(key);
    // Without the modem nothing about SIM, network or server can be known.
    if (on(f0, 0)) {
        // Entries collected above stay in the list; all checks below are skipped.
        k.push_back("IDS_506");
        return k;
    }
    // Only the first set bit in this order is reported: f0 = 0x0A gives IDS_507 without IDS_508.
    const std::pair<int, const char*> modem[] = {
        {3, "IDS_507"}, {1, "IDS_508"}, {2, "IDS_509"}, {4, "IDS_510"}, {5, "IDS_511"}};
    for (const auto& [b, key] : modem)
        if (on(f0, b)) {
            k.push_back(key);
            break;
        }
    if (on(f0, 6))
        k.push_back("IDS_512");
    if (on(f0, 7))
        k.push_back("IDS_513");
    // Bit 4 of f0 suppresses this entry even when the loop above reported another bit instead, as
    // with f0 = 0x18.
    if (on(f1, 0) && !on(f0, 4))
        k.push_back("IDS_514");
    if (on(f1, 1))
        k.push_back("IDS_515");
    if (on(f2, 2))
        k.push_back("IDS_516");
    return k;
}

std::vector<std::string> failureTexts(uint8_t f0, uint8_t f1, uint8_t f2, const TextLookup& texts)
{
    std::vector<std::string> out;
    for (const char* k : failureKeys(f0, f1, f2))
        out.push_back(texts(k));
    return out;
}

} // namespace arvel::events
