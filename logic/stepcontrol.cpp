/*
 * Decides after each script step whether the run may go on, and how time passes meanwhile. The
 * paced control sleeps, publishes the display and calls back; the unpaced one only advances
 * VirtualTime, which ticks the simulator.
 */
#include "logic/stepcontrol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace arvel::logic {

void SystemSleeper::sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

PacedStepControl::PacedStepControl(SimulatorState& sim, Sleeper& sleeper, std::function<void()> refreshed,
                                   uint64_t budget)
    : sim_(sim), sleeper_(sleeper), refreshed_(std::move(refreshed)), budget_(budget)
{
}

bool PacedStepControl::step(Interpreter& interpreter)
{
    // Tested before counting: a budget of 5 allows five steps and refuses the sixth.
    if (budget_ != 0 && count_ >= budget_)
        return false;
    ++count_;
    sleeper_.sleepMs(20);
    sleeper_.sleepMs(10);
    interpreter.publishDisplay();
    sim_.refreshOutputLamps();
    // Called last, so the listener finds the lamps already updated.
    if (refreshed_)
        refreshed_();
    return true;
}

void PacedStepControl::pause(int ms, const std::atomic<bool>& stop)
{
    // Long pauses are cut into slices so that a stop request is seen soon.
    while (ms > 0 && !stop.load(std::memory_order_relaxed)) {
        // A pause of 120 ms sleeps 50, 50 and 20.
        const int slice = std::min(ms, 50);
        sleeper_.sleepMs(slice);
        ms -= slice;
    }
}

VirtualTime::VirtualTime(SimulatorState& sim, const LocalDateTime& start)
    : sim_(sim), startSeconds_(civilSeconds(start))
{
}

LocalDateTime VirtualTime::now() const { return fromCivilSeconds(startSeconds_ + elapsedMs_ / 1000); }

void VirtualTime::advance(int64_t ms)
{
    if (ms <= 0)
        return;
    // Counts the 100 ms boundaries crossed, keeping the remainder: 90 + 30 = 120 gives one tick,
    // and the next 30 gives none.
    const int64_t before = elapsedMs_ / 100;
    elapsedMs_ += ms;
    if (elapsedMs_ / 100 > before)
        sim_.tick(static_cast<uint64_t>(elapsedMs_ / 100 - before));
}

UnpacedStepControl::UnpacedStepControl(VirtualTime& time, uint64_t budget, std::function<void(Interpreter&)> onStep)
    : time_(time), budget_(budget), onStep_(std::move(onStep))
{
}

bool UnpacedStepControl::step(Interpreter& interpreter)
{
    if (budget_ != 0 && count_ >= budget_)
        return false;
    ++count_;
    time_.advance(kStepMs);
    if (onStep_)
        onStep_(interpreter);
    return true;
}

// Nothing blocks here, so the stop flag is not consulted.
void UnpacedStepControl::pause(int ms, const std::atomic<bool>&) { time_.advance(ms); }

} // namespace arvel::logic
