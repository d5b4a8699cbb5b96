// The sites registry in the window: what a connection keeps without asking, the
// "Obiekty" window (search, detail editing, CSV), remote access from a site, and a
// registry that cannot be used, against the module and bridge emulators.
#include "testsupport.h"

#include "ui/pages/remoteaccess.h"
#include "ui/translate.h"
#include "ui/windows/siteswindow.h"

#include "config/texts.h"
#include "config/translations.h"
#include "emulator/bridgesim/bridgesim.h"
#include "link/komunikacja.h"
#include "sites/registry.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

std::unique_ptr<sites::SiteRegistry> openRegistry(const QTemporaryDir& dir)
{
    sites::Fault f;
    std::string detail;
    auto r = sites::SiteRegistry::open("sqlite:" + dir.filePath("sites.sqlite").toStdString(), f, detail);
    if (!r)
        qWarning("registry: %s", detail.c_str());
    return r;
}

TsitesWindow* openSitesWindow(Tokno* w)
{
    w->action("obiekty")->trigger();
    return w->findChild<TsitesWindow*>("siteswindow");
}

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class SitesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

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
        QVERIFY(win->exportCsv(out));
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

        TsitesWindow* win = openSitesWindow(t.w.get());
        QVERIFY(win->selectSite(kModuleId));
        win->findChild<QPushButton*>("sitesremote")->click();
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

QTEST_MAIN(SitesWindowTest)
#include "sites_window_test.moc"
