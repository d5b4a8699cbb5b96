// The two paces of a run: the simulator's (20 ms + 10 ms and a display refresh
// per step, on real or injected sleeps) and the headless one (no pauses, a step
// budget, and virtual time that drives the 100 ms tick so timers still work).
#pragma once

#include "logic/calendar.h"
#include "logic/interpreter.h"
#include "logic/simstate.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace arvel::logic {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(int ms) = 0;
};

class SystemSleeper final : public Sleeper {
public:
    void sleepMs(int ms) override;
};

// The simulator's pace. `refreshed` runs after every step's display refresh
// (the window hands it to its own thread). A budget of 0 means none.
class PacedStepControl final : public StepControl {
public:
    PacedStepControl(SimulatorState& sim, Sleeper& sleeper, std::function<void()> refreshed = {},
                     uint64_t budget = 0);
    bool step(Interpreter& interpreter) override;
    void pause(int ms, const std::atomic<bool>& stop) override;

private:
    SimulatorState& sim_;
    Sleeper& sleeper_;
    std::function<void()> refreshed_;
    uint64_t budget_;
    uint64_t count_ = 0;
};

// Simulated time: a start moment plus the milliseconds the run has "spent".
// Every 100 ms that pass tick the simulator once.
class VirtualTime final : public Clock {
public:
    VirtualTime(SimulatorState& sim, const LocalDateTime& start);
    LocalDateTime now() const override;
    void advance(int64_t ms);
    int64_t elapsedMs() const { return elapsedMs_; }

private:
    SimulatorState& sim_;
    int64_t startSeconds_;
    int64_t elapsedMs_ = 0;
};

// Headless pace: each step stands for the 30 ms the simulator would spend,
// `wait` advances virtual time by its pause, nothing sleeps.
class UnpacedStepControl final : public StepControl {
public:
    static constexpr int kStepMs = 30;
    UnpacedStepControl(VirtualTime& time, uint64_t budget, std::function<void(Interpreter&)> onStep = {});
    bool step(Interpreter& interpreter) override;
    void pause(int ms, const std::atomic<bool>& stop) override;
    bool budgetUsedUp() const { return budget_ != 0 && count_ >= budget_; }

private:
    VirtualTime& time_;
    uint64_t budget_;
    uint64_t count_ = 0;
    std::function<void(Interpreter&)> onStep_;
};

} // namespace arvel::logic
