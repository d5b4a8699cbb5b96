/*
 * Checks the script text generated from rule tables, and runs some of the results in the
 * simulator. The helpers build a LogBinStruct from readable words, looking up each code in the
 * same word lists that the generator is given, so no list index is written into a test. gen() then
 * yields the text together with its issues and an incomplete mark, and these are checked
 * separately. Tests that run a script hand the unchanged text to ScriptRun and look at the
 * simulator's state or the script's variables afterwards.
 */
#include "support.h"

#include "logic/generator.h"
#include "logic/wizard.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arvel;
using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

const WordLists& lists()
{
    // Built once and shared, so the codes that row() stores and the lists that gen() decodes them
    // with always agree.
    static const WordLists l = realLists();
    return l;
}

// For comparing and for failure messages only. It works on a copy; the text that is run must keep
// its carriage returns, because the scanner ends a run at a line feed.
std::string readable(std::string s)
{
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    return s;
}

LogicFunctionRow row(const char* target, const char* function, std::initializer_list<const char*> args = {},
                     uint8_t slot = 0)
{
    LogicFunctionRow r{};
    // The lower bound keeps a negative index out of the narrowing cast, where -1 would turn into
    // 255.
    r.target = static_cast<uint8_t>(std::max(0, lists().results.indexOf(target)));
    r.function = static_cast<uint8_t>(std::max(0, lists().functions.indexOf(function)));
    int i = 0;
    // An empty string here means an unused cell and is stored as 0. It must not go through
    // argumentCode(), which takes an empty cell for the number 0 and gives 1000. Only the code is
    // kept, so a word that is free text is stored as 0 too.
    for (const char* a : args)
        r.args[i++] = *a ? argumentCode(a, lists().arguments).code : 0;
    r.textSlot = slot;
    return r;
}

// One unconditional rule ("Zawsze") with the given then-rows.
LogBinStruct alwaysRule(std::initializer_list<LogicFunctionRow> rows)
{
    // Everything not set below stays zero, which leaves the initial row and the else-row blank.
    LogBinStruct bin{};
    bin.initRowCount = 1;
    LogicRule& r = bin.rules[0];
    r.condCount = r.elseCount = 1;
    r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("Zawsze"));
    r.thenCount = static_cast<uint8_t>(rows.size());
    int i = 0;
    for (const auto& x : rows)
        r.thenRows[i++] = x;
    // Slots 1 and 2 hold the texts that a row picks with its slot argument; slot 0 stays empty, as
    // it is what rows without a text carry.
    std::strcpy(bin.textSlots[1], "Alarm");
    std::strcpy(bin.textSlots[2], "Fire #1 in hall");
    return bin;
}

// The defaults stand for one blank timer row and one rule. A test that fills more rules has to
// pass their number, as RisingEdgeCountsPresses does with 2.
GeneratedScript gen(const LogBinStruct& bin, std::vector<TimerRowCells> timers = {TimerRowCells{}}, int rules = 1)
{
    return generateScript(bin, lists(), timers, rules);
}

// A cell's code holds either a list index or a number moved away from zero by 1000: 250 becomes
// 1250 and -5 becomes -1005. That sets the limits for a 16-bit code: 31767 gives 32767 and -31768
// gives -32768, while 31768 would need 32768 and is out of range. The twenty-digit cell checks
// that a number too long to parse is also reported as out of range.
TEST(Generator, ArgumentCodes)
{
    struct Case {
        const char* cell;
        CellCode::Kind kind;
        int16_t code;
    } cases[] = {
        {"----", CellCode::Kind::Empty, 0},
        {"I1", CellCode::Kind::Name, static_cast<int16_t>(lists().arguments.indexOf("I1"))},
        {"-5", CellCode::Kind::Constant, -1005},
        {"", CellCode::Kind::Constant, 1000},  // an empty cell counts as 0
        {"250", CellCode::Kind::Constant, 1250},
        {"31767", CellCode::Kind::Constant, 32767},
        {"-31768", CellCode::Kind::Constant, -32768},
        {"31768", CellCode::Kind::OutOfRange, 0},
        {"99999999999999999999", CellCode::Kind::OutOfRange, 0},
        {"Alarm", CellCode::Kind::FreeText, 0},
        {"12ab", CellCode::Kind::FreeText, 0},
    };
    for (const auto& c : cases) {
        const CellCode got = argumentCode(c.cell, lists().arguments);
        EXPECT_EQ(got.kind, c.kind) << c.cell;
        EXPECT_EQ(got.code, c.code) << c.cell;
    }
    // Without "0" in the list, 0 is the constant code 1000 and reads back as "0".
    const WordList bare(std::vector<std::string>{"----", "I1"});
    // The way back from code to text. Code 0 reads as an empty cell even though the list has
    // "----" at that index.
    EXPECT_EQ(argumentCode("0", bare).code, 1000);
    EXPECT_EQ(argumentText(1000, bare), "0");
    EXPECT_EQ(argumentText(-1005, bare), "-5");
    EXPECT_EQ(argumentText(1, bare), "I1");
    EXPECT_EQ(argumentText(7, bare), "----");  // an index beyond the list
    EXPECT_EQ(argumentText(0, bare), "");
}

