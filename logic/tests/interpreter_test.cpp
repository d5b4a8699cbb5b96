/*
 * Runs short scripts through ScriptRun and pins down how the language behaves: operator levels,
 * calls, returns, error numbers with their lines, and the budgets that end endless loops. Scripts
 * leave their results in global variables, which the tests read back with g() once the run is
 * over. error() gives -1 for a run without an error. Scripts are written with "\n", which go()
 * turns into the CR that counts as a line end. Where a test calls go() twice on one ScriptRun, it
 * is checking what survives between runs.
 */
#include "support.h"

#include <gtest/gtest.h>

using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// Places the fragment in main between ready-made globals and returns what it left in r. A script
// error fails the test but r is still read, so a second mismatch may follow from the first.
int32_t eval(const std::string& expr, const std::string& decl = "")
{
    ScriptRun r;
    r.go("int r;\nint a;\nint b;\nint d;\nint i;\nint j;\n" + decl + "main(){\n" + expr + "\n};\n");
    EXPECT_EQ(r.error(), -1) << expr << ": " << describeEnd(r.result);
    return r.g("r");
}

TEST(Interpreter, ExpressionLevelsAndValues)
{
    // Some values traced: !0 + !7 + ~0 is 1 + 0 - 1 = 0; 6 & 3 | 8 ^ 1 goes 2, 10, 11; 7 / -2
    // drops the fraction and -7 % 3 keeps the sign of the left side. The loop cases add to r
    // without setting it first, so they also need globals to start at 0: 1 + 2 + 3 + 4 + 5 = 15.
    struct Case {
        const char* code;
        int32_t r;
    } cases[] = {
        {"r = 1 + 2 * 3;", 7},
        {"r = (1 + 2) * 3;", 9},
        {"r = -7 % 3;", -1},
        {"r = 7 / -2;", -3},
        {"a = 1; b = 2; d = 0; r = a < b < d;", 0},       // (a < b) compared with d
        {"a = 5; r = a <= 5;", 1},
        {"a = 5; r = a == 5 && a >= 5;", 1},
        {"a = 5; r = a != 5 || 0;", 0},
        {"r = 6 & 3 | 8 ^ 1;", 11},                        // one level, left to right: ((6&3)|8)^1
        {"r = 1 | 2 == 2;", 1},                            // relations bind tighter than |
        {"r = !0 + !7 + ~0;", 0},
        {"r = -(2 + 3);", -5},
        {"r = 'A';", 65},
        {"r = 2147483647 + 1;", INT32_MIN},                // wraps
        {"a = b = 3; r = a + b;", 6},
        {"IF (1) { r = 4; }", 4},
        {"if (0) { r = 1; } else { r = 2; }", 2},
        {"if (1) { r = 1; } else { r = 2; }", 1},
        {"i = 0; while (i < 5) { i = i + 1; r = r + i; }", 15},
        {"for (i = 0; i < 4; i = i + 1) { r = r + 2; }", 8},
        {"for (i = 0; ; i = i + 1) { r = 1; }", 0},        // an empty condition is 0
        {"do { r = r + 1; } while (r < 3);", 3},
        {"\n\n   \n\t\nr = 9;\n\n", 9},                    // blank lines are passed over
        {"r = 1; /* comment */ r = r + 1;", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.code), c.r) << c.code;
}

TEST(Interpreter, LogicalOperatorsEvaluateBothSides)
{
    // bump() counts its calls and returns 0. If && stopped at the first 0, the total would be 3; 4
    // shows that both sides ran each time.
    ScriptRun r;
    r.go("int n;\nint r;\nbump(){ n = n + 1; return 0; }\n"
         "main(){\nr = bump() && bump();\nr = bump() || bump();\n};\n");
    EXPECT_EQ(r.error(), -1);
    EXPECT_EQ(r.g("n"), 4);
}

TEST(Interpreter, FunctionsArgumentsAndScopes)
{
    // Tracing the results: add(3, 4) is 7, so r = 2 + 7 = 9. three() has two parameters and
    // ignores the third argument, giving 1 * 10 + 2 = 12, and x = 1 + 12 = 13.
    ScriptRun r;
    r.go("int x;\nint r;\nint s;\n"
         "add(int a, int b){ return a + b; }\n"
         "shadow(int x){ x = 7; return x; }\n"
         "three(int a, int b){ return a * 10 + b; }\n"
         "main(){\n"
         "x = 1;\n"
         "r = add(2, add(3, 4));\n"
         "s = shadow(5);\n"
         "x = x + three(1, 2, 3);\n"
         "};\n");
    EXPECT_EQ(r.error(), -1) << describeEnd(r.result);
    EXPECT_EQ(r.g("r"), 9);
    EXPECT_EQ(r.g("s"), 7);
    EXPECT_EQ(r.g("x"), 13);  // the global is untouched by the local of the same name
}

