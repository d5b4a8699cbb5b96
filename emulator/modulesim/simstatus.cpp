#include "modulesim_impl.h"

#include "config/localtime.h"

#include <cmath>

namespace arvel::sim {

std::tm ModuleSimulator::Impl::moduleTime() const
{
    const int64_t secs = clockBase + (clock->nowMs() - clockSetAt) / 1000;
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(secs);
    utcTime(t, tm);
    return tm;
}

void ModuleSimulator::Impl::setModuleTime(const std::tm& local)
{
    std::tm copy = local;
    clockBase = static_cast<int64_t>(fromUtc(copy));
    clockSetAt = clock->nowMs();
}

std::vector<uint8_t> ModuleSimulator::Impl::statusAnswer()
{
    std::lock_guard<std::mutex> g(m);
    StatusRecord s = liveStatus();
    if (keyFobId) {
        s.keyFobId = keyFobId;
        for (int b = 0; b < 4; ++b)
            s.keyFobButtons[b] = (keyFobButtons >> b) & 1;
        s.keyFobBattery = keyFobBattery ? 1 : 0;
        std::strncpy(s.keyFobText, "pilot", sizeof s.keyFobText - 1);
        keyFobId = 0;  // reported once
    }
    std::vector<uint8_t> out(sizeof s);
    std::memcpy(out.data(), &s, sizeof s);
    if (netMonitor) {
        const char* report =
            "AT+QENG=\"servingcell\"\r\r\n+QENG: \"servingcell\",\"NOCONN\",\"LTE\",\"FDD\",260,01,1A2B3C4,123,1300,3,5,5,"
            "75A1,-95,-11,-64,12,28\r\nOK\r";
        out.resize(kNetMonitorOffset, 0);
        out.insert(out.end(), report, report + std::strlen(report) + 1);
    }
    return out;
}

// The status record without a key fob reading (caller holds the lock).
StatusRecord ModuleSimulator::Impl::liveStatus() const
{
    StatusRecord s{};
    const double t = static_cast<double>(clock->nowMs() - startedMs) / 1000.0;
    // Input 1 toggles every 5 s; input 3 sits in alarm for 2 s of every 30.
    s.inputs = static_cast<uint8_t>((static_cast<int64_t>(t / 5) % 2 ? 0x01 : 0x00) | 0x10);
    s.inputAlarms = static_cast<uint8_t>(std::fmod(t, 30.0) < 2.0 ? 0x04 : 0x00);
    s.outputs = outputs;
    std::memcpy(s.failures, failures, 3);
    if (wholeImageOnly)
        s.failures[1] |= 0x40;
    s.indicators = 0x01;
    s.analog7 = static_cast<float>(4.2 + 0.3 * std::sin(t / 7.0));
    s.analog8 = static_cast<float>(11.8 + 0.2 * std::cos(t / 11.0));
    s.temperature = static_cast<float>(21.5 + 1.5 * std::sin(t / 60.0));
    // Modem ready (voice messages accepted) and logged in; still starting otherwise.
    s.moduleFlags = modemReady ? 0x03 : 0x00;
    s.networkFlags = 0x10 | 0x40 | (netMonitor ? 0x80 : 0);
    s.signal = 0x05;
    s.signalFigure = -71;
    std::strncpy(s.operatorText, "Plus", sizeof s.operatorText - 1);
    s.supplyMillivolts = static_cast<uint16_t>(12340 + static_cast<int>(30 * std::sin(t / 13.0)));
    s.flags68 = static_cast<uint8_t>((radio ? 0x20 : 0) | (learning ? 0x40 : 0));
    const std::tm tm = moduleTime();
    s.year = static_cast<uint8_t>(tm.tm_year + 1900 - 2000);
    s.month = static_cast<uint8_t>(tm.tm_mon + 1);
    s.day = static_cast<uint8_t>(tm.tm_mday);
    s.hour = static_cast<uint8_t>(tm.tm_hour);
    s.minute = static_cast<uint8_t>(tm.tm_min);
    s.second = static_cast<uint8_t>(tm.tm_sec);
    s.humidity = static_cast<uint8_t>(45 + static_cast<int>(5 * std::sin(t / 45.0)));
    return s;
}

} // namespace arvel::sim
