/*
 * Checks how a status record from the module becomes the texts and image numbers on the screen,
 * and how a network report is cut out of a modem's answer. Most tests fill a record, change a few
 * fields and compare single rows from statusRowText(); one decodes the whole record with
 * decodeStatus(), which also needs the input types. Expected texts come from tr() or are written
 * out in Polish or German, so they depend on the language, a setting shared by the whole program.
 * The StatusTexts fixture therefore sets Polish before each test.
 */
#include "link/status.h"

#include "translation/translations.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arvel;

namespace {
// Both low bits of moduleFlags are set because rows depend on them: with 0x01 alone the signal row
// is empty. Fields not named here are zero, so a test sees only the flags it sets itself.
StatusRecord loggedIn()
{
    StatusRecord s{};
    s.moduleFlags = 0x03;
    s.temperature = 21.46f;
    s.humidity = 45;
    s.year = 25;
    s.month = 12;
    s.day = 14;
    s.hour = 10;
    s.minute = 5;
    s.second = 9;
    return s;
}
} // namespace

class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(LangPolish); }
};

TEST_F(StatusTexts, TemperatureAndHumidity)
{
    // A temperature of -999 replaces the whole row, whatever the humidity, and 85 puts a text in
    // place of the number. Humidity 253 and 255 are sensor states and 254 prints nothing, which
    // leaves the space after the unit. Numbers are rounded to a tenth, 21.46 to 21.5, but 123.4
    // comes out as 123.0.
    struct Case {
        float temperature;
        uint8_t humidity;
        std::string expected;
    } cases[] = {
        {-999.0f, 45, tr("IDS_433")},
        {85.0f, 254, tr("IDS_530") + "°C "},
        {21.46f, 253, "21.5°C niegotowy"},
        {21.46f, 255, "21.5°C Błąd"},
        {-5.04f, 61, "-5.0°C 61%"},
        {123.4f, 254, "123.0°C "},
    };
    for (const auto& c : cases) {
        StatusRecord s = loggedIn();
        s.temperature = c.temperature;
        s.humidity = c.humidity;
        EXPECT_EQ(statusRowText(s, 6), c.expected) << c.temperature;
    }
    // The sensor's states follow the chosen language like the rest of the row.
    setLanguage(LangGerman);
    StatusRecord s = loggedIn();
    s.temperature = 21.46f;
    s.humidity = 253;
    EXPECT_EQ(statusRowText(s, 6), "21.5°C nicht bereit");
    s.humidity = 255;
    EXPECT_EQ(statusRowText(s, 6), "21.5°C Fehler");
    setLanguage(LangPolish);
}

// Without bit 0x01, or with it alone, the row has a text of its own; 0x03 is the state with no
// fault. Above that the lowest fault bit wins: 0x3F has all four set and shows the same text as
// 0x07.
TEST_F(StatusTexts, ModuleStateRowTakesTheFirstFault)
{
    struct Case {
        uint8_t flags;
        const char* id;
    } cases[] = {
        {0x00, "IDS_531"}, {0x01, "IDS_193"}, {0x03, "IDS_532"}, {0x07, "IDS_534"},
        {0x0B, "IDS_507"}, {0x13, "IDS_508"}, {0x23, "IDS_537"}, {0x3F, "IDS_534"},
    };
    for (const auto& c : cases) {
        StatusRecord s{};
        s.moduleFlags = c.flags;
        EXPECT_EQ(statusRowText(s, 0), tr(c.id)) << int(c.flags);
    }
}

TEST_F(StatusTexts, ClockSignalSupplyAndNetworkRows)
{
    StatusRecord s = loggedIn();
    // The year is stored as an offset from 2000, so 25 gives 2025, and the other parts are padded
    // to two digits. Year 0 means there's no time to show, even though the remaining fields are
    // filled.
    EXPECT_EQ(statusRowText(s, 10), " 2025-12-14 10:05:09");
    s.year = 0;
    EXPECT_EQ(statusRowText(s, 10), tr("IDS_130"));

    // The raw value 0x0F stands for level -1, so the row must print the decoded level and not 15.
    s.signal = 0x0F;
    s.signalFigure = -71;
    EXPECT_EQ(statusSignalLevel(s), -1);
    EXPECT_EQ(statusRowText(s, 2), "-1, -71" + tr("IDS_528"));
    s.moduleFlags = 0x01;
    EXPECT_EQ(statusRowText(s, 2), "");

    // Millivolts are shown as volts with one decimal: 12345 gives 12.3, and 4160 is 4.16 V,
    // rounded to 4.2.
    s.supplyMillivolts = 12345;
    EXPECT_EQ(statusRowText(s, 3), "12.3");
    s.supplyMillivolts = 4160;
    EXPECT_EQ(statusRowText(s, 3), "4.2");

    s.networkFlags = 0x50;
    EXPECT_EQ(statusRowText(s, 5), tr("IDS_185") + ",LTE");
    s.networkFlags = 0x00;
    EXPECT_EQ(statusRowText(s, 5), tr("IDS_186"));
    s.flags68 = 0x04;
    EXPECT_EQ(statusRowText(s, 4), tr("IDS_186"));

    std::strcpy(s.operatorText, "Plus");
    EXPECT_EQ(statusRowText(s, 1), "Plus");
}

