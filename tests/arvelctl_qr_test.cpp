// arvelctl tvk qr: the pairing code of a settings file, read back by a real QR reader.
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "tests/support/runprogram_qt.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace arvel;
using arvel::testing::Outcome;
using arvel::testing::start;

namespace {

// Arguments are passed as a list, so an empty ID or one with a semicolon arrives as a single
// argument. Environment entries have the form NAME=value.
Outcome arvelctl(const QStringList& args, const QStringList& environment = {})
{
    return start(ARVELCTL_PATH, args, environment);
}

class ArvelctlQr : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // A Plexa configuration with known codes and its identity text.
    QString writeSite()
    {
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardPlexa;
        c->NewConfiguration();
        c->InitDatabaseHeader();
        putAnsi(c->comm.userPassword, "4321", 4);
        putAnsi(c->comm.tcpipPassword, "Q1W2E3R4T5Y6U7I8", 16);
        putAnsi(c->opt.modemNumber, "+48600700800", 16);
        putAnsi(c->users.plexa.entries[0].phone, "+48501000002", 16);
        c->setIdentityText("PLX0000000000042");
        const QString p = path("site.tvk");
        EXPECT_TRUE(saveSettingsFile(*c, p.toStdString()).ok);
        return p;
    }
};

} // namespace

TEST_F(ArvelctlQr, PrintsThePayloadWithTheFilesIdentityOrTheGivenId)
{
    const QString site = writeSite();
    Outcome r = arvelctl({"tvk", "qr", site, "--print"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "4321;Q1W2E3R4T5Y6U7I8;+48600700800;PLX0000000000042;+48501000002;\n");
    r = arvelctl({"tvk", "qr", site, "--id", "ID-OTHER", "--print"});
    EXPECT_EQ(r.out, "4321;Q1W2E3R4T5Y6U7I8;+48600700800;ID-OTHER;+48501000002;\n");
}

TEST_F(ArvelctlQr, TheWrittenCodeDecodesToThePayload)
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const QString site = writeSite();
    for (const QString& scale : {QStringLiteral("2"), QStringLiteral("8")}) {
        SCOPED_TRACE(scale.toStdString());
        const QString png = path("qr" + scale + ".png");
        const Outcome r = arvelctl({"tvk", "qr", site, "-o", png, "--scale", scale});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const Outcome z = start(zbarimg, {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", png});
        ASSERT_EQ(z.status, 0) << z.err.toStdString();
        EXPECT_EQ(z.out.trimmed(), "4321;Q1W2E3R4T5Y6U7I8;+48600700800;PLX0000000000042;+48501000002;");
    }
}

TEST_F(ArvelctlQr, BadArgumentsAndUnreadableFilesFailWithAMessage)
{
    const QString site = writeSite();
    struct Case {
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {{"tvk", "qr", site}, 2},                                          // neither -o nor --print
        {{"tvk", "qr", site, "-o", path("a.png"), "--scale", "0"}, 2},
        {{"tvk", "qr", site, "-o", path("a.png"), "--scale", "big"}, 2},
        {{"tvk", "qr", path("missing.tvk"), "--print"}, 4},
        {{"tvk", "qr", site, "-o", path("no/such/dir/a.png")}, 4},
        // The ID is a module ID: a ';' would add fields, a control character would reach
        // the app, a long one would push the telephone out of the code.
        {{"tvk", "qr", site, "--id", "ID;9999;", "--print"}, 2},
        {{"tvk", "qr", site, "--id", "PLX\x1b[2J", "--print"}, 2},
        {{"tvk", "qr", site, "--id", "PLX00000000000421", "--print"}, 2},
        {{"tvk", "qr", site, "--id", QString(600, 'A'), "-o", path("b.png")}, 2},
        {{"tvk", "qr", site, "--id", "", "--print"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').left(60).toStdString());
        const Outcome r = arvelctl(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("b.png")));
}

// The refusals and the result in the run's language, the payload as it is.
TEST_F(ArvelctlQr, MessagesAreInTheChosenLanguage)
{
    const QString site = writeSite();
    Outcome r = arvelctl({"tvk", "qr", site, "--id", "ID;9999;", "--print"}, {"ARVEL_LANG=pl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(QString::fromUtf8(r.err),
              QString::fromUtf8("arvelctl: --id przyjmuje ID modułu: od 1 do 16 drukowalnych znaków ASCII, bez ';'\n"));
    r = arvelctl({"--lang", "de", "tvk", "qr", site, "-o", path("a.png")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith((path("a.png") + " geschrieben (QR-Version ").toUtf8())) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("pixels")) << r.out.toStdString();
    r = arvelctl({"tvk", "qr", site, "--print", "--lang", "cs"});
    EXPECT_EQ(r.out, "4321;Q1W2E3R4T5Y6U7I8;+48600700800;PLX0000000000042;+48501000002;\n");
    // Neither -o nor --print: the help, in Swedish.
    r = arvelctl({"tvk", "qr", site}, {"ARVEL_LANG=sv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8("användning: arvelctl tvk qr FILE").toUtf8())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("skriver koden som en PNG-bild").toUtf8())) << r.err.toStdString();
}

// The code holds the module's passwords: the picture is its owner's alone.
TEST_F(ArvelctlQr, TheWrittenCodeIsPrivate)
{
    const QString png = path("qr.png");
    ASSERT_EQ(arvelctl({"tvk", "qr", writeSite(), "-o", png}).status, 0);
    // Only the rights of group and others are masked out; the owner's rights are left out of the
    // comparison. An empty set means that nobody else can read or write the picture.
    EXPECT_EQ(QFile::permissions(png) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}
