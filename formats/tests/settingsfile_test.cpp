#include "model/tests/fixtures.h"

#include "formats/settingsfile.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>


using namespace arvel;
using arvel::testing::editedConfiguration;
using arvel::testing::freshConfiguration;
using arvel::testing::recordBytes;
using arvel::testing::stateBytes;

namespace {

std::vector<uint8_t> fileOf(Configuration& c)
{
    EXPECT_EQ(c.StructsToDatabase(), 12400);
    return encodeSettingsFile(c);
}

SettingsFileLoad load(Configuration& c, const std::vector<uint8_t>& bytes, std::optional<uint8_t> connected = {})
{
    return loadSettingsFile(c, std::span<const uint8_t>(bytes), bytes.size(), connected);
}

// Unscrambles a file's image, lets `edit` change it, fixes nothing else, scrambles it back.
void editImage(std::vector<uint8_t>& file, size_t imageOffset, const std::function<void(DatabaseImage&)>& edit,
               bool fixCrc)
{
    DatabaseImage img;
    std::memcpy(&img, file.data() + imageOffset, sizeof img);
    ScrambleImage(img.bytes(), sizeof img, defaultSettingsFileKey());
    edit(img);
    if (fixCrc && img.imageSize >= 4 && img.imageSize <= DB_IMAGE_SIZE)
        img.crc = DatabaseCrc(img.bytes(), img.imageSize - 4);
    ScrambleImage(img.bytes(), sizeof img, defaultSettingsFileKey());
    std::memcpy(file.data() + imageOffset, &img, sizeof img);
}

// The earlier format: no board byte, no user list.
std::vector<uint8_t> earlierFormatFile(Configuration& c)
{
    const auto current = fileOf(c);
    std::vector<uint8_t> out(current.begin(), current.begin() + 5);
    out.insert(out.end(), current.begin() + 6, current.begin() + 22 + 12400);
    out.insert(out.end(), current.begin() + 80418, current.end());
    return out;
}

} // namespace

TEST(SettingsFile, RoundTripOnBothBoards)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        SCOPED_TRACE(int(board));
        auto src = editedConfiguration(board);
        const auto bytes = fileOf(*src);
        ASSERT_EQ(bytes.size(), 88422u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "Arvel");
        EXPECT_EQ(bytes[5], board);

        auto dst = freshConfiguration(1 - board);
        const auto r = load(*dst, bytes);
        ASSERT_TRUE(r.ok) << r.messageId << " " << r.detail;
        EXPECT_FALSE(r.earlierFormat);
        EXPECT_EQ(dst->boardType, board);
        // The screen record arrives in module numbering, as the image stores it.
        EXPECT_EQ(dst->screen.numberingFlag(), 1);
        ScreenToEditorNumbering(dst->screen);
        EXPECT_EQ(recordBytes(*dst), recordBytes(*src));
        EXPECT_EQ(dst->notes, src->notes);
        EXPECT_EQ(dst->identityText(), "ARV1234567890ABC");
        EXPECT_EQ(dst->userCount, 2);
        if (board == BoardPlexa) {
            EXPECT_EQ(0, std::memcmp(dst->plexaUsers.data(), src->plexaUsers.data(), TVK_USERLIST_SIZE));
            EXPECT_EQ(fieldUtf8(dst->plexaUsers[999].name), "Ostatni");
        }
        // After a load the image carries a fresh standard directory.
        EXPECT_EQ(dst->image.labelCount, 19);
        EXPECT_EQ(dst->image.structVersion, 14);
    }
}

TEST(SettingsFile, NotesAreCutBetweenWholeCharactersAt7999Bytes)
{
    auto c = freshConfiguration();
    c->notes = std::string(7998, 'x') + "ż";  // 8000 bytes, the last character straddles the limit
    const auto bytes = fileOf(*c);
    auto d = freshConfiguration();
    ASSERT_TRUE(load(*d, bytes).ok);
    EXPECT_EQ(d->notes, std::string(7998, 'x'));
}

TEST(SettingsFile, EarlierFormatIsRecognisedBySizeOrSixthByte)
{
    auto src = editedConfiguration(BoardArvel);
    src->setIdentityText("1ARV-OLD");
    const auto old = earlierFormatFile(*src);
    ASSERT_EQ(old.size(), 20425u);
    auto d = freshConfiguration(BoardPlexa);
    auto r = load(*d, old);
    ASSERT_TRUE(r.ok) << r.messageId << " " << r.detail;
    EXPECT_TRUE(r.earlierFormat);
    EXPECT_EQ(d->boardType, BoardArvel);
    EXPECT_EQ(d->identityText(), "1ARV-OLD");
    EXPECT_EQ(d->notes, src->notes);
    EXPECT_EQ(d->userCount, 2);
    ScreenToEditorNumbering(d->screen);
    EXPECT_EQ(recordBytes(*d), recordBytes(*src));

    // A large file whose sixth byte is '1' is still read as the earlier format; the bytes
    // past its end are left unread and counted.
    std::vector<uint8_t> padded = old;
    padded.resize(90000, 0);
    auto d2 = freshConfiguration();
    r = load(*d2, padded);
    ASSERT_TRUE(r.ok) << r.messageId << " " << r.detail;
    EXPECT_TRUE(r.earlierFormat);
    EXPECT_EQ(r.ignoredBytes, 69575u);
    EXPECT_EQ(d2->identityText(), "1ARV-OLD");
    ScreenToEditorNumbering(d2->screen);
    EXPECT_EQ(recordBytes(*d2), recordBytes(*src));
}

