#include "qt/qtstring.h"

#include <gtest/gtest.h>

using namespace arvel;

// The core's texts are UTF-8 of every language the program speaks, and some of them
// (records read from a module) hold NUL bytes: both must cross unchanged.
TEST(QtString, RoundTripKeepsEveryByte)
{
    struct Case {
        const char* what;
        std::string utf8;
        qsizetype length;   // UTF-16 units on the Qt side
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "ARV2024000000117", 16},
        {"Polish and Czech letters", "Zażółć gęślą jaźń, řádek", 24},
        {"a letter outside the BMP", "\xF0\x9F\x94\x94", 2},
        {"NUL inside", std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString q = toQString(c.utf8);
        EXPECT_EQ(q.size(), c.length);
        EXPECT_EQ(toStdString(q), c.utf8);
    }
    EXPECT_EQ(toQString("Łódź"), QString::fromUtf8("Łódź"));
    EXPECT_EQ(toQString("Łódź"), QStringLiteral(u"\u0141\u00f3d\u017a"));
}

// A view is read to its length, not to a NUL: a field cut from a longer buffer stays cut.
TEST(QtString, ViewIsReadToItsLength)
{
    const std::string buffer = "ABCDEF";
    EXPECT_EQ(toQString(std::string_view(buffer).substr(1, 3)), QStringLiteral("BCD"));
}
