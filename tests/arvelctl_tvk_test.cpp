#include "config/settingsfile_io.h"
#include "config/texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

using namespace arvel;

namespace {

struct CliRun {
    int status;
    QByteArray out;
    QByteArray err;
};

CliRun arvelctl(const QStringList& args)
{
    QProcess p;
    p.start(ARVELCTL_PATH, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class ArvelctlTvk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ArvelctlTvk, NewThenDumpShowsTheDefaultsFieldByField)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("p.tvk")}).status, 0);
    const CliRun r = arvelctl({"tvk", "dump", path("p.tvk"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["boardType"].toInt(), 1);
    EXPECT_EQ(o["header"]["imageSize"].toInt(), 12400);
    EXPECT_EQ(o["header"]["structVersion"].toInt(), 14);
    EXPECT_EQ(o["header"]["labelCount"].toInt(), 19);
    EXPECT_EQ(o["labels"].toArray().size(), 19);
    EXPECT_EQ(o["labels"][17]["name"].toString(), "LOGBIN");
    EXPECT_EQ(o["labels"][17]["offset"].toInt(), 8540);
    EXPECT_EQ(o["TestStruct"]["testSms"].toString(), "System ok");
    EXPECT_EQ(o["CountStruct"]["dailyEmails"].toInt(), 100);
    EXPECT_EQ(o["InputStruct"]["inputs"][7]["name"].toString(), QString::fromUtf8("Wejście 8"));
    EXPECT_EQ(o["InputStruct"]["inputs"][0]["onViolation"]["smsTo"].toInt(), 0);
    EXPECT_EQ(o["OutStruct"]["outputs"][3]["onTime"].toInt(), 300);
    EXPECT_EQ(o["OptStruct"]["flagsB"].toInt(), 0x18);
    EXPECT_EQ(o["WireStruct"]["alarmAThreshold"].toDouble(), 99.0);
    EXPECT_EQ(o["HumStruct"]["alarmAThreshold"].toInt(), 80);
    EXPECT_EQ(o["TimrStruct"]["timers"][1]["rows"][0]["hour"].toInt(), 3);
    EXPECT_TRUE(o["UsersStruct"].toObject().contains("lowBatterySms"));
    EXPECT_EQ(o["userCount"].toInt(), 0);
    EXPECT_TRUE(o["users"].toArray().isEmpty());
    // The text form names the same fields.
    const CliRun flat = arvelctl({"tvk", "dump", path("p.tvk")});
    ASSERT_EQ(flat.status, 0);
    EXPECT_TRUE(flat.out.contains("TestStruct.testSms = \"System ok\""));
    EXPECT_TRUE(flat.out.contains("OutStruct.outputs[3].onTime = 300"));
}

TEST_F(ArvelctlTvk, DumpDecodesTextsAndUsersAsStored)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardPlexa;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    putAnsi(c->smtp.siteName, "Sklep Łódź");
    c->userCount = 1;
    putUtf8(c->plexaUsers[0].name, "Żaneta");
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
    EXPECT_EQ(o["users"][0]["keyFob"].toInt(), 0x12AB34);
}

TEST_F(ArvelctlTvk, ImageAndPackRoundTrip)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "image", path("a.tvk"), "-o", path("a.bin")}).status, 0);
    EXPECT_EQ(QFileInfo(path("a.bin")).size(), 12400);
    ASSERT_EQ(arvelctl({"tvk", "pack", path("a.bin"), "-o", path("b.tvk"), "--board", "plexa"}).status, 0);
    const CliRun a = arvelctl({"tvk", "dump", path("a.tvk"), "--json"});
    const CliRun b = arvelctl({"tvk", "dump", path("b.tvk"), "--json"});
    QJsonObject oa = QJsonDocument::fromJson(a.out).object();
    QJsonObject ob = QJsonDocument::fromJson(b.out).object();
    EXPECT_EQ(ob["boardType"].toInt(), 1);
    EXPECT_EQ(oa["InputStruct"], ob["InputStruct"]);
    EXPECT_EQ(oa["header"], ob["header"]);
}

