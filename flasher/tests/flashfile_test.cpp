// Reading firmware files: records, ranges, markers and the files refused.
#include "bootframe.h"
#include "crc16.h"
#include "flashfile.h"
#include "flashtest.h"

#include <gtest/gtest.h>

using namespace arvel::flash;
using namespace flashtest;
using Bytes = std::vector<std::uint8_t>;

namespace {
FlashFile loaded(const std::string& content)
{
    FlashFile f;
    f.load("test.flsh", content);
    return f;
}
} // namespace

TEST(FlashFile, MarkersAndCounts)
{
    const std::vector<std::string> recs = {linear(0x1D00), hexRecord(0, 0, {1, 2, 3, 4}), eofRecord()};
    // Upper and lower case digits are mixed and two more follow the four that count: "=1a2B99"
    // must read as 0x1A2B.
    std::string text = flsh(recs, "=1a2B99", "0123456789ABC", 7);
    text += "?short\n"; // a later '?' line wins
    FlashFile f = loaded(text);
    EXPECT_EQ(f.expectedCrc(), 0x1A2B);
    EXPECT_TRUE(f.hasExpectedCrc());
    EXPECT_EQ(f.softwareVersion(), "short");
    EXPECT_EQ(f.productCode(), 7);
    // Three records, the '=', '?' and '+' lines and the added "?short" make seven lines; the three
    // records alone enter recordCount().
    EXPECT_EQ(f.lineCount(), 7);
    EXPECT_EQ(f.recordCount(), 3);
    // 1A2B is not the CRC of these records: such a file could never verify.
    EXPECT_NE(f.problem().find("nie zgadza"), std::string::npos) << f.problem();

    FlashFile g = loaded(flsh(recs, "=ffff", "0123456789ABC", 3));
    EXPECT_EQ(g.softwareVersion(), "0123456789"); // first ten, no line break
    // Without '+' and '?' lines the product code falls back to 1 and the version to "unknown";
    // hasSoftwareVersion() tells a missing version apart.
    FlashFile noMarkers = loaded(linear(0x1D00) + "\n");
    EXPECT_EQ(noMarkers.productCode(), 1);
    EXPECT_EQ(noMarkers.softwareVersion(), "unknown");
    EXPECT_FALSE(noMarkers.hasSoftwareVersion());
}

TEST(FlashFile, RangeCases)
{
    // start and length are not compared when valid is false. The expected length is the distance
    // from the rounded-down start to the end of the data, plus the low two bits of that distance:
    // 1 byte gives 1 + 1 = 2, 0x13 bytes give 0x13 + 3 = 0x16, and data from 0x102 to 0x104 gives
    // start 0x100 and 4 + 0 = 4.
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool valid;
        std::uint32_t start, length;
    } cases[] = {
        {"linear 0x1D00 lands at offset 0", {linear(0x1D00), hexRecord(0, 0, {0xAA}), eofRecord()}, true, 0x9D000000, 2},
        {"end not rounded, low bits added",
         {linear(0x1D00), hexRecord(0, 0, Bytes(16, 1)), hexRecord(0, 0x10, {1, 2, 3}), eofRecord()},
         true, 0x9D000000, 0x16},
        {"start rounded down",
         {linear(0x1D00), hexRecord(0, 0x102, {1, 2}), eofRecord()}, true, 0x9D000100, 4},
        {"boot flash skipped",
         {linear(0x1D00), hexRecord(0, 0, {1, 2, 3, 4}), linear(0x1FC0), hexRecord(0, 0, {9, 9}), eofRecord()},
         true, 0x9D000000, 4},
        {"only boot flash", {linear(0x1FC0), hexRecord(0, 0, {9, 9}), eofRecord()}, false, 0, 0},
        {"kseg1 address stays out", {linear(0xBFC0), hexRecord(0, 0, {9}), eofRecord()}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // "=0000" need not match: computeRange() takes its CRC from the bytes of the records, not
        // from the '=' line.
        FlashFile f = loaded(flsh(c.records, "=0000"));
        const auto r = f.computeRange();
        EXPECT_EQ(r.valid, c.valid) << c.name;
        if (!c.valid)
            continue;
        EXPECT_EQ(r.start, c.start) << c.name;
        EXPECT_EQ(r.length, c.length) << c.name;
        const auto img = f.image();
        // image() is indexed from kImageBase, so the start address has to become an offset first:
        // 0x9D000100 is index 0x100.
        EXPECT_EQ(r.crc, crc16(img.data() + (r.start - FlashFile::kImageBase), r.length)) << c.name;
    }
    FlashFile f = loaded(flsh({linear(0x1D00), hexRecord(0, 0, {0xAA, 0xBB}), eofRecord()}, "=0000"));
    f.computeRange();
    EXPECT_EQ(f.image()[0], 0xAA);
    EXPECT_EQ(f.image()[1], 0xBB);
    // Two bytes were loaded; an index no record wrote must hold 0xFF, as erased flash does.
    EXPECT_EQ(f.image()[2], 0xFF);
}

