// The help window alone, for the flasher's help (the flasher links nothing of the manager).
#include "install_help.h"

#include "ui/appsettings.h"
#include "ui/qtlanguage.h"
#include "ui/translate.h"
#include "ui/windows/helpwindow.h"

#include "translation/translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace arvel {

int runHelpAlone(const AppSettings& settings, const QString& section, const std::function<void()>& shown)
{
    // The language is set before the help window is built and asked for its manual, and the same
    // settings.language picks the text of the message below.
    setLanguage(settings.language);
    useQtLanguage(settings.language);
    HelpWindow help(helpFolderOf(settings));
    if (!help.setLanguage(settings.language)) {
        const QString missing = QString::fromStdString(builtinTranslations().text("IDS_774", settings.language));
        if (shown)
            std::fprintf(stderr, "%s\n", missing.toUtf8().constData());
        else
            QMessageBox::critical(nullptr, "ArvelLTEManager", missing);
        return 1;
    }
    // A section the manual does not have falls back to the start page.
    if (!help.showSection(section))
        help.showSection(QString());
    help.show();
    // The zero timer holds the call back until exec() below runs the event loop; a quit made
    // before exec() would have no effect and the program would go on running.
    if (shown)
        QTimer::singleShot(0, &help, shown);
    return qApp->exec();
}

} // namespace arvel
