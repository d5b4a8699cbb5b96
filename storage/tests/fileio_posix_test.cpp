// The Linux side of the file adapter: regular files only (FIFOs, devices, /proc), modes
// kept and private files, symbolic links followed, reasons in the program's language.
#include "model/tests/fixtures.h"

#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/systemerror.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace arvel;
using arvel::testing::freshConfiguration;

TEST(SettingsFile, WritingReplacesOnlyRegularFilesAndKeepsTheirMode)
{
    char tmpl[] = "/tmp/arvel-write-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::vector<uint8_t> bytes = {1, 2, 3};
    std::string why;

    // A protected file stays protected after it is replaced.
    const auto file = dir / "secret.tvk";
    ASSERT_TRUE(writeFileReplacing(file, {9}, &why)) << why;
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(writeFileReplacing(file, bytes, &why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 3);

    // A symbolic link is followed: the link stays, its target gets the bytes.
    const auto link = dir / "link.tvk";
    std::filesystem::create_symlink("secret.tvk", link);
    ASSERT_TRUE(writeFileReplacing(link, {7, 7}, &why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(file), 2u);
    // A dangling link creates its target.
    const auto dangling = dir / "dangling.tvk";
    std::filesystem::create_symlink("made.tvk", dangling);
    ASSERT_TRUE(writeFileReplacing(dangling, bytes, &why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(std::filesystem::file_size(dir / "made.tvk"), 3u);

    // Whatever is not a regular file is refused and left as it was.
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(writeFileReplacing(fifo, bytes, &why));
    EXPECT_EQ(why, tr("file.notregular"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    const auto sub = dir / "folder";
    std::filesystem::create_directory(sub);
    EXPECT_FALSE(writeFileReplacing(sub, bytes, &why));
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    const auto toFifo = dir / "to-fifo";
    std::filesystem::create_symlink("fifo", toFifo);
    EXPECT_FALSE(writeFileReplacing(toFifo, bytes, &why));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // No temporary file is left behind by any of it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::filesystem::remove_all(dir);
}

TEST(SettingsFile, NothingWrittenIsReadableByOthersBeforeItHasItsMode)
{
    char tmpl[] = "/tmp/arvel-mode-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const mode_t oldMask = ::umask(022);
    std::string why;
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    // While the content is being written the temporary file is the owner's alone, even
    // when it replaces a file everybody may read.
    const auto shared = dir / "shared.csv";
    ASSERT_TRUE(writeFileReplacing(shared, {1}, &why)) << why;
    EXPECT_EQ(modeOf(shared), 0644u);
    mode_t whileWriting = 0;
    ASSERT_TRUE(writeFileReplacingWith(
        shared,
        [&](const std::filesystem::path& tmp, int fd, std::string*) {
            whileWriting = modeOf(tmp);
            return ::write(fd, "ab", 2) == 2;
        },
        &why))
        << why;
    EXPECT_EQ(whileWriting, 0600u);
    EXPECT_EQ(modeOf(shared), 0644u);
    EXPECT_EQ(std::filesystem::file_size(shared), 2u);

    // Files holding secrets are private, new or replaced: a file others could read (say a
    // list exported before without keys) does not pass its mode on to the keys.
    const auto secret = dir / "new.tvk";
    ASSERT_TRUE(writeFileReplacing(secret, {1}, &why, NewFileAccess::Private)) << why;
    EXPECT_EQ(modeOf(secret), 0600u);
    ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
    ASSERT_TRUE(writeFileReplacing(secret, {2}, &why, NewFileAccess::Private)) << why;
    EXPECT_EQ(modeOf(secret), 0600u);
    auto c = freshConfiguration(BoardArvel);
    ASSERT_TRUE(saveSettingsFile(*c, dir / "saved.tvk").ok);
    EXPECT_EQ(modeOf(dir / "saved.tvk"), 0600u);
    ASSERT_EQ(::chmod((dir / "saved.tvk").c_str(), 0666), 0);
    ASSERT_TRUE(saveSettingsFile(*c, dir / "saved.tvk").ok);
    EXPECT_EQ(modeOf(dir / "saved.tvk"), 0600u);
    // Nor does it stay with the other user who owned the replaced file (only root can
    // give a file away, so only root can show it).
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(secret.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(writeFileReplacing(secret, {3}, &why, NewFileAccess::Private)) << why;
        struct stat st {};
        ASSERT_EQ(::stat(secret.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // A filler that fails leaves the old file and no temporary behind.
    EXPECT_FALSE(writeFileReplacingWith(
        shared, [](const std::filesystem::path&, int, std::string* e) { *e = "no space"; return false; }, &why));
    EXPECT_EQ(why, "no space");
    EXPECT_EQ(std::filesystem::file_size(shared), 2u);
    ::umask(oldMask);
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::filesystem::remove_all(dir);
}

TEST(SettingsFileIo, InputFilesAreRegularAndBounded)
{
    char tmpl[] = "/tmp/arvel-input-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto file = dir / "in.raw";
    ASSERT_TRUE(writeFileReplacing(file, std::vector<uint8_t>(100, 7)));
    std::string why;
    EXPECT_EQ(readInputFile(file, 100, &why).value_or(std::vector<uint8_t>{}).size(), 100u);
    EXPECT_FALSE(readInputFile(file, 99, &why));
    EXPECT_EQ(why, tr("file.toolarge", {"99"}));
    // What never ends or never answers is refused at once, through a link too.
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto toZero = dir / "zero";
    std::filesystem::create_symlink("/dev/zero", toZero);
    for (const auto& p : {fifo, toZero, std::filesystem::path("/dev/zero"), dir}) {
        EXPECT_FALSE(readInputFile(p, 1000, &why)) << p;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(readInputFile(dir / "missing", 10, &why));
    EXPECT_EQ(why, tr("sys.ENOENT"));
    // A file whose size is not known in advance is bounded by what it gives.
    EXPECT_FALSE(readInputFile("/proc/self/maps", 10, &why));
    std::filesystem::remove_all(dir);
}

TEST(SettingsFileIo, ReasonsAreInTheProgramsLanguage)
{
    // What the system says about a file reaches the window inside a translated message:
    // it is said in the same language, never in the system's English.
    const auto dir = std::filesystem::temp_directory_path() / ("arvel-reasons-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        int lang;
        std::string missing, folder, fifo, unknown;
    } cases[] = {
        {LangEnglish, "no such file or folder", "this is a folder", "not a regular file", "system error 4242"},
        {LangGerman, "Datei oder Ordner nicht vorhanden", "das ist ein Ordner", "keine normale Datei", "Systemfehler 4242"},
        {LangPolish, "nie ma takiego pliku ani folderu", "to jest folder", "to nie jest zwykły plik", "błąd systemu 4242"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setLanguage(c.lang);
        std::string why;
        EXPECT_FALSE(readInputFile(dir / "missing", 10, &why));
        EXPECT_EQ(why, c.missing);
        EXPECT_FALSE(readInputFile(dir, 10, &why));
        EXPECT_EQ(why, c.folder);
        EXPECT_FALSE(writeFileReplacing(fifo, {1}, &why));
        EXPECT_EQ(why, c.fifo);
        EXPECT_EQ(systemErrorText(4242).rfind(c.unknown, 0), 0u) << systemErrorText(4242);
        // A settings file that cannot be read names the file and the reason in one language.
        Configuration config;
        const SettingsFileLoad r = loadSettingsFile(config, dir / "missing.tvk");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.detail.find(c.missing), std::string::npos) << r.detail;
    }
    setLanguage(LangPolish);
    std::filesystem::remove_all(dir);
}
