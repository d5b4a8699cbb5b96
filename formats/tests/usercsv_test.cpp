/*
 * Feeds readUserCsv short CSV texts built in place and checks which rows are taken, which are
 * refused, for what fault and on which line. The texts cover rows with and without a row number,
 * both separators, the user limit and a quote left open. Accepted rows and refusals come back in
 * two separate lists, each in file order, so the comparisons by index depend on that order. The
 * last test drives the two phone functions from one table and ties them together. The tests share
 * no state.
 */
#include "formats/usercsv.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(UserCsv, EveryRowIsCheckedAndRefusalsNameTheirLine)
{
    const std::string file =
        "Nr,Nazwa,Numer tel.,Grupa,ID pilota\n"    // 1 heading, skipped
        "1,Jan,+48123,b,a1b2\n"                    // 2 ok
        "2,Ewa,+48 600,c,\n"                       // 3 space in the number
        "3,Ola,abc,c,\n"                           // 4 text in the number column
        "4,Ala,123,x,\n"                           // 5 group outside a-h
        "5,Iza,123,a,1234567\n"                    // 6 key fob of 7 digits
        "6,Kasia,123,a\n"                          // 7 four fields: name 6, number "Kasia"
        "x,Zosia,123,a,\n"                         // 8 row number is text
        "7,Żółć żółć żółć żółć żółć,1,a,\n"        // 9 44 bytes of UTF-8 in 24 letters
        "8,\"Nowak, Jan\",1,a,\n"                  // 10 comma cannot travel to the module
        "9,Ula,+12345678901234567,a,\n"            // 11 17 characters
        "Ela;1;a;12ab34\n"                         // 12 one field: ';' is text in a ',' file
        "10,Ula,1,a,,\n";                          // 13 six fields
    const UserCsvImport r = readUserCsv(file);
    ASSERT_EQ(r.error, CsvError::None);
    // An ASSERT, because the checks below index rows[0] and must not run on an empty list.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].name, "Jan");
    EXPECT_EQ(r.rows[0].phone, "+48123");
    EXPECT_EQ(r.rows[0].group, 'b');
    EXPECT_EQ(r.rows[0].keyFob, 0xA1B2u);
    const std::vector<std::pair<int, UserCsvFault>> expected = {
        {3, UserCsvFault::Phone},      {4, UserCsvFault::Phone},    {5, UserCsvFault::Group},
        {6, UserCsvFault::KeyFob},     {7, UserCsvFault::Phone}, {8, UserCsvFault::Position},
        {9, UserCsvFault::NameTooLong}, {10, UserCsvFault::NameText}, {11, UserCsvFault::Phone},
        {12, UserCsvFault::FieldCount}, {13, UserCsvFault::FieldCount},
    };
    // The loop below indexes refused by the length of expected, so a shorter list has to end the
    // test here.
    ASSERT_EQ(r.refused.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.refused[i].line, expected[i].first) << i;
        EXPECT_EQ(r.refused[i].fault, expected[i].second) << i;
    }
}

// Names the module would store altered: cut at a NUL, shown as U+FFFD, or carrying
// control characters. Each is refused with its line; the good names around them pass.
TEST(UserCsv, NamesThatWouldReachTheModuleAlteredAreRefused)
{
    // The file has no heading and one line per case, so case i sits on line i + 1. The first row's
    // phone field is "1", without letters, which keeps it from being skipped as a heading.
    const struct {
        const char* what;
        std::string name;
        bool accepted;
    } cases[] = {
        {"plain", "Janek", true},
        {"Polish and a four-byte letter", "Żaneta \xF0\x9F\x98\x80", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL inside a quoted name", std::string("\"Ja\0nek\"", 8), false},
        {"overlong NUL", "Ja\xC0\x80nek", false},
        {"overlong slash", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"escape", "Jan\x1B[31m", false},
        {"tab", "Jan\tek", false},
        {"DEL", "Jan\x7F", false},
        {"C1 control", "Jan\xC2\x9B", false},
        {"cut sequence", "Jan\xC5", false},
    };
    std::string file;
    for (const auto& c : cases)
        file += c.name + ",1,a,\n";
    const UserCsvImport r = readUserCsv(file);
    ASSERT_EQ(r.error, CsvError::None);
    // One cursor for each result list: a case moves only the cursor of the list it belongs in.
    size_t row = 0, refusal = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].accepted) {
            ASSERT_LT(row, r.rows.size());
            EXPECT_EQ(r.rows[row++].line, static_cast<int>(i + 1));
        } else {
            ASSERT_LT(refusal, r.refused.size());
            EXPECT_EQ(r.refused[refusal].line, static_cast<int>(i + 1));
            EXPECT_EQ(r.refused[refusal++].fault, UserCsvFault::NameText);
        }
    }
    // Both cursors must have reached the end, otherwise the reader returned rows or refusals that
    // no case accounts for.
    EXPECT_EQ(row, r.rows.size());
    EXPECT_EQ(refusal, r.refused.size());
}

TEST(UserCsv, SemicolonFourFieldFilesAndLimits)
{
    // Four fields without the number, ';' separated, blank group -> "a", upper-case group accepted.
    const UserCsvImport r = readUserCsv("Jan;+48123;;\r\nEwa;600;C;12ab34\r\n;;;\r\n");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(r.rows[0].group, 'a');
    EXPECT_EQ(r.rows[1].group, 'c');
    EXPECT_EQ(r.rows[1].keyFob, 0x12AB34u);
    EXPECT_EQ(r.rows[2].phone, "");  // an exported empty row comes back empty

    std::string big;
    for (int i = 1; i <= 1002; ++i)
        big += std::to_string(i) + ",U" + std::to_string(i) + ",1,a,\n";
    const UserCsvImport b = readUserCsv(big);
    EXPECT_EQ(b.rows.size(), 1000u);
    ASSERT_EQ(b.refused.size(), 2u);
    EXPECT_EQ(b.refused[0].line, 1001);
    EXPECT_EQ(b.refused[0].fault, UserCsvFault::TooMany);

    const UserCsvImport broken = readUserCsv("1,Jan,1,a,\n2,\"Ewa,2,a,\n3,Ola,3,a,\n");
    EXPECT_EQ(broken.error, CsvError::UnclosedQuote);
    EXPECT_EQ(broken.errorLine, 2);
}

TEST(UserCsv, PhoneRuleForFilesAndTyping)
{
    struct Case { const char* in; bool valid; const char* typed; };
    // The '+' counts towards the 16 characters, so "+1234567890123456" with its 17 is invalid and
    // typing keeps only 15 of its digits.
    const Case cases[] = {
        {"", true, ""},
        {"+48600100200", true, "+48600100200"},
        {"1234567890123456", true, "1234567890123456"},
        {"12345678901234567", false, "1234567890123456"},
        {"+1234567890123456", false, "+123456789012345"},
        {"48+600", false, "48600"},
        {"++48", false, "+48"},
        {"600 100 200", false, "600100200"},
        {"60a", false, "60"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validPhoneNumber(c.in), c.valid) << c.in;
        EXPECT_EQ(filterPhoneTyped(c.in), c.typed) << c.in;
        // Ties the two functions together: whatever the filter leaves must pass the validator,
        // also for input that was invalid.
        EXPECT_TRUE(validPhoneNumber(filterPhoneTyped(c.in))) << c.in;
    }
}
