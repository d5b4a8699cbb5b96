// arvelctl tvk diff and module diff as a user runs them; the module is the emulator on a
// pseudo-terminal.
#include "emulator/modulesim/modulesim.h"

#include "storage/settingsfile_io.h"
#include "model/tests/fixtures.h"
#include "model/recordtext.h"
#include "tests/support/runprogram.h"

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

// Gives each test a directory of its own and a way to write settings files into it. The simulator
// pointer stays null unless a test starts a module.
class ArvelctlDiff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the template must be a writable
        // array and not a string literal. The result points into that array and is copied into dir
        // before the array goes out of scope.
        char tmpl[] = "/tmp/arvelctl-diff-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // The simulator is stopped before the directory is removed, because its link and its image
        // file lie in there.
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
        putUtf8(c->input.inputs[2].name, inputName);
        c->times.ringTime = ringTime;
        // The password follows the ring time, "tajne30" for 30 and "tajne45" for 45, so two files
        // made with different ring times also differ in a secret.
        putAnsi(c->smtp.password, "tajne" + std::to_string(ringTime));
        // Without a fixed value here, two files would differ in this field too, and the test that
        // expects exactly three changed rows would fail.
        putAnsi(c->comm.tcpipPassword, "0123456789abcdef");  // a new configuration draws a random one
        const std::string path = (dir / name).string();
        EXPECT_TRUE(saveSettingsFile(*c, path).ok);
        return path;
    }
    fs::path dir;
    std::unique_ptr<sim::ModuleSimulator> sim;
};

} // namespace

