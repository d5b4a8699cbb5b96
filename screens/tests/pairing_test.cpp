#include "screens/pairing.h"

#include "model/configuration.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace arvel;
using namespace arvel::screens;

namespace {

PairingData sample()
{
    return {"7294", "0123456789abcdef", "+48600100200", "ARV1234567890ABC", "+48501999888"};
}

int darkCount(const Raster& r)
{
    int n = 0;
    for (uint8_t p : r.pixels)
        n += p == 0;
    return n;
}

} // namespace

TEST(PairingPayload, FieldsAreJoinedWithSemicolonsInTheirOrder)
{
    EXPECT_EQ(pairingPayload(sample()), "7294;0123456789abcdef;+48600100200;ARV1234567890ABC;+48501999888;");
}

TEST(PairingPayload, EmptyFieldsShowQuestionMarksButOnlyTheTelephoneCarriesThem)
{
    PairingData d;
    d.tcpipPassword = "k";
    const PairingLabels l = pairingLabels(d);
    EXPECT_EQ(l.userCode, "???");
    EXPECT_EQ(l.tcpCode, "k");
    EXPECT_EQ(l.telCode, "???");
    EXPECT_EQ(l.modemTelCode, "???");
    EXPECT_EQ(l.idLabel, "???");
    // An empty user password leaves the payload starting with ';'.
    EXPECT_EQ(pairingPayload(d), ";k;;;???;");
    // The TCP/IP key has no stand-in even when empty.
    EXPECT_EQ(pairingLabels(PairingData{}).tcpCode, "");
}

TEST(PairingPayload, IsInTheAnsiCodePageAndCutTo511Bytes)
{
    PairingData d = sample();
    d.moduleId = "Łódź";
    const std::string p = pairingPayload(d);
    EXPECT_NE(p.find(std::string("\xA3\xF3") + "d" + "\x9F" + ";"), std::string::npos);
    EXPECT_EQ(p.find("Ł"), std::string::npos);

    d.modemNumber = std::string(600, '9');
    const std::string cut = pairingPayload(d);
    EXPECT_EQ(cut.size(), kPairingPayloadMax);
    EXPECT_EQ(cut.substr(0, 22), "7294;0123456789abcdef;");
    EXPECT_EQ(cut.back(), '9');
}

TEST(PairingPayload, ASettingsFileGivesItsCodesAndTheFirstEntrysTelephone)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        SCOPED_TRACE(int(board));
        auto c = std::make_unique<Configuration>();
        c->boardType = board;
        c->NewConfiguration();
        putAnsi(c->comm.userPassword, "1111", 4);
        putAnsi(c->comm.tcpipPassword, "abcdefabcdefabcd", 16);
        putAnsi(c->opt.modemNumber, "+48600000001", 16);
        // Plexa keeps service number 1 where the Arvel list keeps its first row.
        putAnsi(board == BoardPlexa ? c->users.plexa.entries[0].phone : c->users.entries[0].phone, "+48501000002", 16);
        putAnsi(c->users.entries[1].phone, "+48999999999", 16);
        const PairingData d = pairingDataOf(*c, "ID-X");
        EXPECT_EQ(pairingPayload(d), "1111;abcdefabcdefabcd;+48600000001;ID-X;+48501000002;");
    }
}

TEST(PairingQr, LevelMTheSmallestVersionAndALongerPayloadOnlyRaisesIt)
{
    const auto small = encodeQr(pairingPayload(sample()));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size, 17 + 4 * small->version);
    // 66 bytes in byte mode: version 5 is the first that holds them at level M.
    EXPECT_EQ(small->version, 5);

    PairingData d = sample();
    d.modemNumber = std::string(600, 'x');
    const std::string longest = pairingPayload(d);
    ASSERT_EQ(longest.size(), 511u);
    const auto big = encodeQr(longest);
    ASSERT_TRUE(big);
    EXPECT_GT(big->version, small->version);
    EXPECT_LE(big->version, 40);
    // Finder pattern in the top-left corner, light separator beside it.
    EXPECT_TRUE(big->dark(0, 0));
    EXPECT_TRUE(big->dark(6, 6));
    EXPECT_FALSE(big->dark(7, 7));
    EXPECT_FALSE(big->dark(-1, 0));
    EXPECT_FALSE(big->dark(big->size, 0));
}

TEST(PairingQr, TheScreenDrawsFivePixelModulesTenPixelsInWithLightAround)
{
    const auto qr = encodeQr("1;2;3;4;5;");
    ASSERT_TRUE(qr);
    const Raster r = drawPairingCode(*qr, 212, 209);
    ASSERT_EQ(r.width, 212);
    ASSERT_EQ(r.height, 209);
    auto at = [&r](int x, int y) { return r.pixels[static_cast<size_t>(y * r.width + x)]; };
    // Module (0, 0) is dark and covers pixels 10–14; pixel 9 and the corner stay white.
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(14, 14), 0);
    EXPECT_EQ(at(9, 10), 255);
    EXPECT_EQ(at(0, 0), 255);
    // The separator module (7, 7) is light: pixels 45–49.
    EXPECT_EQ(at(47, 47), 255);
    // Nothing dark beyond the symbol.
    const int end = 10 + qr->size * 5;
    for (int y = 0; y < r.height; ++y)
        for (int x = end; x < r.width; ++x)
            ASSERT_EQ(at(x, y), 255) << x << "," << y;
}

TEST(PairingQr, ASymbolTooLargeForTheScreenGetsSmallerModulesAndStaysWhole)
{
    PairingData d = sample();
    d.modemNumber = std::string(600, 'x');
    const auto qr = encodeQr(pairingPayload(d));
    ASSERT_TRUE(qr);
    ASSERT_GT(qr->size * 5 + 20, 209);
    const Raster r = drawPairingCode(*qr, 212, 209);
    const int px = (209 - 20) / qr->size;
    ASSERT_GE(px, 1);
    // Every dark module is on the canvas: as many dark pixels as dark modules × px².
    int dark = 0;
    for (bool m : qr->modules)
        dark += m;
    EXPECT_EQ(darkCount(r), dark * px * px);
}

TEST(PairingQr, ARasterForFilesHasItsQuietZone)
{
    const auto qr = encodeQr("1;2;3;4;5;");
    ASSERT_TRUE(qr);
    const Raster r = rasterQr(*qr, 3, 4);
    EXPECT_EQ(r.width, (qr->size + 8) * 3);
    EXPECT_EQ(r.pixels[static_cast<size_t>(12 * r.width + 11)], 255);
    EXPECT_EQ(r.pixels[static_cast<size_t>(12 * r.width + 12)], 0);
}