// Where a row stands: among the initial values, the then-rows or the else-rows of a rule.
enum class Place { Init, Then, Else };

// Puts one row in the chosen place of an otherwise small script whose single rule tests I1==1.
GeneratedScript genAt(Place place, const LogicFunctionRow& r)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    std::strcpy(bin.textSlots[1], "Alarm");
    LogicRule& rule = bin.rules[0];
    rule.condCount = rule.thenCount = rule.elseCount = 1;
    rule.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("I1"));
    rule.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf("=="));
    // The number 1, stored as 1000 + 1.
    rule.condValue[0] = 1001;
    switch (place) {
    case Place::Init: bin.initRows[0] = r; break;
    case Place::Then: rule.thenRows[0] = r; break;
    case Place::Else:
        // The then-branch gets a statement that none of the expected else texts occur in, so a
        // match cannot come from it.
        rule.thenRows[0] = row("M16", "=", {"1"});
        rule.elseRows[0] = r;
        break;
    }
    return gen(bin);
}

// Every function of both template lists, row kind by row kind: initial values and
// then-rows share one list, else-rows have their own.
TEST(Generator, RowTemplatesByRowKind)
{
    // One row with the text expected in each place. A refused row still produces its text; the
    // refusal shows only in the issues, so both are given for such a case.
    struct Case {
        LogicFunctionRow r;
        const char* thenRow;  // also the initial values
        const char* elseRow;
        bool thenRefused = false;
        bool elseRefused = false;
    } cases[] = {
        {row("M1", "NOT", {"I1"}), "M1=!I1;\r", "M1=!I1;\r"},
        {row("M1", "NOT"), "M1;\r", "M1;\r"},
        {row("M1", "AND", {"I1", "I2", "I3"}), "M1=I1&I2&I3;\r", "M1=I1&I2&I3;\r"},
        {row("M1", "AND", {"I1", "", "I3"}), "M1=I1&I3;\r", "M1=I1&I3;\r"},
        {row("M1", "OR", {"I1", "I2"}), "M1=I1|I2;\r", "M1=I1|I2;\r"},
        {row("M1", "NOR", {"I1", "I2"}), "M1=!(I1|I2);\r", "M1=!(I1|I2);\r"},
        {row("M1", "NAND", {"I1", "I2"}), "M1=!(I1&I2);\r", "M1=!(I1&I2);\r"},
        {row("M1", "XOR", {"I1", "I2"}), "M1=I1^I2;\r", "M1=I1^I2;\r"},
        {row("L1", "=", {"250"}), "L1=250;\r", "L1=250;\r"},
        {row("L1", "=", {"-5"}), "L1=-5;\r", "L1=-5;\r"},
        {row("L1", "=", {"aiv1"}), "L1=aiv1;\r", "L1=aiv1;\r"},
        // One argument, or all of their names, depending on the row kind.
        {row("", "WAIT", {"10", "I2"}), "WAIT(10);\r", "WAIT(10);\r"},
        {row("", "DISARM", {"I1", "I2"}), "DISARM(I1);\r", "DISARM(I1);\r"},
        {row("", "ARM", {"I1", "I2"}), "ARM(I1);\r", "ARM(I1,I2);\r"},
        {row("", "ARM", {"2"}), "ARM(2);\r", "ARM(2);\r", false, true},
        {row("", "ARMF", {"I1", "", "I3"}), "ARMF(I1,I3);\r", "ARMF(I1);\r"},
        {row("", "ARMN", {"I1", "I2"}), "ARMN(I1,I2);\r", "ARMN(I1);\r"},
        {row("", "ARMN", {"5"}), "ARMN(5);\r", "ARMN(5);\r", true, false},
        // A chosen target takes the call's result.
        {row("M2", "ARMF", {"I1", "I2"}), "M2=ARMF(I1,I2);\r", "M2=ARMF(I1);\r"},
        // The free text in quotes and the second argument.
        {row("", "SMS", {"", "2"}, 1), "SMS(\"Alarm\",2);\r", "SMS(\"Alarm\",2);\r"},
        {row("", "SMS", {}, 1), "SMS(\"Alarm\");\r", "SMS(\"Alarm\");\r"},
        {row("", "SMS", {"L1"}), "SMS(L1);\r", "SMS(L1);\r"},
        {row("", "PUSH", {"", "L2"}, 1), "PUSH(\"Alarm\",L2);\r", "PUSH(\"Alarm\",L2);\r"},
        {row("", "PRINT", {"", "I2"}, 1), "PRINT(I2);\r", "PRINT(\"Alarm\",I2);\r", true, false},
        {row("", "PRINT", {"I1", "L2"}), "PRINT(I1,L2);\r", "PRINT(I1,L2);\r"},
        // Arithmetic on the target; an else-row does not know the operators.
        {row("L1", "+", {"5"}), "L1=L1+5;\r", "L1+(5);\r", false, true},
        {row("L1", "-", {"L2"}), "L1=L1-L2;\r", "L1-(L2);\r"},
        {row("L2", "*", {"3"}), "L2=L2*3;\r", "L2*(3);\r", false, true},
        {row("L2", "/", {"L3"}), "L2=L2/L3;\r", "L2/(L3);\r"},
        {row("L2", "%", {"3"}), "L2=L2%3;\r", "L2%(3);\r", false, true},
    };
    for (const auto& c : cases) {
        for (Place place : {Place::Init, Place::Then, Place::Else}) {
            const bool isElse = place == Place::Else;
            // Initial values are compared with the then text, since the two share their templates.
            const char* want = isElse ? c.elseRow : c.thenRow;
            const GeneratedScript g = genAt(place, c.r);
            const std::string where = std::string(place == Place::Init ? "init " : isElse ? "else " : "then ") + want;
            // The expected text ends with the carriage return, so "ARM(I1);" cannot pass for
            // "ARM(I1,I2);". What stands before the match is not checked.
            EXPECT_NE(g.text.find(want), std::string::npos) << where << "\n" << readable(g.text);
            EXPECT_EQ(g.issues.empty(), !(isElse ? c.elseRefused : c.thenRefused)) << where;
            // A refused value is not a gap: the script counts as complete even when there are
            // issues.
            EXPECT_FALSE(g.incomplete()) << where;
        }
    }
}