TEST_F(ArvelctlDiff, FilesCompareFieldByFieldWithExitStatus)
{
    // The two files differ in three fields: the input's name, the ringing time and the SMTP
    // password derived from it.
    const std::string a = file("a.tvk", "Drzwi", 30);
    const std::string b = file("b.tvk", "Okno", 45);

    Result same = arvelctl("tvk diff " + a + " " + a);
    // As with the usual diff program, 0 means no difference and 1 means differences were found; 2
    // and above are left for errors.
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_TRUE(same.out.empty()) << same.out;

    Result text = arvelctl("tvk diff " + a + " " + b);
    EXPECT_EQ(text.status, 1) << text.out;
    // Named as the manager's pages name them, numbered from 1, in the program's language.
    EXPECT_NE(text.out.find("Inputs › Input 3 › Name: \"Drzwi\" → \"Okno\"\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Communication, tests, counters › Tests, times, counters › Times [s] › Ringing time [s]: 30 → 45\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("› E-mail › SMTP password: changed\n"), std::string::npos) << text.out;
    // The text form must use page names throughout, so a record name such as InputStruct may not
    // turn up anywhere in it.
    EXPECT_EQ(text.out.find("Struct"), std::string::npos) << "a record name shown";
    // Both passwords begin with "tajne", so this one search covers the old value and the new one.
    EXPECT_EQ(text.out.find("tajne"), std::string::npos) << "a secret shown without being asked for";

    // The page names follow the run's language: --lang wherever it stands, else ARVEL_LANG.
    const Result viaOption = arvelctl("--lang de tvk diff " + a + " " + b);
    const Result viaVariable =
        arvel::testing::runCommandLine("ARVEL_LANG=de " + std::string(ARVELCTL_PATH) + " tvk diff " + a + " " + b);
    // Both ways of choosing the language must give the same German lines. The searches for "Input"
    // and "changed" catch a name or a word that was left in English.
    for (const Result& de : {viaOption, viaVariable}) {
        EXPECT_EQ(de.status, 1) << de.out;
        EXPECT_NE(de.out.find("Eingänge › Eingang 3 › Name: \"Drzwi\" → \"Okno\"\n"), std::string::npos) << de.out;
        EXPECT_NE(de.out.find("› Klingelzeit [s]: 30 → 45\n"), std::string::npos) << de.out;
        EXPECT_NE(de.out.find("› SMTP-Passwort: geändert\n"), std::string::npos) << de.out;
        EXPECT_EQ(de.out.find("Input"), std::string::npos) << de.out;
        EXPECT_EQ(de.out.find("changed"), std::string::npos) << de.out;
    }

    // With --show-secrets the password's value is given instead of a note that it changed, which
    // is what makes the check of "tajne45" possible.
    Result json = arvelctl("tvk diff " + a + " " + b + " --json --show-secrets");
    EXPECT_EQ(json.status, 1);
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    // The size is asserted first because the rows are then read by index. They are expected in the
    // order of the records, the input first and the SMTP password last.
    ASSERT_EQ(rows.size(), 3) << json.out;
    EXPECT_EQ(rows[0]["record"].toString(), "InputStruct");
    EXPECT_EQ(rows[2]["path"].toString(), "SmtpStruct.password");
    // The quotation marks belong to the value: a text field is written quoted inside the JSON
    // string.
    EXPECT_EQ(rows[2]["new"].toString(), "\"tajne45\"");

    Result missing = arvelctl("tvk diff " + a + " " + (dir / "none.tvk").string());
    // Any status from 2 up will do; what matters is that an absent file is not reported as 0 or 1,
    // which would read as the result of a comparison.
    EXPECT_GE(missing.status, 2);
    Result usage = arvelctl("tvk diff " + a);
    EXPECT_EQ(usage.status, 2);
}

// A fully filled file against a new one: every value as its page shows it (key fobs in
// hexadecimal, the object code as typed, choices and ticks by their words); the JSON keeps
// the records' values for machines.
TEST_F(ArvelctlDiff, ValuesReadAsThePagesShowThemAndJsonKeepsTheRecords)
{
    const std::string fresh = (dir / "fresh.tvk").string();
    const std::string full = (dir / "full.tvk").string();
    auto f = arvel::testing::filledConfiguration(BoardArvel);
    auto n = arvel::testing::freshConfiguration(BoardArvel);
    n->comm = f->comm;   // the drawn TCP/IP key and the passwords alike: their lines are not the point here
    ASSERT_TRUE(saveSettingsFile(*n, fresh).ok);
    ASSERT_TRUE(saveSettingsFile(*f, full).ok);

    const Result text = arvelctl("tvk diff " + fresh + " " + full);
    EXPECT_EQ(text.status, 1);
    // The lines are searched for one by one because the filled file differs from the new one in
    // many more fields than these.
    for (const char* line : {
             "Phone numbers, e-mail addresses › Phone 1 › Key fob ID: (none) → 123456\n",
             "Communication, tests, counters › GPRS monitoring › Object code: (none) → AB12\n",
             "Timers › Timer 2 › Timer mode: off → weekly\n",
             "Communication, tests, counters › E-mail › Connection security: no encryption → STARTTLS\n",
             "Outputs › Output 1 › Polarity: NO → NC\n",
             "System options › Modem and clock › Restart the modem every 24 h: no → yes\n",
             "Communication, tests, counters › System events › Battery failure › Dynamic battery test: no → yes\n",
         })
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    // Only the start of the line is checked; the trailing comma shows that more sources follow the
    // first two.
    const size_t sources = text.out.find("Outputs › Output 1 › Output controlled by: (none) → SMS, CLIP ring, ");
    EXPECT_NE(sources, std::string::npos) << text.out;
    // 1193046 is 0x123456 in decimal, so the fob shown above as 123456 must not also appear in
    // this form.
    EXPECT_EQ(text.out.find("1193046"), std::string::npos) << "a key fob as a decimal number";
    // 41, 42, 31 and 32 are the ASCII codes of A, B, 1 and 2, the object code shown above as AB12.
    EXPECT_EQ(text.out.find("41423132"), std::string::npos) << "the object code's bytes";

    const Result json = arvelctl("tvk diff " + fresh + " " + full + " --json");
    EXPECT_EQ(json.status, 1);
    // The value checks stand inside conditions and would be skipped if a row were absent. The
    // flags turn an absent row into a failure after the loop.
    bool keyFob = false, code = false;
    for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array()) {
        if (row["path"].toString() == "UsersStruct.entries[0].keyFob") {
            keyFob = true;
            EXPECT_EQ(row["new"].toString(), "1193046");
        }
        if (row["path"].toString() == "GprsCfgStruct.objectCode") {
            code = true;
            EXPECT_EQ(row["new"].toString(), "\"41423132\"");
        }
    }
    EXPECT_TRUE(keyFob && code) << json.out;
}

TEST_F(ArvelctlDiff, ModuleMatchesTheFileAfterWritingIt)
{
    sim::ModuleSimOptions o;
    o.linkPath = (dir / "module").string();
    o.imageFile = (dir / "module.img").string();
    sim = std::make_unique<sim::ModuleSimulator>(o);
    // start() returns the path of the port the program is to open, or an empty string on failure,
    // with the reason in error().
    const std::string path = sim->start();
    ASSERT_FALSE(path.empty()) << sim->error();
    const std::string port = " --port " + path;
    const std::string f = file("f.tvk", "Brama", 40);

    // The file is the left side and the module the right, so the file's name for the input stands
    // before the arrow. This first comparison also proves that the two differ, without which the
    // empty result after writing would mean little.
    Result before = arvelctl("module diff " + f + port);
    EXPECT_EQ(before.status, 1) << before.out;
    EXPECT_NE(before.out.find("Inputs › Input 3 › Name: \"Brama\" → "), std::string::npos) << before.out;

    Result write = arvelctl("module write " + f + port);
    // Asserted, since comparing again says nothing if the write failed.
    ASSERT_EQ(write.status, 0) << write.out;

    Result after = arvelctl("module diff " + f + " --json" + port);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(after.out)).array().isEmpty()) << after.out;
}
