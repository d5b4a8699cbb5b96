/*
 * Takes one settings file through its life in a temporary directory: saved, saved over, loaded
 * back into a second configuration, then left in place while a save elsewhere fails. The later
 * checks rely on the file the earlier steps wrote.
 */
#include "model/tests/fixtures.h"

#include "tests/support/testplatform.h"

#include "storage/settingsfile_io.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace arvel;
using arvel::testing::editedConfiguration;
using arvel::testing::freshConfiguration;

TEST(SettingsFileIo, SaveReplacesTheFileAndLeavesNoTemporaries)
{
    const auto dir = arvel::testing::makeTempDir("arvel-tvk");
    const auto path = dir / "site.tvk";
    auto c = editedConfiguration(BoardArvel);
    auto r = saveSettingsFile(*c, path);
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(r.bytesWritten, 88422u);
    EXPECT_EQ(std::filesystem::file_size(path), 88422u);
    putUtf8(c->input.inputs[0].name, "Drugi zapis");
    ASSERT_TRUE(saveSettingsFile(*c, path).ok);
    // The directory is counted after the second save, so a helper file left by replacing site.tvk
    // would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    auto d = freshConfiguration();
    const auto l = loadSettingsFile(*d, path);
    ASSERT_TRUE(l.ok) << l.detail;
    EXPECT_EQ(fieldUtf8(d->input.inputs[0].name), "Drugi zapis");

    // A save that cannot be written reports IDS_598 and the old file stays whole.
    const auto bad = saveSettingsFile(*c, dir / "missing-dir" / "x.tvk");
    // The parent directory does not exist, so this save has nowhere to create its file.
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.messageId, "IDS_598");
    EXPECT_EQ(std::filesystem::file_size(path), 88422u);

    // Missing files and directories are read errors, not crashes.
    EXPECT_EQ(loadSettingsFile(*d, dir / "nope.tvk").messageId, "IDS_141");
    // Here the path exists but is a directory.
    EXPECT_EQ(loadSettingsFile(*d, dir).messageId, "IDS_141");
    std::filesystem::remove_all(dir);
}
