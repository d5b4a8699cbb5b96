/*
 * Runs the arvelctl program as a separate process and judges it from outside: by its exit status,
 * its two output streams and the files it leaves behind. Tests usually let the tool create a
 * settings file and feed that to a second command, so a failed first step ends the test through
 * ASSERT. Where a test needs particular contents, it fills a Configuration in this process and
 * writes it with saveSettingsFile(), which sets the library's writer against the tool's reader.
 * The statuses expected are 0 for success, 1 for a refused change set or difference, 2 for a wrong
 * command line and 4 for a file error.
 */
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "model/tests/fixtures.h"
#include "tests/support/runprogram_qt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

using namespace arvel;

namespace {

using CliRun = arvel::testing::Outcome;

// `environment`: "NAME=value" entries for this run (the tests run with ARVEL_LANG=en).
CliRun arvelctl(const QStringList& args, const QStringList& environment = {})
{
    // The entries in environment apply to this one child process, so a test can change the
    // language or the configuration directory without touching its own environment.
    return arvel::testing::start(ARVELCTL_PATH, args, environment);
}

class ArvelctlTvk : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, also when an ASSERT ends the test
    // early.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ArvelctlTvk, NewThenDumpShowsTheDefaultsFieldByField)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("p.tvk")}).status, 0);
    const CliRun r = arvelctl({"tvk", "dump", path("p.tvk"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Unparsable output gives an empty object here, and a missing key reads as 0 or an empty
    // string. The non-zero and non-empty expectations below are therefore the ones that prove a
    // path is really present in the dump.
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["boardType"].toInt(), 1);
    EXPECT_EQ(o["header"]["imageSize"].toInt(), 12400);
    EXPECT_EQ(o["header"]["structVersion"].toInt(), 14);
    EXPECT_EQ(o["header"]["labelCount"].toInt(), 19);
    EXPECT_EQ(o["labels"].toArray().size(), 19);
    // Array positions count from 0, so with 19 labels index 17 is the last but one.
    EXPECT_EQ(o["labels"][17]["name"].toString(), "LOGBIN");
    EXPECT_EQ(o["labels"][17]["offset"].toInt(), 8540);
    EXPECT_EQ(o["TestStruct"]["testSms"].toString(), "System ok");
    EXPECT_EQ(o["CountStruct"]["dailyEmails"].toInt(), 100);
    // The position counts from 0 and the default name from 1: inputs[7] is called "Wejście 8".
    EXPECT_EQ(o["InputStruct"]["inputs"][7]["name"].toString(), QString::fromUtf8("Wejście 8"));
    EXPECT_EQ(o["InputStruct"]["inputs"][0]["onViolation"]["smsTo"].toInt(), 0);
    EXPECT_EQ(o["OutStruct"]["outputs"][3]["onTime"].toInt(), 300);
    // JSON has no hexadecimal numbers, so the dump carries 24 here, which is 0x18 with bits 3 and
    // 4 set.
    EXPECT_EQ(o["OptStruct"]["flagsB"].toInt(), 0x18);
    // Exact comparison of a double works because 99.0 has an exact binary representation; a
    // threshold such as 99.1 might need a tolerance.
    EXPECT_EQ(o["WireStruct"]["alarmAThreshold"].toDouble(), 99.0);
    EXPECT_EQ(o["HumStruct"]["alarmAThreshold"].toInt(), 80);
    EXPECT_EQ(o["TimrStruct"]["timers"][1]["rows"][0]["hour"].toInt(), 3);
    // Only the presence of the field is required; its default text is left open.
    EXPECT_TRUE(o["UsersStruct"].toObject().contains("lowBatterySms"));
    EXPECT_EQ(o["userCount"].toInt(), 0);
    EXPECT_TRUE(o["users"].toArray().isEmpty());
    // The text form names the same fields.
    const CliRun flat = arvelctl({"tvk", "dump", path("p.tvk")});
    ASSERT_EQ(flat.status, 0);
    // The text form puts strings in quotes and leaves numbers bare, as the next check shows for
    // 300.
    EXPECT_TRUE(flat.out.contains("TestStruct.testSms = \"System ok\""));
    EXPECT_TRUE(flat.out.contains("OutStruct.outputs[3].onTime = 300"));
}

TEST_F(ArvelctlTvk, DumpDecodesTextsAndUsersAsStored)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardPlexa;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    // The site name is stored through putAnsi() and the user name below through putUtf8(). Both
    // must come out of the dump as the same Unicode text that went in, so the reader has to apply
    // the right decoding to each field. The values are written after NewConfiguration() so that
    // setting the defaults cannot replace them.
    putAnsi(c->smtp.siteName, "Sklep Łódź");
    c->userCount = 1;
    putUtf8(c->plexaUsers[0].name, "Żaneta");
    // Stored as a single character, and expected in the JSON as the one-letter string "c", not as
    // a character code.
    c->plexaUsers[0].group = 'c';
    c->plexaUsers[0].keyFob = 0x12AB34;
    c->notes = "uwagi";
    ASSERT_TRUE(saveSettingsFile(*c, path("u.tvk").toStdString()).ok);
    const CliRun r = arvelctl({"tvk", "dump", path("u.tvk"), "--json"});
    ASSERT_EQ(r.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["SmtpStruct"]["siteName"].toString(), QString::fromUtf8("Sklep Łódź"));
    EXPECT_EQ(o["notes"].toString(), "uwagi");
    EXPECT_EQ(o["users"][0]["name"].toString(), QString::fromUtf8("Żaneta"));
    EXPECT_EQ(o["users"][0]["group"].toString(), "c");
    // The key fob is a plain JSON number, 1223476 in decimal, so the comparison does not depend on
    // how hexadecimal would be printed.
    EXPECT_EQ(o["users"][0]["keyFob"].toInt(), 0x12AB34);
}

TEST_F(ArvelctlTvk, ImageAndPackRoundTrip)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "image", path("a.tvk"), "-o", path("a.bin")}).status, 0);
    EXPECT_EQ(QFileInfo(path("a.bin")).size(), 12400);
    // The image comes from an arvel file but is packed as plexa. The board type of 1 expected
    // below, the value the plexa file has in the first test, can then only follow from the --board
    // option.
    ASSERT_EQ(arvelctl({"tvk", "pack", path("a.bin"), "-o", path("b.tvk"), "--board", "plexa"}).status, 0);
    const CliRun a = arvelctl({"tvk", "dump", path("a.tvk"), "--json"});
    const CliRun b = arvelctl({"tvk", "dump", path("b.tvk"), "--json"});
    QJsonObject oa = QJsonDocument::fromJson(a.out).object();
    QJsonObject ob = QJsonDocument::fromJson(b.out).object();
    EXPECT_EQ(ob["boardType"].toInt(), 1);
    EXPECT_EQ(oa["InputStruct"], ob["InputStruct"]);
    // The headers are compared whole, so packing an undamaged image must leave its header fields
    // exactly as they were.
    EXPECT_EQ(oa["header"], ob["header"]);
}

