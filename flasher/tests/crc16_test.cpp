#include "crc16.h"

#include <gtest/gtest.h>

#include <string>

using namespace arvel::flash;

TEST(Crc16, KnownValues)
{
    const std::string check = "123456789";
    EXPECT_EQ(crc16(nullptr, 0), 0x0000);
    const std::uint8_t one = 0x01;
    EXPECT_EQ(crc16(&one, 1), 0x1021);
    EXPECT_EQ(crc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
    // Computing in two pieces gives the same as in one.
    const auto* p = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(crc16(p + 4, 5, crc16(p, 4)), 0x31C3);
}
