#include "sites/sitecsv.h"

#include "translation/translations.h"

#include <gtest/gtest.h>

#include <set>

using namespace arvel::sites;

TEST(SiteCsv, ExportImportsBackUnchanged)
{
    Site a;
    a.moduleId = "ARV0000000000001";
    a.name = "Magazyn \"Północ\", hala 2";
    a.customer = "Żabka; Sp. z o.o.";
    a.address = "ul. Długa 5\nKraków";
    a.phone = "+48600100200";
    a.notes = "";
    a.linkKey = "Ab12Cd34Ef56Gh78";
    Site b;
    b.moduleId = "X";
    for (bool keys : {false, true}) {
        // UTF-8 behind a byte-order mark, as the event export: a spreadsheet keeps the letters.
        EXPECT_EQ(writeSiteCsv({a, b}, keys).rfind("\xEF\xBB\xBF" "module_id,name,", 0), 0u);
        const SiteCsvImport in = readSiteCsv(writeSiteCsv({a, b}, keys));
        ASSERT_TRUE(in.refused.empty());
        ASSERT_EQ(in.rows.size(), 2u);
        const SiteDetails& d = in.rows[0].details;
        EXPECT_EQ(in.rows[0].moduleId, a.moduleId);
        EXPECT_EQ(*d.name, a.name);
        EXPECT_EQ(*d.customer, a.customer);
        EXPECT_EQ(*d.address, a.address);
        EXPECT_EQ(*d.phone, a.phone);
        // Without keys in the file the kept key is left alone.
        EXPECT_EQ(d.linkKey, keys ? std::optional<std::string>(a.linkKey) : std::nullopt);
        EXPECT_EQ(in.rows[1].moduleId, "X");
    }
}

TEST(SiteCsv, RefusedRowsWithLineAndReason)
{
    const std::string text =
        "\xEF\xBB\xBF" "Name;Module_ID;phone;link_key;colour\r\n"   // 1: any order, an unknown column ignored
        "Dom;A1;+48123;Ab12Cd34Ef56Gh78;red\r\n"                     // 2: taken
        "Sklep;A2;12a;;x\r\n"                                          // 3: phone
        "Biuro;A3;;short;x\r\n"                                        // 4: key
        ";;;;\r\n"                                                     // 5: no ID
        "\"two\nlines\";A1;;;x\r\n"                                    // 6-7: duplicate of line 2
        "Garaż;A4;\r\n"                                                // 8: field count
        "Magazyn;ABCDEFGHIJKLMNOPQ;;;x\r\n"                            // 9: ID too long
        "\xC5;A5;;;x\r\n"                                              // 10: not UTF-8
        "Hala;A6;;;x\r\n";                                             // 11: taken, key untouched
    const SiteCsvImport in = readSiteCsv(text);
    ASSERT_EQ(in.rows.size(), 2u);
    EXPECT_EQ(in.rows[0].moduleId, "A1");
    EXPECT_EQ(*in.rows[0].details.name, "Dom");
    EXPECT_FALSE(in.rows[0].details.address);   // not in the file: not touched
    EXPECT_EQ(in.rows[1].moduleId, "A6");
    // An empty key field means no change, not an empty key, so an import cannot wipe a stored key
    // this way.
    EXPECT_FALSE(in.rows[1].details.linkKey);
    const std::vector<std::pair<int, SiteCsvFault>> expected = {
        {3, SiteCsvFault::Phone},     {4, SiteCsvFault::LinkKey},    {5, SiteCsvFault::ModuleId},
        {6, SiteCsvFault::Duplicate}, {8, SiteCsvFault::FieldCount}, {9, SiteCsvFault::ModuleId},
        {10, SiteCsvFault::NotUtf8}};
    ASSERT_EQ(in.refused.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(in.refused[i].line, expected[i].first) << i;
        EXPECT_EQ(in.refused[i].fault, expected[i].second) << i;
    }
}

// A NUL in a cell (which SQLite would take and PostgreSQL refuse, losing the whole import
// with a raw SQL error) is a refused row with its line; the other rows are taken.
TEST(SiteCsv, ANulInACellRefusesItsRowOnly)
{
    using namespace std::string_literals;
    const SiteCsvImport in = readSiteCsv("module_id,name,notes\r\nA1,Dom,\r\nA2,Sk\0lep,\r\nA3,Hala,x\0\r\n"s);
    ASSERT_EQ(in.rows.size(), 1u);
    EXPECT_EQ(in.rows[0].moduleId, "A1");
    ASSERT_EQ(in.refused.size(), 2u);
    EXPECT_EQ(in.refused[0].line, 3);
    EXPECT_EQ(in.refused[0].fault, SiteCsvFault::Nul);
    EXPECT_EQ(in.refused[1].line, 4);
    EXPECT_EQ(in.refusedCount, 2u);
}

