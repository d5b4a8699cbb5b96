// arvelctl tvk diff and module diff as a user runs them; the module is the emulator on a
// pseudo-terminal.
#include "emulator/modulesim/modulesim.h"

#include "config/settingsfile_io.h"
#include "config/texts.h"
#include "tests/runprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace arvel;
using Result = arvel::testing::ProgramResult;

namespace {

using arvel::testing::arvelctl;

// Gives each test a folder of its own under /tmp for settings files and emulator files, and
// removes it afterwards.
class ArvelctlDiff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/arvelctl-diff-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // Done here because TearDown also runs after a failed ASSERT. The emulator is stopped
        // before the folder with its link and image file is deleted.
        if (sim)
            sim->stop();
        fs::remove_all(dir);
    }
    // A settings file with a few edits over the defaults, among them a secret.
    std::string file(const std::string& name, const std::string& inputName, uint16_t ringTime)
    {
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardArvel;
        c->NewConfiguration();
        c->InitDatabaseHeader();
        // Index 2 is shown to the user as Input 3.
        putUtf8(c->input.inputs[2].name, inputName);
        c->times.ringTime = ringTime;
        // The ring time also shapes the password: 30 gives tajne30 and 45 gives tajne45. Two files
        // with different names and times thus differ in exactly three fields, the number of rows
        // the JSON check expects.
        putAnsi(c->smtp.password, "tajne" + std::to_string(ringTime));
        putAnsi(c->comm.tcpipPassword, "0123456789abcdef");  // a new configuration draws a random one
        const std::string path = (dir / name).string();
        // EXPECT and not ASSERT, since this function returns a value.
        EXPECT_TRUE(saveSettingsFile(*c, path).ok);
        return path;
    }
    fs::path dir;
    std::unique_ptr<sim::ModuleSimulator> sim;
};

} // namespace

// The exit status follows the habit of diff: 0 for equal, 1 for different, 2 or more for trouble.
// Scripts can therefore tell a difference from a failure.
TEST_F(ArvelctlDiff, FilesCompareFieldByFieldWithExitStatus)
{
    const std::string a = file("a.tvk", "Drzwi", 30);
    const std::string b = file("b.tvk", "Okno", 45);

    // Comparing a file with itself prints nothing at all, so empty output and status 0 go
    // together.
    Result same = arvelctl("tvk diff " + a + " " + a);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_TRUE(same.out.empty()) << same.out;

    Result text = arvelctl("tvk diff " + a + " " + b);
    EXPECT_EQ(text.status, 1) << text.out;
    // Named as the manager's pages name them, numbered from 1, in the program's language.
    EXPECT_NE(text.out.find("Inputs › Input 3 › Name: \"Drzwi\" → \"Okno\"\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Communication, tests, counters › Tests, times, counters › Ringing time [s]: 30 → 45\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("› E-mail › SMTP password: changed\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Struct"), std::string::npos) << "a record name shown";
    EXPECT_EQ(text.out.find("tajne"), std::string::npos) << "a secret shown without being asked for";

    // The page names follow the run's language: --lang wherever it stands, else ARVEL_LANG.
    const Result viaOption = arvelctl("--lang de tvk diff " + a + " " + b);
    // The variable is set in the command line itself, so the environment of the test program and
    // of later runs stays as it was.
    const Result viaVariable =
        arvel::testing::runProgram("ARVEL_LANG=de " + std::string(ARVELCTL_PATH) + " tvk diff " + a + " " + b);
    for (const Result& de : {viaOption, viaVariable}) {
        EXPECT_EQ(de.status, 1) << de.out;
        EXPECT_NE(de.out.find("Eingänge › Eingang 3 › Name: \"Drzwi\" → \"Okno\"\n"), std::string::npos) << de.out;
        EXPECT_NE(de.out.find("› Klingelzeit [s]: 30 → 45\n"), std::string::npos) << de.out;
        EXPECT_NE(de.out.find("› SMTP-Passwort: geändert\n"), std::string::npos) << de.out;
        // No English word may be left over: a page name or a remark without translation would show
        // up here.
        EXPECT_EQ(de.out.find("Input"), std::string::npos) << de.out;
        EXPECT_EQ(de.out.find("changed"), std::string::npos) << de.out;
    }

    // The JSON form uses the internal record and field names that the text form hides, and
    // --show-secrets puts the password where the text form only says that it changed. The options
    // may follow the file names.
    Result json = arvelctl("tvk diff " + a + " " + b + " --json --show-secrets");
    EXPECT_EQ(json.status, 1);
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(rows.size(), 3) << json.out;
    EXPECT_EQ(rows[0]["record"].toString(), "InputStruct");
    EXPECT_EQ(rows[2]["path"].toString(), "SmtpStruct.password");
    // The value keeps its own quotation marks inside the JSON string, as text values have them in
    // the plain output.
    EXPECT_EQ(rows[2]["new"].toString(), "\"tajne45\"");

    // A missing file must not end with 1, which would read as a difference.
    Result missing = arvelctl("tvk diff " + a + " " + (dir / "none.tvk").string());
    EXPECT_GE(missing.status, 2);
    Result usage = arvelctl("tvk diff " + a);
    EXPECT_EQ(usage.status, 2);
}

TEST_F(ArvelctlDiff, ModuleMatchesTheFileAfterWritingIt)
{
    sim::ModuleSimOptions o;
    // Link and image lie in the test's folder, so every run starts with a new emulated module and
    // leaves nothing behind.
    o.linkPath = (dir / "module").string();
    o.imageFile = (dir / "module.img").string();
    sim = std::make_unique<sim::ModuleSimulator>(o);
    const std::string path = sim->start();
    // An empty path means that the emulator did not start; without this check the commands below
    // would run with an empty port.
    ASSERT_FALSE(path.empty()) << sim->error();
    const std::string port = " --port " + path;
    const std::string f = file("f.tvk", "Brama", 40);

    // The file is the left side and the module the right one, so the file's name for the input
    // stands before the arrow.
    Result before = arvelctl("module diff " + f + port);
    EXPECT_EQ(before.status, 1) << before.out;
    EXPECT_NE(before.out.find("Inputs › Input 3 › Name: \"Brama\" → "), std::string::npos) << before.out;

    Result write = arvelctl("module write " + f + port);
    ASSERT_EQ(write.status, 0) << write.out;

    // The full circle: what was written is read back from the module and compared with the same
    // file. Status 0 and an empty list mean that no field was lost or altered on the way.
    Result after = arvelctl("module diff " + f + " --json" + port);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(after.out)).array().isEmpty()) << after.out;
}
