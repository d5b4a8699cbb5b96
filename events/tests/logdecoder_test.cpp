#include "events/logdecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace arvel::events;

namespace {

TextLookup keyTexts()
{
    return [](std::string_view k) { return "<" + std::string(k) + ">"; };
}

LogRecord logRecord()
{
    // The braces zero the fields not set below, so a test sees only the bits and values it puts in
    // itself.
    LogRecord r{};
    r.year = 25, r.month = 12, r.day = 31, r.hour = 23, r.minute = 59;
    return r;
}

void putFloat(uint8_t* p, float f)
{
    std::memcpy(p, &f, 4);
}

TEST(LogDecoder, ColumnsOfARecord)
{
    LogRecord r = logRecord();
    putFloat(r.temperature, 21.46f);
    putFloat(r.ai1, 4.04f);
    putFloat(r.ai2, -12.26f);
    r.inputs = 0x05;
    r.flags = 0x01 | 0x04 | 0x10;  // alarm a, column 11, AC
    // 0xB5 is 181 unsigned; as a signed byte it is 181 - 256 = -75, the text expected in column 9.
    r.netLevel = static_cast<int8_t>(0xB5);
    r.value30 = 200;
    // The index counts from 0 and the first column from 1, so 16989 is shown as 16990.
    const LogRow row = LogDecoder(keyTexts()).decode(r, 16989);
    const LogRow want = {"16990", "2025.12.31 23:59", "21.5", "4.0", "-12.3", "10100000", "1", "0", "1",
                         "-75",   "200",              "1",    "0"};
    EXPECT_EQ(row, want);
}

// Sets one bit at a time and requires the other four flag columns to stay "0", which exposes
// swapped columns. The columns do not follow the bit order: 0x10 goes to column 8, but 0x04 to
// column 11.
TEST(LogDecoder, FlagBitsGoToTheirColumns)
{
    const LogDecoder d(keyTexts());
    struct {
        uint8_t flags;
        int column;
    } cases[] = {{0x01, 6}, {0x02, 7}, {0x10, 8}, {0x04, 11}, {0x08, 12}};
    for (auto c : cases) {
        LogRecord r = logRecord();
        r.flags = c.flags;
        const LogRow row = d.decode(r, 0);
        for (int col : {6, 7, 8, 11, 12})
            EXPECT_EQ(row[static_cast<size_t>(col)], col == c.column ? "1" : "0") << int(c.flags) << " col " << col;
    }
    LogRecord r = logRecord();
    // The highest input is the last character, as the text starts with bit 0.
    r.inputs = 0x80;
    EXPECT_EQ(d.cell(r, 0, 5), "00000001");
}

TEST(LogDecoder, UnsetClockKeepsTheValues)
{
    const LogDecoder d(keyTexts());
    // Both 0 and 0xFF in the year mean a clock that was not set. Only the time cell changes; the
    // measurements are still shown.
    for (uint8_t y : {uint8_t(0), uint8_t(0xFF)}) {
        LogRecord r = logRecord();
        r.year = y;
        putFloat(r.temperature, 19.0f);
        EXPECT_EQ(d.cell(r, 0, 1), "<log_time_unset>");
        EXPECT_EQ(d.cell(r, 0, 2), "19.0");
    }
    EXPECT_EQ(LogDecoder(tableTexts(1)).cell(LogRecord{}, 0, 1), "nieustawiony");
}

TEST(LogDecoder, NumberFormatThreeSignificantDigitsOneDecimal)
{
    const NumberFormat dot{".", ","};
    // Polish groups thousands with a no-break space, so a number is not split at a line end.
    const NumberFormat polish{",", "\u00a0"};
    // The value is rounded to three significant digits first, then printed with one decimal:
    // 1234.5 becomes 1230 and "1,230.0", while 0.04567 becomes 0.0457 and "0.0". A negative value
    // that ends up as zero loses its sign.
    struct {
        float v;
        const char* dot;
        const char* polish;
    } cases[] = {
        {21.46f, "21.5", "21,5"},       {0.0f, "0.0", "0,0"},           {-999.0f, "-999.0", "-999,0"},
        {1234.5f, "1,230.0", "1\u00a0230,0"}, {0.04567f, "0.0", "0,0"}, {-0.04f, "0.0", "0,0"},
        {99.96f, "100.0", "100,0"},     {123456.0f, "123,000.0", "123\u00a0000,0"}, {4.06f, "4.1", "4,1"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN", "NAN"},
        {std::numeric_limits<float>::infinity(), "INF", "INF"},
    };
    for (auto c : cases) {
        EXPECT_EQ(numberText(c.v, dot), c.dot) << c.v;
        EXPECT_EQ(numberText(c.v, polish), c.polish) << c.v;
    }
    // The same rounding as a number, without separators; the workbook export writes this value to
    // its cells.
    EXPECT_DOUBLE_EQ(shownValue(1234.5f), 1230.0);
    EXPECT_DOUBLE_EQ(shownValue(21.46f), 21.5);
}

TEST(LogDecoder, EveryColumnHasAHeaderHumidityToo)
{
    const auto h = LogDecoder(tableTexts(1)).headers();
    ASSERT_EQ(h.size(), 13u);
    EXPECT_EQ(h[2], "Temperatura [°C]");
    EXPECT_EQ(h[9], "Poziom sieci");   // the window spoke English here before
    EXPECT_EQ(h[10], "Wilgotność [%]");
    EXPECT_EQ(h[11], "Wilg. alarm (a)");
    EXPECT_EQ(h[12], "Wilg. alarm (b)");
    const auto de = LogDecoder(tableTexts(4)).headers();
    EXPECT_EQ(de[10], "Feuchtigkeit [%]");
}

struct FailureCase {
    uint8_t f0, f1, f2;
    std::vector<std::string> keys;
};

// GoogleTest finds this function by the parameter's type and uses it to describe a failing case.
// The int casts keep the bytes from being printed as characters.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << "f0=" << int(c.f0) << " f1=" << int(c.f1) << " f2=" << int(c.f2);
}

class Failures : public testing::TestWithParam<FailureCase> {};

// The comparison covers order as well as content, because the keys come out in the order in which
// they are displayed.
TEST_P(Failures, ListInDisplayOrder)
{
    const auto& c = GetParam();
    std::vector<std::string> got;
    for (const char* k : failureKeys(c.f0, c.f1, c.f2))
        got.push_back(k);
    EXPECT_EQ(got, c.keys);
}

// The two long cases differ only in bit 0 of f0. Set, it gives IDS_506 and ends the list; cleared,
// IDS_506 goes and five later keys follow.
INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    testing::Values(
        FailureCase{0, 0, 0, {}},
        FailureCase{0x01, 0x04, 0, {"IDS_195", "IDS_506"}},
        // SIM error wins row 14; row 17 is suppressed by f0 bit 4 even with f1 bit 0.
        FailureCase{0x1A, 0x01, 0, {"IDS_507"}},
        FailureCase{0x06, 0, 0, {"IDS_508"}},  // PIN/PUK before "waiting for PIN"
        FailureCase{0x04, 0, 0, {"IDS_509"}},
        FailureCase{0x30, 0, 0, {"IDS_510"}},
        FailureCase{0x20, 0x01, 0, {"IDS_511", "IDS_514"}},
        // The modem missing ends the list: rows 14 to 19 are not evaluated.
        FailureCase{0xFF, 0xFF, 0xFF,
                    {"IDS_479", "IDS_480", "IDS_485", "IDS_195", "IDS_162", "IDS_494", "IDS_495", "IDS_496",
                     "IDS_502", "IDS_503", "IDS_500", "IDS_504", "IDS_506"}},
        FailureCase{0xFE, 0xFF, 0xFF,
                    {"IDS_479", "IDS_480", "IDS_485", "IDS_195", "IDS_162", "IDS_494", "IDS_495", "IDS_496",
                     "IDS_502", "IDS_503", "IDS_500", "IDS_504", "IDS_507", "IDS_512", "IDS_513", "IDS_515",
                     "IDS_516"}},
        FailureCase{0xC0, 0x02, 0x04, {"IDS_512", "IDS_513", "IDS_515", "IDS_516"}}));

TEST(Failures, TextsInTheChosenLanguage)
{
    // The table above maps these bytes to IDS_195 and IDS_506; the texts must come out in that
    // same order.
    EXPECT_EQ(failureTexts(0x01, 0x04, 0, tableTexts(1)),
              (std::vector<std::string>{"Brak zasilania AC", "Brak połączenia z modemem"}));
    EXPECT_EQ(failureTexts(0x01, 0, 0, tableTexts(2)), (std::vector<std::string>{"No connection to modem"}));
}

} // namespace
