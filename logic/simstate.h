// The logic simulator's state: simulated inputs, output boxes and output
// states, environment flags, analog values, the SMS line, the values the
// display shows (L1-L8, M1-M16), the ten timer records and the elapsed-time
// counter. The interpreter thread and the 100 ms tick (and the window that
// shows it) share it; every access goes through one lock.
#pragma once

#include "logic/timers.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace arvel::logic {

constexpr int kSimInputs = 8;
constexpr int kSimOutputs = 4;
constexpr int kEnvFlags = 18;
constexpr int kAnalogRows = 7;
constexpr int kLValues = 8;
constexpr int kMarkers = 16;

// Names of the environment flags, in table order (rows 1-18 of "Flagi").
extern const std::array<const char*, kEnvFlags> kEnvFlagNames;
// Names of the analog rows: "aiv1", "aiv2", "tv", "sec", "fcd", "uzv", "nlv".
extern const std::array<const char*, kAnalogRows> kAnalogNames;
// Index 0-17 of an environment flag name, or -1.
int envFlagIndex(std::string_view lowerName);

struct SimulatorView {
    std::array<uint8_t, kSimInputs> inputs{};       // check boxes of "I1-I24"
    std::array<uint8_t, kSimOutputs> outputBoxes{}; // check boxes of "O1-O4", set by the user
    std::array<uint8_t, kSimOutputs> outputs{};     // output states set by the script
    std::array<uint8_t, kSimOutputs> outputsShown{}; // the states the lamps last showed
    std::array<uint8_t, kEnvFlags> flags{};         // rows 1-4 from gbenv, 5-18 the user's boxes
    std::array<int32_t, kAnalogRows> analog{};
    std::array<std::optional<int32_t>, kLValues> lValues{};  // empty when the script has no such global
    std::array<std::optional<bool>, kMarkers> markers{};
    std::string sms;                                 // the line under "Sms:" (the script's bytes)
    std::array<TimerState, kTimerCount> timers{};
    int timerCount = 0;                              // timers that the tick counts down
    uint32_t elapsedTicks = 0;                       // ticks of 100 ms since the start
};

class SimulatorState {
public:
    SimulatorView view() const;

    // ---- the user's side ----
    // Out-of-range rows are ignored. Returns false when nothing was set.
    bool setInput(int n, bool on);
    bool setOutputBox(int n, bool on);
    bool setUserFlag(int row, bool on);           // rows 5-18
    bool setAnalog(int row, int32_t value);       // rows 1-7, clamped to the row's range
    void setTimerCount(int count);                // clamped to 0-10
    // Start of a simulation: timer states cleared, elapsed-time counter 0, SMS line empty.
    void beginSimulation();

    // The 100 ms tick: counts down the first timerCount timers, then the clock.
    void tick(uint64_t ticks = 1);
    // Display refresh of the output lamps: copies the output states into the
    // shown states and returns a bit mask of the outputs that changed.
    unsigned refreshOutputLamps();

    // ---- the interpreter's side ----
    int32_t input(int32_t n) const;               // geti: 0 outside rows 1-8
    int32_t analog(int32_t row) const;            // getai / gett: 0 outside rows 1-7
    int32_t readOutputBox(int32_t n);             // geto: also becomes output state n
    void setOutput(int32_t n, int32_t value);     // seto
    void setSms(std::string text);
    int32_t runTimer(TimerKind kind, int32_t k, int32_t in, int32_t rst, int32_t seconds, uint32_t nowSecondOfDay);
    // gbenv: writes rows 1-4 and returns all 18 flags.
    std::array<uint8_t, kEnvFlags> refreshFlags(const std::array<uint8_t, 4>& calendar);
    void setDisplay(const std::array<std::optional<int32_t>, kLValues>& l,
                    const std::array<std::optional<bool>, kMarkers>& m);

private:
    mutable std::mutex mutex_;
    SimulatorView v_;
};

} // namespace arvel::logic
