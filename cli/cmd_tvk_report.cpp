// arvelctl tvk report: the configuration report of a settings file, as PDF or HTML.
#include "command.h"
#include "sitesrecord.h"

#include "storage/settingsfile_io.h"
#include "translation/translations.h"
#include "report/report.h"
#include "report/reportpdf.h"

#include <QDateTime>
#include <QGuiApplication>

#include <memory>

using namespace arvel;

namespace arvelctl {

// "--lang CODE" is taken by main; it stays in the help because it chooses the report's language.
QString tvkReportHelp()
{
    return helpText(
        "arvelctl tvk report FILE -o REPORT.pdf [--lang CODE] [--html] [--show-secrets] [--company NAME] [--db URL]",
        {{"-o REPORT.pdf", "cli.tvk.report.help.output"},
         {"--lang CODE", "cli.tvk.report.help.lang"},
         {"--html", "cli.tvk.report.help.html"},
         {"--show-secrets", "cli.tvk.report.help.secrets"},
         {"--company NAME", "cli.tvk.report.help.company"},
         {"--db URL", "cli.tvk.report.help.db"}},
        19);
}

// Builds the report as one HTML text from the loaded configuration and the options, then either
// writes that text as it is or has writePdfReport lay it out.
Exit runTvkReport(QStringList& args, const ScrambleKey& key, Io& io)
{
    // Each option leaves the list together with its value, so the count below sees only FILE:
    // "a.cfg -o r.pdf --html" comes down to one word.
    const QString out = takeOption(args, "-o");
    const QString company = takeOption(args, "--company");
    const QString db = takeOption(args, "--db");
    const bool html = takeFlag(args, "--html");
    ReportOptions options;
    options.showSecrets = takeFlag(args, "--show-secrets");
    // The report is in the run's language, like every other line the tool writes.
    options.language = language();
    // An output path is required, and an empty one, as "-o=" gives, ends here too.
    if (args.size() != 1 || out.isEmpty()) {
        io.err << tvkReportHelp();
        return Usage;
    }
    auto c = std::make_unique<Configuration>();
    if (!loadSettings(io, args.first(), *c, key).ok)
        return FileError;
    options.company = company.toStdString();
    // The site is looked up by the identity text the file carries, so this has to follow the load.
    options.siteName = registeredSiteName(io, db, c->identityText());
    options.date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    const QString text = QString::fromStdString(configurationReportHtml(*c, options));
    if (html) {
        // The array must stay alive until writeOutput returns, as the view passed to it only
        // points into these bytes.
        const QByteArray bytes = text.toUtf8();
        if (!writeOutput(io, out, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
            return FileError;
    } else if (const Exit rc = writePdfReport(io, text, QString::fromStdString(tr("report.title")), out); rc != Ok) {
        return rc;
    }
    io.out << txt("cli.tvk.written", {printable(out)}) << "\n";
    return Ok;
}

Exit writePdfReport(Io& io, const QString& html, const QString& title, const QString& out)
{
    // The cast gives null for a plain QCoreApplication, which main() makes for runs it does not
    // recognise as reports; such a run ends with a message before any layout starts.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        io.err << "arvelctl: " << txt("cli.tvk.report.nogui") << "\n";
        return Failed;
    }
    QString error;
    if (!writeReportPdf(html, title, out, &error)) {
        io.err << "arvelctl: " << txt("cli.io.cannotwrite", {printable(out), error}) << "\n";
        return FileError;
    }
    return Ok;
}

} // namespace arvelctl
