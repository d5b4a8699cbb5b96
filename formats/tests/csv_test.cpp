#include "formats/csv.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(Csv, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks)
{
    const CsvTable t = readCsv("1,\"Kowalski, Jan\",+48\r\n2,\"Ala \"\"Ola\"\"\",\"x\ny\"\n\n3,,\n");
    ASSERT_EQ(t.error, CsvError::None);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].fields, (std::vector<std::string>{"1", "Kowalski, Jan", "+48"}));
    EXPECT_EQ(t.rows[1].fields, (std::vector<std::string>{"2", "Ala \"Ola\"", "x\ny"}));
    // Line numbers count the physical lines, a quoted break and the blank line included.
    EXPECT_EQ(t.rows[0].line, 1);
    EXPECT_EQ(t.rows[1].line, 2);
    EXPECT_EQ(t.rows[2].line, 5);
    EXPECT_EQ(t.rows[2].fields, (std::vector<std::string>{"3", "", ""}));
}

TEST(Csv, SemicolonFilesAndTheSeparatorOfTheFile)
{
    // The first separator outside quotes decides; the other one is then plain text.
    const CsvTable t = readCsv("\"a;b\";Jan, Nowak;c");
    EXPECT_EQ(t.separator, ';');
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].fields, (std::vector<std::string>{"a;b", "Jan, Nowak", "c"}));
    EXPECT_EQ(csvField("Jan, Nowak"), "\"Jan, Nowak\"");
    EXPECT_EQ(csvField("Jan, Nowak", ';'), "Jan, Nowak");
    EXPECT_EQ(csvField("A \"B\""), "\"A \"\"B\"\"\"");
    // Edge blanks are quoted, and read back as they were.
    EXPECT_EQ(csvField(" Jan"), "\" Jan\"");
    EXPECT_EQ(csvField("Jan ", ';'), "\"Jan \"");
    EXPECT_EQ(csvField("Jan Nowak"), "Jan Nowak");
    EXPECT_EQ(readCsv(csvField(" a ") + "," + csvField("b")).rows[0].fields, (std::vector<std::string>{" a ", "b"}));
}

TEST(Csv, BrokenQuotingStopsWithTheLineItBeganOn)
{
    struct Case { const char* text; CsvError error; int line; size_t rowsBefore; };
    const Case cases[] = {
        {"1,Jan,+48,a,\n2,\"Ewa,+49,b,\n3,Ola,+50,c,\n", CsvError::UnclosedQuote, 2, 1},
        {"1,Jan,+48,a,\n2,Ew\"a,+49,b,\n", CsvError::StrayQuote, 2, 1},
        {"\"Jan\"x,+48\n", CsvError::StrayQuote, 1, 0},
        // Lines ended by CR alone would run together into one row: refused with the line.
        {"1,Jan,+48\r2,Ewa,+49\r", CsvError::LoneCr, 1, 0},
        {"1,Jan,+48\r\n2,\"Ewa\"\r3,Ola\r\n", CsvError::LoneCr, 2, 1},
    };
    for (const auto& c : cases) {
        const CsvTable t = readCsv(c.text);
        EXPECT_EQ(t.error, c.error) << c.text;
        EXPECT_EQ(t.errorLine, c.line) << c.text;
        EXPECT_EQ(t.rows.size(), c.rowsBefore) << c.text;
    }
}

TEST(Csv, LineEndsAndRowByRowReading)
{
    // CR LF, LF, a CR at the very end and a CR inside quotes are all as they were.
    const CsvTable t = readCsv("a,b\r\nc,\"d\re\"\nf,g\r");
    ASSERT_EQ(t.error, CsvError::None);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[1].fields[1], "d\re");
    EXPECT_EQ(t.rows[2].fields[1], "g");
    // Row by row: the reader stops when told to, and holds nothing it was not given.
    int seen = 0, line = 0;
    EXPECT_EQ(forEachCsvRow("1\n2\n\n3\n4\n", [&](CsvRow& r) { return ++seen, r.fields[0] != "3"; }, line),
              CsvError::None);
    EXPECT_EQ(seen, 3);
}
