/*
 * Loads the word lists, builds the logic page from them and hangs it on the main window. The
 * lambdas keep the raw page pointer, so the page must live as long as those hooks can run. The
 * three named views bring this one page into different states, each starting with showPage and the
 * example rule.
 */
#include "pages.h"

#include "logicpage.h"
#include "simulatorpanel.h"

#include "ui/formgrid.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include "logic/wordlists.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace arvel {

void installLogicPage(Tokno& w)
{
    // The word lists are read once, at start-up.
    const logic::WordListsLoad load = logic::loadWordLists(
        logic::findDataDirectory(QCoreApplication::applicationDirPath().toStdString()));
    // A failed load does not stop the installation: after the message the page is still built,
    // with whatever load.lists holds.
    if (!load.ok()) {
        w.beep(BeepKind::Error);
        w.prompter().error(&w, T("IDS_4"), T("IDS_807"));
    }
    auto* page = new LogicPage(w, load.lists);
    w.installPage("lppage", page);
    // Store comes first, show second; both have the same signature, so a swap would still compile.
    w.addPageConverter({[page] { page->StoreLogic(); }, [page] { page->ShowLogic(); }});
    w.newConfigurationHooks.push_back([page] { page->InitLogic(); });
    w.languageHooks.push_back([page] { page->retranslate(); });

    w.namedViews.push_back({"lppage", [&w, page]() -> QWidget* {
                                w.showPage("lppage");
                                page->tabs()->setCurrentIndex(0);
                                page->showExampleRule();
                                return &w;
                            }});
    w.namedViews.push_back({"lppage-script", [&w, page]() -> QWidget* {
                                w.showPage("lppage");
                                page->showExampleRule();
                                page->generateClick();
                                page->tabs()->setCurrentIndex(1);
                                return &w;
                            }});
    w.namedViews.push_back({"lppage-simulator", [&w, page]() -> QWidget* {
                                w.showPage("lppage");
                                page->showExampleRule();
                                page->tabs()->setCurrentWidget(page->simulator());
                                SimulatorPanel* sim = page->simulator();
                                sim->simulate(false);
                                // Input 1 rises once the script has passed its start.
                                QTimer::singleShot(150, sim, [sim] { setCellChecked(sim->inputsGrid(), 0, 1, true); });
                                // Returned before the input changes: the timer needs the event
                                // loop, and with sim as its context it is dropped if the panel is
                                // destroyed first.
                                return &w;
                            }});
}

} // namespace arvel
