// The Windows side of the file adapter: a file another program holds open, a path that is a
// folder or a device, names with Polish letters, and Windows's error numbers in the words the
// program uses on Linux.
#include "model/tests/fixtures.h"

#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/systemerror.h"
#include "translation/translations.h"
#include "platform/widetext.h"

#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <windows.h>

using namespace arvel;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> contentOf(const fs::path& p)
{
    size_t size = 0;
    return readFilePrefix(p, 1 << 20, size).value_or(std::vector<uint8_t>{});
}

size_t temporariesIn(const fs::path& dir)
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += utf8Name(e.path().filename()).find(".tmp") != std::string::npos;
    return n;
}

class FileIoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLanguage(LangEnglish);
        dir_ = arvel::testing::makeTempDir("arvel-fileio");
    }
    void TearDown() override
    {
        setLanguage(LangPolish);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

} // namespace

TEST_F(FileIoWindows, AFileHeldOpenElsewhereStaysWholeAndIsNamedInUse)
{
    // An editor or a spreadsheet holds the file: unless it lets others delete it, the file
    // cannot be replaced (with that leave, newer Windows may replace it, older ones not).
    // Either way the file is whole: the old content and "in use", or the new content.
    struct Case {
        const char* holder;
        DWORD share;
        bool mayReplace;
    } cases[] = {
        {"sharing nothing", 0, false},
        {"sharing reads", FILE_SHARE_READ, false},
        {"sharing reads and writes", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"sharing everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        const fs::path file = dir_ / "site.tvk";
        ASSERT_TRUE(writeFileReplacing(file, {1, 2, 3}));
        const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::string why;
        const bool replaced = writeFileReplacing(file, {9, 9}, &why);
        ::CloseHandle(held);
        EXPECT_TRUE(!replaced || c.mayReplace);
        if (replaced) {
            EXPECT_EQ(contentOf(file), (std::vector<uint8_t>{9, 9}));
        } else {
            EXPECT_EQ(why, tr("sys.EBUSY"));
            EXPECT_EQ(contentOf(file), (std::vector<uint8_t>{1, 2, 3}));
        }
        EXPECT_EQ(temporariesIn(dir_), 0u);
        fs::remove(file);
    }
}

TEST_F(FileIoWindows, FoldersAndDevicesAreNoSettingsFiles)
{
    std::string why;
    EXPECT_FALSE(readInputFile(dir_, 100, &why));
    EXPECT_EQ(why, tr("sys.EISDIR"));
    const fs::path sub = dir_ / "folder";
    fs::create_directory(sub);
    EXPECT_FALSE(writeFileReplacing(sub, {1}, &why));
    EXPECT_EQ(why, tr("file.notregular"));
    EXPECT_TRUE(fs::is_directory(sub));
    // A device never ends or never answers: refused before anything is read.
    for (const char* device : {"NUL", "\\\\.\\NUL"}) {
        EXPECT_FALSE(readInputFile(device, 100, &why)) << device;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(readInputFile(dir_ / "missing.tvk", 100, &why));
    EXPECT_EQ(why, tr("sys.ENOENT"));
    EXPECT_EQ(temporariesIn(dir_), 0u);
}

TEST_F(FileIoWindows, NamesWithPolishLettersAreTheFilesOfThatName)
{
    // The program's texts are UTF-8; Windows names files in UTF-16.
    const std::string name = utf8Name(dir_) + "\\Zażółć gęślą jaźń ŁÓDŹ.tvk";
    auto c = arvel::testing::freshConfiguration(BoardPlexa);
    ASSERT_TRUE(saveSettingsFile(*c, name).ok);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.push_back(utf8Name(e.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"Zażółć gęślą jaźń ŁÓDŹ.tvk"});
    EXPECT_NE(::GetFileAttributesW(widen(name).c_str()), INVALID_FILE_ATTRIBUTES);
    auto back = arvel::testing::freshConfiguration(BoardArvel);
    const SettingsFileLoad l = loadSettingsFile(*back, name);
    ASSERT_TRUE(l.ok) << l.detail;
    EXPECT_EQ(back->boardType, BoardPlexa);
    // A message names the file as the user wrote it.
    const SettingsFileLoad missing = loadSettingsFile(*back, utf8Name(dir_) + "\\Brak pliku ćma.tvk");
    EXPECT_NE(missing.detail.find("Brak pliku ćma.tvk"), std::string::npos) << missing.detail;
}

TEST_F(FileIoWindows, WindowsReasonsAreSaidInTheProgramsLanguage)
{
    struct Case {
        int lang;
        std::string inUse, missing, refused, denied, unknown;
    } cases[] = {
        {LangEnglish, "in use by another program", "no such file or folder", "connection refused", "permission denied",
         "system error 4242"},
        {LangGerman, "von einem anderen Programm belegt", "Datei oder Ordner nicht vorhanden", "Verbindung abgelehnt",
         "keine Berechtigung", "Systemfehler 4242"},
        {LangPolish, "zajęte przez inny program", "nie ma takiego pliku ani folderu", "połączenie odrzucone",
         "brak uprawnień", "błąd systemu 4242"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setLanguage(c.lang);
        EXPECT_EQ(windowsErrorText(ERROR_SHARING_VIOLATION), c.inUse);
        EXPECT_EQ(windowsErrorText(ERROR_LOCK_VIOLATION), c.inUse);
        EXPECT_EQ(windowsErrorText(ERROR_PATH_NOT_FOUND), c.missing);
        EXPECT_EQ(windowsErrorText(WSAECONNREFUSED), c.refused);
        // The standard library reports Windows's numbers in its system category.
        EXPECT_EQ(systemErrorText(std::error_code(ERROR_ACCESS_DENIED, std::system_category())), c.denied);
        EXPECT_EQ(windowsErrorText(4242).rfind(c.unknown, 0), 0u) << windowsErrorText(4242);
        std::string why;
        EXPECT_FALSE(readInputFile(dir_ / "missing", 10, &why));
        EXPECT_EQ(why, c.missing);
    }
}