TEST(Interpreter, ReturnInsideANestedBlockRunsOnToItsClosingBrace)
{
    // The rest of the nested block runs as part of the function body and its
    // closing brace ends the function; a while loop goes back to its condition.
    struct Case {
        const char* body;
        // v is the value returned, y is set behind the return inside the block, and z is set after
        // the block. In the first four cases y = 2 still runs and z = 3 does not. In the while
        // case x is already 0 when end goes back to the condition, so the loop is left, y stays 0
        // and z = 3 runs.
        int32_t v, y, z;
    } cases[] = {
        {"if (x) { return 1; y = 2; }\nz = 3;", 1, 2, 0},
        {"if (0) { } else { return 4; y = 2; }\nz = 3;", 4, 2, 0},
        {"do { return 1; y = 2; } while (0);\nz = 3;", 1, 2, 0},
        {"do { end; y = 2; } while (1);\nz = 3;", 0, 2, 0},
        {"while (x) { x = x - 1; end; y = 2; }\nz = 3;", 0, 0, 3},
    };
    for (const auto& c : cases) {
        // A fresh run for each case matters: the cases with a bare end expect v to be 0, and an
        // interpreter used before would still hold the last returned value.
        ScriptRun r;
        r.go(std::string("int y;\nint z;\nint v;\nf(int x){\n") + c.body + "\n}\nmain(){\nv = f(1);\n};\n");
        EXPECT_EQ(r.error(), -1) << c.body << ": " << describeEnd(r.result);
        EXPECT_EQ(r.g("v"), c.v) << c.body;
        EXPECT_EQ(r.g("y"), c.y) << c.body;
        EXPECT_EQ(r.g("z"), c.z) << c.body;
    }
}

TEST(Interpreter, ReturnValueRegisterKeepsTheLastReturn)
{
    // none() has no return, so the assignment to b picks up the 7 that seven() left behind.
    ScriptRun r;
    r.go("int a;\nint b;\nseven(){ return 7; }\nnone(){ a = a; }\n"
         "main(){\na = seven();\nb = none();\n};\n");
    EXPECT_EQ(r.g("b"), 7);
    // Not cleared between runs either.
    r.go("int b;\nnone(){ b = b; }\nmain(){\nb = none();\n};\n");
    EXPECT_EQ(r.error(), -1);
    EXPECT_EQ(r.g("b"), 7);
}

TEST(Interpreter, EndAtTheTopOfMainEndsTheProgram)
{
    // At the top level of main nothing after end runs, unlike in a nested block, and the run
    // counts as a normal return.
    ScriptRun r;
    r.go("int a;\nmain(){\na = 1;\nend;\na = 2;\n};\n");
    EXPECT_EQ(r.error(), -1);
    EXPECT_EQ(r.result.end, RunResult::End::Returned);
    EXPECT_EQ(r.g("a"), 1);
}

