/*
 * Joins the options, timers and sensors pages to the main window, all three built on its one
 * configuration. Each page registers a pair of converters: the first stores the page in the
 * configuration, the second fills the page from it. Status records and the loss of the link pass
 * through hooks to the analog input window, which is looked up by name each time and skipped while
 * it does not exist. The named views at the end open the request window, the second sensors tab
 * and the analog window.
 */
#include "pages.h"

#include "optionspage.h"
#include "sensorspage.h"
#include "timerspage.h"

#include "ui/notifyeditor.h"
#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/analogwin.h"
#include "ui/windows/sendreqwindow.h"

#include "link/status.h"

#include <QTabWidget>

#include <cmath>

namespace arvel {

void installSettingsPages(Tokno& w)
{
    Configuration& cfg = w.config();
    auto* options = new OptionsPage(cfg);
    auto* timers = new TimersPage(cfg);
    auto* sensors = new SensorsPage(cfg);
    w.installPage("optionspage", options);
    w.installPage("timerypage", timers);
    w.installPage("temppage", sensors);

    w.addPageConverter({[options] { options->PageToOptions(); }, [options] { options->OptionsToPage(); }});
    w.addPageConverter({[timers] { timers->PageToTimers(); },
                        [timers, &w] {
                            // Filling the page can turn up several errors; they are joined one per
                            // line into a single message, and an empty list shows none.
                            const QStringList errors = timers->TimersToPage();
                            if (!errors.isEmpty())
                                w.prompter().error(&w, T("IDS_4"), errors.join('\n'));
                        }});
    // A timer row without its time (or its day, weekly) is refused before a save or write.
    w.storeChecks.push_back([timers] { return timers->incompleteRows(); });
    w.addPageConverter({[sensors] { sensors->PageToSensors(); }, [sensors] { sensors->SensorsToPage(); }});

    w.openAnalogWindow = [&w](int analog) { analogWindow(w)->OpenAnalog(analog); };
    // Runs for each status record, so a missing or hidden window costs only the lookup. Input 0
    // takes analog7 and any other takes analog8.
    w.statusHooks.push_back([&w](StatusRecord& s) {
        auto* win = w.findChild<Tanalogwin*>("analogwin", Qt::FindDirectChildrenOnly);
        if (win && win->isVisible())
            win->showLiveValue(win->analog() == 0 ? s.analog7 : s.analog8);
    });
    // Not-a-number replaces the last reading when the link drops, so that an old value does not
    // pass for a live one. Connecting changes nothing here; the next status record brings the
    // value.
    w.connectionHooks.push_back([&w](bool connected) {
        auto* win = w.findChild<Tanalogwin*>("analogwin", Qt::FindDirectChildrenOnly);
        if (win && !connected)
            win->showLiveValue(std::nan(""));
    });
    w.languageHooks.push_back([timers, sensors, &w] {
        timers->retranslate();
        sensors->retranslate();
        if (auto* win = w.findChild<Tanalogwin*>("analogwin", Qt::FindDirectChildrenOnly))
            win->retranslate();
    });

    w.namedViews.push_back({"sendreqwindow", [&w, &cfg, sensors]() -> QWidget* {
                                auto* win = sendRequestWindow(&w);
                                // The title comes from the sensors page, but the request itself
                                // comes from the stored configuration, so edits not yet converted
                                // from the page are not in it.
                                win->load(sensors->notificationTitle(SensorsPage::TempA), cfg.wire.onAlarmA,
                                          w.boardType());
                                win->show();
                                return win;
                            }});
    w.namedViews.push_back({"humtab", [&w, sensors]() -> QWidget* {
                                w.showPage("temppage");
                                sensors->tabs()->setCurrentIndex(1);
                                return &w;
                            }});
    w.namedViews.push_back({"analogwin", [&w]() -> QWidget* {
                                auto* win = analogWindow(w);
                                win->load(0);
                                win->resize(760, 520);
                                win->show();
                                return win;
                            }});
}

} // namespace arvel
