#include "formats/scramble.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arvel;

// Known-answer check of the cipher, computed independently from the cipher's definition.
TEST(SettingsFile, ScrambleKnownAnswer)
{
    uint8_t buf[8] = {};
    ScrambleImage(buf, sizeof buf, defaultSettingsFileKey());
    // Keystream of the default key and vector.
    const uint8_t expected[8] = {0x36, 0xB2, 0x66, 0xF0, 0x45, 0xAA, 0xD1, 0x05};
    EXPECT_EQ(0, std::memcmp(buf, expected, 8));
}