TEST_F(ArvelctlTvk, BadInputsGiveMessagesAndNonZeroStatus)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    QFile src(path("a.tvk"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray good = src.readAll();
    // The QFile is local to the lambda: its destructor flushes and closes it, so the bytes are on
    // disk before a child process opens the variant.
    auto writeVariant = [&](const QString& name, QByteArray bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // QByteArray shares its data until one copy is written to. Changing a byte here detaches this
    // copy and leaves good intact for the variants that follow.
    QByteArray magic = good;
    magic[0] = 'X';
    writeVariant("magic.tvk", magic);
    QByteArray crc = good;
    // Flips one bit of byte 4022 and keeps the length, so the start of the file and its size still
    // pass and the checksum is what must catch the change. The cast is needed because the XOR
    // yields an int.
    crc[22 + 4000] = static_cast<char>(crc[22 + 4000] ^ 0x40);
    writeVariant("crc.tvk", crc);
    writeVariant("short.tvk", good.left(3000));
    // The whole file has 88422 bytes, so this one has 88322; the first row below expects both
    // numbers in the message.
    writeVariant("cut.tvk", good.left(good.size() - 100));
    // An image must be 12400 bytes long; these 100 are refused for their size, and the message is
    // expected to name the right one.
    writeVariant("bad.bin", QByteArray(100, 0));

    // The same file scrambled with another key.
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("wrongkey.tvk"), "--key-text", "OTHERKEY12345678"})
                  .status, 0);
    // A file that cannot be read or is not what it should be is a file error (4), as in
    // every other command; a wrong command line is a usage error (2).
    struct Case { QStringList args; int status; QString expect; };
    // Each row holds a command line, its exit status and a piece of text that must appear on
    // stderr. Matching only a piece leaves the rest of the message, such as the temporary path,
    // free.
    const Case cases[] = {
        {{"tvk", "dump", path("cut.tvk")}, 4, "ends after 88322 of 88422 bytes"},
        {{"tvk", "dump", path("missing.tvk")}, 4, "missing.tvk"},
        // One language throughout: the program's own (English), the reasons included.
        {{"tvk", "dump", path("magic.tvk")}, 4, "This is not a device settings file! (not a settings file (wrong header))"},
        {{"tvk", "dump", path("crc.tvk")}, 4, "Checksum error"},
        {{"tvk", "dump", path("short.tvk")}, 4, "ends after 3000"},
        {{"tvk", "dump", path("wrongkey.tvk")}, 4, "written with another key"},
        {{"tvk", "diff", path("a.tvk"), path("missing.tvk")}, 4, "missing.tvk"},
        {{"tvk", "image", path("crc.tvk"), "-o", path("x.bin")}, 4, "Checksum error"},
        {{"tvk", "pack", path("bad.bin"), "-o", path("x.tvk")}, 4, "12400"},
        {{"tvk", "new", "--board", "other", "-o", path("x.tvk")}, 2, "usage"},
        {{"tvk", "frobnicate"}, 2, "unknown subcommand"},
        {{"tvk", "dump", path("a.tvk"), "--iv", "123"}, 2, "16 hexadecimal"},
    };
    for (const auto& k : cases) {
        // Adds the command line to a failure report, since all rows share the same assertions.
        SCOPED_TRACE(k.args.join(' ').toStdString());
        const CliRun r = arvelctl(k.args);
        EXPECT_EQ(r.status, k.status);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(k.expect)) << r.err.toStdString();
    }
    // A file written with another key cannot be read with the default one, but can with its own.
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("k.tvk"), "--key-text", "SITEKEY123456789"}).status, 0);
    EXPECT_EQ(arvelctl({"tvk", "dump", path("k.tvk")}).status, 4);
    // The same file opens once its key is given, which shows that the status 4 above came from the
    // key and not from a damaged file.
    EXPECT_EQ(arvelctl({"tvk", "dump", path("k.tvk"), "--key-text", "SITEKEY123456789"}).status, 0);
}

