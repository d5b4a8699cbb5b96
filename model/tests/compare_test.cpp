/*
 * Checks that comparing two configurations lists exactly the fields that differ, with their paths
 * and decoded values. The tests start from a fresh configuration, copy it and change the copy, so
 * the edit is the sole source of differences; the board type test instead compares two fresh
 * configurations. They also cover what must not count as a difference (header, identity, tile
 * numbering), the masking of secrets, and the options that leave out notes and users.
 */
#include "fixtures.h"

#include "model/compare.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arvel;

namespace {

// One row of the table: an edit and the single difference it must produce. A null oldValue or
// newValue means that the text is not checked, because it depends on the defaults or on how flags
// are printed.
struct OneChange {
    const char* kind;
    uint8_t board;
    std::function<void(Configuration&)> change;
    const char* record;
    const char* path;
    const char* oldValue;
    const char* newValue;
};

// The stored bytes as they are: the test's texts need no conversion.
template <size_t N>
void setText(char (&field)[N], const char* text)
{
    // N comes from the field itself, so the limit of N - 1 text bytes leaves the last byte for the
    // terminator in a field of any length.
    putFieldBytes(field, N, text, N - 1);
}

} // namespace

TEST(Compare, OneChangeInEachKindOfFieldIsNamedAndDecoded)
{
    // Flag fields are changed with XOR, so they differ from the default whatever it is. Toggling
    // two bits at once (0x05) still counts as one difference, because a field is compared as a
    // whole. The expected texts also fix the quoting: a line break prints as \n, while quotes
    // inside a name stay as they are.
    const OneChange cases[] = {
        {"text (UTF-8)", BoardArvel,
         [](Configuration& c) { setText(c.input.inputs[2].name, "Drzwi \"tył\""); },
         "InputStruct", "InputStruct.inputs[2].name", nullptr, "\"Drzwi \"tył\"\""},
        {"number", BoardArvel, [](Configuration& c) { c.times.ringTime = 45; }, "TimesStruct",
         "TimesStruct.ringTime", nullptr, "45"},
        {"bit field", BoardArvel, [](Configuration& c) { c.out.outputs[1].controlSources ^= 1u << 20; }, "OutStruct",
         "OutStruct.outputs[1].controlSources", nullptr, nullptr},
        {"notification", BoardArvel, [](Configuration& c) { c.out.outputs[0].onSwitchOn.smsTo ^= 0x05; },
         "OutStruct", "OutStruct.outputs[0].onSwitchOn.smsTo", nullptr, nullptr},
        {"telephone list entry", BoardArvel,
         [](Configuration& c) { setText(c.users.entries[3].phone, "+48600100200"); },
         "UsersStruct", "UsersStruct.entries[3].phone", nullptr, "\"+48600100200\""},
        {"Plexa user list entry", BoardPlexa,
         [](Configuration& c) { setText(c.plexaUsers[0].name, "Anna\nNowak"); },
         "users", "users[0].name", "\"Jan\"", "\"Anna\\nNowak\""},
        {"notes", BoardArvel, [](Configuration& c) { c.notes = "serwis 12.2026"; }, "notes", "notes", "\"\"",
         "\"serwis 12.2026\""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.kind);
        auto a = arvel::testing::freshConfiguration(tc.board);
        // The user list is compared only up to userCount, so one user must exist before the edit
        // for both sides to hold users[0].
        if (tc.board == BoardPlexa) {
            a->userCount = 1;
            setText(a->plexaUsers[0].name, "Jan");
        }
        // The copy is taken after the base is complete; a later edit of the base alone would add a
        // second difference.
        auto b = std::make_unique<Configuration>(*a);
        tc.change(*b);
        const auto d = compareConfigurations(*a, *b);
        // Must be an assertion that stops the test, since the lines below index d[0].
        ASSERT_EQ(d.size(), 1u) << (d.empty() ? "" : d[0].path + " " + (d.size() > 1 ? d[1].path : ""));
        EXPECT_EQ(d[0].record, tc.record);
        EXPECT_EQ(d[0].path, tc.path);
        EXPECT_TRUE(d[0].inOld && d[0].inNew);
        if (tc.oldValue) {
            EXPECT_EQ(d[0].oldValue, tc.oldValue);
        }
        if (tc.newValue) {
            EXPECT_EQ(d[0].newValue, tc.newValue);
        }
        // Also covers the rows with null texts: whatever is printed, the two sides must not look
        // alike.
        EXPECT_NE(d[0].oldValue, d[0].newValue);
        // Reversed, the same field with the values swapped.
        const auto back = compareConfigurations(*b, *a);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].path, d[0].path);
        EXPECT_EQ(back[0].oldValue, d[0].newValue);
        EXPECT_EQ(back[0].newValue, d[0].oldValue);
    }
}

