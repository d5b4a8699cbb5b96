/*
 * Checks how a tile's type decides the meaning of its four parameter bytes, and how its name and
 * place are stored. Settings go through encodeTile into bytes and come back through decodeTile,
 * while tilePage maps the same type numbers to property pages. The name tests work on a raw
 * ScreenTile through setTileName, tileName and storeTile, with some bytes filled beforehand to
 * show what a write touches. Each test builds its own data, so their order does not matter.
 */
#include "screens/tiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

using namespace arvel;
using namespace arvel::screens;

namespace {

struct EncodeCase {
    const char* what;
    int type;
    std::function<void(TileSettings&)> edit;
    std::array<uint8_t, 4> expected;   // from params that start as 0xEE everywhere
};

// No case expects 0xEE to be written, so a byte still holding it was left alone, while a written 0
// shows up as 0.
std::array<uint8_t, 4> encoded(const EncodeCase& c)
{
    uint8_t p[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    TileSettings s;
    c.edit(s);
    encodeTile(c.type, s, p);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(ScreenTiles, PagesStoreTheirSettingsInTheParameterBytes)
{
    // Ticks are packed with item 1 in bit 0: outputs 1 and 3 give 1 + 4 = 5, outputs 2 and 4 give
    // 2 + 8 = 10. The output switches write all four bytes, so their rows hold no 0xEE; type 59
    // stores input 5 in the last byte even though showInput is off.
    const EncodeCase cases[] = {
        {"output list: outputs 1 and 3", 4, [](TileSettings& s) { s.outputs = {true, false, true, false}; }, {5, 0xEE, 0xEE, 0xEE}},
        {"input list: inputs 1 and 8", 6, [](TileSettings& s) { s.inputs[0] = s.inputs[7] = true; }, {0x81, 0xEE, 0xEE, 0xEE}},
        {"arming with a code", 1, [](TileSettings& s) { s.codeRequired = true; }, {1, 0xEE, 0xEE, 0xEE}},
        {"disarming without a code", 2, [](TileSettings&) {}, {0, 0xEE, 0xEE, 0xEE}},
        {"input 7, pressing blocks it", 5, [](TileSettings& s) { s.inputNumber = 7; s.pressBlocks = true; }, {7, 1, 0xEE, 0xEE}},
        {"analog input: the radio index", 11, [](TileSettings& s) { s.analogIndex = 1; }, {1, 0xEE, 0xEE, 0xEE}},
        {"analog thresholds: I8/AI2 only", 12, [](TileSettings& s) { s.thresholdI8 = true; }, {0, 1, 0xEE, 0xEE}},
        {"output switch, first range", 13, [](TileSettings& s) { s.outputNumber = 4; }, {4, 0, 0, 0}},
        {"output switch showing input 8", 26,
         [](TileSettings& s) { s.outputNumber = 3; s.codeRequired = true; s.showInput = true; s.shownInput = 8; }, {3, 1, 1, 8}},
        {"output switch, second range", 59, [](TileSettings& s) { s.outputNumber = 2; s.shownInput = 5; }, {2, 0, 0, 5}},
        {"group on: code, outputs 2 and 4", 27, [](TileSettings& s) { s.codeRequired = true; s.outputs = {false, true, false, true}; }, {1, 10, 0xEE, 0xEE}},
        {"group off: outputs 1-4", 28, [](TileSettings& s) { s.outputs = {true, true, true, true}; }, {0, 15, 0xEE, 0xEE}},
        {"a type without parameters keeps its bytes", 8, [](TileSettings& s) { s.codeRequired = true; }, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"the empty tile keeps its bytes", 0, [](TileSettings& s) { s.outputNumber = 3; }, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"numbers outside a control's range are brought into it", 5, [](TileSettings& s) { s.inputNumber = 12; }, {8, 0, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encoded(c), c.expected);
    }
}

TEST(ScreenTiles, EveryTypeReadsBackWhatItStored)
{
    TileSettings s;
    s.codeRequired = true;
    s.outputs = {true, false, true, true};
    s.inputs = {false, true, false, false, true, false, false, true};
    s.inputNumber = 6;
    s.pressBlocks = true;
    s.analogIndex = 1;
    // I8 stays off, so a decoder that mixed up the two threshold bytes would change the result.
    s.thresholdI7 = true;
    s.outputNumber = 2;
    s.showInput = true;
    s.shownInput = 7;
    for (int type = 0; type < kWidgetTypeCount; ++type) {
        SCOPED_TRACE(type);
        uint8_t p[4] = {};
        encodeTile(type, s, p);
        uint8_t again[4] = {};
        // Bytes are compared, not settings, because a type stores only its own part: type 5 keeps
        // the input number and pressBlocks, and the outputs cannot come back from it.
        encodeTile(type, decodeTile(type, p), again);
        EXPECT_EQ(0, std::memcmp(p, again, 4));
    }
    // A mask checks exactly the items whose bit is set.
    const uint8_t mask[4] = {0x05, 0, 0, 0};
    EXPECT_EQ(decodeTile(4, mask).outputs, (std::array<bool, 4>{true, false, true, false}));
    // In the group types the code flag takes the first byte and the output mask the second: 0x0A =
    // 2 + 8 is outputs 2 and 4.
    const uint8_t group[4] = {1, 0x0A, 0, 0};
    EXPECT_EQ(decodeTile(28, group).outputs, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_TRUE(decodeTile(28, group).codeRequired);
}

TEST(ScreenTiles, StoredNumbersOutsideTheControlsShowAtTheNearestEnd)
{
    const uint8_t input0[4] = {0, 0, 0, 0};
    EXPECT_EQ(decodeTile(5, input0).inputNumber, 1);
    // Output 9 comes down to 4 and input 200 to 8; type 40 lies inside the second output range, so
    // it uses the same layout as 59.
    const uint8_t outs[4] = {9, 0, 0, 200};
    EXPECT_EQ(decodeTile(40, outs).outputNumber, 4);
    EXPECT_EQ(decodeTile(40, outs).shownInput, 8);
    const uint8_t analog[4] = {7, 0, 0, 0};
    EXPECT_EQ(decodeTile(11, analog).analogIndex, 1);
}

TEST(ScreenTiles, TypesSelectTheirPropertyPages)
{
    // The output switches are checked at both ends of their ranges, 13 to 26 and 35 to 59, with 29
    // and 34 as neighbours that must not fall into them. Type 0 gives None, which differs from the
    // Empty page of types without parameters.
    const std::pair<int, TilePage> cases[] = {
        {0, TilePage::None},        {1, TilePage::Arm},         {2, TilePage::Disarm},
        {3, TilePage::Empty},       {4, TilePage::OutList},     {5, TilePage::Input},
        {6, TilePage::InputList},   {7, TilePage::Empty},       {10, TilePage::Empty},
        {11, TilePage::Analog},     {12, TilePage::AnalogThresholds}, {13, TilePage::Outs},
        {26, TilePage::Outs},       {27, TilePage::SetGroupOuts}, {28, TilePage::UnsetOuts},
        {29, TilePage::Empty},      {34, TilePage::Empty},      {35, TilePage::Outs},
        {59, TilePage::Outs},
    };
    for (const auto& [type, page] : cases)
        EXPECT_EQ(tilePage(type), page) << type;
    EXPECT_STREQ(tilePageName(TilePage::Outs), "outs");
    EXPECT_STREQ(tilePageName(TilePage::Empty), "pusta");
}

TEST(ScreenTiles, NamesAreCutTo20BytesBetweenWholeCharacters)
{
    ScreenTile t{};
    // Leaves no NUL in the field, so the name ends properly only if setTileName writes the
    // terminator itself.
    std::memset(t.name, 'x', sizeof t.name);
    setTileName(t, "Brama wjazdowa garazu");   // 21 characters
    EXPECT_EQ(tileName(t), "Brama wjazdowa garaz");
    setTileName(t, "Twenty-five characters!!!");
    EXPECT_EQ(tileName(t), "Twenty-five characte");
    EXPECT_EQ(t.name[20], '\0');
    // Polish letters take two bytes: 17 characters fill the 20 bytes.
    setTileName(t, "Żółta brama ogrodowa");
    EXPECT_EQ(tileName(t), "Żółta brama ogrod");
    // 19 digits and a two-byte letter make 21 bytes; the letter is dropped whole, leaving 19
    // bytes, not 20 with half a character.
    setTileName(t, "1234567890123456789ż");   // the letter would straddle byte 20
    EXPECT_EQ(tileName(t), "1234567890123456789");
}

TEST(ScreenTiles, StoredNamesAreReadUpTo30BytesAndKeptUntilChanged)
{
    ScreenTile t{};
    std::memset(t.unused39, 0x5A, sizeof t.unused39);
    // A name that runs on past its field into the unused bytes behind it.
    char* name = reinterpret_cast<char*>(&t) + offsetof(ScreenTile, name);
    const std::string longName = "Oswietlenie ogrodu i tarasu";  // 27 bytes
    // The extra byte copies the terminator, which is what ends the 27-byte name when it is read.
    std::memcpy(name, longName.c_str(), longName.size() + 1);
    EXPECT_EQ(tileName(t), longName);
    std::memset(name, 'y', 31);  // no terminator at all: 30 bytes are read
    EXPECT_EQ(tileName(t), std::string(30, 'y'));

    // Confirming the window with the name as shown leaves every byte; a changed name is cut to 20.
    const ScreenTile before = t;
    // Position 0 and the tile's own type match what the zeroed tile already holds, so the name is
    // the only thing that could change a byte.
    storeTile(t, 0, before.type, std::string(30, 'y'));
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    // This name differs from the 30 letters shown, so it is really written, and the 20-byte limit
    // applies even though a stored name of this length could be read.
    storeTile(t, 0, before.type, longName);
    EXPECT_EQ(tileName(t), "Oswietlenie ogrodu i");
    EXPECT_EQ(t.unused39[0], 0x5A);
}

TEST(ScreenTiles, StoringATilePlacesItInTheThreeColumnLayout)
{
    ScreenTile t{};
    t.zero = 7;
    // Position 7 lands in column 7 % 3 = 1 and row 7 / 3 = 2, both counted from 0; the stale 7 in
    // zero is cleared as well.
    storeTile(t, 7, 45, "Brama");
    EXPECT_EQ(t.type, 45);
    EXPECT_EQ(t.column, 1);
    EXPECT_EQ(t.row, 2);
    EXPECT_EQ(t.zero, 0);
    EXPECT_EQ(tileName(t), "Brama");
    // The last of twelve positions gives column 2 and row 3; storing type 0 with an empty name
    // also removes the earlier "Brama".
    storeTile(t, 11, 0, "");
    EXPECT_EQ(t.column, 2);
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(t.type, 0);
    EXPECT_EQ(tileName(t), "");
}
