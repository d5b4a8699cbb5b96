// The start screen a new configuration carries, as the settings file and the module get it.
#include "model/configuration.h"
#include "model/screendefaults.h"
#include "formats/settingsfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace arvel;

namespace {

struct DefaultTile {
    uint8_t type, p1, p2;
};

// Tile 9 is the board's own.
std::array<DefaultTile, 12> expectedTiles(uint8_t board)
{
    return {{{20, 1, 1}, {6, 255, 1}, {30, 0, 0}, {45, 2, 0}, {7, 0, 0}, {10, 0, 0}, {15, 3, 0}, {3, 0, 0},
             {8, 0, 0}, board == BoardPlexa ? DefaultTile{32, 0, 0} : DefaultTile{13, 4, 0}, {9, 0, 0}, {31, 0, 0}}};
}

// A new configuration of `board`, written as a settings file and read back into a
// configuration that had something else on its screen.
std::unique_ptr<Configuration> throughSettingsFile(uint8_t board)
{
    auto src = std::make_unique<Configuration>();
    src->boardType = board;
    src->NewConfiguration();
    src->InitDatabaseHeader();
    EXPECT_EQ(src->StructsToDatabase(), 12400);
    const auto bytes = encodeSettingsFile(*src);
    auto dst = std::make_unique<Configuration>();
    dst->screen.tiles[5].type = 99;
    const auto r = loadSettingsFile(*dst, bytes, bytes.size());
    EXPECT_TRUE(r.ok) << r.messageId;
    return dst;
}

} // namespace

TEST(ScreenDefaults, ANewFileCarriesTheStartScreenOfItsBoard)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        SCOPED_TRACE(int(board));
        auto c = throughSettingsFile(board);
        // The image holds module numbers: editor 45 is module 18, Plexa's 32 is 28, Arvel's 13 is 12.
        ASSERT_EQ(c->screen.numberingFlag(), 1);
        EXPECT_EQ(c->screen.tiles[3].type, 18);
        EXPECT_EQ(c->screen.tiles[9].type, board == BoardPlexa ? 28 : 12);
        ScreenToEditorNumbering(c->screen);
        const auto expected = expectedTiles(board);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const ScreenTile& t = c->screen.tiles[i];
            EXPECT_EQ(t.type, expected[i].type);
            EXPECT_EQ(t.params[0], expected[i].p1);
            EXPECT_EQ(t.params[1], expected[i].p2);
            EXPECT_EQ(t.params[2], 0);
            EXPECT_EQ(t.params[3], 0);
            EXPECT_EQ(t.name[0], '\0');
        }
        EXPECT_EQ(c->opt.screenOption, 0);
    }
}

TEST(ScreenDefaults, RestoringClearsEverythingElseInTheSection)
{
    ScreenStruct s;
    std::memset(static_cast<void*>(&s), 0xA5, sizeof s);
    ScreenDefaults(s, BoardArvel);
    EXPECT_EQ(s.numberingFlag(), 0);
    EXPECT_EQ(s.tiles[9].type, 13);
    EXPECT_EQ(s.tiles[9].params[0], 4);
    for (const auto& t : s.tiles) {
        EXPECT_EQ(t.column, 0);
        EXPECT_EQ(t.row, 0);
        EXPECT_EQ(t.name[0], 0);
        EXPECT_EQ(t.unused25[0], 0);
    }
}
