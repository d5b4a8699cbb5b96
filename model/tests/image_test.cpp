/*
 * Checks the database image: how the records are laid out behind a directory, how they are read
 * back, and how two images are compared. Most tests build an image with StructsToDatabase, which
 * also moves the former image to previousImage, so DatabaseDiff needs two builds before its result
 * means anything. Others damage the directory by hand to test the limits on copying. The last two
 * cover the tile numbers, which differ between the editor and the module.
 */
#include "fixtures.h"

#include "model/image.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace arvel;
using arvel::testing::freshConfiguration;
using arvel::testing::recordBytes;

TEST(DatabaseCrc, CheckValueOfTheStandardText)
{
    const char* text = "123456789";
    // The well-known check value of CRC-16/XMODEM: polynomial 0x1021, start value 0. With no bytes
    // the start value comes back, and the null pointer is not read.
    EXPECT_EQ(DatabaseCrc(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
    EXPECT_EQ(DatabaseCrc(nullptr, 0), 0);
}

TEST(Image, BuildAfterStartUpLaysOutTheStandardDirectory)
{
    auto c = freshConfiguration();
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    const DatabaseImage& img = c->image;
    EXPECT_EQ(img.imageSize, 12400u);
    EXPECT_EQ(img.structVersion, 14);
    EXPECT_EQ(img.labelCount, 19);
    struct Row { const char* name; uint16_t size; uint16_t offset; };
    // Offsets count from the start of the data area, and each block begins 8 bytes after the end
    // of the one before: INPUT at 608 + 8 = 616, OUT at 616 + 1184 + 8 = 1808.
    const Row rows[] = {
        {"USERS", 608, 0}, {"INPUT", 1184, 616}, {"OUT", 816, 1808}, {"TEST", 44, 2632},
        {"TIMES", 8, 2684}, {"COUNT", 12, 2700}, {"SMTP", 172, 2720}, {"COMM", 40, 2900},
        {"OPT", 80, 2948}, {"GPRSCFG", 180, 3036}, {"TIMR", 648, 3224}, {"USERS", 608, 3880},
        {"ANINP", 400, 4496}, {"WIRE", 256, 4904}, {"EVNT", 784, 5168}, {"LOGTXT", 2048, 5960},
        {"SCREEN", 516, 8016}, {"LOGBIN", 3336, 8540}, {"HUM", 200, 11884},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(img.labels[i].name, rows[i].name);
        EXPECT_EQ(img.labels[i].size, rows[i].size);
        EXPECT_EQ(img.labels[i].offset, rows[i].offset);
    }
    // The checksum covers all but the last four bytes of the 12400.
    EXPECT_EQ(DatabaseCrc(img.bytes(), 12396), img.crc);
    EXPECT_TRUE(ImageCrcValid(img));
}

TEST(Image, NewConfigurationDefaultsLandAtTheirImageOffsets)
{
    auto c = freshConfiguration();
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    // Counts from the image start, while the directory counts from the data area, which begins at
    // 294: TEST is at 294 + 2632 = 2926, COUNT at 294 + 2700 = 2994 and OPT at 294 + 2948 = 3242.
    const uint8_t* b = c->image.bytes();
    // TEST at 2926: testSms at +5.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 2926 + 5)), "System ok");
    const uint8_t count[] = {40, 10, 40, 0, 100, 0, 1, 3};
    EXPECT_EQ(0, std::memcmp(b + 2994, count, sizeof count));
    const uint8_t times[] = {20, 0, 0, 15};
    EXPECT_EQ(0, std::memcmp(b + 2978, times, sizeof times));
    EXPECT_EQ(b[3242 + 6], 0x06);
    EXPECT_EQ(b[3242 + 7], 0x18);
    // Input names are "Wejście n" in UTF-8, outputs "Wyjście n".
    EXPECT_EQ(fieldUtf8(c->input.inputs[7].name), "Wejście 8");
    EXPECT_EQ(fieldUtf8(c->out.outputs[0].name), "Wyjście 1");
    EXPECT_EQ(c->timr.timers[2].mode, 5);
    EXPECT_EQ(c->timr.timers[2].rows[0].minute, 50);
    // The generated TCP/IP key is 16 lower-case hexadecimal digits.
    const std::string key = fieldBytes(c->comm.tcpipPassword);
    ASSERT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(fieldBytes(c->comm.commPassword), "583920");
    EXPECT_EQ(fieldBytes(c->comm.userPassword), "7294");
}

TEST(Image, OneChangedOutputByteGivesAThreeByteDifference)
{
    auto c = freshConfiguration();
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    c->out.outputs[0].polarity = 1;  // OUT field at offset 73
    // The second build makes the first one the previous image, against which the difference is
    // taken.
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    ASSERT_EQ(c->DatabaseDiff(), 3);
    // Each entry is the offset in the data area, low byte first, then the new value: 1808 + 73 =
    // 1881 = 0x0759 gives 0x59, 0x07 and 1.
    const int offset = 1808 + 73;
    EXPECT_EQ(c->diffBuffer[0], offset & 0xFF);
    EXPECT_EQ(c->diffBuffer[1], offset >> 8);
    EXPECT_EQ(c->diffBuffer[2], 1);
}

TEST(Image, DifferenceListLimit)
{
    std::vector<uint8_t> a(DB_IMAGE_SIZE), b(DB_IMAGE_SIZE);
    uint8_t out[DB_DIFF_SIZE + 3] = {};
    for (int n : {0, 1, 66, 67}) {
        SCOPED_TRACE(n);
        // The other image stays all zero, so exactly n bytes differ, 100 apart.
        std::fill(b.begin(), b.end(), 0);
        for (int i = 0; i < n; ++i)
            b[DB_DATA_START + i * 100] = 0xAA;
        const int16_t len = DatabaseDiff(b.data(), a.data(), out);
        // 66 entries of 3 bytes fill the 198 bytes exactly; a 67th would need 201, so the result
        // is -1 instead of a shortened list.
        EXPECT_EQ(len, n <= 66 ? n * 3 : -1);
        EXPECT_EQ(out[DB_DIFF_SIZE], 0) << "never writes past the 198-byte buffer";
    }
    // Header, directory and CRC changes are not part of the list.
    std::fill(b.begin(), b.end(), 0);
    b[0] = 1;
    b[12396] = 1;
    EXPECT_EQ(DatabaseDiff(b.data(), a.data(), out), 0);
}

TEST(Image, SplitFollowsTheImagesOwnDirectory)
{
    auto src = freshConfiguration();
    putUtf8(src->input.inputs[0].name, "Drzwi");
    src->hum.alarmAThreshold = 77;
    ASSERT_EQ(src->StructsToDatabase(), 12400);

    // Move the INPUT block into the reserved second USERS block and point the directory there.
    DatabaseImage img = src->image;
    // INPUT is larger than the 608 bytes reserved there, so the copy runs on over ANINP and into
    // WIRE; the test therefore looks only at INPUT and HUM.
    std::memcpy(img.data + 3880, img.data + 616, 1184);
    img.labels[1].offset = 3880;

    auto dst = std::make_unique<Configuration>();
    dst->image = img;
    // The checksum was not renewed after the edits, so the split must succeed without regard to
    // it.
    ASSERT_TRUE(dst->DatabaseToStructs());
    EXPECT_EQ(fieldUtf8(dst->input.inputs[0].name), "Drzwi");
    EXPECT_EQ(dst->hum.alarmAThreshold, 77);

    // Without HUM every other record is filled and the split reports failure.
    img.labels[18].name[0] = 'X';
    auto partial = std::make_unique<Configuration>();
    partial->image = img;
    EXPECT_FALSE(partial->DatabaseToStructs());
    EXPECT_EQ(fieldUtf8(partial->input.inputs[0].name), "Drzwi");
    EXPECT_EQ(partial->hum.alarmAThreshold, 0);
}

TEST(Image, ForeignDirectoryNeverCopiesPastARecordOrTheImage)
{
    struct Case { const char* what; uint16_t offset; uint16_t size; int8_t count; };
    // Each row replaces the offset and size of the TEST entry and the label count. The second one
    // would end at 12100 + 2000 = 14100, beyond the whole image; the counts lie outside the 0 to
    // 20 entries a directory can hold.
    const Case cases[] = {
        {"block larger than the record", 0, 5000, 19},
        {"block reaching past the image", 12100, 2000, 19},
        {"block starting past the image", 0xFFF0, 100, 19},
        {"label count above 20", 0, 44, 100},
        {"negative label count", 0, 44, -5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = freshConfiguration();
        ASSERT_EQ(c->StructsToDatabase(), 12400);
        const TestStruct before = c->test;
        c->image.labels[3].offset = k.offset;  // TEST entry
        c->image.labels[3].size = k.size;
        c->image.labelCount = k.count;
        // The target is the middle element, and the last is filled with a pattern that any copy
        // running too far would overwrite.
        TestStruct guarded[3] = {};
        std::memset(&guarded[2], 0x5A, sizeof guarded[2]);
        c->GetStruct("TEST", &guarded[1]);
        // The record after the target is untouched (ASan also watches the copy).
        for (size_t i = 0; i < sizeof(TestStruct); ++i)
            ASSERT_EQ(reinterpret_cast<uint8_t*>(&guarded[2])[i], 0x5A);
        (void)before;
        // The full split must also get through the damaged directory; its result does not matter
        // here.
        c->DatabaseToStructs();
    }
}

TEST(Image, SecondUsersBlockKeepsItsBytesAcrossBuilds)
{
    auto c = freshConfiguration();
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    // Gives the reserved block a recognisable pattern that no build writes itself.
    for (int i = 0; i < 608; ++i)
        c->image.data[3880 + i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> kept(c->image.data + 3880, c->image.data + 3880 + 608);
    for (int round = 0; round < 3; ++round) {
        putUtf8(c->users.entries[0].name, "Kowalski" + std::to_string(round));
        ASSERT_EQ(c->StructsToDatabase(), 12400);
    }
    EXPECT_EQ(std::vector<uint8_t>(c->image.data + 3880, c->image.data + 3880 + 608), kept);
    // The first USERS block starts at data offset 0 with the name of the first user, so it must
    // show the last round's edit while the second block stays as it was.
    EXPECT_EQ(fieldUtf8(reinterpret_cast<const char(&)[21]>(c->image.data[0])), "Kowalski2");
}

TEST(Image, AddLabelStopsAtTwentyEntries)
{
    auto c = std::make_unique<Configuration>();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(c->AddLabel("X", 10));
    EXPECT_FALSE(c->AddLabel("Y", 10));
    EXPECT_EQ(c->image.labelCount, 20);
    // The second entry starts after the 10 bytes of the first and the gap of 8.
    EXPECT_EQ(c->image.labels[1].offset, 18);
}

TEST(Image, BuildCollectsThePagesFirstAndKeepsThePreviousImage)
{
    auto c = freshConfiguration();
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    // Stands in for the open pages: the build must call it before it copies the records, or the
    // image would still hold 40.
    c->pagesToStructs = [&c] { c->count.dailySms = 77; };
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    EXPECT_EQ(c->image.data[2700], 77);
    EXPECT_EQ(c->previousImage.data[2700], 40);
    EXPECT_EQ(c->DatabaseDiff(), 3);
}

TEST(ScreenNumbering, ConversionsAreIdempotentAndInverse)
{
    ScreenStruct s{};
    s.tiles[0].type = 12;
    s.tiles[1].type = 45;
    s.tiles[2].type = 59;
    ScreenToModuleNumbering(s);
    EXPECT_EQ(s.numberingFlag(), 1);
    EXPECT_EQ(s.tiles[0].type, 40);
    EXPECT_EQ(s.tiles[1].type, 18);
    EXPECT_EQ(s.tiles[2].type, 81);
    // The flag already says module numbering, so a second call must leave the numbers alone;
    // converting 40 again would spoil them.
    ScreenToModuleNumbering(s);
    EXPECT_EQ(s.tiles[0].type, 40);
    ScreenToEditorNumbering(s);
    EXPECT_EQ(s.numberingFlag(), 0);
    EXPECT_EQ(s.tiles[0].type, 12);
    EXPECT_EQ(s.tiles[1].type, 45);
    EXPECT_EQ(s.tiles[2].type, 59);
    // A module number with no editor number becomes 0.
    s.numberingFlag() = 1;
    s.tiles[3].type = 200;
    ScreenToEditorNumbering(s);
    EXPECT_EQ(s.tiles[3].type, 0);
}

TEST(ScreenNumbering, BuildSendsModuleNumbersAndKeepsEditorNumbers)
{
    auto c = freshConfiguration();
    c->screen.tiles[4].type = 12;
    ASSERT_EQ(c->StructsToDatabase(), 12400);
    // Tiles are 43 bytes apart and begin with their type. The numbering flag is the last byte of
    // the first tile, at 42.
    EXPECT_EQ(c->image.data[8016 + 43 * 4], 40);
    EXPECT_EQ(c->image.data[8016 + 42], 1);
    // The build converts only what goes into the image; the record keeps the editor numbers that
    // the pages work with.
    EXPECT_EQ(c->screen.tiles[4].type, 12);
    EXPECT_EQ(c->screen.numberingFlag(), 0);
}
