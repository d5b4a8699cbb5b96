/*
 * Holds one record of the simulated device and gives locked access to it. Rows and outputs arrive
 * counted from one, are checked against their table and only then turned into an index; a bad one
 * is refused by the setters and read as 0. An output travels in two stages: setOutput or
 * readOutputBox writes the state, and refreshOutputLamps later copies it to what the lamps show.
 * The mutex is not recursive, so no method here may call another locking method of the same
 * object.
 */
#include "logic/simstate.h"

#include <algorithm>
#include <cstring>

namespace arvel::logic {

const std::array<const char*, kEnvFlags> kEnvFlagNames = {
    "tk1", "tk2", "tk3", "tk4", "tla", "tha", "tlb", "thb", "ac",
    "bf", "aia1", "aia2", "aib1", "aib2", "log", "jmg", "as", "al",
};

const std::array<const char*, kAnalogRows> kAnalogNames = {"aiv1", "aiv2", "tv", "sec", "fcd", "uzv", "nlv"};

// Compares exactly, so the caller must pass lower case: "ac" gives 8, "AC" gives -1.
int envFlagIndex(std::string_view lowerName)
{
    for (int i = 0; i < kEnvFlags; ++i)
        if (lowerName == kEnvFlagNames[static_cast<size_t>(i)])
            return i;
    return -1;
}

namespace {
// The index n - 1 may be formed only after this check. For the 8 inputs, 1 and 8 pass while 0 and
// 9 fail.
template <typename T, size_t N>
bool inRange(const std::array<T, N>&, int64_t oneBased)
{
    return oneBased >= 1 && oneBased <= static_cast<int64_t>(N);
}
} // namespace

SimulatorView SimulatorState::view() const
{
    // The copy is finished before the lock is released, so a reader gets values that belong
    // together and can use them without locking.
    std::lock_guard lock(mutex_);
    return v_;
}

bool SimulatorState::setInput(int n, bool on)
{
    std::lock_guard lock(mutex_);
    if (!inRange(v_.inputs, n))
        return false;
    v_.inputs[static_cast<size_t>(n - 1)] = on;
    return true;
}

bool SimulatorState::setOutputBox(int n, bool on)
{
    std::lock_guard lock(mutex_);
    if (!inRange(v_.outputBoxes, n))
        return false;
    v_.outputBoxes[static_cast<size_t>(n - 1)] = on;
    return true;
}

bool SimulatorState::setUserFlag(int row, bool on)
{
    std::lock_guard lock(mutex_);
    // Rows 1-4 are refused because refreshFlags overwrites them from the calendar.
    if (row < 5 || row > kEnvFlags)
        return false;
    v_.flags[static_cast<size_t>(row - 1)] = on;
    return true;
}

bool SimulatorState::setAnalog(int row, int32_t value)
{
    std::lock_guard lock(mutex_);
    if (!inRange(v_.analog, row))
        return false;
    // Rows 1 and 2 share one range, so -20000 is stored as -10000; rows 4-7 are stored as given.
    if (row <= 2)
        value = std::clamp(value, -10000, 10000);
    else if (row == 3)
        value = std::clamp(value, -55, 120);
    v_.analog[static_cast<size_t>(row - 1)] = value;
    return true;
}

void SimulatorState::setTimerCount(int count)
{
    std::lock_guard lock(mutex_);
    v_.timerCount = std::clamp(count, 0, kTimerCount);
}

void SimulatorState::beginSimulation()
{
    std::lock_guard lock(mutex_);
    // Clears all the records, including those past timerCount. Inputs, boxes, flags, analog values
    // and outputs survive a new start.
    for (auto& t : v_.timers)
        t = TimerState{};
    v_.elapsedTicks = 0;
    v_.sms.clear();
}

void SimulatorState::tick(uint64_t ticks)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < v_.timerCount; ++i)
        tickTimer(v_.timers[static_cast<size_t>(i)], ticks);
    // Saturates: years of virtual time in endless long waits must not wrap to zero.
    const uint64_t total = static_cast<uint64_t>(v_.elapsedTicks) + ticks;
    v_.elapsedTicks = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

unsigned SimulatorState::refreshOutputLamps()
{
    std::lock_guard lock(mutex_);
    unsigned changed = 0;
    for (size_t i = 0; i < v_.outputs.size(); ++i) {
        if (v_.outputs[i] != v_.outputsShown[i]) {
            v_.outputsShown[i] = v_.outputs[i];
            // Bit i stands for output i + 1, so a change of outputs 1 and 3 gives 5. A second call
            // with no write between gives 0.
            changed |= 1u << i;
        }
    }
    return changed;
}

int32_t SimulatorState::input(int32_t n) const
{
    std::lock_guard lock(mutex_);
    return inRange(v_.inputs, n) ? v_.inputs[static_cast<size_t>(n - 1)] : 0;
}

int32_t SimulatorState::analog(int32_t row) const
{
    std::lock_guard lock(mutex_);
    return inRange(v_.analog, row) ? v_.analog[static_cast<size_t>(row - 1)] : 0;
}

int32_t SimulatorState::readOutputBox(int32_t n)
{
    std::lock_guard lock(mutex_);
    if (!inRange(v_.outputBoxes, n))
        return 0;
    // The check on outputBoxes also covers the write to outputs, as both arrays have kSimOutputs
    // elements.
    const uint8_t on = v_.outputBoxes[static_cast<size_t>(n - 1)];
    v_.outputs[static_cast<size_t>(n - 1)] = on;
    return on;
}

void SimulatorState::setOutput(int32_t n, int32_t value)
{
    std::lock_guard lock(mutex_);
    // Stores 0 or 1, so that going from 5 to 7 is no change for the lamps.
    if (inRange(v_.outputs, n))
        v_.outputs[static_cast<size_t>(n - 1)] = value != 0;
}

void SimulatorState::setSms(std::string text)
{
    std::lock_guard lock(mutex_);
    v_.sms = std::move(text);
}

int32_t SimulatorState::runTimer(TimerKind kind, int32_t k, int32_t in, int32_t rst, int32_t seconds,
                                 uint32_t nowSecondOfDay)
{
    std::lock_guard lock(mutex_);
    // Unlike the rows above, k counts from zero: 0-9 are valid.
    if (k < 0 || k >= kTimerCount)
        return 0;
    // The qualifier selects the free function; the plain name would find this member. The lock is
    // held throughout, so a tick cannot alter the record midway.
    return logic::runTimer(kind, v_.timers[static_cast<size_t>(k)], in, rst, seconds, nowSecondOfDay);
}

std::array<uint8_t, kEnvFlags> SimulatorState::refreshFlags(const std::array<uint8_t, 4>& calendar)
{
    std::lock_guard lock(mutex_);
    // Writing and returning under one lock gives the caller the new calendar rows and the user's
    // rows from the same moment.
    std::copy(calendar.begin(), calendar.end(), v_.flags.begin());
    return v_.flags;
}

void SimulatorState::setDisplay(const std::array<std::optional<int32_t>, kLValues>& l,
                                const std::array<std::optional<bool>, kMarkers>& m)
{
    std::lock_guard lock(mutex_);
    v_.lValues = l;
    v_.markers = m;
}

} // namespace arvel::logic
