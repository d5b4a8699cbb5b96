// The sites registry in the window: what a connection keeps without asking, the
// "Obiekty" window (search, detail editing, CSV), remote access from a site, and a
// registry that cannot be used, against the module and bridge emulators.
#include "testsupport.h"

#include "ui/pages/eventspage.h"
#include "ui/pages/remoteaccess.h"
#include "ui/translate.h"
#include "ui/windows/reportpreview.h"
#include "ui/windows/siteswindow.h"

#include "storage/backups.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "emulator/bridgesim/bridgesim.h"
#include "link/komunikacja.h"
#include "sites/registry.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

// The lookup follows the trigger at once, with no waiting, so the action has to create the window
// synchronously. The result is null when no child has that object name.
TsitesWindow* openSitesWindow(Tokno* w)
{
    w->action("obiekty")->trigger();
    return w->findChild<TsitesWindow*>("siteswindow");
}

// SHA-256 of the whole file; a file that cannot be opened gives an empty array instead of a
// digest.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class SitesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function, so the texts compared through T() start from
    // the same language.
    void init() { setLanguage(LangPolish); }

    // The configuration report names the site the registry keeps for the configuration's
    // module (nothing asked the registry before); a module the registry does not know, none.
    void reportNamesTheSiteFromTheRegistry()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            auto reg = openRegistry(dir);
            QVERIFY(reg);
            sites::SiteDetails d;
            d.name = "Magazyn Północ";
            QVERIFY(reg->saveDetails("ARV0000000000123", d));
        }
        TestWindow t(dir, 0);
        auto report = [&t] {
            t->action("raportkonfiguracji")->trigger();
            auto* preview = t->findChild<ReportPreview*>("reportpreview");
            const QString html = preview ? preview->html() : QString();
            if (preview)
                preview->close();
            QTest::qWait(0);
            return html;
        };
        // The identity as a module read leaves it: its ID padded to its 16 bytes.
        t->config().setIdentityText("ARV0000000000123");
        QString html = report();
        QVERIFY2(html.contains(T("report.site")) && html.contains(QString::fromUtf8("Magazyn Północ")), qPrintable(html.left(600)));
        t->config().setIdentityText("ARV0000000000999");
        html = report();
        QVERIFY(!html.isEmpty());
        QVERIFY(!html.contains(QString::fromUtf8("Magazyn Północ")));
        QVERIFY(!html.contains("<th>" + T("report.site") + "</th>"));
    }

    // A new user's walk: connect by USB, read, read the events twice; the site is there
    // with its versions, its read and each event once.
    void connectionKeepsTheModuleReadAndEventsOnce()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        sim::ModuleSimOptions o = ConnectedWindow::emptyModule(2);
        o.eventCount = 40;
        o.firmwareVersion = 34;
        ConnectedWindow c(o, 0);
        QVERIFY(c.connect());
        const std::string id = o.moduleId;
        auto reg = openRegistry(c.dir);
        QVERIFY(reg);
        auto site = reg->site(id);
        QVERIFY(site);
        QCOMPARE(site->firmware, 34);
        QCOMPARE(site->board, 0);
        QCOMPARE(site->lastVia, sites::Via::Usb);
        QCOMPARE(site->lastRead, int64_t(0));

        c.w()->module_readClick();
        QVERIFY(QTest::qWaitFor([&] { return reg->site(id)->lastRead != 0; }, 30000));

        auto* readEvents = c.w()->findChild<QPushButton*>("ReadEvents");
        QVERIFY(readEvents);
        for (int round = 0; round < 2; ++round) {
            c.w()->showPage("eventspage");
            readEvents->click();
            QVERIFY(QTest::qWaitFor([&] { return reg->eventCount(id).value_or(0) == 40; }, 30000));
            QVERIFY(linkMovedOn(*c.module));
        }
        QCOMPARE(*reg->eventCount(id), int64_t(40));

        // The window opens on the connected module's site, with its history.
        TsitesWindow* win = openSitesWindow(c.w());
        QVERIFY(win && win->isVisible());
        QCOMPARE(win->selectedSite()->moduleId, id);
        QCOMPARE(win->history()->recordCount(), 40);
        QCOMPARE(win->model()->data(win->model()->index(0, SitesModel::Firmware), Qt::DisplayRole).toString(),
                 QString("3.4"));
    }

    // Equal events of one read (three restarts before the clock was set, two equal notices in
    // one second) are each kept: the history showed 3 of the 6; read again, none is doubled.
    void equalEventsOfOneReadAreEachKept()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c(ConnectedWindow::emptyModule(2), 0);
        std::vector<uint8_t> memory(6 * 64, 0);
        for (int i = 0; i < 6; ++i) {
            uint8_t* r = memory.data() + i * 64;
            r[7] = i < 3 ? 26 : i < 5 ? 41 : 5;   // restarts, e-mails sent, an alarm
            r[9] = 1;
            if (i >= 3) {
                r[1] = 26; r[2] = 3; r[3] = 7; r[4] = 9; r[5] = 5;
            }
        }
        c.module->setEvents(memory);
        QVERIFY(c.connect());
        const std::string id = "ARVSIM0000000001";
        auto reg = openRegistry(c.dir);
        auto* readEvents = c.w()->findChild<QPushButton*>("ReadEvents");
        for (int round = 0; round < 2; ++round) {
            c.w()->showPage("eventspage");
            readEvents->click();
            QVERIFY(QTest::qWaitFor([&] { return reg->eventCount(id).value_or(0) >= 6; }, 30000));
            QVERIFY(linkMovedOn(*c.module));
        }
        QCOMPARE(*reg->eventCount(id), int64_t(6));
        TsitesWindow* win = openSitesWindow(c.w());
        QCOMPARE(win->history()->recordCount(), 6);
    }

    // The page and the site's history decode through the one decoder: the module's first
    // record (with its list-begin mark, which the history does not keep) and a code the
    // table does not know read the same in both, cell for cell.
    void recordOneAndAnUnknownCodeReadTheSameOnThePageAndInTheHistory()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        sim::ModuleSimOptions o = ConnectedWindow::emptyModule(2);
        o.eventCount = 40;   // codes 1..40: 38 has no entry in the table
        ConnectedWindow c(o, 0);
        QVERIFY(c.connect());
        auto reg = openRegistry(c.dir);
        QVERIFY(reg);
        c.w()->showPage("eventspage");
        c.w()->findChild<QPushButton*>("ReadEvents")->click();
        QVERIFY(QTest::qWaitFor([&] { return reg->eventCount(o.moduleId).value_or(0) == 40; }, 30000));
        auto* page = c.w()->findChild<EventsPage*>();
        QTRY_COMPARE(page->model()->rowCount(), 40);
        TsitesWindow* win = openSitesWindow(c.w());
        QVERIFY(win);
        QCOMPARE(win->history()->recordCount(), 40);
        for (int record : {0, 37}) {
            const int historyRow = 39 - record;   // the history lists the newest first
            for (int col = 0; col < 5; ++col)
                QCOMPARE(win->history()->index(historyRow, col).data().toString(),
                         page->model()->index(record, col).data().toString());
        }
        // Record 1 shows its time, the mark beside it; the unknown code is named by its number.
        QVERIFY(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d ").match(page->model()->index(0, 1).data().toString()).hasMatch());
        QCOMPARE(page->model()->index(0, 1).data(Qt::ToolTipRole).toString(), T("IDS_388"));
        QCOMPARE(page->model()->index(37, 2).data().toString(), QString("nieznane zdarzenie (kod 38)"));
        QCOMPARE(page->model()->index(37, 0).data().toString(), QString("38"));
        win->close();
    }

    // A configuration read or written over USB gives the site the module's SIM number and link
    // key, so that "Połącz zdalnie" needs nothing typed; a configuration without them leaves
    // what the site keeps.
    void usbReadAndWriteGiveTheSiteItsNumberAndKey()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Configuration theirs;
        theirs.NewConfiguration();
        theirs.InitDatabaseHeader();
        putAnsi(theirs.opt.modemNumber, "+48600700800", 16);
        putAnsi(theirs.comm.tcpipPassword, "Kk12Ll34Mm56Nn78", 16);
        theirs.StructsToDatabase();
        ConnectedWindow c;
        c.module->setImage(std::vector<uint8_t>(theirs.image.bytes(), theirs.image.bytes() + DB_IMAGE_SIZE));
        QVERIFY(c.connect());
        const std::string id = c.module->moduleId();
        auto reg = openRegistry(c.dir);
        QVERIFY(reg->site(id));
        QCOMPARE(reg->site(id)->linkKey, std::string());

        c.w()->module_readClick();
        QVERIFY(QTest::qWaitFor([&] { return reg->site(id)->lastRead != 0; }, 30000));
        QCOMPARE(reg->site(id)->phone, std::string("+48600700800"));
        QCOMPARE(reg->site(id)->linkKey, std::string("Kk12Ll34Mm56Nn78"));
        QCOMPARE(c.t->prompter->errors, QStringList());

        // A new key written to the module is the site's key from then on; the number typed
        // away (emptied) leaves the site's number as it was.
        c.w()->findChild<QLineEdit*>("tcpippassword")->setText("Zz98Yy76Xx54Ww32");
        c.w()->modemNumberEdit()->clear();
        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return reg->site(id)->lastWrite != 0; }, 30000));
        QCOMPARE(reg->site(id)->linkKey, std::string("Zz98Yy76Xx54Ww32"));
        QCOMPARE(reg->site(id)->phone, std::string("+48600700800"));
    }

    // Editing in the detail pane stores only what was changed; search filters as one types.
    void detailsSearchAndCsv()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            auto reg = openRegistry(dir);
            QVERIFY(reg->saveDetails("ARV0000000000001", {.name = "Hala Północ", .customer = "Żuraw"}));
            QVERIFY(reg->saveDetails("ARV0000000000002", {.name = "Sklep", .address = "ul. Krakowska 1"}));
            QVERIFY(reg->saveDetails("PLX0000000000003", {.name = "Biuro", .phone = "+48600100200"}));
        }
        TestWindow t(dir);
        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win);
        QCOMPARE(win->model()->rowCount(), 3);
        QTest::keyClicks(win->searchField(), "KRAK");
        QCOMPARE(win->model()->rowCount(), 1);
        QCOMPARE(win->selectedSite()->moduleId, std::string("ARV0000000000002"));
        // Letters typed without their accents find them ("polnoc" the "Północ", "zuraw" the "Żuraw").
        win->searchField()->clear();
        QTest::keyClicks(win->searchField(), "polnoc");
        QCOMPARE(win->model()->rowCount(), 1);
        QCOMPARE(win->selectedSite()->moduleId, std::string("ARV0000000000001"));
        win->searchField()->clear();
        QTest::keyClicks(win->searchField(), "zuraw");
        QCOMPARE(win->model()->rowCount(), 1);
        win->searchField()->clear();
        QTest::keyClicks(win->searchField(), "600100");
        QCOMPARE(win->model()->rowCount(), 1);
        QCOMPARE(win->selectedSite()->moduleId, std::string("PLX0000000000003"));
        win->searchField()->clear();
        QCOMPARE(win->model()->rowCount(), 3);
        // Sorted by name, the order holds while one types.
        auto ids = [win] {
            QStringList l;
            for (int r = 0; r < win->model()->rowCount(); ++r)
                l << QString::fromStdString(win->model()->siteAt(r)->moduleId);
            return l;
        };
        win->table()->sortByColumn(SitesModel::Name, Qt::DescendingOrder);
        QCOMPARE(ids(), (QStringList{"ARV0000000000002", "ARV0000000000001", "PLX0000000000003"}));
        QTest::keyClicks(win->searchField(), "arv");
        QCOMPARE(ids(), (QStringList{"ARV0000000000002", "ARV0000000000001"}));
        win->searchField()->clear();
        win->table()->sortByColumn(SitesModel::Id, Qt::AscendingOrder);
        QCOMPARE(ids(), (QStringList{"ARV0000000000001", "ARV0000000000002", "PLX0000000000003"}));

        QVERIFY(win->selectSite("ARV0000000000001"));
        // Another program changes the customer meanwhile; this window changes the name only.
        {
            auto other = openRegistry(dir);
            QVERIFY(other->saveDetails("ARV0000000000001", {.customer = "Żuraw S.A."}));
        }
        win->detailField("sitename")->setText("Hala Południe");
        win->detailField("sitelinkkey")->setText("short");
        QVERIFY(!win->saveDetails());
        QCOMPARE(t.prompter->errors, QStringList{T("IDS_4") + "|" + T("sites.badkey")});
        win->detailField("sitelinkkey")->setText("Ab12Cd34Ef56Gh78");
        QVERIFY(win->saveDetails());
        auto reg = openRegistry(dir);
        const auto s = reg->site("ARV0000000000001");
        QCOMPARE(s->name, std::string("Hala Południe"));
        QCOMPARE(s->customer, std::string("Żuraw S.A."));
        QCOMPARE(s->linkKey, std::string("Ab12Cd34Ef56Gh78"));

        // Export leaves the keys out; an import reports refused rows by line and takes the rest.
        const QString out = dir.filePath("out.csv");
        placeReadableFile(out);
        QVERIFY(win->exportCsv(out));
        QVERIFY(ownersAlone(out));  // names and addresses
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("Hala Po\xC5\x82udnie"));
        QVERIFY(!text.contains("Ab12Cd34Ef56Gh78"));
        const QString in = dir.filePath("in.csv");
        QFile g(in);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("module_id,name,phone\r\nNEW0000000000004,Garaż,+48123\r\nBAD,Dom,12x\r\n");
        g.close();
        QVERIFY(!win->importCsv(in));
        QCOMPARE(t.prompter->infos.size(), 1);
        QVERIFY(t.prompter->infos.front().contains(T("sites.import.line").arg(3).arg(T("sites.csvfault.3"))));
        QCOMPARE(win->model()->rowCount(), 4);
        QCOMPARE(reg->site("NEW0000000000004")->name, std::string("Garaż"));
        QVERIFY(!reg->site("BAD"));

        // A NUL in a cell refuses its row alone; lines ended by CR alone refuse the file, with why.
        QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(QByteArray("module_id,name\r\nNUL0000000000005,Dom\r\nNUL0000000000006,Sk\0lep\r\n", 63));
        g.close();
        QVERIFY(!win->importCsv(in));
        QVERIFY(t.prompter->infos.last().contains(T("sites.import.line").arg(3).arg(T("sites.csvfault.7"))));
        QVERIFY(reg->site("NUL0000000000005"));
        QVERIFY(!reg->site("NUL0000000000006"));
        QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write("module_id,name\rMAC0000000000007,Dom\r");
        g.close();
        QVERIFY(!win->importCsv(in));
        QCOMPARE(t.prompter->errors.last(), T("IDS_4") + "|" + T("sites.import.broken").arg(1).arg(T("IDS_CSV_LONECR")));
        QVERIFY(!reg->site("MAC0000000000007"));
    }

    // The link key is shown and hidden by the project's one toggle; the CSV dialogs start in
    // the folder last used for CSV files, never in the working directory; at a laptop's width
    // neither the table nor the history scrolls sideways, and a cell cut short shows its
    // whole text as its tool tip.
    void keyToggleCsvFoldersAndALaptopsWidth()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            auto reg = openRegistry(dir);
            QVERIFY(reg->saveDetails("ARV2024000000117", {.name = "Magazyn wysokiego składowania przy ulicy Portowej",
                                                          .customer = "Logistyka Północ sp. z o.o.",
                                                          .address = "ul. Portowa 12, 80-001 Gdańsk",
                                                          .phone = "+48600100117",
                                                          .linkKey = "Ab12Cd34Ef56Gh78"}));
        }
        TestWindow t(dir);
        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win && win->selectSite("ARV2024000000117"));
        auto* toggle = win->findChild<QPushButton*>("siteshowkey");
        QVERIFY(toggle);
        QLineEdit* key = win->detailField("sitelinkkey");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(toggle->text(), T("siteshowkey"));
        toggle->click();
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
        QCOMPARE(toggle->text(), T("secret.hide"));
        toggle->click();
        QCOMPARE(key->echoMode(), QLineEdit::Password);

        // The first export starts in the home folder (not the working one); after a CSV file
        // was chosen elsewhere, the import and the next export start where it was.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        win->findChild<QPushButton*>("sitesexport")->click();
        QDir::setCurrent(before);
        QCOMPARE(t.prompter->saveDialogs.size(), 1);
        QCOMPARE(QFileInfo(t.prompter->saveDialogs.last()).absolutePath(), QDir::homePath());
        QVERIFY(QDir(dir.path()).mkpath("csv"));
        t.prompter->saveNames << dir.filePath("csv/obiekty.csv");
        win->findChild<QPushButton*>("sitesexport")->click();
        QVERIFY(QFile::exists(dir.filePath("csv/obiekty.csv")));
        win->findChild<QPushButton*>("sitesimport")->click();
        QCOMPARE(QDir(t.prompter->openDialogs.last()).absolutePath(), QDir(dir.filePath("csv")).absolutePath());
        win->findChild<QPushButton*>("sitesexport")->click();
        QCOMPARE(t.prompter->saveDialogs.last(), dir.filePath("csv/obiekty.csv"));

        // What a 1366-pixel screen leaves the window, in three languages.
        win->resize(1346, 680);
        auto* events = win->findChild<QTableView*>("sitesevents");
        for (int lang : {LangPolish, LangEnglish, LangGerman}) {
            t->setLanguageId(lang);
            win->retranslate();
            QCoreApplication::processEvents();
            for (QTableView* table : {win->table(), events}) {
                int sum = 0;
                for (int c = 0; c < table->model()->columnCount(); ++c)
                    sum += table->columnWidth(c);
                QVERIFY2(sum <= table->viewport()->width() && table->horizontalScrollBar()->maximum() == 0,
                         qPrintable(QString("%1, language %2: %3 of %4 px").arg(table->objectName()).arg(lang).arg(sum)
                                        .arg(table->viewport()->width())));
            }
            // The module ID shows whole; the long name is cut and whole in its tool tip.
            const QModelIndex id = win->model()->index(0, SitesModel::Id);
            QVERIFY(win->table()->fontMetrics().horizontalAdvance("ARV2024000000117") < win->table()->columnWidth(SitesModel::Id));
            const QModelIndex name = win->model()->index(0, SitesModel::Name);
            QCOMPARE(name.data(Qt::ToolTipRole).toString(), QString("Magazyn wysokiego składowania przy ulicy Portowej"));
            QVERIFY(id.isValid());
        }
        t->setLanguageId(LangPolish);
    }

    // A module whose ID breaks the rule (ESC, BEL) is said and not kept: the registry is not
    // given a text that drives a terminal, nor an ID that could be another module's.
    void moduleIdOutsideTheRuleIsNotKept()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        sim::ModuleSimOptions o = ConnectedWindow::emptyModule(2);
        o.moduleId = "ARV\x1b[2J\x07SIM00001";
        ConnectedWindow c(o, 0);
        QVERIFY(c.connect());
        QVERIFY(QTest::qWaitFor([&] { return c.w()->statusPanelText().contains(T("sites.moduleid").section('"', 0, 0)); },
                                10000));
        c.w()->module_readClick();
        QVERIFY(QTest::qWaitFor([&] {
            return std::memcmp(c.t->config->image.bytes(), c.module->image().data(), DB_IMAGE_SIZE) == 0;
        }, 30000));
        auto reg = openRegistry(c.dir);
        QVERIFY(reg);
        QVERIFY(reg->list()->empty());
    }

    // "Dodaj obiekt…": a site typed by hand, checked by the registry's rules; what is refused
    // is said and stays typed.
    // Groups beside the search: the chosen sites go into a named group, a group shown filters
    // the table, the registry holds them for every user, and a job from here takes what is shown.
    void groupsFromTheChosenSites()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            auto reg = openRegistry(dir);
            for (const char* id : {"ARV0000000000001", "ARV0000000000002", "ARV0000000000003", "PLX0000000000004"})
                QVERIFY(reg->saveDetails(id, {.name = std::string("Szkoła ") + id[15]}));
        }
        TestWindow t(dir);
        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win);
        auto* add = win->findChild<QPushButton*>("sitesgroupadd");
        auto* remove = win->findChild<QPushButton*>("sitesgroupremove");
        QComboBox* groups = win->groupList();
        QCOMPARE(groups->count(), 1);
        auto choose = [win](std::initializer_list<int> rows) {
            win->table()->clearSelection();
            for (int r : rows)
                win->table()->selectionModel()->select(win->model()->index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        choose({0, 2});
        QCOMPARE(win->selectedIds(), (std::vector<std::string>{"ARV0000000000001", "ARV0000000000003"}));
        // A name outside the rule is refused and nothing kept; then the name typed makes the group.
        t.prompter->texts = {" Szkoły", "Szkoły"};
        add->click();
        QCOMPARE(t.prompter->errors, QStringList{T("IDS_4") + "|" + T("fleet.groupname")});
        add->click();
        auto reg = openRegistry(dir);
        QCOMPARE(*reg->groupMembers("Szkoły"), (std::vector<std::string>{"ARV0000000000001", "ARV0000000000003"}));
        QCOMPARE(groups->count(), 2);
        QCOMPARE(groups->itemText(1), QString("Szkoły (2)"));

        // The group shown: its sites alone, the search within them.
        groups->setCurrentIndex(1);
        QCOMPARE(win->model()->rowCount(), 2);
        QCOMPARE(*win->chosenGroup(), std::string("Szkoły"));
        QTest::keyClicks(win->searchField(), "3");
        QCOMPARE(win->model()->rowCount(), 1);
        win->searchField()->clear();
        // Another user of the registry adds a site to it: shown once the window reads again.
        QVERIFY(reg->addToGroup("Szkoły", {"PLX0000000000004"}));
        win->refresh();
        QCOMPARE(*win->chosenGroup(), std::string("Szkoły"));
        QCOMPARE(win->model()->rowCount(), 3);
        QCOMPARE(groups->itemText(1), QString("Szkoły (3)"));

        // A job from the group shown takes the group; several sites chosen take those.
        QSignalSpy jobs(win, &TsitesWindow::jobsRequested);
        win->findChild<QPushButton*>("sitesjobs")->click();
        QCOMPARE(jobs.size(), 1);
        auto targets = jobs[0][0].value<fleet::Targets>();
        QCOMPARE(int(targets.kind), int(fleet::TargetKind::Group));
        QCOMPARE(targets.text, std::string("Szkoły"));
        QCOMPARE(jobs[0][1].value<std::vector<std::string>>().size(), size_t(3));
        choose({0, 1});
        win->findChild<QPushButton*>("sitesjobs")->click();
        QCOMPARE(int(jobs[1][0].value<fleet::Targets>().kind), int(fleet::TargetKind::Ids));
        QCOMPARE(jobs[1][1].value<std::vector<std::string>>(),
                 (std::vector<std::string>{"ARV0000000000001", "ARV0000000000003"}));

        // Out of the group; with its last site the group goes and every site is shown again.
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(*reg->groupMembers("Szkoły"), (std::vector<std::string>{"PLX0000000000004"}));
        QCOMPARE(win->model()->rowCount(), 1);
        choose({0});
        remove->click();
        QVERIFY(reg->groupMembers("Szkoły")->empty());
        QCOMPARE(groups->count(), 1);
        QVERIFY(!win->chosenGroup());
        QCOMPARE(win->model()->rowCount(), 4);
        QVERIFY(!remove->isEnabled());

        // A site another user removed meanwhile: said, and the group not made.
        choose({3});
        QVERIFY(reg->remove("PLX0000000000004"));
        t.prompter->texts = {"Osiedle"};
        t.prompter->errors.clear();
        add->click();
        QCOMPARE(t.prompter->errors, QStringList{T("IDS_4") + "|" + T("sites.group.gone").arg("PLX0000000000004")});
        QCOMPARE(reg->groups()->size(), size_t(0));
        QCOMPARE(win->model()->rowCount(), 3);
    }

    void addingASiteByHand()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            auto reg = openRegistry(dir);
            QVERIFY(reg->saveDetails("ARV0000000000001", {.name = "Hala"}));
        }
        TestWindow t(dir);
        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win);
        struct Try {
            QString id, name, key;
            QString refusal;   // empty: taken
        };
        const QList<Try> tries = {
            {"", "Dom", "", T("siteadd.refused").arg(T("sites.csvfault.1"))},
            {"ARV\t0000001", "Dom", "", T("siteadd.refused").arg(T("sites.csvfault.1"))},  // a control character
            {"ARVŻ", "Dom", "", T("siteadd.refused").arg(T("sites.csvfault.1"))},
            {"ARV0000000000009", "Dom", "short", T("siteadd.refused").arg(T("sites.csvfault.4"))},
            {"ARV0000000000001", "Dom", "", T("siteadd.exists").arg("ARV0000000000001")},
            {"ARV0000000000009", "Dom nad rzeką", "Qq12Rr34Ss56Tt78", QString()},
        };
        QStringList stillTyped;
        bool closedAtLast = false;
        onNextModal([&](QWidget* m) {
            auto* ok = m->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            auto* id = m->findChild<QLineEdit*>("siteaddid");
            auto* name = m->findChild<QLineEdit*>("siteaddname");
            auto* key = m->findChild<QLineEdit*>("siteaddkey");
            QVERIFY(ok && id && name && key);
            QCOMPARE(key->echoMode(), QLineEdit::Password);
            for (const Try& tr : tries) {
                id->setText(tr.id);
                name->setText(tr.name);
                key->setText(tr.key);
                const int errors = t.prompter->errors.size();
                ok->click();
                if (!tr.refusal.isEmpty()) {
                    QCOMPARE(t.prompter->errors.size(), errors + 1);
                    QCOMPARE(t.prompter->errors.last(), T("IDS_4") + "|" + tr.refusal);
                    QVERIFY(m->isVisible());
                    stillTyped << id->text();
                }
            }
            closedAtLast = !m->isVisible();
        });
        win->findChild<QPushButton*>("sitesadd")->click();
        QVERIFY(closedAtLast);
        QCOMPARE(stillTyped.size(), 5);
        QCOMPARE(stillTyped[1], QString("ARV\t0000001"));
        auto reg = openRegistry(dir);
        const auto added = reg->site("ARV0000000000009");
        QVERIFY(added);
        QCOMPARE(added->name, std::string("Dom nad rzeką"));
        QCOMPARE(added->linkKey, std::string("Qq12Rr34Ss56Tt78"));
        QCOMPARE(reg->site("ARV0000000000001")->name, std::string("Hala"));  // the one there stays
        QCOMPARE(win->selectedSite()->moduleId, std::string("ARV0000000000009"));
        QCOMPARE(win->messageLabel()->text(), T("siteadd.done").arg("ARV0000000000009"));
        QCOMPARE(win->model()->rowCount(), 2);
    }

    // A damaged registry file: said, left as it is, and the module is configured as always.
    void damagedRegistryLeavesTheModuleWorkAlone()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c(ConnectedWindow::emptyModule(2), 0, [](ToknoOptions&) {});
        const QString path = c.dir.filePath("sites.sqlite");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const QByteArray before = hashOf(path);
        QVERIFY(c.connect());
        QVERIFY(c.w()->statusPanelText().contains(T("sites.fault.damaged")));
        c.w()->module_readClick();
        QVERIFY(QTest::qWaitFor([&] { return c.w()->statusPanelText() == T("IDS_133") ||
                                             c.w()->statusPanelText().contains(T("sites.fault.damaged")); }, 30000));
        QVERIFY(QTest::qWaitFor([&] {
            return std::memcmp(c.t->config->image.bytes(), c.module->image().data(), DB_IMAGE_SIZE) == 0;
        }, 30000));
        TsitesWindow* win = openSitesWindow(c.w());
        QVERIFY(win->messageLabel()->text().contains(T("sites.fault.damaged")));
        QCOMPARE(win->model()->rowCount(), 0);
        QCOMPARE(hashOf(path), before);
    }

    // "Połącz zdalnie" on a site dials with the site's ID and link key; the configuration's
    // key field stays as it was.
    void remoteConnectionFromTheSite()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QTemporaryDir dir;
        writeSmsCenters(dir);
        const char* kModuleId = "ARVREMOTE0000007";
        const char* kSiteKey = "Zz12Yy34Xx56Ww78";
        sim::BridgeSimOptions b;
        b.modulePort = 0;
        b.servicePort = 0;
        b.serviceId = "SERVICEID0000042";
        sim::BridgeSimulator bridge(b);
        QVERIFY(bridge.start());
        {
            auto reg = openRegistry(dir);
            QVERIFY(reg->saveDetails(kModuleId, {.name = "Zdalny", .phone = "+48511222333", .linkKey = kSiteKey}));
        }
        SystemClock linkClock{50.0};
        SystemClock dialClock{2000.0};
        TestWindow t(dir, -1, QString(), [&](ToknoOptions& o) {
            o.settings->bridgeHost = "127.0.0.1";
            o.settings->bridgeModulePort = bridge.modulePort();
            o.settings->bridgeServicePort = bridge.servicePort();
            o.settings->bridgeServiceId = "SERVICEID0000042";
            o.linkClock = &linkClock;
        });
        auto* remote = t.w->findChild<RemoteAccess*>("remoteaccess");
        QVERIFY(remote);
        remote->setClock(dialClock);
        auto* keyField = t.w->findChild<QLineEdit*>("tcpippassword");
        if (!keyField) {
            keyField = new QLineEdit(t.w.get());
            keyField->setObjectName("tcpippassword");
        }
        keyField->setText("ConfigKey0000000");

        bridge.registerId(kModuleId);
        sim::ModuleSimOptions mo;
        mo.moduleId = kModuleId;
        mo.clock = &linkClock;
        mo.eventCount = 0;
        mo.logCount = 0;
        mo.password = fieldAnsi(t.config->comm.commPassword);
        sim::ModuleSimulator module(mo);
        sim::BridgeDialOptions d;
        d.port = bridge.modulePort();
        d.keyText = kSiteKey;
        d.redialMs = 200;
        module.startBridge(d);
        QVERIFY(QTest::qWaitFor([&] { return bridge.moduleWaiting(kModuleId); }, 30000));

        // The window holds another module's configuration, user password and all.
        auto* userField = t.w->findChild<QLineEdit*>("userpassword");
        QVERIFY(userField);
        userField->setText("7777");

        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win->selectSite(kModuleId));
        // Without a backup of the site the SMS cannot name its password: it says so.
        win->findChild<QPushButton*>("sitesremote")->click();
        QVERIFY(!remote->smsBar()->isHidden());
        QCOMPARE(remote->smsPassword()->text(), QString());
        QCOMPARE(remote->smsPassword()->placeholderText(), T("remote.sms.password"));
        QVERIFY(remote->smsBar()->findChild<QLabel*>("remotesmsnote")->text().contains(T("remote.sms.unknown")));
        QVERIFY(remote->smsBar()->findChild<QLabel*>("remotesmsnote")->text().contains("+48511222333"));
        t.w->action("remoteconnect")->trigger();  // cancelled
        QVERIFY(!remote->dialling());
        QVERIFY(remote->smsBar()->isHidden());

        // With one, its configuration's user password.
        {
            Configuration siteConfig;
            siteConfig.NewConfiguration();
            putAnsi(siteConfig.comm.userPassword, "5511", 4);
            siteConfig.StructsToDatabase();
            std::tm when{};
            when.tm_year = 125;
            when.tm_mday = 1;
            QVERIFY(BackupStore(t->settings().backupFolderPath().toStdString())
                        .save(siteConfig.image, 0, kModuleId, when, "", t->settings().settingsFileKey())
                        .ok);
        }
        win->refresh();
        win->findChild<QPushButton*>("sitesremote")->click();
        QCOMPARE(remote->smsPassword()->text(), QString("5511"));
        QCOMPARE(userField->text(), QString("7777"));
        QCOMPARE(t.w->boardIdEdit()->text(), QString(kModuleId));
        QCOMPARE(keyField->text(), QString("ConfigKey0000000"));
        QVERIFY(win->messageLabel()->text().contains("+48511222333"));
        QVERIFY(QTest::qWaitFor([&] { return t.w->moduleConnected(); }, 60000));
        // The contact over the bridge is kept too.
        auto reg = openRegistry(dir);
        QVERIFY(QTest::qWaitFor([&] { return reg->site(kModuleId)->lastVia == sites::Via::Remote; }, 10000));
        t.w->action("remoteconnect")->trigger();
        QVERIFY(!t.w->linkRunning());
        t.w.reset();
        module.stop();
        bridge.stop();
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included below; without it
// the class has no meta-object and the program does not link.
QTEST_MAIN(SitesWindowTest)
#include "sites_window_test.moc"
