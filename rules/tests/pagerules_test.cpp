// The plain editing rules behind the pages.
#include "rules/pagerules.h"

#include "model/recordtext.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arvel;

TEST(NotifyValues, RecipientTicksTextAndFlagsBecomeTheRecord)
{
    NotifyValues v;
    // Column n is stored as bit n − 1 of the row's byte, so columns 1 and 8 give 0x01 + 0x80 =
    // 0x81; column 3 of the next row gives 0x04.
    v.recipients[0][0] = v.recipients[0][7] = true;  // "Sms do:" columns 1 and 8
    v.recipients[1][2] = true;
    v.text = "Brama ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ (3) i dalej za długi tekst";
    v.tcpCode = "E";
    // The commas, x and Z are no codes and drop out, leaving 12m; the unused end of the five-byte
    // field is zero.
    v.audio = "1,2,m,x,Z";
    v.attachState = true;
    v.push = true;
    v.pushClass = 4;
    NotifyStruct n{};
    n.sendFlags = 0xFFFFFFF0;  // stale bits are not kept
    // Unlike the flags, which are rebuilt from the values alone, this byte has no counterpart in
    // NotifyValues and must come through the write unchanged.
    n.reserved39 = 0x77;
    ValuesToNotify(v, n);
    EXPECT_EQ(n.smsTo, 0x81);
    EXPECT_EQ(n.callTo, 0x04);
    EXPECT_EQ(n.emailTo, 0);
    EXPECT_EQ(fieldAnsi(n.text), "Brama acelnoszz ACELNOSZZ (3) ");  // letters replaced, cut to 30
    EXPECT_EQ(n.tcpCode[0], 0);                                      // one character is no code
    EXPECT_EQ(n.tcpCode[1], 0);
    EXPECT_EQ(std::string(n.audioMessages, 5), std::string("12m\0\0", 5));
    EXPECT_EQ(n.sendFlags, NotifyAttachState | NotifyPush);
    EXPECT_EQ(n.pushClass, 4);
    EXPECT_EQ(n.reserved39, 0x77);

    const NotifyValues back = NotifyToValues(n);
    EXPECT_TRUE(back.recipients[0][7]);
    EXPECT_FALSE(back.recipients[2][0]);
    EXPECT_EQ(back.audio, "1,2,m");
    EXPECT_TRUE(back.push);
    EXPECT_FALSE(back.flash);
}

TEST(NotifyValues, FiveAudioCodesSurviveAnEditRoundTrip)
{
    NotifyStruct n{};
    // With all five bytes in use, the reader has to stop at the field's size, not at a NUL.
    std::memcpy(n.audioMessages, "12345", 5);  // full field, no terminator
    const NotifyValues v = NotifyToValues(n);
    EXPECT_EQ(v.audio, "1,2,3,4,5");
    NotifyStruct again{};
    ValuesToNotify(v, again);
    EXPECT_EQ(std::memcmp(again.audioMessages, "12345", 5), 0);
}

TEST(InputNames, ListLinesAndViolationText)
{
    // Indexes count from 0 and shown numbers from 1, so index 2 reads as I3 here and as (3) in the
    // violation text.
    EXPECT_EQ(inputListLine(2, "Brama"), "I3. Brama");
    EXPECT_EQ(outputListLine(0, "Syrena"), "O1. Syrena");
    EXPECT_EQ(violationTextFor(2, "Brama"), "Brama (3)");
    EXPECT_EQ(violationTextFor(7, "Łódź"), "Lodz (8)");
    EXPECT_EQ(delayRange(0).step, 100);
    EXPECT_EQ(delayRange(1).max, 10000);
}

TEST(SmsCenters, LinesFieldsAndLookup)
{
    // Both CRLF and LF end a line, and the final line end adds no fifth entry. What follows the
    // last '#', here xx, is not taken as a name.
    const auto c = parseSmsCenters("#(brak)#\r\n+48501200777#Orange#\r\n+48111#Pierwszy#Drugi#xx\nbez krzyżyka\n");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].number, "");
    EXPECT_EQ(c[1].number, "+48501200777");
    EXPECT_EQ(c[1].name, "Orange");
    EXPECT_EQ(c[2].name, "Drugi");  // the last name of a line is the line's name
    EXPECT_EQ(c[3].number, "");     // a line without '#' has no fields
    EXPECT_EQ(smsCenterIndexFor(c, "+48501200777"), 1);
    // Entries 0 and 3 both have an empty number; the first match wins.
    EXPECT_EQ(smsCenterIndexFor(c, ""), 0);
    EXPECT_FALSE(smsCenterIndexFor(c, "+48999").has_value());
    EXPECT_EQ(parseSmsCenters("\xb3\xf3\x64\x9f#X#\n")[0].number, "łódź");  // 8-bit text
}

TEST(PlexaCsv, ExportImportsIntoTheSameRows)
{
    // The rows cover quotes inside a name, letters beyond ASCII and empty fields.
    std::vector<PlexaRow> rows = {{"Jan", "+48123", "b", "A1B2C3"},
                                  {"Anna \"Ania\" Nowak", "+48600", "h", ""},
                                  {"Zażółć", "", "a", ""}};
    const std::string csv = plexaRowsToCsv(rows);
    // The leading 1 and 2 are row numbers that the export adds, since PlexaRow has none.
    EXPECT_EQ(csv.substr(0, 24), "1,Jan,+48123,b,A1B2C3\r\n2");
    const UserCsvImport back = readUserCsv(csv);
    EXPECT_TRUE(back.refused.empty());
    ASSERT_EQ(back.rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlexaRow r = plexaRowFromCsv(back.rows[i]);
        EXPECT_EQ(r.name, rows[i].name);
        EXPECT_EQ(r.phone, rows[i].phone);
        EXPECT_EQ(r.group, rows[i].group);
        EXPECT_EQ(r.keyFob, rows[i].keyFob);
    }
}

TEST(PlexaRows, UserEntriesRoundTrip)
{
    PlexaUser u{};
    plexaUserFromRow({"Jan", "+48123456789012345", "b", "00A1B2"}, u);
    EXPECT_EQ(fieldUtf8(u.name), "Jan");
    EXPECT_EQ(fieldAnsi(u.phone), "+481234567890123");  // cut to 16
    EXPECT_EQ(u.group, 'b');
    EXPECT_EQ(u.keyFob, 0xA1B2u);
    const PlexaRow r = plexaRowFromUser(u);
    // The number 0xA1B2 has lost its leading zeros; the text form pads it back to six digits.
    EXPECT_EQ(r.keyFob, "00A1B2");
    EXPECT_EQ(r.group, "b");
}
