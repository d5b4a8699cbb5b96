/*
 * Drives small scripts to their end on virtual time and checks how the run is reported. Settings
 * text goes into a SimulatorState and is read back through its view. The run tests then pass a
 * script, a state and HeadlessOptions to runHeadless, and the RunResult says whether the budget,
 * an error or a stop ended it. Texts from describeEnd follow the language set for the whole
 * process, so the test that compares them sets it first.
 */
#include "support.h"

#include "translation/translations.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace arvel;
using namespace arvel::logic;
using namespace arvel::logic::test;

TEST(Headless, SettingsAndScriptFiles)
{
    SimulatorState sim;
    // Names count from 1 and the view's arrays from 0: I1 lands in inputs[0], O2 in
    // outputBoxes[1]. tv shares the analog array, at index 2.
    EXPECT_EQ(applySettings(sim, "I1=1,aiv1=250,O2=1,tv=500,ac=1"), "");
    const SimulatorView v = sim.view();
    EXPECT_EQ(v.inputs[0], 1);
    EXPECT_EQ(v.analog[0], 250);
    EXPECT_EQ(v.analog[2], 120);  // clamped
    EXPECT_EQ(v.outputBoxes[1], 1);
    EXPECT_EQ(v.flags[8], 1);
    EXPECT_NE(applySettings(sim, "I9=1"), "");
    EXPECT_NE(applySettings(sim, "tk1=1"), "");
    EXPECT_NE(applySettings(sim, "I1=x"), "");
    EXPECT_NE(applySettings(sim, "I1"), "");
    bool cut = true;
    // CRLF, LF and CR each become one CR, and the last line gets one although the input ends
    // without it.
    EXPECT_EQ(scriptFromFile("a;\r\nb;\nc;\rd;", &cut), "a;\rb;\rc;\rd;\r");
    EXPECT_FALSE(cut);
    std::string lines;
    // 30 lines of 301 characters make 9030, far over the 2047 that are kept.
    for (int i = 0; i < 30; ++i)
        lines += std::string(300, 'x') + "\n";
    EXPECT_EQ(scriptFromFile(lines, &cut).size(), 2047u);
    EXPECT_TRUE(cut);
}

TEST(Headless, RunReportsItsEnd)
{
    setLanguage(LangEnglish);
    SimulatorState sim;
    HeadlessOptions o;
    o.steps = 10;
    RunResult r = runHeadless(cr("int a;\nmain(){\nwhile(1){ a = a + 1; };\n};\n"), sim, calendarOff(), o);
    // The loop never ends by itself, so only the budget of 10 steps can finish this run.
    EXPECT_EQ(r.end, RunResult::End::BudgetUsedUp);
    EXPECT_NE(describeEnd(r).find("budget"), std::string::npos);
    r = runHeadless(cr("main(){\nb = 1;\n};\n"), sim, calendarOff(), o);
    EXPECT_EQ(describeEnd(r), "error 4 (not a variable) at line 2 near 'b'");
    // Said in the program's language, the error's name too.
    setLanguage(LangGerman);
    EXPECT_EQ(describeEnd(r), "Fehler 4 (keine Variable) in Zeile 2 bei 'b'");
    // The language outlives the test; without this line later tests in the same process would get
    // German texts.
    setLanguage(LangPolish);
}

TEST(Headless, BudgetBoundsEveryNestingLevelAndLongWaitsJumpTheClock)
{
    SimulatorState sim;
    sim.setTimerCount(kTimerCount);
    HeadlessOptions o;
    o.steps = 1000;
    // Loops nested in loops make no step checks; the budget still ends them.
    RunResult r = runHeadless(cr("int a;\nmain(){\nwhile(1){ while(1){ while(1){ a = a + 1; } } };\n};\n"), sim,
                              calendarOff(), o);
    EXPECT_EQ(r.end, RunResult::End::BudgetUsedUp);
    EXPECT_LE(r.statements, 1001u);

    // The longest wait, over and over: each jumps virtual time in one pass, and a
    // timer started before it has run out afterwards.
    o.steps = 100'000;
    r = runHeadless(cr("int m1;\nmain(){\nwhile(1){ m1 = tond(0, 1, 0, 5); wait(2147483647); };\n};\n"), sim,
                    calendarOff(), o);
    EXPECT_EQ(r.end, RunResult::End::BudgetUsedUp) << describeEnd(r);
    // 2147483647 / 100 is 21474836 whole ticks, so the clock has passed at least one complete
    // wait.
    EXPECT_GE(sim.view().elapsedTicks, 21'474'836u);
}

TEST(Headless, WallClockLimitStopsARun)
{
    SimulatorState sim;
    HeadlessOptions o;
    // With 0 neither the steps nor the statements are limited, which leaves the 50 ms timeout as
    // the only way out of the loop.
    o.steps = 0;
    o.statementLimit = 0;
    o.timeout = std::chrono::milliseconds(50);
    bool timedOut = false;
    o.timedOut = &timedOut;
    const RunResult r = runHeadless(cr("int a;\nmain(){\nwhile(1){ while(1){ a = a + 1; } };\n};\n"), sim,
                                    calendarOff(), o);
    EXPECT_EQ(r.end, RunResult::End::Stopped);
    EXPECT_TRUE(timedOut);
    // A run that ends by itself is not marked.
    o.steps = 10;
    // Preset to true, so the check below proves that runHeadless itself clears the flag.
    timedOut = true;
    runHeadless(cr("int a;\nmain(){\na = 1;\n};\n"), sim, calendarOff(), o);
    EXPECT_FALSE(timedOut);
}