TEST_F(ArvelctlTvk, BadInputsGiveMessagesAndNonZeroStatus)
{
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("a.tvk")}).status, 0);
    QFile src(path("a.tvk"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray good = src.readAll();
    auto writeVariant = [&](const QString& name, QByteArray bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray magic = good;
    magic[0] = 'X';
    writeVariant("magic.tvk", magic);
    QByteArray crc = good;
    crc[22 + 4000] = static_cast<char>(crc[22 + 4000] ^ 0x40);
    writeVariant("crc.tvk", crc);
    writeVariant("short.tvk", good.left(3000));
    writeVariant("cut.tvk", good.left(good.size() - 100));
    writeVariant("bad.bin", QByteArray(100, 0));

    // The same file scrambled with another key.
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("wrongkey.tvk"), "--key-text", "OTHERKEY12345678"})
                  .status, 0);
    struct Case { QStringList args; QString expect; };
    const Case cases[] = {
        {{"tvk", "dump", path("cut.tvk")}, "ends after 88322 of 88422 bytes"},
        {{"tvk", "dump", path("missing.tvk")}, "missing.tvk"},
        // One language throughout: the program's own (English), the reasons included.
        {{"tvk", "dump", path("magic.tvk")}, "This is not a device settings file! (not a settings file (wrong header))"},
        {{"tvk", "dump", path("crc.tvk")}, "Checksum error"},
        {{"tvk", "dump", path("short.tvk")}, "ends after 3000"},
        {{"tvk", "dump", path("wrongkey.tvk")}, "written with another key"},
        {{"tvk", "pack", path("bad.bin"), "-o", path("x.tvk")}, "12400"},
        {{"tvk", "new", "--board", "other", "-o", path("x.tvk")}, "usage"},
        {{"tvk", "frobnicate"}, "unknown subcommand"},
        {{"tvk", "dump", path("a.tvk"), "--iv", "123"}, "16 hexadecimal"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        const CliRun r = arvelctl(k.args);
        EXPECT_GT(r.status, 0);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(k.expect)) << r.err.toStdString();
    }
    // A file written with another key cannot be read with the default one, but can with its own.
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "arvel", "-o", path("k.tvk"), "--key-text", "SITEKEY123456789"}).status, 0);
    EXPECT_EQ(arvelctl({"tvk", "dump", path("k.tvk")}).status, 1);
    EXPECT_EQ(arvelctl({"tvk", "dump", path("k.tvk"), "--key-text", "SITEKEY123456789"}).status, 0);
}

TEST_F(ArvelctlTvk, SecretsAreMaskedUnlessAskedFor)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardArvel;
    c->NewConfiguration();
    putAnsi(c->comm.userPassword, "4321");
    putAnsi(c->smtp.password, "smtp-secret");
    putAnsi(c->opt.simPin, "1234");
    putAnsi(c->gprsCfg.apnPassword, "");
    ASSERT_TRUE(saveSettingsFile(*c, path("s.tvk").toStdString()).ok);
    const QString tcp = QString::fromUtf8(fieldAnsi(c->comm.tcpipPassword).c_str());
    ASSERT_FALSE(tcp.isEmpty());

    for (const QStringList& extra : {QStringList{}, QStringList{"--json"}}) {
        const CliRun masked = arvelctl(QStringList{"tvk", "dump", path("s.tvk")} + extra);
        ASSERT_EQ(masked.status, 0);
        const QString out = QString::fromUtf8(masked.out);
        for (const QString& secret : {QString("4321"), QString("smtp-secret"), QString("1234"), tcp, QString("583920")})
            EXPECT_FALSE(out.contains(secret)) << secret.toStdString() << " shown with " << extra.join(' ').toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8("\u2022\u2022\u2022\u2022")));
    }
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
    ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const CliRun r = arvelctl({"tvk", "image", path("a.tvk"), "-o", path("fifo")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(path("fifo")).isFile() == false);

    ASSERT_EQ(arvelctl({"tvk", "image", path("a.tvk"), "-o", path("a.bin")}).status, 0);
    // 15 ASCII letters and a two-byte letter: the identity field keeps 16 bytes.
    const QString identity = QString::fromUtf8("ABCDEFGHIJKLMNO\u0141");
    ASSERT_EQ(arvelctl({"tvk", "pack", path("a.bin"), "-o", path("p.tvk"), "--identity", identity}).status, 0);
    const CliRun d = arvelctl({"tvk", "dump", path("p.tvk"), "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(d.out).object()["identity"].toString(), "ABCDEFGHIJKLMNO");
}

// Settings files and images hold the module's passwords: new ones are their owner's
// alone whatever the umask; a file that is replaced keeps the mode it had.
TEST_F(ArvelctlTvk, NewFilesHoldingSecretsArePrivate)
{
    const mode_t mask = ::umask(022);
    auto modeOf = [&](const QString& name) {
        struct stat st {};
        return ::stat(path(name).toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 0777 : 0777u;
    };
    ASSERT_EQ(arvelctl({"tvk", "new", "--board", "plexa", "-o", path("n.tvk")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "image", path("n.tvk"), "-o", path("n.bin")}).status, 0);
    ASSERT_EQ(arvelctl({"tvk", "pack", path("n.bin"), "-o", path("p.tvk")}).status, 0);
    for (const char* name : {"n.tvk", "n.bin", "p.tvk"})
        EXPECT_EQ(modeOf(name), 0600u) << name;
    ASSERT_EQ(::chmod(path("p.tvk").toLocal8Bit().constData(), 0640), 0);
    ASSERT_EQ(arvelctl({"tvk", "pack", path("n.bin"), "-o", path("p.tvk")}).status, 0);
    EXPECT_EQ(modeOf("p.tvk"), 0640u);
    ::umask(mask);
}