TEST(Generator, MissingCellsShowAsGaps)
{
    // In turn: no target, no arguments, no function, and an operator without its operand.
    for (const auto& r : {row("", "AND", {"I1", "I2"}), row("M1", "AND"), row("M1", ""), row("L1", "+")}) {
        const GeneratedScript g = gen(alwaysRule({r}));
        EXPECT_TRUE(g.incomplete()) << readable(g.text);
    }
}

TEST(Generator, NumbersWhereOnlyNamesGoAreRefused)
{
    // "5" is stored as the number 1005, while AND joins names only.
    LogBinStruct bin = alwaysRule({row("M1", "AND", {"I1", "5"})});
    const GeneratedScript g = gen(bin);
    ASSERT_EQ(g.issues.size(), 1u);
    EXPECT_EQ(g.issues[0].kind, GenerateIssue::Kind::NameExpected);
    // Rule and row are counted from 1 here, although the rule stands at index 0 of the table.
    EXPECT_EQ(g.issues[0].rule, 1);
    EXPECT_EQ(g.issues[0].row, 1);
    EXPECT_EQ(g.issues[0].function, "AND");
    EXPECT_EQ(g.issues[0].value, "5");
    const std::string msg = describe(g.issues[0]);
    EXPECT_NE(msg.find("AND"), std::string::npos) << msg;
    EXPECT_NE(msg.find("5"), std::string::npos) << msg;
    // A percent sign left in the message would be a placeholder that was not filled in.
    EXPECT_EQ(msg.find("%"), std::string::npos) << msg;
    // NOT takes a name too; "=" takes numbers.
    EXPECT_EQ(gen(alwaysRule({row("M1", "NOT", {"1"})})).issues.size(), 0u);  // "1" is a list word
    // "7" is not a list word, so it is stored as a number and refused.
    EXPECT_EQ(gen(alwaysRule({row("M1", "NOT", {"7"})})).issues.size(), 1u);
    EXPECT_EQ(gen(alwaysRule({row("M1", "=", {"7"})})).issues.size(), 0u);
}

