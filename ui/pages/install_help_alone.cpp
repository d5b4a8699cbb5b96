// The help window alone, for the flasher's help (the flasher links nothing of the manager).
#include "install_help.h"

#include "ui/appsettings.h"
#include "ui/qtlanguage.h"
#include "ui/translate.h"
#include "ui/windows/helpwindow.h"

#include "config/translations.h"

#include <QApplication>
#include <QMessageBox>

namespace arvel {

int runHelpAlone(const AppSettings& settings, const QString& section)
{
    setLanguage(settings.language);
    useQtLanguage(settings.language);
    HelpWindow help(helpFolderOf(settings), helpCacheFolder());
    if (!help.setLanguage(settings.language)) {
        QMessageBox::critical(nullptr, "ArvelLTEManager",
                              QString::fromStdString(builtinTranslations().text("IDS_774", settings.language)));
        return 1;
    }
    if (!help.showSection(section))
        help.showSection(QString());
    help.show();
    return qApp->exec();
}

} // namespace arvel
