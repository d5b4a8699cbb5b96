// arvelctl tvk check: the values of a settings file a save would ask about, as a user and
// a program read them.
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "model/tests/fixtures.h"
#include "model/recordtext.h"
#include "tests/support/runprogram_qt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace arvel;
using arvel::testing::Outcome;

namespace {

// Runs the built program as a process of its own, so exit status and output are what a caller
// would get. The arguments travel as a list, which keeps a value with a space, such as "another
// key", in one piece.
Outcome arvelctl(const QStringList& args)
{
    return arvel::testing::start(ARVELCTL_PATH, args);
}

// Each test gets its own fixture object and with it its own temporary directory, which
// QTemporaryDir deletes when the fixture is destroyed.
class ArvelctlCheck : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the configuration under the fixture's directory and returns the full path for the
    // command line. A failed save is recorded with EXPECT because ASSERT cannot be used in a
    // function that returns a value; the test then goes on and its later checks fail too.
    QString save(Configuration& c, const QString& name)
    {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(saveSettingsFile(c, p.toStdString()).ok);
        return p;
    }
};

} // namespace

// A new file of either board holds nothing the module would refuse: exit 0, in words and
// as an empty list.
TEST_F(ArvelctlCheck, AFileWithoutRefusedValuesPasses)
{
    // Both passes use the name fresh.tvk, so the second board's file replaces the first one's.
    for (uint8_t board : {uint8_t(BoardArvel), uint8_t(BoardPlexa)}) {
        // The board is a uint8_t, which a stream would print as a character; the cast makes the
        // trace show a number.
        SCOPED_TRACE(int(board));
        const QString file = save(*arvel::testing::freshConfiguration(board), "fresh.tvk");
        // The language is fixed because the sentence is compared whole. The JSON run below needs
        // no language, since its list is empty.
        const Outcome text = arvelctl({"--lang", "en", "tvk", "check", file});
        EXPECT_EQ(text.status, 0) << text.err.toStdString();
        EXPECT_EQ(text.out, "No field holds a value the module will not take correctly.\n");
        const Outcome json = arvelctl({"tvk", "check", file, "--json"});
        EXPECT_EQ(json.status, 0);
        // Checked apart from emptiness: array() on output that is not a JSON array also returns an
        // empty array, so isEmpty() alone would pass on broken output.
        EXPECT_TRUE(QJsonDocument::fromJson(json.out).isArray()) << json.out.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(json.out).array().isEmpty()) << json.out.toStdString();
    }
}