TEST(Generator, FreeTextWithHashStaysIntact)
{
    // Slot 2 contains "#1", which has to reach the call unchanged. Within quotes the scanner
    // accepts '#'; outside them it would end the run with ErrUnknownCharacter.
    const GeneratedScript g = gen(alwaysRule({row("", "SMS", {}, 2)}));
    EXPECT_NE(g.text.find("SMS(\"Fire #1 in hall\");"), std::string::npos) << readable(g.text);
    // Equal first and last positions mean that the loop head does not occur twice.
    EXPECT_EQ(g.text.find("while(1)"), g.text.rfind("while(1)"));
}

TEST(Generator, AlarmOnInputWithSms)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    LogicRule& r = bin.rules[0];
    r.condCount = 1;
    r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("I1"));
    r.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf("=="));
    r.condValue[0] = 1001;
    r.thenCount = 2;
    // The first argument stays empty because the text comes from slot 1.
    r.thenRows[0] = row("", "SMS", {"", "2"}, 1);
    r.thenRows[1] = row("O1", "=", {"1"});
    r.elseCount = 1;
    r.elseRows[0] = row("O1", "=", {"0"});
    std::strcpy(bin.textSlots[1], "Alarm");
    const GeneratedScript g = gen(bin);
    // The whole script is compared, so this also fixes the order: declarations, a first read of
    // the output, then on each turn the flags, the inputs and outputs, the rule, and last the
    // write to the output.
    EXPECT_EQ(readable(g.text),
              "int I1;\nint O1;\nmain(){\nO1=geto(1);\nwhile(1){\ngbenv();\nI1=geti(1);\nO1=geto(1);\n"
              "if(I1==1){\nSMS(\"Alarm\",2);\nO1=1;\n} else {\nO1=0;\n};\nseto(1,O1);\n};\n};\n");

    // The script loops forever, so the budget of 20 steps is what ends the run.
    ScriptRun on(20);
    on.sim.setInput(1, true);
    on.go(g.text);
    EXPECT_EQ(on.result.end, RunResult::End::BudgetUsedUp) << describeEnd(on.result);
    // The second argument is appended to the text: "Alarm" and 2 give "Alarm2".
    EXPECT_EQ(on.sim.view().sms, "Alarm2");
    // Outputs are indexed from 0 in the view, so this is O1, whereas setInput() counts from 1.
    EXPECT_EQ(on.sim.view().outputs[0], 1);
    // With the input left off, the else-row runs and no message is sent.
    ScriptRun off(20);
    off.go(g.text);
    EXPECT_EQ(off.sim.view().sms, "");
    EXPECT_EQ(off.sim.view().outputs[0], 0);
}

