// Bounded random tests of the scanner and interpreter: random and mutated
// scripts must end (error, budget or return) without reading or writing
// outside the text, the token or a table (the sanitizer build checks that).
#include "support.h"

#include <gtest/gtest.h>

#include <random>

using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// Well-formed scripts that use functions, all three loop forms and many built-ins, so a small edit
// still leaves most of the text meaningful.
const char* const kSeeds[] = {
    "int a;\rint b;\rf(int x, int y){ if (x > y) { return x; } return y; }\r"
    "main(){\rint i;\rfor(i = 0; i < 5; i = i + 1){ a = f(a, i) + 'c'; }\rdo { b = b + 1; } while (b < 3);\r"
    "while(1){ gbenv(); a = geti(1); seto(1, a); sms(\"x\", a); b = tond(0, a, 0, 1); };\r};\r",
    "int I1;\rint I1p;\rint O1;\rmain(){\rI1p=geti(1);\rwhile(1){\rgbenv();\rI1=geti(1);\rO1=geto(1);\r"
    "if((I1p==0&&I1==1)){\rO1=!O1;\r} else {\rwait(10);\r};\rI1p=I1;\rseto(1,O1);\r};\r};\r",
};

const char kAlphabet[] = "abcdefimnortwxyz0123456789 \t\r\n{}()[];,+-*/%^=<>!&|~'\"#.\\_";

TEST(Fuzz, RandomTextEnds)
{
    // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int n = 0; n < 1500; ++n) {
        std::string text;
        const size_t len = rng() % 300;
        // The - 1 leaves out the terminating NUL that sizeof counts.
        for (size_t i = 0; i < len; ++i)
            text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
        // About half the texts get the opening of main, which random characters would hardly ever
        // form.
        if (rng() % 2)
            text = "main(){" + text;
        ScriptRun r(30, 5000);
        r.go(text);
        // Getting here is the result: a hang or crash would show before it.
        SUCCEED();
    }
}

TEST(Fuzz, MutatedScriptsEnd)
{
    std::mt19937 rng(777);
    for (int n = 0; n < 2000; ++n) {
        std::string text = kSeeds[n % 2];
        const int edits = 1 + static_cast<int>(rng() % 4);
        // An erase can empty the text, and rng() % 0 would be undefined, so the loop checks before
        // each edit.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = rng() % text.size();
            switch (rng() % 4) {
            // erase cuts the count at the end of the text, and at is always below size, so no
            // exception arises.
            case 0: text.erase(at, 1 + rng() % 5); break;
            case 1: text.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]); break;
            // May write a 0 byte, which puts a NUL before the real end of the text.
            case 2: text[at] = static_cast<char>(rng() % 256); break;
            // substr makes its own copy of up to 39 characters before insert changes the string.
            default: text.insert(at, text.substr(rng() % text.size(), rng() % 40)); break;
            }
        }
        ScriptRun r(30, 5000);
        r.sim.setInput(1, rng() % 2);
        r.go(text);
        SUCCEED();
    }
}

TEST(Fuzz, ScannerOnRandomBytes)
{
    std::mt19937 rng(99);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const size_t len = rng() % 200;
        // Bytes run from 1 to 255, so the only NUL is the terminator at text[length].
        for (size_t i = 0; i < len; ++i)
            text += static_cast<char>(1 + rng() % 255);
        Scanner s;
        s.reset(text.c_str(), text.size());
        int guard = 0;
        do {
            s.scan();
            ASSERT_LE(s.token().len, kTokenMax);
            // A text has at most 199 characters, so reaching 1000 scans means the cursor has
            // stopped advancing.
            ASSERT_LT(++guard, 1000);
        } while (s.token().kind != TokenKind::Finished);
        EXPECT_LE(s.pos(), text.size());
    }
}

} // namespace