// A copy padded by a transfer (XMODEM fills its last packet with 0x1A) loads as the file
// it carries, both formats and both boards; the surplus is counted for the message.
TEST(SettingsFile, BytesAfterTheFormatsEndAreIgnoredAndCounted)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        SCOPED_TRACE(int(board));
        auto src = editedConfiguration(board);
        std::vector<uint8_t> bytes = fileOf(*src);
        bytes.resize(88448, 0x1A);
        auto d = freshConfiguration(1 - board);
        const auto r = load(*d, bytes);
        ASSERT_TRUE(r.ok) << r.messageId << " " << r.detail;
        EXPECT_FALSE(r.earlierFormat);
        EXPECT_EQ(r.ignoredBytes, 26u);
        EXPECT_EQ(d->boardType, board);
        ScreenToEditorNumbering(d->screen);
        EXPECT_EQ(recordBytes(*d), recordBytes(*src));
        EXPECT_EQ(d->notes, src->notes);
        if (board == BoardPlexa) {
            EXPECT_EQ(0, std::memcmp(d->plexaUsers.data(), src->plexaUsers.data(), TVK_USERLIST_SIZE));
        }
    }
    // The earlier format with an empty identity is told by its size alone; padded, it
    // stays below the limit and loads.
    auto src = editedConfiguration(BoardArvel);
    src->setIdentityText("");
    std::vector<uint8_t> old = earlierFormatFile(*src);
    old.resize(20480, 0x1A);
    auto d = freshConfiguration(BoardArvel);
    const auto r = load(*d, old);
    ASSERT_TRUE(r.ok) << r.messageId << " " << r.detail;
    EXPECT_TRUE(r.earlierFormat);
    EXPECT_EQ(r.ignoredBytes, 55u);
    EXPECT_EQ(d->notes, src->notes);
    // A file of the exact size has nothing to say.
    auto e = freshConfiguration(BoardArvel);
    EXPECT_EQ(load(*e, fileOf(*src)).ignoredBytes, 0u);
}

TEST(SettingsFile, UserCountIsLimitedTo1000)
{
    for (int32_t stored : {5000, -7}) {
        auto c = freshConfiguration(BoardPlexa);
        auto bytes = fileOf(*c);
        std::memcpy(bytes.data() + 80418, &stored, 4);
        auto d = freshConfiguration();
        ASSERT_TRUE(load(*d, bytes).ok);
        EXPECT_EQ(d->userCount, stored > 0 ? 1000 : 0);
    }
}

TEST(SettingsFile, FailuresNameTheirMessageAndChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* id;
        std::optional<uint8_t> connected;
    };
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }, "IDS_538", {}},
        {"magic wrong in its last two letters", [](auto& f) { f[3] = 'x'; }, "IDS_538", {}},
        {"magic wrong in its last letter", [](auto& f) { f[4] = 'x'; }, "IDS_538", {}},
        {"empty file", [](auto& f) { f.clear(); }, "IDS_538", {}},
        {"board differs from the connected module", [](auto&) {}, "IDS_141", BoardArvel},
        {"image size above 12400",
         [](auto& f) { editImage(f, 22, [](DatabaseImage& i) { i.imageSize = 12401; }, false); }, "IDS_141", {}},
        {"checksum mismatch", [](auto& f) { f[22 + 3000] ^= 0x01; }, "IDS_6", {}},
        {"newer structure version",
         [](auto& f) { editImage(f, 22, [](DatabaseImage& i) { i.structVersion = 15; }, true); }, "IDS_292", {}},
        {"label missing from the directory",
         [](auto& f) { editImage(f, 22, [](DatabaseImage& i) { i.labels[18].name[0] = 'h'; }, true); }, "IDS_141", {}},
        {"truncated in the image", [](auto& f) { f.resize(22 + 5000); }, nullptr, {}},
        {"truncated after the magic", [](auto& f) { f.resize(7); }, nullptr, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto src = editedConfiguration(BoardPlexa);
        auto bytes = fileOf(*src);
        k.damage(bytes);

        auto target = freshConfiguration(BoardArvel);
        putUtf8(target->input.inputs[0].name, "Mój stan");
        target->notes = "notatki";
        target->setIdentityText("KEEP-ME");
        const auto before = stateBytes(*target);
        const auto r = load(*target, bytes, k.connected);
        EXPECT_FALSE(r.ok);
        if (k.id)
            EXPECT_EQ(r.messageId, k.id);
        else
            EXPECT_FALSE(r.messageId.empty());
        EXPECT_EQ(stateBytes(*target), before) << "a failed load must leave the configuration as it was";
    }
}

