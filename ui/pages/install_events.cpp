#include "pages.h"

#include "eventspage.h"
#include "failurelist.h"
#include "logpage.h"

#include "ui/tokno.h"
#include "ui/windows/tprogress.h"

#include "link/komunikacja.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <QThread>

namespace arvel {

namespace {

// Serves the window (and the link's blocking reports) until `done` or the time is up.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// The failure list goes beside the NetMonitor box at the bottom of the online page.
void placeFailureList(Tokno& w, FailureList* list)
{
    QWidget* online = w.page("onlinepage");
    // The grid that holds the NetMonitor box, wherever on the page (a tab) it stands.
    QWidget* memo = online ? online->findChild<QWidget*>("netmonitorgroup") : nullptr;
    QWidget* holder = memo ? memo->parentWidget() : nullptr;
    auto* grid = holder ? qobject_cast<QGridLayout*>(holder->layout()) : nullptr;
    if (!grid) {
        // No place beside it: below everything else on the page rather than over it.
        if (online && online->layout())
            online->layout()->addWidget(list);
        else
            list->setParent(online);
        return;
    }
    int row = 0, col = 0, rows = 1, cols = 1;
    grid->getItemPosition(grid->indexOf(memo), &row, &col, &rows, &cols);
    grid->removeWidget(memo);
    grid->addWidget(memo, row, col, rows, std::max(1, cols - 1));
    grid->addWidget(list, row, col + std::max(1, cols - 1), rows, 1);
}

// A read from the connected module for the screenshots: the page after the table filled.
QWidget* pageAfterRead(Tokno& w, const QString& page, const char* button, const std::function<bool()>& filled)
{
    w.showPage(page);
    if (w.moduleConnected()) {
        if (auto* b = w.findChild<QPushButton*>(button))
            b->click();
        pumpUntil(filled, 60000);
        pumpUntil([] { return false; }, 2500);  // the outcome's pop-up clears after 2 s
    }
    return &w;
}

} // namespace

void installEventPages(Tokno& w)
{
    auto* events = new EventsPage(w);
    w.installPage("eventspage", events);
    auto* log = new LogPage(w);
    w.installPage("temperaturelogpage", log);

    w.onEventsRead = [&w, events](int count) {
        if (Komunikacja* c = w.comm())
            events->ShowEvents(c->buffers().events.data(), count);
    };
    w.onLogsRead = [&w, log](int count) {
        if (Komunikacja* c = w.comm())
            log->ShowLogs(c->buffers().log.data(), count);
    };

    auto* failures = new FailureList;
    placeFailureList(w, failures);
    w.statusHooks.push_back([failures](StatusRecord& r) {
        failures->ShowFailures(r.failures[0], r.failures[1], r.failures[2]);
    });
    // Without a module there is nothing to report: old failures do not stay on show.
    w.connectionHooks.push_back([failures](bool connected) {
        if (!connected)
            failures->ShowFailures(0, 0, 0);
    });

    auto* progress = new Tprogress(&w);
    w.onProgressWindow = [progress](bool visible, int percent) { progress->report(visible, percent); };

    w.languageHooks.push_back([events, log, failures] {
        events->retranslate();
        log->model()->retranslate();
        log->retranslate();
        failures->retranslate();
    });

    w.namedViews.push_back({"eventspage", [&w, events] {
                                return pageAfterRead(w, "eventspage", "ReadEvents",
                                                     [events] { return events->model()->rowCount() > 1; });
                            }});
    w.namedViews.push_back({"temperaturelogpage", [&w, log]() -> QWidget* {
                                if (!w.board().temperatureLog)
                                    return nullptr;  // the log page belongs to one board
                                return pageAfterRead(w, "temperaturelogpage", "readlogbutton",
                                                     [log] { return log->model()->recordCount() > 0; });
                            }});
    w.namedViews.push_back({"Tprogress", [progress] {
                                progress->report(false, 0);
                                progress->report(true, 0);
                                progress->report(true, 64);
                                return static_cast<QWidget*>(progress);
                            }});
}

} // namespace arvel
