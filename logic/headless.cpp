/*
 * Runs a script without pacing, for callers that need only the final state. Text from a file is
 * first normalised and settings are written into the simulator state; runHeadless then links that
 * state, virtual time, a step budget and an interpreter for one run. An optional watchdog thread
 * can stop the run after a wall-clock limit. The state left behind and the way the run ended can
 * afterwards be turned into text.
 */
#include "logic/headless.h"

#include "logic/stepcontrol.h"
#include "logic/wizard.h"

#include "translation/translations.h"

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace arvel::logic {

std::string scriptFromFile(std::string_view fileText, bool* cut)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < fileText.size()) {
        size_t end = fileText.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = fileText.size();
        // Empty lines are kept, so line numbers still match the file; a line break at the very end
        // adds no extra line.
        lines.emplace_back(fileText.substr(at, end - at));
        // CR LF is one line end; without this step its LF would produce an additional empty line.
        if (end + 1 < fileText.size() && fileText[end] == '\r' && fileText[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    return joinScriptLines(lines, cut);
}

// The name is tried as input, output, analog row and environment flag in turn. Nothing in `sim`
// changes unless both the form and the number are valid.
std::string applySetting(SimulatorState& sim, std::string_view setting)
{
    const size_t eq = setting.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return tr("script.set.form", {std::string(setting)});
    std::string name(setting.substr(0, eq));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string_view value = setting.substr(eq + 1);
    int32_t v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole value must be a number: "5x", an empty value and one too large for 32 bits are all
    // refused.
    if (r.ec != std::errc() || r.ptr != value.data() + value.size())
        return tr("script.set.number", {std::string(value), name});
    // Returns the 1-based number after the prefix, or 0 for no match, so it can serve directly as
    // a condition. "i0", "i1x" and numbers above `count` give 0 and go on to the later look-ups.
    auto index = [&](char prefix, int count) {
        if (name.size() < 2 || name[0] != prefix)
            return 0;
        int n = 0;
        const auto p = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        return p.ec == std::errc() && p.ptr == name.data() + name.size() && n >= 1 && n <= count ? n : 0;
    };
    if (const int n = index('i', kSimInputs)) {
        sim.setInput(n, v != 0);
        return {};
    }
    if (const int n = index('o', kSimOutputs)) {
        sim.setOutputBox(n, v != 0);
        return {};
    }
    for (int i = 0; i < kAnalogRows; ++i) {
        if (name == kAnalogNames[static_cast<size_t>(i)]) {
            sim.setAnalog(i + 1, v);
            return {};
        }
    }
    const int flag = envFlagIndex(name);
    // Flag indexes 0-3 are the calendar timers and cannot be set here. The setter counts from 1,
    // so index 4 is passed as 5.
    if (flag >= 4) {
        sim.setUserFlag(flag + 1, v != 0);
        return {};
    }
    if (flag >= 0)
        return tr("script.set.calendar", {name});
    return tr("script.set.unknown", {name});
}

// Settings before the first bad one stay applied. Empty items are skipped, so an empty list or a
// trailing comma is no error.
std::string applySettings(SimulatorState& sim, std::string_view settings)
{
    size_t at = 0;
    while (at <= settings.size()) {
        size_t end = settings.find(',', at);
        if (end == std::string_view::npos)
            end = settings.size();
        const std::string_view item = settings.substr(at, end - at);
        if (!item.empty())
            if (std::string err = applySetting(sim, item); !err.empty())
                return err;
        at = end + 1;
    }
    return {};
}

RunResult runHeadless(std::string_view script, SimulatorState& sim, const TimrStruct& calendar,
                      const HeadlessOptions& options)
{
    sim.beginSimulation();
    VirtualTime time(sim, options.start);
    // The callback is tested first because calling an empty std::function throws.
    UnpacedStepControl steps(time, options.steps, [&options](Interpreter& in) {
        if (options.onStep)
            options.onStep(in, in.stepsMade() + 1);
    });
    // Refers to `sim`, `steps` and `time`, which must therefore be declared before it and outlive
    // it.
    Interpreter interpreter(sim, steps, time);
    interpreter.setCalendarTimers(calendar);
    // The smaller of the two non-zero limits applies: 1000 steps and 50,000,000 statements give
    // 1000, while 0 steps leaves 50,000,000.
    uint64_t limit = options.statementLimit;
    if (options.steps != 0 && (limit == 0 || options.steps < limit))
        limit = options.steps;
    interpreter.setStatementLimit(limit);

    // The watchdog stops the run from its own thread when the wall-clock limit passes.
    std::mutex m;
    std::condition_variable cv;
    // Guarded by `m`; tells the watchdog that the run ended by itself.
    bool finished = false;
    std::atomic<bool> fired{false};
    std::thread watchdog;
    if (options.timeout.count() > 0)
        watchdog = std::thread([&] {
            std::unique_lock lock(m);
            // The predicate handles spurious wake-ups and a run that ended before the wait began.
            // The result is false only if the time passed with `finished` still unset.
            if (!cv.wait_for(lock, options.timeout, [&] { return finished; })) {
                fired = true;
                interpreter.requestStop();
            }
        });
    RunResult r = interpreter.run(script);
    if (watchdog.joinable()) {
        {
            // Setting the flag under the lock ensures that the watchdog cannot miss the
            // notification between testing it and going to sleep.
            std::lock_guard lock(m);
            finished = true;
        }
        cv.notify_all();
        // The thread uses local variables by reference, so it must have ended before this function
        // returns.
        watchdog.join();
    }
    // Tells that the limit passed, even if the script ended on its own at nearly the same moment.
    if (options.timedOut)
        *options.timedOut = fired.load();
    // Brings the script's last values into the simulator state, also after an error or a stop.
    interpreter.publishDisplay();
    sim.refreshOutputLamps();
    return r;
}

std::string formatState(const SimulatorView& v)
{
    std::string s = tr("script.state.sms") + " " + v.sms + "\n";
    s += tr("script.state.outputs");
    for (size_t i = 0; i < v.outputs.size(); ++i)
        s += " O" + std::to_string(i + 1) + "=" + std::to_string(v.outputs[i]);
    s += "\n" + tr("script.state.markers");
    // A marker without a value is shown as "-", and any non-zero value as 1; the L values below
    // keep their number.
    for (size_t i = 0; i < v.markers.size(); ++i)
        s += " M" + std::to_string(i + 1) + "=" + (v.markers[i] ? std::to_string(*v.markers[i] ? 1 : 0) : "-");
    s += "\nL:";
    for (size_t i = 0; i < v.lValues.size(); ++i)
        s += " L" + std::to_string(i + 1) + "=" + (v.lValues[i] ? std::to_string(*v.lValues[i]) : "-");
    // Integer division drops the remainder: 25 ticks print as 2.
    s += "\n" + tr("script.state.time", {std::to_string(v.elapsedTicks / 10)}) + "\n";
    return s;
}

// Error is the one case that leaves the switch; its message is built below, with the token added
// only if there is one.
std::string describeEnd(const RunResult& r)
{
    switch (r.end) {
    case RunResult::End::Returned:
        return trn("script.end.returned", static_cast<long long>(r.steps));
    case RunResult::End::Stopped:
        return trn("script.end.stopped", static_cast<long long>(r.steps));
    case RunResult::End::BudgetUsedUp:
        return trn("script.end.budget", static_cast<long long>(r.steps), {std::string(), std::to_string(r.statements)});
    case RunResult::End::Error:
        break;
    }
    std::string s = tr("script.end.error", {std::to_string(r.errorIndex), scriptErrorText(r.errorIndex),
                                            std::to_string(r.errorLine)});
    if (!r.errorToken.empty())
        s += " " + tr("script.end.near", {r.errorToken});
    return s;
}

} // namespace arvel::logic
