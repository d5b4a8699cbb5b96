/*
 * Runs small scripts through the built-in calls and checks the results in script globals, the
 * simulator state or the error that ended the run. Most tests prepare the simulator first, then
 * call go, then read back, because the script sees only what was set before it started. Each table
 * case gets a new ScriptRun, so an error or a value from one case cannot leak into the next.
 */
#include "support.h"

#include <gtest/gtest.h>

using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// With a = 5 the third case shows 6. The mixed spellings of the name check that case does not
// matter, and the last case that a # inside quotes is plain text.
TEST(Builtins, SmsShowsTextValueOrBoth)
{
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"sms(\"Alarm \", 7 * 6);", "Alarm 42"},
        {"sms(\"Alarm\");", "Alarm"},
        {"Sms(a + 1);", "6"},
        {"SMS(\"# not a loop\");", "# not a loop"},
    };
    for (const auto& c : cases) {
        ScriptRun r;
        r.go(std::string("int a;\nmain(){\na = 5;\n") + c.call + "\n};\n");
        EXPECT_EQ(r.error(), -1) << c.call;
        EXPECT_EQ(r.sim.view().sms, c.line) << c.call;
    }
}

// Covers both sides of the range checks: geti(99) reads 0 and seto(9, 1) is ignored without ending
// the run. The value 5 given to seto is stored as 1.
TEST(Builtins, InputsAnalogsAndOutputs)
{
    ScriptRun r;
    r.sim.setInput(2, true);
    r.sim.setAnalog(1, 250);
    r.sim.setAnalog(2, -20000);  // clamped to the spin editor's range
    r.sim.setAnalog(3, 21);
    r.sim.setOutputBox(3, true);
    r.go("int a;\nint b;\nint c;\nint d;\nint e;\nint f;\nint g;\nint h;\n"
         "main(){\n"
         "a = geti(2);\nb = geti(1);\nc = getai(1);\nd = getai(2);\ne = gett(7);\nf = geto(3);\n"
         "g = geti(99);\nh = getai(3);\n"
         "seto(1, 5);\nseto(2, 0);\nseto(9, 1);\n"
         "};\n");
    // Stops the test here on failure, since the globals of a broken run would only add misleading
    // mismatches.
    ASSERT_EQ(r.error(), -1) << describeEnd(r.result);
    EXPECT_EQ(r.g("a"), 1);
    EXPECT_EQ(r.g("b"), 0);
    EXPECT_EQ(r.g("c"), 250);
    EXPECT_EQ(r.g("d"), -10000);
    EXPECT_EQ(r.g("e"), 21);  // gett reads "tv" whatever its argument
    EXPECT_EQ(r.g("f"), 1);
    EXPECT_EQ(r.g("g"), 0);   // outside the grid: 0
    // Row 3 holds 21, as e shows, yet getai gives 0 for it.
    EXPECT_EQ(r.g("h"), 0);
    const SimulatorView v = r.sim.view();
    EXPECT_EQ(v.outputs[0], 1);
    EXPECT_EQ(v.outputs[1], 0);
    EXPECT_EQ(v.outputs[2], 1);  // geto makes the box the output state
}

// The mask 1u is bit 0, output 1. The second refresh returns 0 because the first already copied
// the state into outputsShown.
TEST(Builtins, OutputLampsChangeAtTheNextRefresh)
{
    SimulatorState sim;
    sim.setOutput(1, 5);
    EXPECT_EQ(sim.refreshOutputLamps(), 1u);
    EXPECT_EQ(sim.view().outputsShown[0], 1);
    EXPECT_EQ(sim.refreshOutputLamps(), 0u);
    sim.setOutput(1, 0);
    EXPECT_EQ(sim.refreshOutputLamps(), 1u);
    EXPECT_EQ(sim.view().outputsShown[0], 0);
}