TEST(Generator, RisingEdgeCountsPresses)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    for (int i = 0; i < 2; ++i) {
        LogicRule& r = bin.rules[i];
        r.condCount = r.thenCount = r.elseCount = 1;
        r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("I1"));
        // The first rule reacts to the input going on and the second to it going off; each counts
        // in a variable of its own.
        r.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf(i == 0 ? "__|" : "--|"));
        r.thenRows[0] = row(i == 0 ? "L1" : "L2", "+", {"1"});
    }
    const GeneratedScript g = gen(bin, {TimerRowCells{}}, 2);
    const std::string t = readable(g.text);
    // The previous value is read before the loop starts, so an input that is already on at the
    // start does not count as a press.
    EXPECT_NE(t.find("main(){\nI1p=geti(1);\n"), std::string::npos) << t;
    EXPECT_NE(t.find("if((I1p==0&&I1==1)){\nL1=L1+1;\n};\n"), std::string::npos) << t;
    // The previous value is updated after both rules. An update between them would make I1p equal
    // to I1, and the second rule could not see its edge.
    EXPECT_NE(t.find("if((I1p==1&&I1==0)){\nL2=L2+1;\n};\nI1p=I1;\n};\n};\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("I1p=I1;"), t.rfind("I1p=I1;"));  // one update for both rules
    EXPECT_NE(t.find("int I1;\nint I1p;\nint L1;\nint L2;\nmain(){"), std::string::npos) << t;

    ScriptRun r(100);
    // Replaces the step control with one that plays the input: on during steps 10 to 19 and 30 to
    // 39. Each level lasts ten steps, because a much shorter one could fall between two reads of
    // I1. The callback reaches the interpreter through r, so it finds the one created below.
    r.steps = std::make_unique<UnpacedStepControl>(*r.time, 100, [&r](Interpreter&) {
        const uint64_t s = r.interpreter->stepsMade();
        r.sim.setInput(1, (s >= 10 && s < 20) || (s >= 30 && s < 40));
    });
    // The interpreter is given the step control when it is built, so it has to be built anew after
    // the exchange and before the run.
    r.interpreter = std::make_unique<Interpreter>(r.sim, *r.steps, *r.time);
    r.go(g.text);
    // Two presses and two releases. The names are in lower case because the scanner folds
    // identifiers.
    EXPECT_EQ(r.g("l1"), 2);
    EXPECT_EQ(r.g("l2"), 2);
}

TEST(Generator, TimersInitialValuesAndOutputWrites)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    bin.initRows[0] = row("O3", "=", {"1"});
    // The condition is left blank, so the rule adds nothing and only timers and initial values are
    // generated.
    bin.rules[0].condCount = bin.rules[0].thenCount = bin.rules[0].elseCount = 1;
    std::vector<TimerRowCells> timers(3);
    // The cells are kind, input, reset, target and seconds. In the call the target moves in front
    // and a timer number is added, as in O2=tond(0,I1,0,2).
    timers[0] = {std::string(lists().timerKinds.at(1)), "I1", "0", "O2", "2"};
    timers[1] = {"tond", "I1", "0", "M1", "2"};  // no space: nothing generated
    timers[2] = {std::string(lists().timerKinds.at(5)), "M2", "I2", "M3", "1"};
    const GeneratedScript g = gen(bin, timers);
    const std::string t = readable(g.text);
    // An output set by the initial values is also written before the loop, not just assigned.
    EXPECT_NE(t.find("O3=1;\nseto(3,O3);\nwhile(1){"), std::string::npos) << t;
    // The third row gets timer number 1, not 2, because the skipped row takes no number. O2 is
    // written after the timer that computes it.
    EXPECT_NE(t.find("O2=tond(0,I1,0,2);\nM3=blnk(1,M2,I2,1);\nseto(2,O2);\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("M1="), std::string::npos) << t;
    // O3 is used only by the initial values and is still declared.
    EXPECT_NE(t.find("int O3;"), std::string::npos) << t;

    // 200 steps of 30 ms make 6000 ms of simulated time, or 60 ticks, well past the timer's 2
    // seconds.
    ScriptRun r(200);
    r.sim.setInput(1, true);
    r.go(g.text);
    EXPECT_EQ(r.result.end, RunResult::End::BudgetUsedUp) << describeEnd(r.result);
    EXPECT_EQ(r.sim.view().outputs[1], 1);  // 6 s in: the 2 s on-delay is on
    EXPECT_EQ(r.sim.view().outputs[2], 0);  // the initial seto, then the user's box on every turn
}

TEST(Generator, OutputWrittenAfterItIsTested)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    LogicRule& r = bin.rules[0];
    r.condCount = r.thenCount = r.elseCount = 1;
    r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("O1"));
    r.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf("=="));
    // The number 0, stored as 1000.
    r.condValue[0] = 1000;
    r.thenRows[0] = row("O1", "=", {"1"});
    const std::string t = readable(gen(bin).text);
    // The rule tests and changes the variable O1 only; the single seto() after the rule passes the
    // final value on to the output.
    EXPECT_NE(t.find("if(O1==0){\nO1=1;\n};\nseto(1,O1);\n"), std::string::npos) << t;
}