TEST(Compare, EqualConfigurationsHaveNoDifferencesWhateverTheHeader)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        auto a = arvel::testing::freshConfiguration(board);
        auto b = std::make_unique<Configuration>(*a);
        b->image.crc ^= 0xffff;             // header and identity follow from the records or the file
        b->image.firmwareVersion += 10;
        b->setIdentityText("inny modul");
        EXPECT_TRUE(compareConfigurations(*a, *b).empty());
    }
}

TEST(Compare, AChangedSecretShowsMaskedUnlessAsked)
{
    auto a = arvel::testing::freshConfiguration();
    setText(a->comm.commPassword, "1234");
    auto b = std::make_unique<Configuration>(*a);
    setText(b->comm.commPassword, "9876");
    setText(b->opt.simPin, "");  // set before? then cleared shows as cleared
    auto masked = compareConfigurations(*a, *b);
    for (const auto& d : masked) {
        EXPECT_EQ(d.oldValue.find("1234"), std::string::npos);
        EXPECT_EQ(d.newValue.find("9876"), std::string::npos);
    }
    ASSERT_FALSE(masked.empty());
    // The cleared SIM PIN differs too, but COMM stands before OPT in directory order, so the
    // password comes first.
    EXPECT_EQ(masked[0].path, "CommStruct.commPassword");
    // Both sides show the same fixed mask, so the difference must be found on the stored values
    // and not on the printed text.
    EXPECT_EQ(masked[0].oldValue, masked[0].newValue);  // changed, but neither value shows

    CompareOptions shown;
    shown.showSecrets = true;
    const auto clear = compareConfigurations(*a, *b, shown);
    ASSERT_FALSE(clear.empty());
    EXPECT_EQ(clear[0].oldValue, "\"1234\"");
    EXPECT_EQ(clear[0].newValue, "\"9876\"");
}

TEST(Compare, UserListsOfDifferentLengthAndLeftOutParts)
{
    auto a = arvel::testing::freshConfiguration(BoardPlexa);
    a->userCount = 1;
    setText(a->plexaUsers[0].name, "Jan");
    auto b = std::make_unique<Configuration>(*a);
    b->userCount = 2;
    setText(b->plexaUsers[1].name, "Ewa");
    b->notes = "nowe";

    const auto d = compareConfigurations(*a, *b);
    bool count = false, added = false;
    // The longer list and the notes add entries of their own, so the two of interest are looked up
    // by path rather than by position.
    for (const auto& x : d) {
        if (x.path == "userCount")
            count = x.oldValue == "1" && x.newValue == "2";
        // A user present on one side only has an empty text on the other, not the quoted empty
        // string that an existing blank field prints.
        if (x.path == "users[1].name")
            added = !x.inOld && x.inNew && x.newValue == "\"Ewa\"" && x.oldValue.empty();
    }
    EXPECT_TRUE(count);
    EXPECT_TRUE(added);

    // As against a module: neither notes nor the user list count.
    CompareOptions module;
    module.notes = false;
    module.users = false;
    EXPECT_TRUE(compareConfigurations(*a, *b, module).empty());
}

TEST(Compare, BoardTypeChangeIsReportedWithTheRecordsThatDiffer)
{
    auto a = arvel::testing::freshConfiguration(BoardArvel);
    auto b = arvel::testing::freshConfiguration(BoardPlexa);
    const auto d = compareConfigurations(*a, *b);
    ASSERT_FALSE(d.empty());
    // The board type leads the list, ahead of the records that differ because of it.
    EXPECT_EQ(d[0].path, "boardType");
    EXPECT_EQ(d[0].oldValue, "0");
    EXPECT_EQ(d[0].newValue, "1");
}

TEST(Compare, ScreenTileNumberingIsNoDifference)
{
    auto a = arvel::testing::freshConfiguration();
    a->screen.tiles[0].type = 3;
    auto b = std::make_unique<Configuration>(*a);
    // Changes the type numbers and the numbering flag in the copy, so its bytes differ while the
    // screen means the same.
    ScreenToModuleNumbering(b->screen);  // as a file or the module holds it
    EXPECT_TRUE(compareConfigurations(*a, *b).empty());
    // Picks a number that surely differs from the present one: 1 becomes 2, anything else becomes
    // 1. With the copy still in module numbering, just this tile may be reported.
    b->screen.tiles[1].type = b->screen.tiles[1].type == 1 ? 2 : 1;
    EXPECT_EQ(compareConfigurations(*a, *b).size(), 1u);
}
