#include "model/screendefaults.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(ScreenDefaults, TypeNamesComeFromTheMainTableTheWindowsOwnOrAreFixed)
{
    EXPECT_EQ(widgetTypeName(0).key, "IDS_81");
    EXPECT_EQ(widgetTypeName(11).key, "IDS_164");
    EXPECT_EQ(widgetTypeName(12).key, "Twinscreen.IDS_3");
    EXPECT_EQ(widgetTypeName(31).key, "IDS_66a");
    EXPECT_EQ(widgetTypeName(32).fixed, "PlexaLTE");
    EXPECT_EQ(widgetTypeName(33).key, "Twinscreen.IDS_1");
    EXPECT_EQ(widgetTypeName(34).key, "Twinscreen.IDS_2");
    EXPECT_EQ(widgetTypeName(35).key, "IDS_149");
    // Every output switch is named, whichever picture it has (the first output switches
    // of the defaults, tiles 1, 7 and 10, had no name).
    for (int type : {13, 15, 20, 26, 35, 58, 59})
        EXPECT_EQ(widgetTypeName(type).key, "IDS_149") << type;
    for (int type = 0; type < 60; ++type)
        EXPECT_FALSE(widgetTypeName(type).key.empty() && widgetTypeName(type).fixed.empty()) << type;
}
