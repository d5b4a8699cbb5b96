// File -> "Raport konfiguracji…": the configuration on the pages as a printable report.
#include "install_help.h"
#include "pages.h"

#include "report/report.h"
#include "ui/tokno.h"
#include "ui/windows/reportpreview.h"

#include "translation/translations.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>

namespace arvel {

void installReport(Tokno& w)
{
    auto* plik = w.findChild<QMenu*>("Plik1");
    // Without that menu there is neither a menu item nor the named view below, which works by
    // triggering the item.
    if (!plik)
        return;
    QAction* action = addMenuActionAfter(w, plik, "Zapiszjako1", "raportkonfiguracji");
    QObject::connect(action, &QAction::triggered, &w, [&w] {
        // What the report shows is what the pages hold now.
        w.PagesToStructs();
        // The notes are copied from their memo in a step of their own, after PagesToStructs(), so
        // that the report prints the text as it stands now.
        w.config().notes = w.notesMemo()->toPlainText().toStdString();
        auto* printer = new QPrinter(QPrinter::HighResolution);
        // Each call reads the configuration, language, company, site name and time afresh, but not
        // the pages: those were stored once, when the menu item was triggered.
        auto build = [&w](bool showSecrets) {
            ReportOptions o;
            o.language = language();
            o.showSecrets = showSecrets;
            o.company = settingsValue(w.settings(), "Raport/Firma").toStdString();
            o.siteName = w.siteNameOf ? w.siteNameOf(w.config().identityText()) : std::string();
            o.date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
            return QString::fromStdString(configurationReportHtml(w.config(), o));
        };
        auto* preview = new ReportPreview(build, printer, &w);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        // The printer has no parent, so it is freed here. destroyed comes from the QObject base
        // destructor, after the preview's own destructor has run, so the preview can use the
        // printer to its end.
        QObject::connect(preview, &QObject::destroyed, [printer] { delete printer; });
        preview->show();
    });
    // trigger() runs the connected lambda before it returns, so the preview is already there when
    // findChild looks for it.
    w.namedViews.push_back({"reportpreview", [action, &w]() -> QWidget* {
        action->trigger();
        return w.findChild<ReportPreview*>("reportpreview");
    }});
}

} // namespace arvel