TEST(Generator, ConditionsJoinersAndAlways)
{
    LogBinStruct bin{};
    bin.initRowCount = 1;
    LogicRule& r = bin.rules[0];
    r.condCount = 3;
    r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("aiv1"));
    r.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf(">"));
    r.condValue[0] = 1250;
    // A joiner stands between its own condition and the next, so three conditions use two of them:
    // "i" becomes && and "lub" becomes ||.
    r.condJoiner[0] = static_cast<uint8_t>(lists().joiners.indexOf("i"));
    r.condVar[1] = static_cast<uint8_t>(lists().conditionVars.indexOf("Tk1"));
    r.condRelation[1] = static_cast<uint8_t>(lists().relations.indexOf("<"));
    // The number -10, stored as -10 - 1000.
    r.condValue[1] = -1010;
    r.condJoiner[1] = static_cast<uint8_t>(lists().joiners.indexOf("lub"));
    r.condVar[2] = static_cast<uint8_t>(lists().conditionVars.indexOf("M1"));
    r.condRelation[2] = static_cast<uint8_t>(lists().relations.indexOf("!="));
    // A list index instead of a shifted number, so the condition compares with the variable M2.
    r.condValue[2] = static_cast<int16_t>(lists().arguments.indexOf("M2"));
    r.thenCount = r.elseCount = 1;
    r.thenRows[0] = row("M3", "=", {"1"});
    const std::string t = readable(gen(bin).text);
    // The joiners are written in table order without added parentheses.
    EXPECT_NE(t.find("if(aiv1>250&&Tk1<-10||M1!=M2){\nM3=1;\n};\n"), std::string::npos) << t;
    // Using an analog value in a condition is enough for its read call to be generated.
    EXPECT_NE(t.find("aiv1=getai(1);\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Tk1=gett(1);\n"), std::string::npos) << t;

    // "Zawsze" first: no condition and no closing; "Zawsze" lower down: refused.
    LogBinStruct always = alwaysRule({row("M1", "=", {"1"})});
    const std::string a = readable(gen(always).text);
    EXPECT_EQ(a.find("if("), std::string::npos) << a;
    // The row follows gbenv() directly, and the two closings after it belong to the loop and to
    // main.
    EXPECT_NE(a.find("gbenv();\nM1=1;\n};\n};\n"), std::string::npos) << a;
    // A copy, in which the second condition is replaced.
    LogBinStruct late = bin;
    late.rules[0].condVar[1] = static_cast<uint8_t>(lists().conditionVars.indexOf("Zawsze"));
    const GeneratedScript lg = gen(late);
    ASSERT_EQ(lg.issues.size(), 1u);
    EXPECT_EQ(lg.issues[0].kind, GenerateIssue::Kind::ZawszeNotFirst);

    // A rule whose conditions are all empty contributes nothing.
    LogBinStruct empty{};
    empty.rules[0].condCount = empty.rules[0].thenCount = 1;
    empty.rules[0].thenRows[0] = row("M1", "=", {"1"});
    // Neither a statement nor a declaration of M1 may appear.
    EXPECT_EQ(gen(empty).text.find("M1"), std::string::npos);
}

TEST(Generator, HumidityIsReadWithTheModulesCall)
{
    LogBinStruct bin{};
    LogicRule& r = bin.rules[0];
    r.condCount = r.thenCount = r.elseCount = 1;
    r.condVar[0] = static_cast<uint8_t>(lists().conditionVars.indexOf("hv"));
    r.condRelation[0] = static_cast<uint8_t>(lists().relations.indexOf(">"));
    // The number 80, stored as 1080.
    r.condValue[0] = 1080;
    r.thenRows[0] = row("O1", "=", {"1"});
    const GeneratedScript g = gen(bin);
    EXPECT_NE(g.text.find("hv=geth(1);"), std::string::npos);
    ScriptRun run;
    run.go(g.text);
    // The text is generated as expected, yet its run in the simulator, whose analog rows include
    // no humidity, ends with this error.
    EXPECT_EQ(run.error(), ErrNotVariable);
}

} // namespace