// A copy padded by a transfer: read as the file it carries, the surplus named on stderr,
// exit 0 and the same output as the file itself gives.
TEST_F(ArvelctlTvk, BytesAfterTheFileAreIgnoredWithAWarning)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("p.tvk")}).status, 0);
    QFile src(path("p.tvk"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QFile padded(path("padded.tvk"));
    ASSERT_TRUE(padded.open(QIODevice::WriteOnly));
    // Adds 26 bytes of value 0x1A. The warning must give the number of surplus bytes, and the
    // length of the file without them, 88422, not the 88448 found on disk.
    padded.write(src.readAll() + QByteArray(26, '\x1A'));
    // Closed explicitly because the object lives to the end of the test: without this the child
    // could read the file before the buffered bytes are written.
    padded.close();
    const CliRun plain = arvelctl({"tvk", "dump", path("p.tvk")});
    const CliRun r = arvelctl({"tvk", "dump", path("padded.tvk")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, plain.out);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    // Compares stderr as a whole, so a second warning or a changed line ending fails as well.
    EXPECT_EQ(QString::fromUtf8(r.err),
              "arvelctl: " + path("padded.tvk") + ": 26 bytes after the end of the settings file (length 88422 B) were ignored\n");
}

TEST_F(ArvelctlTvk, SecretsAreMaskedUnlessAskedFor)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardArvel;
    c->NewConfiguration();
    putAnsi(c->comm.userPassword, "4321");
    putAnsi(c->smtp.password, "smtp-secret");
    putAnsi(c->opt.simPin, "1234");
    // Set to empty on purpose, so that the end of the test can tell an unset password from a
    // masked one.
    putAnsi(c->gprsCfg.apnPassword, "");
    ASSERT_TRUE(saveSettingsFile(*c, path("s.tvk").toStdString()).ok);
    // This password is not set by the test but taken from the new configuration. It must not be
    // empty: an empty string is contained in every string, so the search in the loop would report
    // it as shown whatever the dump printed.
    const QString tcp = QString::fromUtf8(fieldAnsi(c->comm.tcpipPassword).c_str());
    ASSERT_FALSE(tcp.isEmpty());

    // Both output forms are searched, as masking only one of them would still reveal the
    // passwords.
    for (const QStringList& extra : {QStringList{}, QStringList{"--json"}}) {
        const CliRun masked = arvelctl(QStringList{"tvk", "dump", path("s.tvk")} + extra);
        ASSERT_EQ(masked.status, 0);
        const QString out = QString::fromUtf8(masked.out);
        for (const QString& secret : {QString("4321"), QString("smtp-secret"), QString("1234"), tcp, QString("583920")})
            EXPECT_FALSE(out.contains(secret)) << secret.toStdString() << " shown with " << extra.join(' ').toStdString();
        // Proves that the mask, four bullet characters, is printed; leaving the secret fields out
        // altogether would otherwise satisfy the checks above.
        EXPECT_TRUE(out.contains(QString::fromUtf8("\u2022\u2022\u2022\u2022")));
    }
    // The counterpart of the masked runs: the real values are in the file and come out on request,
    // so the masking belongs to the dump and not to the stored data.
    const CliRun shown = arvelctl({"tvk", "dump", path("s.tvk"), "--json", "--show-secrets"});
    const QJsonObject o = QJsonDocument::fromJson(shown.out).object();
    EXPECT_EQ(o["CommStruct"]["userPassword"].toString(), "4321");
    EXPECT_EQ(o["SmtpStruct"]["password"].toString(), "smtp-secret");
    EXPECT_EQ(o["OptStruct"]["simPin"].toString(), "1234");
    EXPECT_TRUE(o["GprsCfgStruct"]["apnPassword"].toString().isEmpty());
    // An empty secret stays empty in the masked dump too: one sees it is not set.
    const CliRun masked = arvelctl({"tvk", "dump", path("s.tvk"), "--json"});
    const QJsonObject m = QJsonDocument::fromJson(masked.out).object();
    EXPECT_TRUE(m["GprsCfgStruct"].toObject()["apnPassword"].toString().isEmpty());
    EXPECT_EQ(m["OptStruct"].toObject()["simPin"].toString(), QString::fromUtf8("\u2022\u2022\u2022\u2022"));
}

TEST_F(ArvelctlTvk, OutputsReplaceOnlyRegularFilesAndIdentitiesAreCutBetweenLetters)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    // A FIFO is an easy non-regular file to create without special rights. Opening one for writing
    // normally blocks until a reader appears, so the tool has to look at the type of the target
    // first, or this run could hang.
    ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const CliRun r = arvelctl({"tvk", "image", path("a.tvk"), "-o", path("fifo")});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
    // The path must not have been turned into a regular file, which is what writing a temporary
    // file and renaming it over the target would do.
    EXPECT_TRUE(QFileInfo(path("fifo")).isFile() == false);

    ASSERT_EQ(arvelctl({"tvk", "image", path("a.tvk"), "-o", path("a.bin")}).status, 0);
    // 15 ASCII letters and a two-byte letter: the identity field keeps 16 bytes.
    const QString identity = QString::fromUtf8("ABCDEFGHIJKLMNO\u0141");
    // The identity takes 15 + 2 = 17 bytes in UTF-8, one more than fits. A cut after 16 bytes
    // would keep the first half of the last letter, so the whole letter has to go and 15 bytes
    // remain.
    ASSERT_EQ(arvelctl({"tvk", "pack", path("a.bin"), "-o", path("p.tvk"), "--identity", identity}).status, 0);
    const CliRun d = arvelctl({"tvk", "dump", path("p.tvk"), "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(d.out).object()["identity"].toString(), "ABCDEFGHIJKLMNO");
}

// Settings files and images hold the module's passwords: they are their owner's alone
// whatever the umask, and a file they replace does not pass its looser mode on.
TEST_F(ArvelctlTvk, NewFilesHoldingSecretsArePrivate)
{
    // The child inherits this mask. With 022 a file created in the usual way gets mode 0644, so a
    // result of 0600 shows that the tool sets the mode itself. The old mask is put back at the end
    // because it applies to the whole test process.
    const mode_t mask = ::umask(022);
    // Returns 0777 when the file cannot be examined. That never equals the expected 0600, so a
    // file that was not written fails the check too.
    auto modeOf = [&](const QString& name) {
        struct stat st {};
        return ::stat(path(name).toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 0777 : 0777u;
    };
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("n.tvk")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "image", path("n.tvk"), "-o", path("n.bin")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "pack", path("n.bin"), "-o", path("p.tvk")}).status, 0);
    for (const char* name : {"n.tvk", "n.bin", "p.tvk"})
        EXPECT_EQ(modeOf(name), 0600u) << name;
    // Loosens the existing output to 0644 before packing over it again; a tool that rewrote the
    // file in place would keep this mode.
    ASSERT_EQ(::chmod(path("p.tvk").toLocal8Bit().constData(), 0644), 0);
    ASSERT_EQ(arvelctl({"tvk", "pack", path("n.bin"), "-o", path("p.tvk")}).status, 0);
    EXPECT_EQ(modeOf("p.tvk"), 0600u);
    ::umask(mask);
}

