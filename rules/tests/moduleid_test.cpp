#include "rules/moduleid.h"

#include <gtest/gtest.h>

#include <string>

using namespace arvel;

TEST(ModuleId, OneRuleForEveryId)
{
    using namespace std::string_literals;
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"ARVSIM0000000001", true},
        {"A", true},
        {"ABC 240301", true},            // a blank inside is a character like any other
        {"ID;with;signs~!", true},
        {"", false},
        {std::string(17, 'A'), false},    // the module carries 16 bytes
        {std::string(300, 'A'), false},
        {" ARV0000000001", false},        // a blank at either end is no character of an ID
        {"ARV0000000001 ", false},
        {"ARV\x1b[2J0000001", false},     // ESC, BEL, DEL, NUL
        {"ARV\x07", false},
        {"ARV\x7f", false},
        {"ARV\0X"s, false},
        {"Krak\xC3\xB3w", false},         // UTF-8, and a letter of the module's code page
        {"\x8A" "ARV000000000001", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validModuleId(c.id), c.valid) << c.id;
}

TEST(ModuleId, TheRecordsPaddingGoesAndNothingElse)
{
    using namespace std::string_literals;
    EXPECT_EQ(cleanModuleId("ARVSIM0000000001"), "ARVSIM0000000001");
    EXPECT_EQ(cleanModuleId("ARV123\0\0\0\0\0\0\0\0\0\0"s), "ARV123");
    EXPECT_EQ(cleanModuleId("ARV123\0JUNK"s), "ARV123");
    EXPECT_EQ(cleanModuleId("ARV123    \xFF\xFF"), "ARV123");
    // What is not padding stays, for the rule to judge: a module is never taken for another.
    EXPECT_EQ(cleanModuleId("  ARV123"), "  ARV123");
    EXPECT_FALSE(validModuleId(cleanModuleId("  ARV123")));
    EXPECT_EQ(cleanModuleId("ARV\x8A" "123"), "ARV\x8A" "123");
    EXPECT_EQ(cleanModuleId(std::string(16, '\0')), "");
}