TEST(SettingsFile, CutFilesAndForeignKeysAreRefusedWithTheReason)
{
    setLanguage(LangEnglish);
    auto src = editedConfiguration(BoardPlexa);
    const auto whole = fileOf(*src);
    const auto earlier = earlierFormatFile(*src);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* detail;
    };
    const Case cases[] = {
        // Cut anywhere in the user list or the notes: the image alone would load.
        {"cut in the notes", std::vector<uint8_t>(whole.begin(), whole.end() - 1), "ends after 88421 of 88422 bytes"},
        {"cut at the user count", std::vector<uint8_t>(whole.begin(), whole.begin() + 80418),
         "ends after 80418 of 88422 bytes"},
        {"cut below the earlier format's limit", std::vector<uint8_t>(whole.begin(), whole.begin() + 50000),
         "ends after 50000 of 88422 bytes"},
        {"earlier format cut", std::vector<uint8_t>(earlier.begin(), earlier.end() - 10),
         "ends after 20415 of 20425 bytes"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto target = freshConfiguration(BoardArvel);
        const auto before = stateBytes(*target);
        const auto r = load(*target, k.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageId, "IDS_141");
        EXPECT_NE(r.detail.find(k.detail), std::string::npos) << r.detail;
        EXPECT_EQ(stateBytes(*target), before);
    }
    // The whole earlier format still loads.
    auto d = freshConfiguration(BoardArvel);
    EXPECT_TRUE(load(*d, earlier).ok);

    // Another scrambling key: the image does not decode, and the detail says why it may be.
    ScrambleKey other = defaultSettingsFileKey();
    other.key[0] ^= 0x20;
    auto e = freshConfiguration(BoardArvel);
    const auto r = loadSettingsFile(*e, std::span<const uint8_t>(whole), whole.size(), std::nullopt, other);
    EXPECT_FALSE(r.ok);
    if (r.messageId == "IDS_141") {
        EXPECT_NE(r.detail.find("another key"), std::string::npos) << r.detail;
    }

    // The reason is in the active language like the message it follows.
    setLanguage(LangGerman);
    auto g = freshConfiguration(BoardArvel);
    EXPECT_EQ(load(*g, cases[0].bytes).detail, "die Datei endet nach 88421 von 88422 Bytes");
    setLanguage(LangPolish);
}

TEST(SettingsFile, ScramblingIsItsOwnInverseAndCoversTheCrc)
{
    std::vector<uint8_t> zeros(DB_IMAGE_SIZE, 0);
    auto buf = zeros;
    ScrambleImage(buf.data(), buf.size(), defaultSettingsFileKey());
    EXPECT_NE(buf, zeros);
    ScrambleImage(buf.data(), buf.size(), defaultSettingsFileKey());
    EXPECT_EQ(buf, zeros);
    ScrambleImage(buf.data(), 0, defaultSettingsFileKey());
    EXPECT_EQ(buf, zeros);

    // Another key or vector cannot read the file.
    auto c = freshConfiguration();
    const auto bytes = fileOf(*c);
    auto d = freshConfiguration();
    auto otherKey = ScrambleKey::fromText("ANOTHERKEY123456", kDefaultScrambleIv);
    const auto r = loadSettingsFile(*d, std::span<const uint8_t>(bytes), bytes.size(), std::nullopt, otherKey);
    EXPECT_FALSE(r.ok);

    std::array<uint8_t, 8> iv{};
    EXPECT_TRUE(parseScrambleIv("3C 91 0E 57 D2 48 A6 1F", iv));
    EXPECT_EQ(iv, kDefaultScrambleIv);
    EXPECT_FALSE(parseScrambleIv("3C910E", iv));
}

// Random damage to the image's directory and data, with a valid checksum so that the
// split itself is exercised; the sanitizers watch every copy.
TEST(SettingsFileRobustness, RandomlyDamagedFilesLoadOrFailCleanly)
{
    auto src = editedConfiguration(BoardPlexa);
    const auto good = fileOf(*src);
    std::mt19937 rng(12345);
    int loaded = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        auto bytes = good;
        const int mode = iter % 3;
        if (mode == 0) {
            // Directory and label count.
            editImage(bytes, 22, [&](DatabaseImage& i) {
                for (int k = 0; k < 4; ++k) {
                    const size_t at = 14 + rng() % (20 * 14);
                    i.bytes()[at] = static_cast<uint8_t>(rng());
                }
                if (rng() % 4 == 0)
                    i.labelCount = static_cast<int8_t>(rng());
                if (rng() % 8 == 0)
                    i.imageSize = rng() % 13000;
            }, rng() % 8 != 0);
        } else if (mode == 1) {
            // Any byte of the file.
            for (int k = 0; k < 8; ++k)
                bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        } else {
            bytes.resize(rng() % bytes.size());
        }
        auto c = freshConfiguration();
        const auto before = stateBytes(*c);
        const auto r = load(*c, bytes);
        if (r.ok) {
            ++loaded;
        } else {
            EXPECT_EQ(stateBytes(*c), before);
        }
    }
    EXPECT_GT(loaded, 0);
}
