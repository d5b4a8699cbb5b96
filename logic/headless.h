// Headless runs of a script (the command line and tests): the simulator state
// set up from "NAME=VALUE" settings, an unpaced run with a step budget on
// virtual time, and the state printed as text.
#pragma once

#include "logic/interpreter.h"
#include "logic/simstate.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::logic {

// A script file's text as the module would store it: lines split at CR LF, LF
// or CR, each cut to 255 characters, ended by CR, 2047 characters at most.
std::string scriptFromFile(std::string_view fileText, bool* cut = nullptr);

// Applies one "NAME=VALUE" setting: I1-I8 and O1-O4 (check boxes), aiv1, aiv2,
// tv, sec, fcd, uzv, nlv (analog rows) and the user's environment flags (tla
// ... al). Returns an empty string, or what is wrong with it.
std::string applySetting(SimulatorState& sim, std::string_view setting);
// Applies a comma-separated list of settings; stops at the first bad one.
std::string applySettings(SimulatorState& sim, std::string_view settings);

struct HeadlessOptions {
    // Step budget (0: none). It bounds the step checks and, as well, the statements of
    // every nesting level: loops nested in loops make no step checks, yet must end.
    uint64_t steps = 1000;
    uint64_t statementLimit = 50'000'000;   // statements in all blocks (0: none)
    LocalDateTime start{};                  // the clock at the start of the run
    std::function<void(Interpreter&, uint64_t step)> onStep;
    // Wall-clock limit of the run (0: none); when it passes the run is stopped and
    // `timedOut` in the result's companion flag is set.
    std::chrono::milliseconds timeout{0};
    bool* timedOut = nullptr;
};

// Runs a script unpaced on virtual time. The simulator keeps the state the run left.
RunResult runHeadless(std::string_view script, SimulatorState& sim, const TimrStruct& calendar,
                      const HeadlessOptions& options);

// The state after a run, one item per line: "sms: ...", "outputs: ...",
// "markers: ...", "L: ...". SMS bytes are given as they are (the caller converts).
std::string formatState(const SimulatorView& v);
// "error 4 (not a variable) at line 3 near 'x'", or the way the run ended.
std::string describeEnd(const RunResult& r);

} // namespace arvel::logic
