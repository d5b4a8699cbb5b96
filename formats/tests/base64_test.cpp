#include "formats/base64.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(Base64, TheStandardsExamplesBothWays)
{
    const struct {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const std::string plain = c.plain;
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(toBase64(bytes), c.coded);
        EXPECT_EQ(fromBase64(c.coded), bytes) << c.coded;
    }
}

TEST(Base64, EveryByteValueComesBack)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(255 - i));
    EXPECT_EQ(fromBase64(toBase64(all)), all);
}

TEST(Base64, WhatIsNotWholeBase64IsRefused)
{
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm=v", "Zm9v\n"})
        EXPECT_FALSE(fromBase64(bad)) << bad;
}
