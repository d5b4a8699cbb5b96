// Texts the virtual SMS window composes.
#include "tools/virtualsms.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(VirtualSms, ComposedTexts)
{
    // The command text ends with a blank, the word text does not, and an empty prepaid code yields
    // no text.
    EXPECT_EQ(smsCommandText("5555", "stan"), "5555 stan ");
    EXPECT_EQ(smsWordText("5555", "zal"), "5555 zal");
    EXPECT_EQ(smsPrepaidText("5555", "doladuj", "*101#"), "5555 doladuj*101#");
    EXPECT_EQ(smsPrepaidText("5555", "doladuj", ""), std::nullopt);
}