// An option that takes a value and has none (the end of the line, or another option after
// it) is a usage error in every command, before anything is read, made or sent.
TEST_F(ArvelctlTvk, AnOptionWithoutItsValueChangesNothing)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    // One output path serves all rows, and nothing may create it before the loop is over.
    const QString out = path("out");
    // The rows cover both forms of the mistake. In the second one -o follows --board, and must not
    // be taken as the name of a board. Commands outside tvk are included because the rule belongs
    // to the shared handling of options.
    const QStringList cases[] = {
        {"tvk", "new", "--board", "arvel", "-o"},
        {"tvk", "new", "--board", "-o", out},
        {"tvk", "image", path("a.tvk"), "-o", out, "--key-text"},
        {"tvk", "qr", path("a.tvk"), "--id", "-o", out},
        {"tvk", "report", path("a.tvk"), "-o", out, "--company"},
        {"module", "info", "--port"},
        {"module", "events", "--port", "/dev/null", "--csv", "--db", out},
        {"script", "run", path("a.tvk"), "--steps"},
        {"events", "show", path("a.tvk"), "--csv"},
        {"bridge", "add", "ID", "--bridge"},
        {"sites", "list", "--db"},
        {"--lang", "de", "sites", "list", "--search", "--json"},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const CliRun r = arvelctl(c);
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        // The row with --lang de gets the message in German, hence the second text.
        EXPECT_TRUE(r.err.contains("needs a value") || r.err.contains("braucht einen Wert")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A value that begins with '-' is given after '='.
    const CliRun dashed = arvelctl({"tvk", "report", path("a.tvk"), "-o", out, "--html", "--company=-Nowak-"});
    // Runs after the loop because this command does create the output file, which the rows above
    // require to be absent.
    ASSERT_EQ(dashed.status, 0) << dashed.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("-Nowak-"));
}

