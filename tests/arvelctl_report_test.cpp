// arvelctl tvk report: the PDF read back by a real reader (pdftotext) holds what the
// file holds, in the language asked for, and no secret unless asked.
#include "config/settingsfile_io.h"
#include "config/texts.h"
#include "runprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace arvel;
using arvel::testing::Outcome;
using arvel::testing::start;

namespace {

const char* const kSecrets[] = {"8642", "PASS12", "1357", "0f1e2d3c4b5a6978", "mailSecret9"};

class ArvelctlReport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeSite()
    {
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardArvel;
        c->NewConfiguration();
        c->InitDatabaseHeader();
        c->setIdentityText("ARV0000000000123");
        putUtf8(c->input.inputs[0].name, "Brama wjazdowa");
        putUtf8(c->input.inputs[7].name, "Czujka ruchu hol");
        putUtf8(c->out.outputs[2].name, "Oświetlenie posesji");
        putAnsi(c->users.entries[1].name, "Tomasz Nowak", 20);
        putAnsi(c->users.entries[1].phone, "+48602333444", 16);
        putAnsi(c->opt.simPin, "8642", 4);
        putAnsi(c->comm.commPassword, "PASS12", 6);
        putAnsi(c->comm.userPassword, "1357", 4);
        putAnsi(c->comm.tcpipPassword, "0f1e2d3c4b5a6978", 16);
        putAnsi(c->smtp.password, "mailSecret9", 31);
        const QString p = path("site.tvk");
        EXPECT_TRUE(saveSettingsFile(*c, p.toStdString()).ok);
        return p;
    }

    QString pdfText(const QString& pdf)
    {
        const Outcome t = start(QStandardPaths::findExecutable("pdftotext"), {pdf, "-"});
        EXPECT_EQ(t.status, 0) << t.err.toStdString();
        // Words as a reader sees them, whatever the line breaks of the table cells.
        return QString::fromUtf8(t.out).simplified();
    }
};

} // namespace

TEST_F(ArvelctlReport, PdfHoldsTheNamesAndNumbersAndNoSecretUnlessAsked)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString site = writeSite();
    Outcome r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("r.pdf"), "--lang", "en", "--company", "Nowak Security"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QString text = pdfText(path("r.pdf"));
    for (const char* expected : {"Brama wjazdowa", "Czujka ruchu hol", "Oświetlenie posesji", "Tomasz Nowak", "+48602333444",
                                 "ARV0000000000123", "Nowak Security", "Inputs", "Outputs"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    for (const char* s : kSecrets)
        EXPECT_FALSE(text.contains(s)) << s;

    // Without --lang the report is in the run's language, as the messages are.
    r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("s.pdf"), "--show-secrets"}, {"ARVEL_LANG=it"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), "scritto " + path("s.pdf") + "\n");
    text = pdfText(path("s.pdf"));
    for (const char* s : kSecrets)
        EXPECT_TRUE(text.contains(s)) << s;
    EXPECT_TRUE(text.contains("Ingressi")) << text.toStdString();
    EXPECT_FALSE(text.contains("Inputs") || text.contains(QString::fromUtf8("Wejścia")));
}

TEST_F(ArvelctlReport, HtmlOnRequest)
{
    const QString site = writeSite();
    const Outcome r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("r.html"), "--html", "--lang", "de"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(path("r.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("Brama wjazdowa"));
    EXPECT_TRUE(html.contains("Konfigurationsbericht"));
}

// The report names the site's users with their numbers and, asked to, shows every password:
// new or written over a file others could read, it is its owner's alone.
TEST_F(ArvelctlReport, ReportIsItsOwnersAloneNewOrReplaced)
{
    const QString site = writeSite();
    const QFileDevice::Permissions alone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    for (const QStringList& extra : {QStringList{"--show-secrets"}, QStringList{"--show-secrets", "--html"}, QStringList{}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        for (const QString& name : {QString("new.out"), QString("old.out")}) {
            const QString out = path(name);
            QFile::remove(out);
            if (name == "old.out") {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            }
            const Outcome r = start(ARVELCTL_PATH, QStringList{"tvk", "report", site, "-o", out} + extra);
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_GT(QFileInfo(out).size(), 100);
            EXPECT_EQ(QFile(out).permissions(), alone) << name.toStdString();
        }
    }
}

TEST_F(ArvelctlReport, BadArgumentsAndUnreadableFilesFailWithAMessageAndWriteNothing)
{
    const QString site = writeSite();
    QFile junk(path("junk.tvk"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a settings file");
    junk.close();
    struct Case {
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {{"tvk", "report", site}, 2},                                              // no -o
        {{"tvk", "report", site, "-o", path("x.pdf"), "--lang", "xx"}, 2},
        {{"tvk", "report", path("missing.tvk"), "-o", path("x.pdf")}, 4},
        {{"tvk", "report", path("junk.tvk"), "-o", path("x.pdf")}, 4},
        {{"tvk", "report", site, "-o", path("no/such/dir/x.pdf")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = start(ARVELCTL_PATH, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(path("x.pdf")));
    }
    // In another language: the help and the reason in it, no English words of them.
    Outcome r = start(ARVELCTL_PATH, {"--lang", "de", "tvk", "report", site});
    EXPECT_EQ(r.status, 2);
    QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.startsWith("Aufruf: arvelctl tvk report FILE -o REPORT.pdf")) << err.toStdString();
    EXPECT_TRUE(err.contains("schreibt HTML statt PDF")) << err.toStdString();
    EXPECT_FALSE(err.contains("usage") || err.contains("writes")) << err.toStdString();
    r = start(ARVELCTL_PATH, {"tvk", "report", path("junk.tvk"), "-o", path("x.pdf")}, {"ARVEL_LANG=pl"});
    EXPECT_EQ(r.status, 4);
    err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(QString::fromUtf8("To nie jest plik z ustawieniami urządzenia!"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.pdf")));
}