// The script sets bf to 5 first, so the final 0 proves that gbenv overwrites the global with its
// flag, which is off. The attempt on row 2 is refused by setUserFlag and must leave no trace in
// tk2.
TEST(Builtins, GbenvBindsGlobalsNamedAfterFlags)
{
    ScriptRun r;
    r.sim.setUserFlag(9, true);   // "ac"
    r.sim.setUserFlag(18, true);  // "al"
    r.sim.setUserFlag(2, true);   // rows 1-4 are not the user's
    r.go("int ac;\nint al;\nint bf;\nint tk2;\nint x;\nmain(){\nbf = 5;\ngbenv();\nx = ac + al;\n};\n");
    ASSERT_EQ(r.error(), -1) << describeEnd(r.result);
    EXPECT_EQ(r.g("ac"), 1);
    EXPECT_EQ(r.g("al"), 1);
    EXPECT_EQ(r.g("bf"), 0);
    EXPECT_EQ(r.g("tk2"), 0);
    EXPECT_EQ(r.g("x"), 2);
}

// The call stands on the third line of the script, after the declaration and the opening of main,
// hence the expected error line.
TEST(Builtins, ModuleOnlyCallsStopWithNotAVariable)
{
    for (const char* call : {"push(\"x\");", "ARM(1);", "disarm(1);", "armf(1);", "armn(1);", "print(\"x\");",
                             "a = geth(1);"}) {
        ScriptRun r;
        r.go(std::string("int a;\nmain(){\n") + call + "\n};\n");
        EXPECT_EQ(r.error(), ErrNotVariable) << call;
        EXPECT_EQ(r.result.errorLine, 3) << call;
    }
}

// A missing comma between arguments is reported as ErrQuoteExpected, while a missing or misplaced
// parenthesis gives ErrParenthesesExpected.
TEST(Builtins, PunctuationOfCalls)
{
    struct Case {
        const char* code;
        int error;
    } cases[] = {
        {"seto(1 1);", ErrQuoteExpected},
        {"a = tond(0, 1, 0 2);", ErrQuoteExpected},
        {"a = geti 1;", ErrParenthesesExpected},
        {"a = geti(1;", ErrParenthesesExpected},
        {"a = geti(1) + 1;", ErrSemicolonExpected},  // a built-in is the whole right-hand side
        {"gbenv(1);", ErrParenthesesExpected},
        {"sms(\"x\" 1);", ErrParenthesesExpected},
    };
    for (const auto& c : cases) {
        ScriptRun r;
        r.go(std::string("int a;\nmain(){\n") + c.code + "\n};\n");
        EXPECT_EQ(r.error(), c.error) << c.code;
    }
}

// The script's own geti would return 7; the 1 can only come from the simulated input.
TEST(Builtins, BuiltinsHideFunctionsOfTheSameName)
{
    ScriptRun r;
    r.sim.setInput(1, true);
    r.go("int a;\ngeti(int n){ return 7; }\nmain(){\na = geti(1);\n};\n");
    EXPECT_EQ(r.g("a"), 1);
}

TEST(Builtins, WaitPausesWithTenStepChecks)
{
    ScriptRun r;
    r.go("int a;\nmain(){\nwait(1000);\na = 1;\n};\n");
    ASSERT_EQ(r.error(), -1);
    // ten slices of 100 ms, each followed by a step check of 30 ms
    EXPECT_GE(r.time->elapsedMs(), 1300);
    // Leaves room for the few steps outside the wait: 1300 ms plus six steps of 30 ms is 1480, and
    // a seventh would exceed the limit.
    EXPECT_LT(r.time->elapsedMs(), 1500);
    EXPECT_GE(r.result.steps, 10u);
}

// The run ends inside the wait, so the assignment after it is not reached and a stays 0.
TEST(Builtins, WaitEndsWhenTheBudgetRunsOut)
{
    ScriptRun r(5);
    r.go("int a;\nmain(){\nwait(100000);\na = 1;\n};\n");
    EXPECT_EQ(r.result.end, RunResult::End::BudgetUsedUp);
    EXPECT_EQ(r.g("a"), 0);
}

// The loop has no exit of its own; only the error from geth, on the fifth line, ends it.
TEST(Builtins, GeneratedHumidityReadStopsTheRun)
{
    ScriptRun r;
    r.go("int hv;\nmain(){\nwhile(1){\ngbenv();\nhv=geth(1);\n};\n};\n");
    EXPECT_EQ(r.error(), ErrNotVariable);
    EXPECT_EQ(r.result.errorLine, 5);
}

} // namespace