TEST(FlashFile, RangeAtTheTopOfTheImageStaysInside)
{
    // Last byte of the image: the length reaches three bytes past it.
    const std::vector<std::string> records{linear(0x1D4F), hexRecord(0, 0xFFF0, Bytes(15, 0x11)), eofRecord()};
    FlashFile f = loaded(flsh(records, matchingCrcLine(records)));
    EXPECT_TRUE(f.problem().empty()) << f.problem();
    const auto r = f.computeRange();
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.start, 0x9D4FFFF0u);
    // 15 data bytes plus their low two bits, 15 & 3 = 3, make 18 = 0x12.
    EXPECT_EQ(r.length, 0x12u);
    // The CRC has to take the three added bytes as 0xFF, even where the range runs beyond the
    // image.
    Bytes expect(15, 0x11);
    expect.insert(expect.end(), 3, 0xFF);
    EXPECT_EQ(r.crc, crc16(expect));
}

TEST(FlashFile, NonRecordLineEndsTheDataPart)
{
    // The "+7" line between the data records ends the data part: the record at 0x100 must neither
    // come out of nextRecord() nor enter the range. Were it counted, the length would be 0x108
    // instead of 4.
    const std::string text = linear(0x1D00) + "\n" + hexRecord(0, 0, {1, 2, 3, 4}) + "\n+7\n" +
                             hexRecord(0, 0x100, {5, 6, 7, 8}) + "\n=1234\n?v1\n";
    FlashFile f = loaded(text);
    int records = 0;
    while (!f.nextRecord().empty())
        ++records;
    EXPECT_EQ(records, 2);
    EXPECT_EQ(f.recordsRead(), 2);
    EXPECT_TRUE(f.nextRecord().empty()); // stays ended
    const auto r = f.computeRange();
    EXPECT_EQ(r.length, 4u);
    EXPECT_EQ(f.productCode(), 7);
    // The CRC line does not follow the records: nothing to verify against.
    EXPECT_FALSE(f.hasExpectedCrc());
    EXPECT_FALSE(f.problem().empty());
    ASSERT_TRUE(f.rewind());
    EXPECT_EQ(f.recordsRead(), 0);
    // nextRecord() returns decoded bytes: the length, two address bytes, the type, two data bytes
    // and the checksum make 7.
    EXPECT_EQ(f.nextRecord().size(), 7u); // the linear address record again
}

