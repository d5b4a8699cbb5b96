// Key fob readings from status records and the searches over the key fob column.
#include "tools/keyfob.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arvel;

namespace {

// Builds a record as if a fob had just been heard. id is given in memory order, at most four
// bytes, and bit b of buttons presses button b: 0x05 sets the first and third.
StatusRecord heard(std::initializer_list<uint8_t> id, uint8_t buttons = 0, uint8_t battery = 0)
{
    StatusRecord s{};
    // Written by byte offset, not through keyFobId, so the tests also notice when the field moves
    // within the record.
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 81, std::data(id), id.size());
    for (int b = 0; b < 4; ++b)
        s.keyFobButtons[b] = (buttons >> b) & 1;
    s.keyFobBattery = battery;
    std::strcpy(s.keyFobText, "pilot");
    // Only the receiver bit is set; 0x40 stays clear, so learning reads false.
    s.flags68 = 0x20;
    return s;
}

} // namespace

TEST(KeyFob, IdentifierBytesShowAsSixHexDigitsAndAreConsumed)
{
    // On a little-endian machine the bytes 56 34 12 00 are the number 0x00123456, shown as 123456.
    StatusRecord s = heard({0x56, 0x34, 0x12, 0x00}, 0x05, 0x01);
    const KeyFobHeard first = takeKeyFob(s);
    EXPECT_EQ(first.idText, "123456");
    EXPECT_TRUE(first.batteryLow);
    EXPECT_EQ(first.text, "pilot");
    EXPECT_TRUE(first.buttons[0] && !first.buttons[1] && first.buttons[2] && !first.buttons[3]);
    EXPECT_TRUE(first.radioPresent);
    EXPECT_FALSE(first.learning);

    // The same record handed over again reports nothing, and its buttons are released.
    const KeyFobHeard second = takeKeyFob(s);
    EXPECT_EQ(second.id, 0u);
    EXPECT_TRUE(second.idText.empty());
    EXPECT_EQ(second.buttons, (std::array<bool, 4>{}));
    // Holds only after both calls: the first clears the identifier but leaves the buttons, the
    // second finds id 0 and clears them.
    for (int i = 81; i <= 92; ++i)
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&s)[i], 0) << "byte " << i;
}

TEST(KeyFob, IdentifierTextDropsTheTopByteAndIsUpperCase)
{
    EXPECT_EQ(keyFobIdText(0x00ABCDEF), "ABCDEF");
    EXPECT_EQ(keyFobIdText(0x7F00000A), "00000A");
    EXPECT_EQ(keyFobIdText(0xFFFFFFFF), "FFFFFF");
}

TEST(KeyFob, FreeRowSearch)
{
    // Six characters without a blank: the shortest cell that counts as taken.
    const std::string full = "ABC123";
    struct Case {
        const char* what;
        std::vector<std::string> cells;
        bool plexa;
        int expected;
    };
    // The Arvel case with nine cells has its only free one in row 9 and still expects 0, since
    // that search stops after row 8.
    const Case cases[] = {
        {"first empty row", {full, "", full}, false, 2},
        {"two groups of digits with a blank", {full, "12 456", ""}, false, 2},
        {"five characters", {full, "12345"}, false, 2},
        {"Arvel list full", std::vector<std::string>(8, full), false, 0},
        {"Arvel looks at rows 1-8 only", [&] { auto v = std::vector<std::string>(8, full); v.push_back(""); return v; }(), false, 0},
        {"Plexa list full: append", std::vector<std::string>(5, full), true, kKeyFobAppendRow},
        {"Plexa free row", {full, full, full, "", full}, true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(freeKeyFobRow(c.cells, c.plexa), c.expected) << c.what;
}

TEST(KeyFob, OwnerSearchMatchesTheWholeCellWithLetterCase)
{
    // Rows 3 and 4 are equal, so the lower one must win; row 2 differs only in letter case and is
    // passed over.
    const std::vector<std::string> cells = {"", "abcdef", "ABCDEF", "ABCDEF"};
    EXPECT_EQ(keyFobRowOf(cells, "ABCDEF"), 3);
    EXPECT_EQ(keyFobRowOf(cells, "ABCDE"), 0);
    EXPECT_EQ(keyFobRowOf(cells, "123456"), 0);
}
