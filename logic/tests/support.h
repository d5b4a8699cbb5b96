// Helpers of the logic tests: headless runs on virtual time.
#pragma once

#include "logic/headless.h"
#include "logic/interpreter.h"
#include "logic/stepcontrol.h"
#include "logic/wordlists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace arvel::logic::test {

// Scripts in the tests are written with "\n"; the language ends lines with CR.
inline std::string cr(std::string s)
{
    for (char& c : s)
        if (c == '\n')
            c = '\r';
    return s;
}

// The word lists of the program's data folder.
inline WordLists realLists()
{
    WordListsLoad load = loadWordLists(ARVEL_DATA_DIR);
    // EXPECT_TRUE marks the test as failed but does not end it, so the lists are returned even
    // after a failed load.
    EXPECT_TRUE(load.ok());
    return load.lists;
}

// The braces initialise the whole struct before each timer is set to mode 5, so no field is left
// undefined.
inline TimrStruct calendarOff()
{
    TimrStruct t{};
    for (auto& e : t.timers)
        e.mode = 5;
    return t;
}

// Bundles one interpreter with the state, virtual time and step control it is built on. Members
// are destroyed in reverse order, so the interpreter goes first and sim last; keep that order when
// adding members.
struct ScriptRun {
    SimulatorState sim;
    RunResult result;
    std::unique_ptr<VirtualTime> time;
    std::unique_ptr<UnpacedStepControl> steps;
    std::unique_ptr<Interpreter> interpreter;

    explicit ScriptRun(uint64_t stepBudget = 200, uint64_t statementLimit = 1'000'000)
    {
        sim.setTimerCount(kTimerCount);
        // A fixed start makes the results repeatable. The weekday is set by hand, so a change of
        // date needs a matching change here.
        LocalDateTime start;
        start.year = 2024;
        start.month = 5;
        start.day = 6;
        start.hour = 12;
        start.weekday = 1;
        time = std::make_unique<VirtualTime>(sim, start);
        steps = std::make_unique<UnpacedStepControl>(*time, stepBudget);
        interpreter = std::make_unique<Interpreter>(sim, *steps, *time);
        interpreter->setStatementLimit(statementLimit);
    }
    ScriptRun& go(const std::string& script)
    {
        result = interpreter->run(cr(script));
        interpreter->publishDisplay();
        return *this;
    }
    // -999999 means that the interpreter has no value for the name; a script that stores this very
    // number looks the same.
    int32_t g(const char* name) const { return interpreter->globalValue(name).value_or(-999999); }
    // Gives -1 for a run without an error, because 0 is itself an error index, the syntax error.
    int error() const { return result.end == RunResult::End::Error ? result.errorIndex : -1; }
};

} // namespace arvel::logic::test
