// The module's live state as its status record reports it: inputs that change with time,
// outputs, failures, the key fob last heard, the clock, the network monitor; and the
// service commands that act on it or report on it (clock, outputs, key fob learning,
// self-test).
#pragma once

#include "simcontext.h"

#include "link/status.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <vector>

namespace arvel::sim {

class SimStatus {
public:
    explicit SimStatus(SimContext& sim);

    // At power-on: the inputs' time starts and the clock is the computer's.
    void start();

    // The commands, each answered on the link (outputs and learning: no answer).
    void answer();
    void setClock(const uint8_t* cmd);
    void setNetMonitor(bool on);
    void switchOutput(int n, bool on);
    void learnKeyFobs(bool on);
    void selfTest(bool wholeTest);  // else the inputs' resistances
    // What a restart (or the bootloader) clears.
    void restart();

    // The status record without a key fob reading (caller holds the lock).
    StatusRecord live() const;
    bool armed() const { return armed_; }   // caller holds the lock
    void setArmed(bool on) { armed_ = on; } // caller holds the lock

    // Each takes the lock.
    void setFailures(uint8_t f0, uint8_t f1, uint8_t f2);
    void pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow);
    uint8_t outputs() const;

    std::atomic<bool> wholeImageOnly{false};  // status byte 4 bit 6
    std::atomic<bool> radio{true};
    std::atomic<bool> modemReady{true};

private:
    std::tm moduleTime() const;
    void setModuleTime(const std::tm& local);

    SimContext& sim_;
    // guarded by sim_.m
    uint8_t outputs_ = 0;
    uint8_t failures_[3] = {0, 0, 0};
    uint32_t keyFobId_ = 0;
    uint8_t keyFobButtons_ = 0;
    bool keyFobBattery_ = false;
    bool learning_ = false;
    bool armed_ = false;
    bool netMonitor_ = false;
    int64_t clockBase_ = 0;   // module clock (seconds since 2000-01-01, local) at clockSetAt_
    int64_t clockSetAt_ = 0;  // clock ms when it was set
    int64_t startedMs_ = 0;
};

} // namespace arvel::sim
