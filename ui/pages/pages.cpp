/*
 * Runs the area installers one after another on the main window, and offers a helper that creates
 * a translated menu action and places it after a named one.
 */
#include "pages.h"
#include "install_help.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include <QAction>
#include <QMenu>

namespace arvel {

QAction* addMenuActionAfter(Tokno& w, QMenu* menu, const char* afterName, const char* name)
{
    auto* a = new QAction(&w);
    a->setObjectName(name);
    a->setText(T(name));
    // Stays null when the named action is missing or last, and insertAction() with null appends.
    // If several share the name, the last match wins.
    QAction* before = nullptr;
    const auto actions = menu->actions();
    for (int i = 0; i + 1 < actions.size(); ++i)
        if (actions[i]->objectName() == afterName)
            before = actions[i + 1];
    menu->insertAction(before, a);
    return a;
}

void installPages(Tokno& w)
{
    installServicePages(w);
    installSettingsPages(w);
    installCommPages(w);
    installLogicPage(w);
    installEventPages(w);
    installToolWindows(w);
    installScreenWindows(w);
    installCompareTools(w);
    installBackupTools(w);
    installFileHabits(w);
    installSitesTools(w);
    installHelp(w);
    installReport(w);
}

} // namespace arvel