// Flags are only added and never cleared, so each check proves that the newest one outranks those
// before it. The order from the top is sendingEmail, 0x40 in moduleFlags, 0x08 in networkFlags,
// then the first three bits.
TEST_F(StatusTexts, ActivityRowOrder)
{
    StatusRecord s = loggedIn();
    EXPECT_EQ(statusRowText(s, 7), "");
    s.networkFlags = 0x01 | 0x02 | 0x20;
    EXPECT_EQ(statusRowText(s, 7), tr("IDS_99"));
    s.networkFlags |= 0x08;
    EXPECT_EQ(statusRowText(s, 7), tr("IDS_98"));
    s.moduleFlags |= 0x40;
    EXPECT_EQ(statusRowText(s, 7), tr("IDS_95"));
    s.sendingEmail = 1;
    EXPECT_EQ(statusRowText(s, 7), tr("IDS_93"));
}

TEST_F(StatusTexts, InputsOutputsAndIndicators)
{
    StatusRecord s = loggedIn();
    // Bit 0 belongs to the first input. 0x81 sets the first and the eighth, and alarm bit 0x02
    // gives the second input image 2 although its own input bit is clear. Likewise outputs 0x05
    // light the first and third.
    s.inputs = 0x81;
    s.inputAlarms = 0x02;
    s.outputs = 0x05;
    s.indicators = 0x02;
    s.analog7 = 4.26f;
    s.analog8 = 12.0f;
    // Types 2 and 3 make the last two inputs analog, so they show the measured value: 4.26 becomes
    // "4.3" and 12.0 becomes "12".
    std::array<uint8_t, 8> types{0, 0, 0, 0, 0, 0, 2, 3};
    const StatusView v = decodeStatus(s, types);
    EXPECT_EQ(v.inputs[0].image, 1);
    EXPECT_EQ(v.inputs[1].image, 2);
    EXPECT_EQ(v.inputs[2].image, 0);
    EXPECT_TRUE(v.inputs[6].analog);
    EXPECT_EQ(v.inputs[6].text, "4.3");
    EXPECT_EQ(v.inputs[7].text, "12");
    EXPECT_EQ(v.outputImages, (std::array<int, 4>{1, 0, 1, 0}));
    EXPECT_EQ(v.row11Image, 5);
    EXPECT_EQ(v.row12Image, 4);
    EXPECT_EQ(v.rows[6], "21.5°C 45%");

    // With type 1 the same input is digital again and its image comes from bit 7 of 0x81.
    types[7] = 1;
    EXPECT_FALSE(decodeStatus(s, types).inputs[7].analog);
    EXPECT_EQ(decodeStatus(s, types).inputs[7].image, 1);
}

TEST(NetMonitor, ReportFromQengWithOkReplaced)
{
    const std::string report = "AT+QENG\r\n+QENG: \"servingcell\",\"LTE\"\r\nOK\r\nmore OK\r";
    // The echo before "+QENG:" gives way to the heading passed in, and each "OK\r" becomes one
    // space, so "more OK\r" ends in two. The length includes the closing zero byte, which must not
    // appear in the result.
    EXPECT_EQ(netMonitorText(reinterpret_cast<const uint8_t*>(report.c_str()), report.size() + 1, " D T\r\n"),
              " D T\r\n+QENG: \"servingcell\",\"LTE\"\r\n \nmore  ");
    const std::string none = "AT+QENG\r\nERROR\r\n";
    // Without "+QENG:" the result is empty, and not even the heading is returned.
    EXPECT_EQ(netMonitorText(reinterpret_cast<const uint8_t*>(none.c_str()), none.size(), "x"), "");
    // Only the first 299 characters are looked at.
    std::string longer(298, 'a');
    longer += "+QENG:";
    EXPECT_EQ(netMonitorText(reinterpret_cast<const uint8_t*>(longer.c_str()), longer.size(), "x"), "");
}
