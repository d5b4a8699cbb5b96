/*
 * Runs BackupStore on a temporary folder made for each test, saving one prepared module image
 * under chosen times and module ids. The tests check the round trip through loadSettingsFile, the
 * limit of fifty per module, the order within one second, the file names made from ids, and the
 * result when the folder cannot be created.
 */
#include "model/tests/fixtures.h"

#include "storage/backups.h"
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

#include "tests/support/testplatform.h"

#include <fstream>

using namespace arvel;
namespace fs = std::filesystem;

namespace {

class Backups : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = arvel::testing::makeTempDir(std::string("arvel-backups-") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        module_ = arvel::testing::freshConfiguration(BoardPlexa);
        putUtf8(module_->input.inputs[3].name, "Garaż");
        // Backups are made from the image, not the records, so the name set above must be packed
        // into it first.
        module_->StructsToDatabase();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // tm_mon counts from 0, so 11 is December: at(15, 9, 5, 7) is 2026-12-15 09:05:07.
    static std::tm at(int day, int hour, int minute, int second)
    {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return t;
    }

    fs::path dir_;
    std::unique_ptr<Configuration> module_;
};

} // namespace

TEST_F(Backups, ABackupLoadsBackAsTheSameImageBoardAndIdentity)
{
    // Neither level of this folder exists yet, so save has to create both.
    BackupStore store(dir_ / "nested" / "backups");
    const BackupResult r = store.save(module_->image, BoardPlexa, "860123456789012", at(15, 9, 5, 7), "przed zapisem");
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(r.path.filename(), "860123456789012_20261215-090507.tvk");
    // The module's passwords are in it: the folder and the file are the user's alone (on
    // Windows by the protection of the user's own folders, which have no modes).
    if (const auto mode = arvel::testing::fileMode(r.path.parent_path())) {
        EXPECT_EQ(*mode & 0777, 0700u);
    }
    if (const auto mode = arvel::testing::fileMode(r.path)) {
        EXPECT_EQ(*mode & 0777, 0600u);
    }

    // Starts from a separate configuration, so whatever matches below came from the file.
    auto back = std::make_unique<Configuration>();
    const SettingsFileLoad load = loadSettingsFile(*back, r.path);
    ASSERT_TRUE(load.ok) << load.messageId << " " << load.detail;
    EXPECT_EQ(0, std::memcmp(back->image.bytes(), module_->image.bytes(), DB_IMAGE_SIZE));
    EXPECT_EQ(back->boardType, BoardPlexa);
    EXPECT_EQ(back->identityText(), "860123456789012");
    EXPECT_EQ(back->notes, "przed zapisem");
    EXPECT_EQ(fieldUtf8(back->input.inputs[3].name), "Garaż");

    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].moduleId, "860123456789012");
    EXPECT_EQ(listed[0].stamp, "2026-12-15 09:05:07");
    EXPECT_EQ(listed[0].size, fs::file_size(r.path));
}

TEST_F(Backups, TheFiftyFirstBackupDropsTheOldestOfThatModuleOnly)
{
    BackupStore store(dir_);
    // Older than every A1 backup: a limit counted over the whole folder would drop this one first.
    ASSERT_TRUE(store.save(module_->image, BoardArvel, "OTHER", at(1, 0, 0, 0), "").ok);
    // The times rise strictly, so no two names collide: i = 0 is 2 December 00:00, i = 20 is 3
    // December 00:20, i = 49 is 4 December 09:49.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(store.save(module_->image, BoardArvel, "A1", at(2 + i / 20, i % 20, i, 0), "").ok);
    ASSERT_EQ(store.list("A1").size(), 50u);
    // The list runs from newest to oldest, so the last entry is the next to be dropped.
    const fs::path oldest = store.list("A1").back().path;
    EXPECT_EQ(oldest.filename(), "A1_20261202-000000.tvk");

    ASSERT_TRUE(store.save(module_->image, BoardArvel, "A1", at(14, 23, 59, 59), "").ok);
    const auto a1 = store.list("A1");
    ASSERT_EQ(a1.size(), 50u);
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_EQ(a1.front().stamp, "2026-12-14 23:59:59");
    EXPECT_EQ(store.list("OTHER").size(), 1u);
    // A file of somebody else's in the folder is neither listed nor removed.
    std::ofstream(dir_ / "notes.txt") << "mine";
    // Fifty of A1 and one of OTHER.
    EXPECT_EQ(store.list().size(), 51u);
    // Goes over the limit again, so old backups are removed while the foreign file is present.
    ASSERT_TRUE(store.save(module_->image, BoardArvel, "A1", at(15, 0, 0, 0), "").ok);
    EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
}

TEST_F(Backups, BackupsInTheSameSecondAreNumberedAndOrdered)
{
    BackupStore store(dir_);
    std::vector<fs::path> paths;
    // The first name has no number and the second ends in -2, so the eleventh, paths[10], ends in
    // -11.
    for (int i = 0; i < 11; ++i)
        paths.push_back(store.save(module_->image, BoardArvel, "A1", at(15, 10, 0, 0), "").path);
    EXPECT_EQ(paths[0].filename(), "A1_20261215-100000.tvk");
    EXPECT_EQ(paths[1].filename(), "A1_20261215-100000-2.tvk");
    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 11u);
    EXPECT_EQ(listed.front().path, paths[10]);  // -11 is newer than -2, though it sorts before it as text
    EXPECT_EQ(listed.back().path, paths[0]);
}

TEST_F(Backups, ModuleIdsThatCannotNameAFileAreMadeSafe)
{
    // Bytes are replaced, not letters: the ł in "Moduł 7" is two bytes in UTF-8, which with the
    // space gives three underscores. A name left with a leading dot gets an "m" in front, while an
    // empty id or ".." becomes "unknown".
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        {"860123456789012", "860123456789012"},
        {"", "unknown"},
        {"../../etc/passwd", "m.._.._etc_passwd"},
        {"..", "unknown"},
        {"a/b c", "a_b_c"},
        {".hidden", "m.hidden"},
        {"Moduł 7", "Modu___7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupStore::fileNameId(c.id), c.expected) << c.id;

    BackupStore store(dir_);
    const BackupResult r = store.save(module_->image, BoardArvel, "../../x", at(15, 1, 2, 3), "");
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(r.path.parent_path(), dir_);
    // The lookup takes the raw id too, so it must be turned into a file name the same way as in
    // save.
    EXPECT_EQ(store.list("../../x").size(), 1u);
}

TEST_F(Backups, AFolderThatCannotBeMadeIsReportedNotThrown)
{
    fs::create_directories(dir_);
    // A regular file stands where a parent folder is needed, so creating the backup folder must
    // fail.
    std::ofstream(dir_ / "file") << "x";
    BackupStore store(dir_ / "file" / "backups");
    const BackupResult r = store.save(module_->image, BoardArvel, "A1", at(15, 1, 2, 3), "");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_TRUE(store.list().empty());
}