// Refused values are listed in record order, named as the board's pages name them, with the
// reasons in the run's language and the secrets masked; exit 1. The JSON names the fields
// as the records do, for programs.
TEST_F(ArvelctlCheck, RefusedValuesAreListedAsThePagesNameThem)
{
    auto arvel = arvel::testing::freshConfiguration(BoardArvel);
    // Indexes in the records count from 0 and the pages from 1, so entries[2] is expected as
    // "Phone 3".
    putAnsi(arvel->users.entries[2].email, "jan@");
    putAnsi(arvel->smtp.server, "poczta serwer");
    // Two characters where four are needed. The mask expected below is four dots, and so it is for
    // the three-character PIN "123", so the output does not give away the length of a secret.
    putAnsi(arvel->comm.userPassword, "12");
    // Above 65535, the highest port. The field holds text, so the number can be stored and saved
    // even though it is out of range.
    putAnsi(arvel->gprsCfg.stationPort, "70000");
    const QString arvelFile = save(*arvel, "arvel.tvk");
    // The Plexa's telephone page has three e-mail rows, named otherwise.
    auto plexa = arvel::testing::freshConfiguration(BoardPlexa);
    // What the terminal would act on reaches it as a code.
    putAnsi(plexa->users.entries[0].email, "\x1b[2J@example.com");
    // Entry 1 is left alone, so the expected list goes from "E-mail address 1" straight to "E-mail
    // address 3": rows are numbered by their place in the record, not by their place in the list.
    putAnsi(plexa->users.entries[2].email, "x@y");
    putAnsi(plexa->opt.simPin, "123");
    const QString plexaFile = save(*plexa, "plexa.tvk");

    // Each expected text is the whole output, so the count in the heading, the order of the lines
    // and the absence of any further line are checked together. The arvel file is read in two
    // languages to show that names and reasons are translated while the values stay as they are.
    const struct {
        QString file;
        const char* lang;
        const char* expected;
    } cases[] = {
        {arvelFile, "en",
         "These fields hold values the module will not take correctly (4):\n"
         "  Phone numbers, e-mail addresses › Phone 3 › E-mail address: jan@ — this is not an e-mail address "
         "(e.g. name@example.com)\n"
         "  Communication, tests, counters › E-mail › SMTP server: poczta serwer — this is not a host name "
         "(letters, digits and '-', parts separated by dots)\n"
         "  Communication, tests, counters › Access › Access passwords › User password: •••• — exactly 4 "
         "characters are needed\n"
         "  Communication, tests, counters › GPRS monitoring › Port: 70000 — a port is a number from 1 to 65535\n"},
        {arvelFile, "de",
         "Diese Felder enthalten Werte, die das Modul nicht richtig übernimmt (4):\n"
         "  Telefonnummern, E-Mail-Adressen › Telefon 3 › E-Mail-Adresse: jan@ — das ist keine E-Mail-Adresse "
         "(z. B. name@beispiel.de)\n"
         "  Kommunikation, Tests, Zähler › E-Mail › SMTP-Server: poczta serwer — das ist kein Hostname "
         "(Buchstaben, Ziffern und '-', Teile durch Punkte getrennt)\n"
         "  Kommunikation, Tests, Zähler › Zugang › Zugangspasswörter › Benutzerpasswort: •••• — genau 4 Zeichen "
         "sind nötig\n"
         "  Kommunikation, Tests, Zähler › GPRS-Überwachung › Port: 70000 — ein Port ist eine Zahl von 1 bis 65535\n"},
        {plexaFile, "en",
         "These fields hold values the module will not take correctly (3):\n"
         "  Phone numbers, e-mail addresses › E-mail address 1 › E-mail address: \\x1b[2J@example.com — this is not "
         "an e-mail address (e.g. name@example.com)\n"
         "  Phone numbers, e-mail addresses › E-mail address 3 › E-mail address: x@y — this is not an e-mail "
         "address (e.g. name@example.com)\n"
         "  SIM card settings › PIN code: •••• — exactly 4 characters are needed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const Outcome r = arvelctl({"--lang", c.lang, "tvk", "check", c.file});
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.expected);
    }

    // The language still matters with --json: "field" and "reason" are translated texts, while
    // "path" and "rule" are fixed identifiers a program can compare.
    const Outcome json = arvelctl({"--lang", "en", "tvk", "check", arvelFile, "--json"});
    EXPECT_EQ(json.status, 1);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(rows.size(), 4) << json.out.toStdString();
    // The object is compared whole, so a key that is added, dropped or renamed fails here. The
    // rows after it are checked only for the keys of interest.
    EXPECT_EQ(rows[0].toObject(), (QJsonObject{{"path", "UsersStruct.entries[2].email"},
                                               {"field", "Phone numbers, e-mail addresses › Phone 3 › E-mail address"},
                                               {"value", "jan@"},
                                               {"rule", "check.email"},
                                               {"reason", "this is not an e-mail address (e.g. name@example.com)"}}));
    EXPECT_EQ(rows[2]["path"].toString(), "CommStruct.userPassword");
    // Secrets are masked in the JSON as well as in the text.
    EXPECT_EQ(rows[2]["value"].toString(), "••••");
    EXPECT_EQ(rows[2]["rule"].toString(), "check.length");
    EXPECT_EQ(rows[3]["path"].toString(), "GprsCfgStruct.stationPort");
    EXPECT_EQ(rows[3]["value"].toString(), "70000");
}

TEST_F(ArvelctlCheck, WrongCallsAndUnreadableFiles)
{
    // A valid file, so that the rows using it fail for their arguments alone: one file too many,
    // or a key that does not fit the file.
    const QString file = save(*arvel::testing::freshConfiguration(BoardArvel), "a.tvk");
    // Status 2 stands for a command line that is wrong in itself, status 4 for a file that cannot
    // be read, whether it is absent or opened with the wrong key. Neither can be mistaken for 1,
    // which means that refused values were found.
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"tvk", "check"}, 2},
        {{"tvk", "check", file, file}, 2},
        {{"tvk", "check", dir.filePath("none.tvk")}, 4},
        {{"tvk", "check", file, "--key-text", "another key"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = arvelctl(c.args);
        EXPECT_EQ(r.status, c.status);
        // Complaints go to the error stream only, so a script that reads the output never takes an
        // error text for a result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}
