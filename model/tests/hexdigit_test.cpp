#include "model/hexdigit.h"

#include <gtest/gtest.h>

using namespace arvel;

// The characters on both sides of each run of digits, and the bytes of UTF-8 letters,
// are no digits.
TEST(HexDigit, DigitsOfBothCasesAndTheirNeighbours)
{
    const struct {
        char c;
        int value;
    } cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
        {'/', -1}, {':', -1}, {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1},
        {' ', -1}, {'\0', -1}, {'x', -1}, {'\xC4', -1}, {'\xFF', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexDigit(c.c), c.value) << "character " << static_cast<int>(c.c);
    static_assert(hexDigit('c') == 12);
}

TEST(HexDigit, NumbersAreReadWholeOrNotAtAll)
{
    const struct {
        const char* digits;
        bool read;
        uint32_t value;
    } cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"12ab34", true, 0x12AB34},
        {"12AB34", true, 0x12AB34},
        {"FFFFFFFF", true, 0xFFFFFFFF},
        {"100000000", true, 0},   // past 32 bits: the caller limits the length
        {"12G", false, 7},
        {" 1", false, 7},
        {"-1", false, 7},
        {"0x1", false, 7},
    };
    for (const auto& c : cases) {
        uint32_t v = 7;
        EXPECT_EQ(readHex(c.digits, v), c.read) << c.digits;
        EXPECT_EQ(v, c.value) << c.digits;
    }
}
