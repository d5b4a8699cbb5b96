// arvelctl tvk report: the configuration report of a settings file, as PDF or HTML.
#include "command.h"

#include "config/languagecodes.h"
#include "config/settingsfile_io.h"
#include "config/translations.h"
#include "report/report.h"
#include "report/reportpdf.h"

#include <QDateTime>
#include <QGuiApplication>

#include <memory>

using namespace arvel;

namespace arvelctl {

namespace {
const char* const kTvkReportHelp =
    "  arvelctl tvk report FILE -o REPORT.pdf [--lang CODE] [--html] [--show-secrets] [--company NAME]\n"
    "                                                     the configuration report (passwords, PIN and\n"
    "                                                     keys masked unless asked for; --html writes HTML)\n";
} // namespace

int runTvkReport(QStringList& args, const ScrambleKey& key, Io& io)
{
    const QString out = takeOption(args, "-o");
    bool langGiven = false;
    const QString langCode = takeOption(args, "--lang", &langGiven);
    const QString company = takeOption(args, "--company");
    const bool html = takeFlag(args, "--html");
    ReportOptions options;
    options.showSecrets = takeFlag(args, "--show-secrets");
    options.language = langGiven ? languageFromCode(langCode.toLower().toStdString()) : LangPolish;
    if (options.language == 0) {
        io.err << "arvelctl: --lang takes pl, en, it, de, cs, sv or sk\n";
        return 2;
    }
    if (args.size() != 1 || out.isEmpty()) {
        io.err << "usage:\n" << kTvkReportHelp;
        return 2;
    }
    auto c = std::make_unique<Configuration>();
    const auto r = loadSettingsFile(*c, args.first().toStdString(), std::nullopt, key);
    if (!r.ok) {
        io.err << "arvelctl: " << args.first() << ": " << QString::fromStdString(builtinTranslations().text(r.messageId, options.language))
               << " (" << QString::fromStdString(r.detail) << ")\n";
        return 1;
    }
    options.company = company.toStdString();
    options.siteName = siteNameFor(c->identityText());
    options.date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    const QString text = QString::fromStdString(configurationReportHtml(*c, options));
    if (html) {
        const QByteArray bytes = text.toUtf8();
        std::string error;
        if (!writeFileReplacing(out.toStdString(), std::vector<uint8_t>(bytes.begin(), bytes.end()), &error)) {
            io.err << "arvelctl: cannot write " << out << ": " << QString::fromStdString(error) << "\n";
            return 1;
        }
    } else {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            io.err << "arvelctl: the report needs a GUI application object\n";
            return 1;
        }
        QString error;
        const QString title = QString::fromStdString(builtinTranslations().text("report.title", options.language));
        if (!writeReportPdf(text, title, out, &error)) {
            io.err << "arvelctl: cannot write " << out << ": " << error << "\n";
            return 1;
        }
    }
    io.out << "written " << out << "\n";
    return 0;
}

} // namespace arvelctl
