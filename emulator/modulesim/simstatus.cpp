#include "simstatus.h"

#include "platform/localtime.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace arvel::sim {

SimStatus::SimStatus(SimContext& sim) : sim_(sim) {}

void SimStatus::start()
{
    startedMs_ = sim_.clock->nowMs();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localTime(now, tm);
    setModuleTime(tm);
}

std::tm SimStatus::moduleTime() const
{
    const int64_t secs = clockBase_ + (sim_.clock->nowMs() - clockSetAt_) / 1000;
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(secs);
    utcTime(t, tm);
    return tm;
}

void SimStatus::setModuleTime(const std::tm& local)
{
    std::tm copy = local;
    clockBase_ = static_cast<int64_t>(fromUtc(copy));
    clockSetAt_ = sim_.clock->nowMs();
}

void SimStatus::answer()
{
    std::vector<uint8_t> out;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        ++sim_.stats.statusRequests;
        StatusRecord s = live();
        if (keyFobId_) {
            s.keyFobId = keyFobId_;
            for (int b = 0; b < 4; ++b)
                s.keyFobButtons[b] = (keyFobButtons_ >> b) & 1;
            s.keyFobBattery = keyFobBattery_ ? 1 : 0;
            std::strncpy(s.keyFobText, "pilot", sizeof s.keyFobText - 1);
            keyFobId_ = 0;  // reported once
        }
        out.resize(sizeof s);
        std::memcpy(out.data(), &s, sizeof s);
        if (netMonitor_) {
            const char* report =
                "AT+QENG=\"servingcell\"\r\r\n+QENG: \"servingcell\",\"NOCONN\",\"LTE\",\"FDD\",260,01,1A2B3C4,123,1300,3,5,5,"
                "75A1,-95,-11,-64,12,28\r\nOK\r";
            out.resize(kNetMonitorOffset, 0);
            out.insert(out.end(), report, report + std::strlen(report) + 1);
        }
    }
    sendBlock(sim_.link, out.data(), out.size());
}

StatusRecord SimStatus::live() const
{
    StatusRecord s{};
    const double t = static_cast<double>(sim_.clock->nowMs() - startedMs_) / 1000.0;
    // Input 1 toggles every 5 s; input 3 sits in alarm for 2 s of every 30.
    s.inputs = static_cast<uint8_t>((static_cast<int64_t>(t / 5) % 2 ? 0x01 : 0x00) | 0x10);
    s.inputAlarms = static_cast<uint8_t>(std::fmod(t, 30.0) < 2.0 ? 0x04 : 0x00);
    s.outputs = outputs_;
    std::memcpy(s.failures, failures_, 3);
    if (wholeImageOnly)
        s.failures[1] |= 0x40;
    s.indicators = 0x01;
    s.analog7 = static_cast<float>(4.2 + 0.3 * std::sin(t / 7.0));
    s.analog8 = static_cast<float>(11.8 + 0.2 * std::cos(t / 11.0));
    s.temperature = static_cast<float>(21.5 + 1.5 * std::sin(t / 60.0));
    // Modem ready (voice messages accepted) and logged in; still starting otherwise.
    s.moduleFlags = modemReady ? 0x03 : 0x00;
    s.networkFlags = 0x10 | 0x40 | (netMonitor_ ? 0x80 : 0);
    s.signal = 0x05;
    s.signalFigure = -71;
    std::strncpy(s.operatorText, "Plus", sizeof s.operatorText - 1);
    s.supplyMillivolts = static_cast<uint16_t>(12340 + static_cast<int>(30 * std::sin(t / 13.0)));
    s.flags68 = static_cast<uint8_t>((radio ? 0x20 : 0) | (learning_ ? 0x40 : 0));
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

void SimStatus::setClock(const uint8_t* cmd)
{
    std::tm tm{};
    tm.tm_year = cmd[1] + 100;
    tm.tm_mon = cmd[2] - 1;
    tm.tm_mday = cmd[3];
    tm.tm_hour = cmd[4];
    tm.tm_min = cmd[5];
    tm.tm_sec = cmd[6];
    {
        std::lock_guard<std::mutex> g(sim_.m);
        setModuleTime(tm);
        ++sim_.stats.clockSets;
    }
    sim_.ack(1);
}

void SimStatus::setNetMonitor(bool on)
{
    {
        std::lock_guard<std::mutex> g(sim_.m);
        netMonitor_ = on;
    }
    sim_.ack(1);
}

void SimStatus::switchOutput(int n, bool on)
{
    std::lock_guard<std::mutex> g(sim_.m);
    if (n >= 0 && n < 4) {
        if (on)
            outputs_ = static_cast<uint8_t>(outputs_ | 1 << n);
        else
            outputs_ = static_cast<uint8_t>(outputs_ & ~(1 << n));
    }
}

void SimStatus::learnKeyFobs(bool on)
{
    std::lock_guard<std::mutex> g(sim_.m);
    learning_ = on;
}

void SimStatus::selfTest(bool wholeTest)
{
    bool failure;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        failure = failures_[0] || failures_[1] || failures_[2];
    }
    std::string report = wholeTest
                             ? std::string("Modem: OK\r\nKarta SIM: OK\r\nZasilanie: 12.3V\r\n") +
                                   (failure ? "Wyjscia: blad\r\n" : "Wyjscia: OK\r\n")
                             : "I1: 2.2k I2: 2.2k I3: open I4: 2.2k I5: 2.2k I6: 2.2k I7: 4.7k I8: 4.7k\r\nCzujnik: 12.1V\r\n";
    sendBlock(sim_.link, reinterpret_cast<const uint8_t*>(report.c_str()), report.size() + 1);
}

void SimStatus::restart()
{
    std::lock_guard<std::mutex> g(sim_.m);
    ++sim_.stats.restarts;
    outputs_ = 0;
    netMonitor_ = false;
    learning_ = false;
}

void SimStatus::setFailures(uint8_t f0, uint8_t f1, uint8_t f2)
{
    std::lock_guard<std::mutex> g(sim_.m);
    failures_[0] = f0;
    failures_[1] = f1;
    failures_[2] = f2;
}

void SimStatus::pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow)
{
    std::lock_guard<std::mutex> g(sim_.m);
    keyFobId_ = id;
    keyFobButtons_ = buttons;
    keyFobBattery_ = batteryLow;
}

uint8_t SimStatus::outputs() const
{
    std::lock_guard<std::mutex> g(sim_.m);
    return outputs_;
}

} // namespace arvel::sim