TEST(Interpreter, Errors)
{
    // Every call puts at least one record on the 10-record local stack (empty
    // parentheses pass one argument), so calls nest ten deep at most.
    std::string deepCalls = "int n;\nf(int d){ if (d) { n = f(d - 1); } return 0; }\nmain(){ n = f(8); };\n";
    // main takes one record and f(9) down to f(0) take ten, eleven in all and one too many. f(8)
    // needs 1 + 9 = 10 and just fits.
    std::string tooDeep = "int n;\nf(int d){ if (d) { n = f(d - 1); } return 0; }\nmain(){ n = f(9); };\n";
    std::string globals;
    for (int i = 0; i < 101; ++i)
        globals += "int g" + std::to_string(i) + ";\n";
    std::string functions;
    for (int i = 0; i < 17; ++i)
        functions += "f" + std::to_string(i) + "(){ }\n";
    struct Case {
        std::string script;
        int error;
        int line;
    } cases[] = {
        {"int a;\nf(){ a = 1; }\n", ErrFunctionUndefined, 1},
        {"main(){\nx = 1;\n};\n", ErrNotVariable, 2},
        {"int a;\nmain(){\na = 1\n};\n", ErrSemicolonExpected, 4},
        {"int a;\nmain(){\nif (a) { a = 1; }\nelse{ a = 2; }\n};\n", ErrNotVariable, 4},
        {"int a;\nmain(){\na = 1;\n", ErrUnbalancedBraces, 4},
        {tooDeep, ErrTooManyLocals, 2},
        {"main(){\nint a,b,c,d,e,f,g,h,i;\nint j;\n};\n", ErrTooManyLocals, 3},
        {"int a;\nf(a){ }\nmain(){\na = f(1);\n};\n", ErrTypeExpected, 2},
        {"int a;\nmain(){\ndo { a = 1; } a = 2;\n};\n", ErrWhileExpected, 3},
        {"int a;\nmain(){\na = 'x;\n};\n", ErrClosingQuoteExpected, 3},
        {"int a;\nmain(){\na = (1 + 2;\n};\n", ErrParenthesesExpected, 3},
        {"int a;\nmain(){\na = 1 + /* gap */ 2;\n};\n", ErrNoExpression, 3},
        {"int a;\nmain(){\na = 1 +", ErrUnbalancedBraces, 3},
        {"int a;\nmain(){\na = \"s\";\n};\n", ErrSyntax, 3},
        {"int a;\nmain(){\na = 1 # 2;\n};\n", ErrUnknownCharacter, 3},
        {"int a;\nmain(){\na = 1; /* open\n};\n", ErrUnclosedComment, 3},
        {"int toolongname;\nmain(){ };\n", ErrNameTooLong, 1},
        {globals + "main(){ };\n", ErrTooManyGlobals, 101},
        {functions + "main(){ };\n", ErrTooManyFunctions, 17},
        {"int a;\nmain(){\na = 1 / a;\n};\n", ErrDivisionByZero, 3},
        {"int a;\nmain(){\na = 5 % 0;\n};\n", ErrDivisionByZero, 3},
        {"int a;\nf(int x, int y){ }\nmain(){\na = f(1);\n};\n", ErrArgumentMissing, 2},
        {"int a;\nf(){ }\nmain(){\na = f(1,2,3,4,5,6,7,8,9);\n};\n", ErrTooManyArguments, 4},
        {"int a;\nmain(){\nif (1) a = 1;\nif (0) a = 2;\n};\n", ErrSyntax, 4},
    };
    for (const auto& c : cases) {
        ScriptRun r;
        r.go(c.script);
        EXPECT_EQ(r.error(), c.error) << c.script << describeEnd(r.result);
        EXPECT_EQ(r.result.errorLine, c.line) << c.script;
    }
    // The counterpart to tooDeep: it proves that the limit is not reached one call too early.
    ScriptRun ok;
    ok.go(deepCalls);
    EXPECT_EQ(ok.error(), -1) << describeEnd(ok.result);
}

TEST(Interpreter, AssignmentOnlyToDeclaredNames)
{
    ScriptRun r;
    r.go("int a;\nmain(){\na = 2;\nb = a;\na = 3;\n};\n");
    EXPECT_EQ(r.error(), ErrNotVariable);
    // Globals can still be read after a run that ended with an error.
    EXPECT_EQ(r.g("a"), 2);  // nothing after the error runs
}

TEST(Interpreter, EndlessLoopsEndOnTheirBudget)
{
    {
        ScriptRun r(50);
        r.go("int a;\nmain(){\nwhile(1){ a = a + 1; };\n};\n");
        EXPECT_EQ(r.result.end, RunResult::End::BudgetUsedUp);
        // The count stops exactly at the budget.
        EXPECT_EQ(r.result.steps, 50u);
    }
    {
        // A loop nested in a loop body makes no step checks; the statement limit ends it.
        ScriptRun r(50, 10000);
        r.go("int a;\nmain(){\nwhile(1){ while(1){ a = a + 1; } };\n};\n");
        EXPECT_EQ(r.result.end, RunResult::End::BudgetUsedUp);
        // A lower bound is enough here; the exact statement at which the run stops is left open.
        EXPECT_GE(r.result.statements, 10000u);
    }
    {
        ScriptRun r(50, 10000);
        r.go("int a;\nmain(){\nfor(a = 0; 1; a = a + 1){ }\n};\n");
        EXPECT_EQ(r.result.end, RunResult::End::BudgetUsedUp);
    }
}

TEST(Interpreter, DeepNestingIsRefusedNotOverflowed)
{
    // The limit lies between 200 and 300 open parentheses. It turns deep nesting into a script
    // error, where unlimited recursion would use up the stack of the program itself.
    ScriptRun r;
    r.go("int a;\nmain(){\na = " + std::string(300, '(') + "1" + std::string(300, ')') + ";\n};\n");
    EXPECT_EQ(r.error(), ErrNestingTooDeep);
    ScriptRun ok;
    ok.go("int a;\nmain(){\na = " + std::string(200, '(') + "1" + std::string(200, ')') + ";\n};\n");
    EXPECT_EQ(ok.g("a"), 1);
}

TEST(Interpreter, TablesAreFreshForEveryRun)
{
    // Both scripts run on the same interpreter. The name declared by the first is unknown to the
    // second, although the last return value does carry over.
    ScriptRun r;
    r.go("int old;\nmain(){ old = 4; };\n");
    EXPECT_EQ(r.g("old"), 4);
    r.go("int a;\nmain(){ a = old; };\n");
    EXPECT_EQ(r.error(), ErrNotVariable);
}

} // namespace
