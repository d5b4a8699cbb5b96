// The event page, the log page, the failure list and the progress window against
// the module emulator: full reads shown in the tables, the exports, the column
// choice and its chart, and the failure texts of the status records.
#include "testsupport.h"

#include "ui/pages/eventspage.h"
#include "ui/pages/failurelist.h"
#include "ui/pages/logpage.h"
#include "ui/translate.h"
#include "ui/windows/tprogress.h"

#include "translation/translations.h"
#include "events/csv.h"
#include "events/logdecoder.h"
#include "emulator/modulesim/modulesim.h"
#include "link/komunikacja.h"

#include <QAction>
#include <QCheckBox>
#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineSeries>
#include <QWheelEvent>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

struct WithModule : ConnectedWindow {
    WithModule(int board, int events, int logs) : ConnectedWindow(moduleOf(board, events, logs), board)
    {
        // Shown, so that the tables have a viewport to scroll.
        w()->resize(1280, 820);
        w()->show();
        if (!QTest::qWaitForWindowExposed(w()))
            qWarning("window not exposed");
    }
    static sim::ModuleSimOptions moduleOf(int board, int events, int logs)
    {
        sim::ModuleSimOptions o = emptyModule(board == 1 ? 3 : 2);
        o.eventCount = events;
        o.logCount = logs;
        return o;
    }
    template <class T>
    T* find(const char* name = nullptr)
    {
        return name ? w()->findChild<T*>(name) : w()->findChild<T*>();
    }
};

bool rowVisible(QTableView* v, int row)
{
    const QRect r = v->visualRect(v->model()->index(row, 0));
    return r.isValid() && v->viewport()->rect().intersects(r);
}

} // namespace

class EventsPagesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    void fullEventMemoryReadIsShownAndExported()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        WithModule m(0, 1200, 0);
        QVERIFY(m.connect());
        m.w()->showPage("eventspage");
        auto* page = m.find<EventsPage>();
        QVERIFY(page);
        auto* progress = m.find<Tprogress>();
        QVERIFY(progress);
        int highest = 0;
        m.w()->onProgressWindow = [&, progress](bool visible, int percent) {
            progress->report(visible, percent);
            if (visible)
                highest = std::max(highest, progress->gauge()->value());
        };
        m.find<QPushButton>("ReadEvents")->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 1200, 60000);
        QVERIFY(highest >= 90);          // the gauge followed the pages
        QVERIFY(progress->isHidden());   // and the window is gone after the read

        auto* model = page->model();
        QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Źródło"));
        // The module's first record: its time, and the list-begin mark beside it.
        QVERIFY(model->index(0, 1).data().toString().startsWith("20"));
        QCOMPARE(model->index(0, 1).data(Qt::ToolTipRole).toString(), QString("Początek zdarzeń"));
        QVERIFY(model->index(1, 1).data(Qt::ToolTipRole).isNull());
        QCOMPARE(model->index(0, 2).data().toString(), QString("Alarm z linii"));
        QCOMPARE(model->index(1199, 0).data().toString(), QString("1200"));
        // The emulator's records cycle through codes 1..89, 0 and three unknown codes.
        QCOMPARE(model->index(37, 2).data().toString(), QString("nieznane zdarzenie (kod 38)"));
        QCOMPARE(model->index(89, 2).data().toString(), QString());   // code 0: empty name
        QCOMPARE(model->index(89, 0).data().toString(), QString("90"));
        QCOMPARE(model->index(90, 0).data().toString(), QString("91"));
        QCOMPARE(model->index(90, 2).data().toString(), QString("nieznane zdarzenie (kod 95)"));
        QCOMPARE(model->index(92, 2).data().toString(), QString("nieznane zdarzenie (kod -3)"));
        QVERIFY(model->index(77, 2).data().toString().startsWith("Zdarzenie użytkownika"));
        QVERIFY(rowVisible(page->table(), 1199));

        // CSV export: the first dialog offers the default name, the next the last chosen.
        const QString path = m.dir.filePath("zdarzenia wybrane.csv");
        placeReadableFile(path);
        m.t->prompter->saveNames << path << QString();
        page->savetofileClick();
        page->savetofileClick();
        QCOMPARE(m.t->prompter->saveDialogs.size(), 2);
        QCOMPARE(QFileInfo(m.t->prompter->saveDialogs[0]).fileName(), QString("zdarzenia.csv"));
        QCOMPARE(m.t->prompter->saveDialogs[1], path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray csv = f.readAll();
        QVERIFY(csv.startsWith("\xEF\xBB\xBFID,Data i czas,Zdarzenie,Źródło,Dodatkowe informacje\r\n"));
        QCOMPARE(csv.count("\r\n"), 1201);
        QVERIFY(ownersAlone(path));  // a site's events are personal data

        // Clearing (once asked): the table goes back to the header and one empty row.
        m.t->prompter->answers = {true};
        m.find<QPushButton>("clearallevents")->click();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(m.w()->statusPanelText().contains(T("IDS_600")), 20000);
    }

    void fullLogReadIsShownChartedAndExported()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        WithModule m(1, 0, 16990);
        QVERIFY(m.connect());
        m.w()->showPage("temperaturelogpage");
        auto* page = m.find<LogPage>();
        QVERIFY(page);
        m.find<QPushButton>("readlogbutton")->click();
        // The 48 pages a whole read carries: 16,800 of the module's 16,990 records, and
        // the window says how many the module holds.
        const QString notAll = T("IDS_LOG_NOT_ALL").arg(16800).arg(16990);
        QTRY_VERIFY_WITH_TIMEOUT(m.w()->statusPanelText() == notAll, 120000);
        QCOMPARE(page->model()->recordCount(), 16800);
        auto* model = page->model();
        QCOMPARE(model->text(16799, 0), QString("16800"));
        QVERIFY(!model->text(16799, 1).isEmpty());
        QCOMPARE(model->text(5, 5), QString("10100000"));  // inputs byte 5 in the emulator's record 5
        QVERIFY(rowVisible(page->table(), 16799));
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Temperatura [°C]"));
        QCOMPARE(model->headerData(11, Qt::Horizontal, Qt::DisplayRole).toString(), T("loggrid.c11"));  // the humidity columns are named

        // The chart: thinned but present, alarm marks where the log has them.
        for (int s = 0; s < 3; ++s) {
            QVERIFY(page->chartPoints(s) > 100);
            QVERIFY(page->chartPoints(s) <= 2 * 700);
        }
        QVERIFY(page->chartPoints(3) > 0);
        QVERIFY(page->chartPoints(4) > 0);

        // Column choice: a box hides its column and its curve, and shows them again.
        const auto series = page->chartView()->chart()->series();
        page->columnBox(3)->setChecked(false);
        QVERIFY(page->table()->isColumnHidden(3));
        QVERIFY(!series[1]->isVisible());
        QVERIFY(series[0]->isVisible());
        page->columnBox(2)->setChecked(false);  // temperature off: its alarm marks go too
        QVERIFY(!series[3]->isVisible() && !series[4]->isVisible());
        page->columnBox(3)->setChecked(true);
        QVERIFY(!page->table()->isColumnHidden(3));
        QVERIFY(series[1]->isVisible());
        page->columnBox(12)->setChecked(false);
        QVERIFY(page->table()->isColumnHidden(12));

        // Excel export to the chosen file; a failed one only beeps.
        const QString path = m.dir.filePath("log.xlsx");
        placeReadableFile(path);
        m.t->prompter->saveNames << path << m.dir.filePath("missing/dir/log.xlsx");
        page->exportlogtocsvbuttonClick();
        QCOMPARE(QFileInfo(m.t->prompter->saveDialogs.last()).fileName(), QString("log.xlsx"));
        QVERIFY(QFileInfo(path).size() > 10000);
        QVERIFY(ownersAlone(path));
        const int errorsBefore = m.t->beeps.error;
        page->exportlogtocsvbuttonClick();
        QCOMPARE(m.t->beeps.error, errorsBefore + 1);
        QVERIFY(m.t->prompter->errors.isEmpty());

        // The CSV export: the table as arvelctl writes it (one writer), the network level named.
        page->columnBox(12)->setChecked(true);
        const QString csv = m.dir.filePath("log wybrany.csv");
        m.t->prompter->saveNames << csv;
        page->exportlogcsvbuttonClick();
        QCOMPARE(QFileInfo(m.t->prompter->saveDialogs.last()).fileName(), QString("log.csv"));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray csvBytes = csvFile.readAll();
        QCOMPARE(csvBytes, QByteArray::fromStdString(events::logTableCsv(model->records(), model->rowCount(), events::tableTexts(LangPolish))));
        QVERIFY(csvBytes.startsWith("\xEF\xBB\xBFID,Data i czas,Temperatura [°C]"));
        QVERIFY(csvBytes.contains(",Poziom sieci,"));
        QCOMPARE(model->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Poziom sieci"));

        // The chart zooms: a day of the four months shows every record of that day, the
        // range edits follow, and the whole log comes back.
        auto* timeAxis = qobject_cast<QDateTimeAxis*>(page->chartView()->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(timeAxis);
        const QDateTime first = timeAxis->min(), last = timeAxis->max();
        QVERIFY(first.daysTo(last) > 30);
        const QDateTime dayFrom = first.addDays(10), dayTo = first.addDays(11);
        int inDay = 0;
        for (int i = 0; i < model->rowCount(); ++i) {
            const auto t = events::logTime(events::logAt(model->records(), static_cast<size_t>(i)));
            const QDateTime at(QDate(t->year, t->month, t->day), QTime(t->hour, t->minute));
            inDay += at >= dayFrom && at <= dayTo;
        }
        QVERIFY(inDay > 50);
        page->showRange(dayFrom, dayTo);
        QCOMPARE(timeAxis->min(), dayFrom);
        QCOMPARE(page->rangeFrom()->dateTime(), dayFrom);
        QCOMPARE(page->rangeTo()->dateTime(), dayTo);
        auto* curve = qobject_cast<QLineSeries*>(series[0]);
        QVERIFY(curve->count() >= inDay - 1 && curve->count() <= inDay);   // every record, not a band
        for (const QPointF& p : curve->points())
            QVERIFY(p.x() >= dayFrom.toMSecsSinceEpoch() && p.x() <= dayTo.toMSecsSinceEpoch());
        // The wheel zooms in about the mouse; the range edits follow.
        m.w()->resize(1366, 740);
        m.w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.w()));
        const qint64 span = timeAxis->min().msecsTo(timeAxis->max());
        const QPoint mid = page->chartView()->viewport()->rect().center();
        QWheelEvent wheel(mid, page->chartView()->viewport()->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->chartView()->viewport(), &wheel);
        QVERIFY(timeAxis->min().msecsTo(timeAxis->max()) < span);
        QCOMPARE(page->rangeTo()->dateTime(), timeAxis->max());
        // Panning to the right moves the range later.
        const QDateTime before = timeAxis->min();
        page->chartView()->setFocus();
        QTest::keyClick(page->chartView(), Qt::Key_Right);
        QVERIFY(timeAxis->min() > before);
        page->findChild<QPushButton*>("logrange_all")->click();
        QCOMPARE(timeAxis->min(), first);
        QCOMPARE(timeAxis->max(), last);
        QVERIFY(curve->count() <= 2 * 700);

        // The table fits the page at 1366 pixels in Polish, English and German: no sideways scrolling.
        for (int lang : {LangPolish, LangEnglish, LangGerman}) {
            m.w()->setLanguageId(lang);
            QTest::qWait(20);
            QVERIFY2(page->table()->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QString("language %1: %2").arg(lang).arg(page->table()->horizontalScrollBar()->maximum())));
            for (int c = 0; c < events::kLogColumns; ++c)
                for (const QString& word : page->table()->isColumnHidden(c)
                                               ? QStringList()
                                               : model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(' '))
                    QVERIFY2(page->table()->horizontalHeader()->fontMetrics().horizontalAdvance(word) < page->table()->columnWidth(c),
                             qPrintable(word));
        }
        m.w()->setLanguageId(LangPolish);

        // Last 1000 after a language switch: English texts, the same numbers.
        m.w()->setLanguageId(LangEnglish);
        m.find<QPushButton>("last1000logs")->click();
        QCOMPARE(model->recordCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(model->recordCount(), 1000, 60000);
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Temperature [°C]"));
    }

    // "Kasuj zdarzenia" and "Kasuj Log" erase the module's memory: only once the question is
    // answered Yes; No leaves the table and the module's records as they were.
    void erasingTheModulesMemoryAsksFirst_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("erase");
        QTest::addColumn<QString>("question");
        QTest::newRow("event memory") << 0 << "eventspage" << "ReadEvents" << "clearallevents" << "events.clear.ask";
        QTest::newRow("measurement log") << 1 << "temperaturelogpage" << "readlogbutton" << "deletelogbutton"
                                         << "log.delete.ask";
    }
    void erasingTheModulesMemoryAsksFirst()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QFETCH(int, board);
        QFETCH(QString, page);
        QFETCH(QString, read);
        QFETCH(QString, erase);
        QFETCH(QString, question);
        WithModule m(board, 30, 30);
        QVERIFY(m.connect());
        m.w()->showPage(page);
        QAbstractItemModel* model = board == 0 ? static_cast<QAbstractItemModel*>(m.find<EventsPage>()->model())
                                               : m.find<LogPage>()->model();
        auto readAll = [&] {
            m.find<QPushButton>(read.toLatin1())->click();
            QVERIFY(linkMovedOn(*m.module));
        };
        readAll();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 30, 20000);

        auto* prompter = m.t->prompter;
        prompter->answers = {false};
        m.find<QPushButton>(erase.toLatin1())->click();
        QCOMPARE(prompter->askedQuestions, QStringList{T(question) + "\n" + T("module.erase.final")});
        QCOMPARE(model->rowCount(), 30);
        QVERIFY(linkMovedOn(*m.module));
        readAll();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 30, 20000);  // the module still has them

        prompter->answers = {true};
        m.find<QPushButton>(erase.toLatin1())->click();
        QCOMPARE(prompter->askedQuestions.size(), 2);
        QCOMPARE(model->rowCount(), 1);
        QVERIFY(linkMovedOn(*m.module));
        readAll();
        QCOMPARE(model->rowCount(), 1);  // nothing left to read
        QCOMPARE(model->index(0, 0).data().toString(), QString());
    }

    void failureListFollowsEveryStatusRecord()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        WithModule m(0, 0, 0);
        m.module->setFailureBytes(0x01, 0x04, 0);
        QVERIFY(m.connect());
        auto* list = m.find<QListWidget>("awariapcb");
        QVERIFY(list);
        QVERIFY(m.w()->page("onlinepage")->isAncestorOf(list));
        auto texts = [list] {
            QStringList t;
            for (int i = 0; i < list->count(); ++i)
                t << list->item(i)->text();
            return t;
        };
        QTRY_COMPARE_WITH_TIMEOUT(texts(), (QStringList{"Brak zasilania AC", "Brak połączenia z modemem"}), 20000);
        m.module->setFailureBytes(0x1A, 0x01, 0);
        QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList{"Błąd/brak karty SIM"}, 20000);
        m.w()->setLanguageId(LangEnglish);
        QCOMPARE(texts(), QStringList{T("IDS_507")});
        m.module->setFailureBytes(0, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(texts().isEmpty(), 20000);
    }

    void progressWindowClosesOnClickUntilTheNextRead()
    {
        QWidget main;
        main.resize(600, 400);
        Tprogress p(&main);
        QVERIFY(p.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(p.windowFlags() & Qt::FramelessWindowHint);
        p.report(true, 0);
        QVERIFY(p.isVisible());
        p.report(true, 40);
        QCOMPARE(p.gauge()->value(), 40);
        QTest::mouseClick(&p, Qt::LeftButton);
        QVERIFY(p.isHidden());
        p.report(true, 80);  // the same read goes on: the window stays closed
        QVERIFY(p.isHidden());
        p.report(false, 100);
        QCOMPARE(p.gauge()->value(), 0);
        p.report(true, 0);  // the next read shows it again
        QVERIFY(p.isVisible());
        p.report(true, 250);
        QCOMPARE(p.gauge()->value(), 100);
    }
};

QTEST_MAIN(EventsPagesTest)
#include "events_pages_test.moc"
