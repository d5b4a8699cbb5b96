/*
 * Checks the CSV exchange of site details: what the writer exports must read back unchanged, and
 * what the reader cannot accept must be reported rather than guessed at. Faults come at two
 * levels. A bad row is refused with its line and reason while the other rows are still taken,
 * whereas a broken quote or a missing heading rejects the whole file.
 */
#include "sites/sitecsv.h"

#include <gtest/gtest.h>

using namespace arvel::sites;

TEST(SiteCsv, ExportImportsBackUnchanged)
{
    Site a;
    a.moduleId = "ARV0000000000001";
    // Quotes, commas, semicolons and a line break inside the fields each break the file unless the
    // writer quotes them and the reader undoes it.
    a.name = "Magazyn \"Północ\", hala 2";
    a.customer = "Żabka; Sp. z o.o.";
    a.address = "ul. Długa 5\nKraków";
    a.phone = "+48600100200";
    a.notes = "";
    a.linkKey = "Ab12Cd34Ef56Gh78";
    Site b;
    b.moduleId = "X";
    // The second site has nothing but an ID, so rows with empty fields make the round trip as
    // well.
    for (bool keys : {false, true}) {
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

TEST(SiteCsv, BrokenFileOrMissingHeadingTakesNothing)
{
    const SiteCsvImport broken = readSiteCsv("module_id,name\r\nA1,\"open\r\nA2,x\r\n");
    EXPECT_EQ(broken.error, arvel::CsvError::UnclosedQuote);
    EXPECT_EQ(broken.errorLine, 2);
    EXPECT_TRUE(broken.rows.empty());
    // With no known column name in the first line, the reader cannot tell which field is the ID;
    // it must not take A1 as a heading and import the rest.
    const SiteCsvImport headless = readSiteCsv("A1,Dom\r\nA2,Sklep\r\n");
    EXPECT_TRUE(headless.noHeading);
    EXPECT_TRUE(headless.rows.empty());
}