TEST(FlashFile, DamagedFilesAreRefused)
{
    const std::string good = hexRecord(0, 0, {1, 2, 3, 4});
    std::string badSum = good;
    // The last digit is swapped for one that surely differs, so the checksum is wrong while the
    // line stays hexadecimal and keeps its length.
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    std::string badHex = good;
    // Index 9 is the first data digit, after the colon and the eight digits of length, address and
    // type.
    badHex[9] = 'G';
    // problem is a piece of the expected message, where lines count from 1. In "length field" the
    // checksum is right, 05 + 01 + 02 + 03 + 04 + F1 = 0x100, so only the stated length of 5
    // against 4 data bytes is wrong. "crossing the end" starts inside the image at 0xFFFE and puts
    // its third byte outside.
    struct Case {
        const char* name;
        std::vector<std::string> records;
        std::string crc;
        const char* problem;
    } cases[] = {
        {"no data record", {linear(0x1D00), eofRecord()}, "=0000", "nie zawiera danych"},
        {"no record at all", {}, "=0000", "nie zawiera danych"},
        {"below the image", {linear(0x0000), hexRecord(0, 0, {1}), eofRecord()}, "=0000", "poza pamięcią"},
        {"past the image", {linear(0x1D50), hexRecord(0, 0, {1}), eofRecord()}, "=0000", "poza pamięcią"},
        {"crossing the end", {linear(0x1D4F), hexRecord(0, 0xFFFE, {1, 2, 3}), eofRecord()}, "=0000",
         "poza pamięcią"},
        {"checksum", {linear(0x1D00), badSum, eofRecord()}, "=0000", "Uszkodzony rekord w linii 2"},
        {"not hexadecimal", {linear(0x1D00), badHex, eofRecord()}, "=0000", "Uszkodzony rekord"},
        {"length field", {linear(0x1D00), ":0500000001020304F1", eofRecord()}, "=0000", "Uszkodzony rekord"},
        {"overlong line", {linear(0x1D00), ":" + std::string(260, '0'), eofRecord()}, "=0000", "Zbyt długa linia 2"},
        {"no CRC line", {linear(0x1D00), good, eofRecord()}, "", "CRC"},
        {"odd number of digits", {linear(0x1D00), good + "0", eofRecord()}, "=0000", "Uszkodzony rekord w linii 2"},
        // A file that can never verify: its '=' line is not the CRC of its own records.
        {"CRC of the records differs", {linear(0x1D00), good, eofRecord()}, "=0000", "nie zgadza"},
    };
    for (const auto& c : cases) {
        FlashFile f = loaded(flsh(c.records, c.crc));
        EXPECT_NE(f.problem().find(c.problem), std::string::npos) << c.name << ": " << f.problem();
        f.computeRange(); // never writes or reads outside the image, whatever the file holds
    }
}

TEST(FlashFile, LongestRecordLineIsAccepted)
{
    // 253 characters without the line break: 126 bytes, 121 of them data.
    const std::string line = hexRecord(0, 0, Bytes(121, 0x5A));
    ASSERT_EQ(line.size(), 253u);
    const std::vector<std::string> records{linear(0x1D00), line, eofRecord()};
    FlashFile f = loaded(flsh(records, matchingCrcLine(records)));
    EXPECT_TRUE(f.problem().empty()) << f.problem();
    EXPECT_EQ(f.computeRange().length, 122u); // 121 + (121 & 3)
}

TEST(FlashFile, OverlongLinesOfAnyKindAreRefusedWhole)
{
    const std::vector<std::string> records{linear(0x1D00), hexRecord(0, 0, {1, 2, 3, 4}), eofRecord()};
    // A product-code marker hidden past the read limit of a long line must not count.
    std::string text = flsh(records, matchingCrcLine(records), "v1.00", 3);
    // '#', 253 'x' and "+7" make 256 characters before the line break. If the tail were read as a
    // line of its own, it would replace product code 3 with 7.
    text += "#" + std::string(253, 'x') + "+7\r\n";
    FlashFile f = loaded(text);
    EXPECT_EQ(f.productCode(), 3);
    EXPECT_NE(f.problem().find("Zbyt długa linia"), std::string::npos) << f.problem();
    // The same file without the long line is fine.
    FlashFile g = loaded(flsh(records, matchingCrcLine(records), "v1.00", 3));
    EXPECT_TRUE(g.problem().empty()) << g.problem();
}
