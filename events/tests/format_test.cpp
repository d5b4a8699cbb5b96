#include "events/format.h"

#include <gtest/gtest.h>

using namespace arvel::events;

TEST(FormatText, ConversionsWithoutPrintf)
{
    EXPECT_EQ(formatText("poziom %i dbm", {85LL}), "poziom 85 dbm");
    EXPECT_EQ(formatText("wej:%i %.1f", {2LL, 4.26}), "wej:2 4.3");
    EXPECT_EQ(formatText("%1.1f°C", {21.46}), "21.5°C");
    EXPECT_EQ(formatText("%i%", {45LL}), "45%");
    EXPECT_EQ(formatText("100%% %c", {'a'}), "100% a");
    // A translation with more, fewer or other conversions than arguments.
    EXPECT_EQ(formatText("%s %i %i", {1LL}), "? ? ?");
    EXPECT_EQ(formatText("%i|%s", {7LL, std::string_view("x")}), "7|x");
    EXPECT_EQ(formatText("%f", {3LL}), "?");
    EXPECT_EQ(formatText("%n %x", {1LL}), "%n %x");
}
