// Values typed and shown as text: voice message codes and key fob codes.
#include "rules/fieldtext.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(AudioCodes, FilterKeepsCodesLowerCasedUpToFive)
{
    EXPECT_EQ(filterAudioCodes("1,2,m,x,Z"), "12m");
    EXPECT_EQ(filterAudioCodes("ABF"), "abf");  // capitals count as their lower-case codes
    EXPECT_EQ(filterAudioCodes("0123456789"), "01234");
    EXPECT_EQ(filterAudioCodes("g h ; :"), ";:");  // between '0' and 'f' in code order
}

TEST(KeyFob, TypedCodesLeftCellsAndNumbers)
{
    EXPECT_EQ(filterKeyFobTyped("x1z2ab99"), "12AB99");
    EXPECT_EQ(keyFobCellLeft("12"), "");
    EXPECT_EQ(keyFobCellLeft("12AB34"), "12AB34");
    EXPECT_EQ(keyFobCellLeft(""), "");
    EXPECT_EQ(parseKeyFob("12AB34"), 0x12AB34u);
    EXPECT_EQ(parseKeyFob(""), 0u);
    EXPECT_EQ(parseKeyFob("12G"), 0u);
    EXPECT_EQ(keyFobText(0xA1B2), "00A1B2");
    EXPECT_EQ(keyFobText(0), "");
}
