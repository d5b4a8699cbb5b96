/*
 * Turns a raw status record into what the online page shows, and a network report into log text.
 * decodeStatus is the main path: it picks an image or an analog text for each input, then fills
 * the grid by calling statusRowText once per row, which passes the longer rows to the local
 * helpers. The network report takes a separate path, where netMonitorTimestamp makes a prefix that
 * netMonitorText can put before the report. Nothing is kept between calls.
 */
#include "status.h"

#include "platform/localtime.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace arvel {

namespace {

bool bit(uint8_t v, int n) { return (v >> n) & 1; }

// A value rounded to `significant` digits, shown with `decimals` decimals.
std::string roundedFixed(double v, int significant, int decimals)
{
    // The logarithm of zero is not finite, so zero goes straight to the formatting, as do
    // infinities and NaN.
    if (v != 0 && std::isfinite(v)) {
        // Digits before the decimal point: 12.34 gives 2, so with three significant digits the
        // scale is 10 and the result 12.3. 123.4 gives 3 and scale 1, and is shown as 123.0.
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
        const double scale = std::pow(10.0, significant - magnitude);
        v = std::round(v * scale) / scale;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string rowModuleState(const StatusRecord& s)
{
    const uint8_t f = s.moduleFlags;
    // Bits 0 and 1 choose the basic text; a higher bit below replaces it, the lowest of bits 2 to
    // 5 winning. Flags 0x2B end as IDS_507.
    std::string text = !bit(f, 0) ? tr("IDS_531") : bit(f, 1) ? tr("IDS_532") : tr("IDS_193");
    if (bit(f, 2))
        text = tr("IDS_534");
    else if (bit(f, 3))
        text = tr("IDS_507");
    else if (bit(f, 4))
        text = tr("IDS_508");
    else if (bit(f, 5))
        text = tr("IDS_537");
    return text;
}

std::string rowTemperature(const StatusRecord& s)
{
    const float t = s.temperature;
    if (t == -999.0f)
        return tr("IDS_433");
    std::string text = t == 85.0f ? tr("IDS_530") : roundedFixed(t, 3, 1);
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape.
    text += "\xC2\xB0" "C ";
    switch (s.humidity) {
    case 255: text += tr("status.hum.error"); break;
    case 254: break;
    case 253: text += tr("status.hum.notready"); break;
    default: text += std::to_string(s.humidity) + "%"; break;
    }
    return text;
}

std::string rowActivity(const StatusRecord& s)
{
    const uint8_t n = s.networkFlags;
    // The order is the priority: several flags may be set at once, and the first match is the one
    // shown.
    if (s.sendingEmail)
        return tr("IDS_93");
    if (bit(s.moduleFlags, 6))
        return tr("IDS_95");
    if (bit(n, 2))
        return tr("IDS_97");
    if (bit(n, 3))
        return tr("IDS_98");
    if (bit(n, 1))
        return tr("IDS_99");
    if (bit(n, 5))
        return tr("IDS_100");
    if (bit(n, 0))
        return tr("IDS_126");
    return {};
}

} // namespace

int statusSignalLevel(const StatusRecord& s)
{
    // Sign-extends the low nibble: 7 stays 7, 8 becomes -8 and 15 becomes -1.
    const int v = s.signal & 0x0F;
    return v >= 8 ? v - 16 : v;
}

float statusAnalogValue(const StatusRecord& s, int inputIndex)
{
    if (inputIndex == 6)
        return s.analog7;
    if (inputIndex == 7)
        return s.analog8;
    return 0.0f;
}

std::string statusRowText(const StatusRecord& s, int row)
{
    switch (row) {
    case 0:
        return rowModuleState(s);
    case 1:
        return ansiToUtf8(fieldBytes(s.operatorText));
    case 2:
        if (!bit(s.moduleFlags, 1))
            return {};
        return tr("status.signal", {std::to_string(statusSignalLevel(s)), std::to_string(s.signalFigure)});
    case 3:
        return roundedFixed(s.supplyMillivolts / 1000.0, 3, 1);
    case 4:
        return bit(s.flags68, 2) ? tr("IDS_186") : tr("IDS_185");
    case 5:
        return (bit(s.networkFlags, 4) ? tr("IDS_185") : tr("IDS_186")) + (bit(s.networkFlags, 6) ? ",LTE" : "");
    case 6:
        return rowTemperature(s);
    case 7:
        return rowActivity(s);
    case 10: {
        if (s.year == 0)
            return tr("IDS_130");
        char buf[64];
        std::snprintf(buf, sizeof buf, " %04u-%02u-%02u %02u:%02u:%02u", s.year + 2000u, unsigned(s.month), unsigned(s.day),
                      unsigned(s.hour), unsigned(s.minute), unsigned(s.second));
        return buf;
    }
    default:
        return {};
    }
}

StatusView decodeStatus(const StatusRecord& s, const std::array<uint8_t, 8>& inputHardTypes)
{
    StatusView v;
    for (int n = 0; n < 8; ++n) {
        auto& cell = v.inputs[static_cast<size_t>(n)];
        if (inputHardTypes[static_cast<size_t>(n)] < 2) {
            // Alarm wins over active when both bits are set.
            cell.image = bit(s.inputAlarms, n) ? 2 : bit(s.inputs, n) ? 1 : 0;
        } else {
            cell.analog = true;
            // Rounding to one decimal comes first, then %.6g drops a trailing zero: 21.26 shows as
            // 21.3, 21.04 as 21.
            const double value = std::round(statusAnalogValue(s, n) * 10.0) / 10.0;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6g", value);
            cell.text = buf;
        }
    }
    for (int n = 0; n < 4; ++n)
        v.outputImages[static_cast<size_t>(n)] = bit(s.outputs, n) ? 1 : 0;
    for (int row = 0; row < kStatusRows; ++row)
        v.rows[static_cast<size_t>(row)] = statusRowText(s, row);
    v.row11Image = bit(s.indicators, 1) ? 5 : 4;
    v.row12Image = bit(s.indicators, 0) ? 5 : 4;
    v.signalLevel = statusSignalLevel(s);
    return v;
}

std::string netMonitorText(const uint8_t* report, size_t available, const std::string& dateTime)
{
    char text[300] = {};
    // The last byte of the buffer stays zero, so strlen below always finds an end; a zero byte
    // inside the report cuts it there.
    const size_t take = available < 299 ? available : 299;
    std::memcpy(text, report, take);
    const std::string all(text, std::strlen(text));
    const size_t start = all.find("+QENG:");
    if (start == std::string::npos)
        return {};
    std::string out;
    for (size_t i = start; i < all.size();) {
        if (all.compare(i, 3, "OK\r") == 0) {
            out += ' ';
            i += 3;
        } else {
            out += all[i++];
        }
    }
    return dateTime + ansiToUtf8(out);
}

std::string netMonitorTimestamp()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localTime(t, tm);
    char buf[64];
    std::strftime(buf, sizeof buf, " %x %X\r\n", &tm);
    return buf;
}

} // namespace arvel