// Every message of the command and its help come in the run's language (--lang anywhere on
// the line, else ARVEL_LANG), with no English words left in them; field paths stay as they are.
TEST_F(ArvelctlTvk, MessagesAreInTheChosenLanguage)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "image", path("a.tvk"), "-o", path("a.bin")}).status, 0);
    QFile image(path("a.bin"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    QByteArray damaged = image.readAll();
    // Flips one bit but keeps the 12400 bytes, so the image passes the size check and reaches the
    // checksum message that the Slovak row expects.
    damaged[100] = static_cast<char>(damaged[100] ^ 0x01);
    QFile bad(path("bad.bin"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(damaged);
    // The object stays alive through the loop, so it is closed here to get the bytes to disk
    // before the tool reads them.
    bad.close();

    // expect must appear in the output and no entry of english may, which also catches a message
    // that is only partly translated.
    struct Case {
        QStringList environment;
        QStringList args;
        int status;
        QString expect;
        QStringList english;  // words of the English message that must not show
    };
    // Rows without environment entries run under ARVEL_LANG=en, so there --lang has to win. The
    // rows that write x.tvk must all fail, which the loop checks by its absence; the two
    // successful rows write b.bin and n.tvk instead, and n.tvk is read again after the loop.
    const Case cases[] = {
        {{}, {"--lang", "de", "tvk", "pack", path("a.tvk"), "-o", path("x.tvk")}, 4,
         "ein Abbild hat 12400 Bytes, diese Datei hat 88422", {"image has", "this file"}},
        {{"ARVEL_LANG=pl"}, {"tvk", "frobnicate"}, 2, "arvelctl tvk: nieznane podpolecenie 'frobnicate'",
         {"unknown", "usage:", "default configuration"}},
        // --lang beats the variable, wherever it stands.
        {{"ARVEL_LANG=pl"}, {"tvk", "pack", path("bad.bin"), "-o", path("x.tvk"), "--lang", "sk"}, 4,
         QString::fromUtf8("kontrolný súčet obrazu nesúhlasí (--force ho napriek tomu zabalí)"), {"checksum", "anyway"}},
        {{}, {"tvk", "dump", path("a.tvk"), "--iv", "123", "--lang", "it"}, 2, "--iv richiede 16 cifre esadecimali",
         {"needs", "hexadecimal"}},
        {{}, {"--lang", "cs", "tvk", "new", "--board", "other", "-o", path("x.tvk")}, 2,
         QString::fromUtf8("použití: arvelctl tvk"), {"usage:", "default configuration", "unreadable"}},
        {{"ARVEL_LANG=de"}, {"tvk", "image", path("a.tvk"), "-o", path("b.bin")}, 0,
         path("b.bin") + " geschrieben (12400 Bytes)", {"written"}},
        {{"ARVEL_LANG=sv"}, {"tvk", "new", "--board", "plexa", "-o", path("n.tvk")}, 0,
         "skrev " + path("n.tvk") + " (88422 byte, PlexaLTE/PS)", {"written", "bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.environment + c.args).join(' ').toStdString());
        const CliRun r = arvelctl(c.args, c.environment);
        EXPECT_EQ(r.status, c.status);
        // Joins both streams, so a row does not have to say which one carries its message.
        const QString text = QString::fromUtf8(r.out + r.err);
        EXPECT_TRUE(text.contains(c.expect)) << text.toStdString();
        for (const QString& word : c.english)
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << word.toStdString();
        EXPECT_FALSE(QFile::exists(path("x.tvk")));
    }
    // The dump's field lines are data: the same in every language (and a new file's default
    // names are the manager's first language's, whatever the tool speaks).
    const CliRun dump = arvelctl({"--lang", "de", "tvk", "dump", path("n.tvk")});
    // The file was made by the Swedish run and is dumped by a German one, yet the name is Polish:
    // neither language reaches the data.
    EXPECT_TRUE(QString::fromUtf8(dump.out).contains(QString::fromUtf8("InputStruct.inputs[0].name = \"Wejście 1\"")))
        << dump.out.toStdString();
}

// Without --lang and ARVEL_LANG the tool speaks the language last chosen in the manager (its
// config.ini), and without that the manager's first language, Polish; a code that names no
// language is refused.
TEST_F(ArvelctlTvk, WithoutAChoiceItSpeaksTheManagersLanguage)
{
    // Pointing XDG_CONFIG_HOME into the temporary directory keeps the result independent of any
    // settings of the user who runs the tests.
    const QString home = path("config");
    QDir().mkpath(home + "/ArvelLTEManager");
    QFile ini(home + "/ArvelLTEManager/config.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The rows below expect German from this entry.
    ini.write("[ID]\nLANGID=4\n");
    ini.close();
    // An empty ARVEL_LANG overrides the en of the test environment and must count as no choice, so
    // the search goes on to config.ini.
    const QStringList managers{"ARVEL_LANG=", "XDG_CONFIG_HOME=" + home};
    // The directory "nothing" is never created, so no config.ini can be found there.
    const QStringList none{"ARVEL_LANG=", "XDG_CONFIG_HOME=" + path("nothing")};
    const QString missing = path("missing.tvk");
    // A missing file is asked for throughout, because its error message shows the language in use.
    // A refused code still needs a language for its own message and takes the next source: Polish
    // for xx, where there is no config.ini, and German for klingon, where the file has its entry.
    struct Case {
        QStringList environment;
        QStringList args;
        int status;
        QString expect;
    } cases[] = {
        {managers, {"tvk", "dump", missing}, 4, "Datei oder Ordner nicht vorhanden"},
        {managers, {"--lang", "en", "tvk", "dump", missing}, 4, "no such file or folder"},
        {none, {"tvk", "dump", missing}, 4, QString::fromUtf8("nie ma takiego pliku ani folderu")},
        {none, {"--lang", "xx", "tvk", "dump", missing}, 2, QString::fromUtf8("nieznany język xx")},
        {{"ARVEL_LANG=klingon", "XDG_CONFIG_HOME=" + home}, {"tvk", "dump", missing}, 2,
         "unbekannte Sprache ARVEL_LANG=klingon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.environment + c.args).join(' ').toStdString());
        const CliRun r = arvelctl(c.args, c.environment);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.expect)) << r.err.toStdString();
    }
}

// The help of every command: in each language it exits 0, reads differently from the English
// one, and keeps every synopsis (command words and options are typed as they are).
TEST(ArvelctlHelp, EveryCommandInEveryLanguage)
{
    const QStringList commands[] = {{"tvk", "--help"},    {"tvk", "qr", "--help"},  {"tvk", "report", "--help"},
                                    {"tvk", "pack", "-h"}, {"script", "--help"}, {"script", "run", "--help"}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const CliRun english = arvelctl(QStringList{"--lang", "en"} + command);
        ASSERT_EQ(english.status, 0);
        const QString en = QString::fromUtf8(english.out);
        ASSERT_TRUE(en.startsWith("usage: arvelctl ")) << en.toStdString();
        // Collects from the English help what must not be translated. A synopsis is the part of an
        // indented line before the first double space: "  -o FILE  text" gives "-o FILE". Trimming
        // comes first, as the leading two spaces would otherwise make the first section empty, and
        // an empty string is found in every help text.
        QStringList synopses;
        for (const QString& line : en.split('\n'))
            if (line.startsWith("  arvelctl ") || line.startsWith("  -"))
                synopses << line.trimmed().section("  ", 0, 0);
        // Without any synopsis the inner loop would check nothing and the test would pass for no
        // reason.
        ASSERT_FALSE(synopses.isEmpty());
        for (const char* code : {"pl", "it", "de", "cs", "sv", "sk"}) {
            SCOPED_TRACE(code);
            const CliRun r = arvelctl(QStringList{"--lang", code} + command);
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            const QString help = QString::fromUtf8(r.out);
            EXPECT_NE(help, en);
            // Compared with the English text above, this also catches a help whose body is
            // translated but whose first word is not.
            EXPECT_FALSE(help.startsWith("usage:")) << help.toStdString();
            for (const QString& synopsis : synopses)
                EXPECT_TRUE(help.contains(synopsis)) << synopsis.toStdString();
        }
    }
}

// A change set of two files' difference (the user's alone, what it leaves out said) applied
// to another site's file: the set's fields take the new values, everything else of that file
// stays; a refused change set, one for the other board, or one that needs a site's values
// without --site writes nothing.
TEST_F(ArvelctlTvk, ChangeSetOfADifferenceGoesIntoAnotherFile)
{
    // b differs from a in two network fields, the ring time and the notes; other differs from a
    // only in site name and notes. After the apply, each value can thus be traced to the file it
    // came from.
    auto a = arvel::testing::filledConfiguration(BoardArvel);
    auto b = std::make_unique<Configuration>(*a);
    putAnsi(b->gprsCfg.stationIp, "10.20.30.40");
    putAnsi(b->gprsCfg.stationKey, "NOWYKLUCZ1234567");
    b->times.ringTime = 45;
    b->notes = "nowe notatki";
    auto other = std::make_unique<Configuration>(*a);   // another site: its own name and notes
    putAnsi(other->smtp.siteName, "Sklep 2");
    other->notes = "sklep";
    ASSERT_TRUE(saveSettingsFile(*a, path("a.tvk").toStdString()).ok);
    ASSERT_TRUE(saveSettingsFile(*b, path("b.tvk").toStdString()).ok);
    ASSERT_TRUE(saveSettingsFile(*other, path("other.tvk").toStdString()).ok);

    const mode_t mask = ::umask(022);
    const CliRun diff = arvelctl({"tvk", "diff", path("a.tvk"), path("b.tvk"), "--save-change", path("ch.txt")});
    ::umask(mask);
    ASSERT_EQ(diff.status, 0) << diff.err.toStdString();
    // Notes are not carried by a change set, so the difference must say that they were dropped.
    // This is why the apply below reports 3 changed fields although b differs in four places.
    EXPECT_TRUE(diff.err.contains("left out of the change set") && diff.err.contains("notes")) << diff.err.toStdString();
    EXPECT_TRUE(diff.out.contains("Station IP address: \"10.1.2.3\" → \"10.20.30.40\"")) << diff.out.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(path("ch.txt").toLocal8Bit().constData(), &st), 0);
    // The set has to carry the new station key, since the apply below gets it from nowhere else;
    // the file must therefore be private despite the umask of 022.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile ch(path("ch.txt"));
    ASSERT_TRUE(ch.open(QIODevice::ReadOnly));
    const QByteArray text = ch.readAll();
    EXPECT_TRUE(text.startsWith("# ArvelLTE change set 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nboard = arvel\n"));
    EXPECT_TRUE(text.contains("\nGprsCfgStruct.stationIp = \"10.20.30.40\"  # ")) << text.toStdString();
    // The readable remark on the key's line says only that it changed and does not repeat the key.
    EXPECT_TRUE(text.contains("Encryption key [16 characters]: changed\n")) << text.toStdString();

    const CliRun apply = arvelctl({"tvk", "apply", path("other.tvk"), "--change", path("ch.txt"), "-o", path("out.tvk")});
    ASSERT_EQ(apply.status, 0) << apply.err.toStdString();
    EXPECT_TRUE(apply.out.contains("written " + path("out.tvk").toUtf8() + " (3 fields changed)")) << apply.out.toStdString();
    auto out = std::make_unique<Configuration>();
    ASSERT_TRUE(loadSettingsFile(*out, path("out.tvk").toStdString()).ok);
    // As the files hold them (the tiles in the module's numbering).
    auto expected = std::make_unique<Configuration>();
    ASSERT_TRUE(loadSettingsFile(*expected, path("other.tvk").toStdString()).ok);
    // Copying the whole structure is correct because other still has a's values there, so only the
    // address and the key really change. The notes are not copied: other must keep its own.
    std::memcpy(&expected->gprsCfg, &b->gprsCfg, sizeof b->gprsCfg);
    expected->times.ringTime = 45;
    // Compares the complete state, so a change to any field outside the set fails, not just a
    // wrong value in one of the three.
    EXPECT_EQ(arvel::testing::stateBytes(*out), arvel::testing::stateBytes(*expected));

    // Runs apply with the given text as change set and requires status 1, the message and no
    // output file. Truncating matters because bad.txt is reused and a shorter text would otherwise
    // keep the tail of the one before.
    auto refused = [&](const QString& body, const QString& file, const char* says) {
        SCOPED_TRACE(body.toStdString());
        QFile f(path("bad.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body.toUtf8());
        f.close();
        const CliRun r = arvelctl({"tvk", "apply", path(file), "--change", path("bad.txt"), "-o", path("never.tvk")});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("never.tvk")));
    };
    refused("# ArvelLTE change set 1\nboard = arvel\nheader.crc = 0\nTimesStruct.ringTime = 70000\n", "a.tvk",
            "bad.txt: line 3: header.crc is not configuration");
    // The same text as before with the other message expected: one run must report both bad lines
    // instead of stopping at the first. The value 70000 is above the limit of 65535.
    refused("# ArvelLTE change set 1\nboard = arvel\nheader.crc = 0\nTimesStruct.ringTime = 70000\n", "a.tvk",
            "bad.txt: line 4: TimesStruct.ringTime takes 0 to 65535");
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("plexa.tvk")}).status, 0);
    refused("# ArvelLTE change set 1\nboard = arvel\nTimesStruct.ringTime = 7\n", "plexa.tvk",
            "bad.txt: the change set is for the arvel board, the configuration is plexa");
    // With board = any the board check cannot refuse the set, so the site value without --site is
    // what must stop it.
    refused("# ArvelLTE change set 1\nboard = any\nSmtpStruct.siteName = {site.name}\n", "a.tvk",
            "takes site values ({site.name}): give --site ID");
    // Boards that differ make no change set.
    const CliRun boards = arvelctl({"tvk", "diff", path("a.tvk"), path("plexa.tvk"), "--save-change", path("x.txt")});
    EXPECT_EQ(boards.status, 1);
    EXPECT_FALSE(QFile::exists(path("x.txt")));
}