// A file of millions of refused rows is read and refused row by row: the first refusals
// are kept with their lines, the rest counted; a file bringing more sites than one import
// takes is refused whole.
TEST(SiteCsv, AnyNumberOfRowsInBoundedMemory)
{
    std::string empty = "module_id,name,customer,address,phone,notes\r\n";
    const size_t n = 2'000'000;
    empty.reserve(empty.size() + n * 7);
    for (size_t i = 0; i < n; ++i)
        empty += ",,,,,\r\n";
    const SiteCsvImport refused = readSiteCsv(empty);
    EXPECT_FALSE(refused.takesNothing());
    EXPECT_TRUE(refused.rows.empty());
    EXPECT_EQ(refused.refused.size(), kRefusalsKept);
    EXPECT_EQ(refused.refusedCount, n);
    EXPECT_EQ(refused.refused.back().line, static_cast<int>(kRefusalsKept) + 1);

    std::string many = "module_id\n";
    for (size_t i = 0; i <= kMaxImportRows; ++i)
        many += "M" + std::to_string(i) + "\n";
    const SiteCsvImport tooMany = readSiteCsv(many);
    EXPECT_TRUE(tooMany.tooMany);
    EXPECT_TRUE(tooMany.takesNothing());
    EXPECT_TRUE(tooMany.rows.empty());
    many.resize(many.rfind('M'));   // one row fewer: all taken
    EXPECT_EQ(readSiteCsv(many).rows.size(), kMaxImportRows);
}

TEST(SiteCsv, BrokenFileOrMissingHeadingTakesNothing)
{
    const SiteCsvImport broken = readSiteCsv("module_id,name\r\nA1,\"open\r\nA2,x\r\n");
    EXPECT_EQ(broken.error, arvel::CsvError::UnclosedQuote);
    EXPECT_EQ(broken.errorLine, 2);
    EXPECT_TRUE(broken.rows.empty());
    const SiteCsvImport headless = readSiteCsv("A1,Dom\r\nA2,Sklep\r\n");
    EXPECT_TRUE(headless.noHeading);
    EXPECT_TRUE(headless.rows.empty());
    EXPECT_TRUE(readSiteCsv("").noHeading);
    // A column named twice: which of the two would be meant is unknown.
    const SiteCsvImport twice = readSiteCsv("module_id,name,Name \r\nA1,Dom,Sklep\r\n");
    EXPECT_EQ(twice.twiceColumn, "name");
    EXPECT_TRUE(twice.rows.empty());
    EXPECT_TRUE(readSiteCsv("module_id,colour,colour\r\nA1,a,b\r\n").twiceColumn.empty());   // unknown: ignored
    // Lines ended by CR alone: one long row of nonsense otherwise.
    const SiteCsvImport mac = readSiteCsv("module_id,name\rA1,Dom\rA2,Sklep\r");
    EXPECT_EQ(mac.error, arvel::CsvError::LoneCr);
    EXPECT_EQ(mac.errorLine, 1);
    EXPECT_TRUE(mac.rows.empty());
}

// The window and arvelctl say a refused row's reason by these keys: each reason its own
// words in every language, and the registry's refusal of the same value in the same words.
TEST(SiteCsv, EveryReasonHasItsOwnWordsThoseOfTheRegistry)
{
    const struct {
        SiteCsvFault row;
        ValueFault value;   // None: a reason of the file alone
    } reasons[] = {
        {SiteCsvFault::FieldCount, ValueFault::None}, {SiteCsvFault::ModuleId, ValueFault::ModuleId},
        {SiteCsvFault::Duplicate, ValueFault::None},  {SiteCsvFault::Phone, ValueFault::Phone},
        {SiteCsvFault::LinkKey, ValueFault::LinkKey}, {SiteCsvFault::TooLong, ValueFault::TooLong},
        {SiteCsvFault::NotUtf8, ValueFault::NotUtf8}, {SiteCsvFault::Nul, ValueFault::Nul},
    };
    static_assert(std::size(reasons) == static_cast<size_t>(SiteCsvFault::Nul) + 1);
    std::set<std::string> keys;
    for (const auto& r : reasons) {
        const std::string key = siteCsvFaultTextId(r.row);
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.insert(key).second);
        for (int lang = 1; lang <= arvel::kLanguageCount; ++lang)
            EXPECT_FALSE(arvel::builtinTranslations().cell(key, lang).empty()) << "language " << lang;
        if (r.value != ValueFault::None) {
            EXPECT_EQ(valueFaultTextId(r.value), key);
        }
    }
}
