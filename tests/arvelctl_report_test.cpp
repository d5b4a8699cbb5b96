// arvelctl tvk report: the PDF read back by a real reader (pdftotext) holds what the
// file holds, in the language asked for, and no secret unless asked.
#include "translation/languagecodes.h"
#include "storage/settingsfile_io.h"
#include "model/tests/fixtures.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "tests/support/runprogram_qt.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    // The run's environment with a home of its own: no settings and no sites registry of the user's.
    QStringList home(QStringList environment = {}) const
    {
        return environment << "XDG_CONFIG_HOME=" + path("config") << "XDG_DATA_HOME=" + path("data");
    }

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

// The language wherever it stands on the line, in all seven languages: the PDF is
// written, titled in that language (before, "--lang" ahead of "tvk report" or between its
// words took the report's GUI application away).
TEST_F(ArvelctlReport, EveryLanguageInEveryPlaceOfTheLine)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString site = writeSite();
    for (const char* code : {"pl", "en", "it", "de", "cs", "sv", "sk"}) {
        const QStringList lang{"--lang", code};
        const QStringList report{"tvk", "report"};
        const QStringList rest{site, "-o", path("m.pdf")};
        const QStringList orders[] = {
            lang + report + rest,
            QStringList{"tvk"} + lang + QStringList{"report"} + rest,
            report + lang + rest,
            report + rest + lang,
        };
        for (const QStringList& args : orders) {
            SCOPED_TRACE(args.join(' ').toStdString());
            QFile::remove(path("m.pdf"));
            const Outcome r = start(ARVELCTL_PATH, args, home({"ARVEL_LANG=pl"}));
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const std::string title =
                builtinTranslations().text("report.title", languageFromCode(code));
            EXPECT_TRUE(pdfText(path("m.pdf")).contains(QString::fromStdString(title))) << title;
        }
    }
}

// A script line longer than the page goes on below itself, marked, and reads whole in the
// PDF (it was cut at the page's edge).
TEST_F(ArvelctlReport, LongScriptLinesAreWrappedWhole)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::string line;
    for (int i = 1; line.size() < 300; ++i)
        line += "M" + std::to_string(i) + "=I1&I2;";
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardArvel;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    putAnsi(c->logTxt.text, "main(){\r" + line + "\r};\r", 2047);
    ASSERT_TRUE(saveSettingsFile(*c, path("script.tvk").toStdString()).ok);
    const Outcome r = start(ARVELCTL_PATH, {"tvk", "report", path("script.tvk"), "-o", path("s.pdf")}, home());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const Outcome text = start(QStandardPaths::findExecutable("pdftotext"), {"-layout", path("s.pdf"), "-"});
    // The script's second line: numbered 2, its continuations under a blank number and a mark.
    QString joined;
    bool in = false;
    for (const QString& l : QString::fromUtf8(text.out).split('\n')) {
        const QString t = l.trimmed();
        const QRegularExpressionMatch numbered = QRegularExpression(R"(^(\d+)\s+(\S.*)$)").match(t);
        if (numbered.hasMatch()) {
            in = numbered.captured(1) == "2" && numbered.captured(2).startsWith("M1=");
            if (in)
                joined += numbered.captured(2);
        } else if (in && t.startsWith(QString::fromUtf8("\u2026"))) {
            joined += t.mid(1).trimmed();
        } else if (!t.isEmpty()) {
            in = false;
        }
    }
    EXPECT_EQ(joined.toStdString(), line);
}

// The report names the site the sites registry keeps for the file's module: the registry
// named by --db, else the default one; without a registry none, and none is made.
TEST_F(ArvelctlReport, NamesTheSiteFromTheRegistry)
{
    const QString site = writeSite();
    const QString db = "sqlite:" + path("sites.sqlite");
    ASSERT_EQ(start(ARVELCTL_PATH, {"sites", "set", "ARV0000000000123", "--name", "Sklep Kraków", "--db", db}, home())
                  .status,
              0);
    auto html = [this](const QString& file) {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString named = "<th>Site</th><td>" + QString::fromUtf8("Sklep Kraków") + "</td>";
    Outcome r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("a.html"), "--html", "--db", db}, home());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(html("a.html").contains(named)) << html("a.html").left(800).toStdString();

    // No registry yet: the report is made without a site, and no registry is made for it.
    const QString defaultFile = path("data") + "/ArvelLTEManager/sites.sqlite";
    r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("b.html"), "--html"}, home());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_FALSE(html("b.html").contains("<th>Site</th>"));
    EXPECT_FALSE(QFile::exists(defaultFile));

    // The default registry, once there, in the PDF as a reader reads it.
    ASSERT_EQ(start(ARVELCTL_PATH, {"sites", "set", "ARV0000000000123", "--name", "Hurtownia Zachód"}, home()).status, 0);
    ASSERT_TRUE(QFile::exists(defaultFile));
    r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("c.pdf")}, home());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        EXPECT_TRUE(pdfText(path("c.pdf")).contains(QString::fromUtf8("Site Hurtownia Zachód")));
    }

    // A registry that cannot be used is said; the report is made all the same.
    QFile junk(path("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    r = start(ARVELCTL_PATH, {"tvk", "report", site, "-o", path("d.html"), "--html", "--db", "sqlite:" + path("junk.sqlite")},
              home());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(html("d.html").contains("ARV0000000000123"));
}

// A fully filled configuration as a reader reads its PDF: the settings that were missing
// (system options, the outputs' control sources, the sensor's hysteresis and offset, the
// monitoring and e-mail details) with the values their pages show.
TEST_F(ArvelctlReport, FullyFilledConfigurationReadsWholeInThePdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(saveSettingsFile(*arvel::testing::filledConfiguration(BoardArvel), path("full.tvk").toStdString()).ok);
    const Outcome r = start(ARVELCTL_PATH, {"--lang", "en", "tvk", "report", path("full.tvk"), "-o", path("f.pdf")}, home());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = pdfText(path("f.pdf"));
    for (const char* expected : {"osoba1@example.pl 123456", "Restart the modem every 24 h yes",
                                 "Output controlled by Output 1 SMS, CLIP ring, DTMF code", "Hysteresis 1.75 [°C]",
                                 "Sensor offset -1.5 [°C]", "Object code AB12", "Transmission test code T7",
                                 "SMS when sending fails yes", "Object name Magazyn Polnoc",
                                 "Send logs by e-mail yes Temperature yes"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("1193046"));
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
