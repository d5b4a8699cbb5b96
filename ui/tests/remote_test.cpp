// Remote access in the window: the remote-connect button against the bridge
// emulator with the module emulator dialled in over loopback sockets, and the
// service tab's requests. The link and the dialling run on faster clocks.
#include "testsupport.h"

#include "ui/pages/remoteaccess.h"
#include "ui/pages/servicepage.h"
#include "ui/formgrid.h"
#include "ui/windows/bridgesettings.h"
#include "ui/windows/keyfobform.h"
#include "ui/translate.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "link/komunikacja.h"
#include "model/image.h"
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Runs the main window against emulators and checks the outcome from several sides: the widgets,
// the recorded dialogs and beeps, and the bridge's own counters. RemoteWindow starts the bridge,
// builds a window whose settings point at it, and stops everything in a fixed order. A test of a
// session calls dialIn() first, so that a module waits at the bridge, and then connectRemote(),
// which presses the button and waits for the link. The two demo tests build a TestWindow instead,
// where the window brings up its own module and, for remote access, its own bridge. Each test
// makes a fresh window and directory.
const char* kServiceId = "SERVICEID0000042";
// Sixteen characters, the full length of a module ID; the test of the short ID uses 15.
const char* kModuleId = "ARVWINDOW0000003";
const char* kKey = "a1b2c3d4e5f60718";

// Member order matters: the window and the module emulator get pointers to linkClock, and the
// window one to config, so these are declared ahead of their users and outlive them.
struct RemoteWindow {
    QTemporaryDir dir;
    // The link clock goes in with the window's options and is also given to the module emulator,
    // so both ends of the link measure time at the same rate. Dialling has a separate clock, set
    // on RemoteAccess once the window exists.
    SystemClock linkClock{50.0};
    SystemClock dialClock{2000.0};
    std::unique_ptr<sim::BridgeSimulator> bridge;
    std::unique_ptr<sim::ModuleSimulator> module;
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
    std::unique_ptr<Tokno> w;
    // Not owned here. The constructor's shared_ptr ends with the constructor, so the object lives
    // on only through the copy handed to the window, and the pointer must not be used after w is
    // reset.
    ScriptedPrompter* prompter = nullptr;
    Beeps beeps;
    RemoteAccess* remote = nullptr;

    explicit RemoteWindow(bool withHost = true)
    {
        writeSmsCenters(dir);
        sim::BridgeSimOptions b;
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
        // real numbers are known only after start().
        b.modulePort = 0;
        b.servicePort = 0;
        b.serviceId = kServiceId;
        bridge = std::make_unique<sim::BridgeSimulator>(b);
        // A constructor has no result to hand back and QVERIFY would not stop the calling test, so
        // a failed start ends the whole run with qFatal.
        if (!bridge->start())
            qFatal("bridge: %s", bridge->error().c_str());

        ToknoOptions o;
        o.configuration = config.get();
        AppSettings s(dir.filePath("user/config.ini"), dir.filePath("program/config.ini"));
        s.backupFolder = dir.filePath("backups");
        // Only the host is left out. Ports and service ID are still filled in, so
        // missingHostNamesTheSetting fails on that one setting and nothing else.
        if (withHost)
            s.bridgeHost = "127.0.0.1";
        s.bridgeModulePort = bridge->modulePort();
        s.bridgeServicePort = bridge->servicePort();
        s.bridgeServiceId = kServiceId;
        o.settings = s;
        o.smsCenterFile = dir.filePath("smscenter.txt");
        o.startDiscovery = false;
        o.askOnClose = false;
        o.linkClock = &linkClock;
        auto p = std::make_shared<ScriptedPrompter>();
        prompter = p.get();
        o.prompter = p;
        w = std::make_unique<Tokno>(std::move(o));
        // The lambda keeps this, so a RemoteWindow has to stay where it was built. Whatever is not
        // an error beep is counted as info.
        w->beepHook = [this](BeepKind k) { (k == BeepKind::Error ? beeps.error : beeps.info)++; };
        remote = w->findChild<RemoteAccess*>("remoteaccess");
        if (!remote)
            qFatal("no remote access in the window");
        remote->setClock(dialClock);
        // The access page holds the link key; without it here, a stand-in with its name.
        if (!w->findChild<QLineEdit*>("tcpippassword")) {
            auto* key = new QLineEdit(w.get());
            key->setObjectName("tcpippassword");
        }
        // The same key that dialIn() uses by default, so window and module agree unless a test
        // passes another one.
        keyEdit()->setText(kKey);
    }
    ~RemoteWindow()
    {
        // The window goes first, so its client closes while the other ends still run. The module
        // exists only if dialIn() was called, and it stops before the bridge it dials.
        w.reset();
        if (module)
            module->stop();
        bridge->stop();
    }

    QLineEdit* keyEdit() { return w->findChild<QLineEdit*>("tcpippassword"); }
    ServicePage* service() { return w->findChild<ServicePage*>("servicetab"); }

    // Registers the ID, starts the module emulator and returns when the bridge reports the module
    // as waiting. Call it before connectRemote(), which needs someone to pair with. A failing
    // QVERIFY here leaves only this function: the test is marked as failed but carries on with its
    // next line.
    void dialIn(const std::string& key = kKey)
    {
        bridge->registerId(kModuleId);
        sim::ModuleSimOptions o;
        o.moduleId = kModuleId;
        o.clock = &linkClock;
        o.eventCount = 0;
        o.logCount = 0;
        // Read from the window's configuration at the time of the call, so a test that changes the
        // password has to do so before dialling in.
        o.password = fieldAnsi(config->comm.commPassword);
        module = std::make_unique<sim::ModuleSimulator>(o);
        sim::BridgeDialOptions d;
        d.port = bridge->modulePort();
        d.keyText = key;
        d.redialMs = 200;
        module->startBridge(d);
        QVERIFY(QTest::qWaitFor([this] { return bridge->moduleWaiting(kModuleId); }, 30000));
    }

    // Returns the result instead of verifying it, so the calling test can stop at its own QVERIFY.
    // The wait keeps the event loop running, which the window needs to make progress.
    bool connectRemote()
    {
        w->boardIdEdit()->setText(kModuleId);
        w->action("remoteconnect")->trigger();
        return QTest::qWaitFor([this] { return w->moduleConnected(); }, 60000);
    }
};

} // namespace

class RemoteTest : public QObject {
    Q_OBJECT

private slots:
    // The language is global and T() reads it on the expected side as well, so it is set again
    // before each test.
    void init() { setLanguage(LangPolish); }

    void shortModuleIdIsRefusedBeforeAnyThread()
    {
        RemoteWindow t;
        t.w->boardIdEdit()->setText("ARVWINDOW000000");  // 15 characters
        t.w->action("remoteconnect")->trigger();
        QCOMPARE(t.prompter->errors, QStringList{T("IDS_748") + "|" + T("IDS_749")});
        QCOMPARE(t.beeps.error, 1);
        QVERIFY(!t.remote->dialling());
        // Gives a thread started by mistake time to reach the bridge; without the wait a count of
        // zero would prove little.
        QTest::qWait(100);
        QCOMPARE(t.bridge->stats().managerHandshakes, 0);
        // Image 3 is the idle picture; during a session it is 9.
        QCOMPARE(t.remote->imageIndex(), 3);
    }

    void missingHostNamesTheSetting()
    {
        RemoteWindow t(false);
        t.w->boardIdEdit()->setText(kModuleId);
        t.w->action("remoteconnect")->trigger();
        QVERIFY(!t.remote->dialling());
        QVERIFY(t.w->statusPanelText().contains("Bridge/Host"));
        t.service()->idEdit()->setText("ARVX");
        t.service()->sprawdzidClick();
        QVERIFY(t.w->statusPanelText().contains("Bridge/Host"));
        // The check request stops at the missing host as well, before any connection to the
        // bridge.
        QCOMPARE(t.bridge->stats().serviceHandshakes, 0);
    }

    // Without a bridge host the remote connection says so and offers the settings window; there
    // a wrong value is refused with its reason and nothing typed is lost; OK keeps the settings
    // in config.ini, which then is the user's alone, and the dial goes on.
    void bridgeSettingsWhereTheyAreMissing()
    {
        RemoteWindow t(false);
        t.dialIn();
        t.w->boardIdEdit()->setText(kModuleId);
        t.prompter->answers = {true};
        QStringList shown;
        QLineEdit::EchoMode idEcho = QLineEdit::Normal;
        bool stayedOpen = false;
        onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<TbridgeSettings*>(m);
            QVERIFY(d);
            shown << d->hostEdit()->text() << d->modulePortEdit()->text() << d->servicePortEdit()->text()
                  << d->serviceIdEdit()->text();
            idEcho = d->serviceIdEdit()->echoMode();
            auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            d->hostEdit()->setText("bridge .example");
            d->servicePortEdit()->setText("0");
            ok->click();
            stayedOpen = d->isVisible();
            QCOMPARE(d->hostEdit()->text(), QString("bridge .example"));  // nothing typed is lost
            d->hostEdit()->setText(" 127.0.0.1 ");
            d->servicePortEdit()->setText(QString::number(t.bridge->servicePort()));
            ok->click();
        });
        t.w->action("remoteconnect")->trigger();
        QCOMPARE(t.prompter->askedQuestions,
                 QStringList{T("remote_no_setting").arg("Bridge/Host") + "\n" + T("bridgesettings.ask")});
        QCOMPARE(shown, (QStringList{"", QString::number(t.bridge->modulePort()),
                                     QString::number(t.bridge->servicePort()), kServiceId}));
        QCOMPARE(idEcho, QLineEdit::Password);
        QVERIFY(stayedOpen);
        QCOMPARE(t.prompter->errors.size(), 1);
        QVERIFY(t.prompter->errors[0].contains(T("bridgehost_label") + ": " + T("check.host")));
        QVERIFY(t.prompter->errors[0].contains(T("bridgeserviceport_label") + ": " + T("check.port")));
        QCOMPARE(t.w->settings().bridgeHost, QString("127.0.0.1"));
        QVERIFY(t.remote->dialling() || t.remote->remoteSession());
        QVERIFY(QTest::qWaitFor([&] { return t.w->moduleConnected(); }, 60000));

        const QString file = t.w->settings().userFile();
        {
            QSettings saved(file, QSettings::IniFormat);
            QCOMPARE(saved.value("Bridge/Host").toString(), QString("127.0.0.1"));
            QCOMPARE(saved.value("Bridge/ServiceId").toString(), QString(kServiceId));
        }
        // Group and others (the low byte of Qt's permissions) get nothing.
        auto ownersOnly = [&file] {
            const auto p = QFile::permissions(file);
            return (p & QFileDevice::ReadOwner) && (p & 0x00FF) == 0;
        };
        QVERIFY(ownersOnly());
        QVERIFY(t.w->settings().save());  // the settings written at the end keep the file the user's
        QVERIFY(ownersOnly());
        AppSettings again(file, QString());
        again.load();
        QCOMPARE(again.bridgeHost, QString("127.0.0.1"));
        QCOMPARE(again.bridgeServicePort, int(t.bridge->servicePort()));
        t.w->action("remoteconnect")->trigger();
    }

    // The menu opens them too; answering No where they are missing opens nothing.
    void bridgeSettingsFromTheMenu()
    {
        RemoteWindow t(false);
        auto* menu = t.w->findChild<QMenu*>("Modul1");
        QVERIFY(menu);
        QStringList names;
        for (QAction* a : menu->actions())
            names << a->objectName();
        QCOMPARE(names.indexOf("bridgesettings"), names.indexOf("obiekty") + 1);
        t.service()->idEdit()->setText("ARVX");
        t.service()->sprawdzidClick();
        QCOMPARE(t.prompter->askedQuestions.size(), 1);  // answered No: nothing opens
        QCOMPARE(t.bridge->stats().serviceHandshakes, 0);

        onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<TbridgeSettings*>(m);
            QVERIFY(d);
            d->hostEdit()->setText("127.0.0.1");
            d->serviceIdEdit()->setText("SHORT");
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(d->isVisible());
            d->serviceIdEdit()->setText(kServiceId);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        t.w->action("bridgesettings")->trigger();
        QVERIFY(t.prompter->errors.last().contains(T("bridgeserviceid_label") + ": " +
                                                   QString::fromStdString(trn("check.length", 16))));
        t.service()->sprawdzidClick();
        QCOMPARE(t.bridge->stats().serviceHandshakes, 1);

        // Cancel keeps what was there.
        onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<TbridgeSettings*>(m);
            d->hostEdit()->setText("elsewhere.example");
            d->reject();
        });
        t.w->action("bridgesettings")->trigger();
        QCOMPARE(t.w->settings().bridgeHost, QString("127.0.0.1"));
    }

    void remoteSessionReadsAndEndsWithTheButton()
    {
        RemoteWindow t;
        t.dialIn();
        QVERIFY(t.connectRemote());
        QVERIFY(t.w->comm()->remoteMode());
        QCOMPARE(t.remote->imageIndex(), 9);
        QVERIFY(!t.w->action("open_comm")->isEnabled());
        QVERIFY(t.w->action("module_read")->isEnabled());
        QVERIFY(QTest::qWaitFor([&] {
            return t.w->findChild<QLabel*>("antena1")->isHidden() != t.w->findChild<QLabel*>("antena2")->isHidden();
        }));

        // The client belongs to the connection: service requests wait.
        t.service()->idEdit()->setText("ARVNEW");
        t.service()->DodajIDClick();
        QCOMPARE(t.w->statusPanelText(), T("service_busy"));
        QCOMPARE(t.bridge->stats().serviceHandshakes, 0);

        t.w->module_readClick();
        QVERIFY(QTest::qWaitFor([&] { return t.w->statusPanelText() == T("IDS_133"); }, 60000));
        QCOMPARE(std::memcmp(t.config->image.bytes(), t.module->image().data(), DB_IMAGE_SIZE), 0);

        // The module's USB-only commands are refused through the bridge; the others go.
        const int errors = t.beeps.error;
        for (const char* usbOnly : {"AdvGlassButton3", "modemrestartbutton", "arvelrestart"})
            t.w->findChild<QPushButton*>(usbOnly)->click();
        QCOMPARE(t.beeps.error, errors + 3);
        t.w->findChild<QPushButton*>("AdvGlassButton1")->click();
        QVERIFY(QTest::qWaitFor([&] { return t.module->stats().clockSets == 1; }, 60000));
        QCOMPARE(t.module->stats().pinEntries, 0);
        QCOMPARE(t.module->stats().restarts, 0);

        // The button again ends the connection (without sitting out the whole 15 s).
        QElapsedTimer timer;
        timer.start();
        t.w->action("remoteconnect")->trigger();
        QVERIFY(timer.elapsed() < 14000);
        QVERIFY(!t.w->linkRunning());
        QVERIFY(!t.w->comm()->remoteMode());
        QVERIFY(!t.remote->remoteSession());
        QVERIFY(!t.remote->client().connected());
        QCOMPARE(t.remote->imageIndex(), 3);
        QVERIFY(!t.w->action("module_read")->isEnabled());
        QVERIFY(t.w->action("remoteconnect")->isEnabled());
        QVERIFY(t.w->findChild<QLabel*>("antena1")->isHidden());
        QVERIFY(t.w->findChild<QLabel*>("antena2")->isHidden());
        // Now the service is free again.
        t.service()->sprawdzidClick();
        QCOMPARE(t.bridge->stats().serviceHandshakes, 1);
    }

    // The SMS that makes the module dial in stands above the pages while dialling, with the
    // password the user must type into a phone shown ("Ukryj" hides it); once connected the
    // status receipts go beside the antennas, never over the pages or the last message.
    void smsToSendAndStatusReceiptsCoverNothing()
    {
        RemoteWindow t;
        t.w->resize(1366, 740);
        t.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        auto* user = t.w->findChild<QLineEdit*>("userpassword");
        QVERIFY(user);
        user->setText("5511");
        t.dialIn();
        t.w->boardIdEdit()->setText(kModuleId);
        t.w->action("remoteconnect")->trigger();
        QVERIFY(t.remote->dialling() || t.remote->remoteSession());
        QFrame* bar = t.remote->smsBar();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(t.remote->smsPassword()->text(), QString("5511"));
        QCOMPARE(t.remote->smsPassword()->echoMode(), QLineEdit::Normal);
        QCOMPARE(t.remote->smsPasswordToggle()->text(), T("secret.hide"));
        QVERIFY(bar->findChildren<QLabel*>().size() >= 3);
        // Above the pages: nothing of them lies under it.
        auto* pages = t.w->findChild<QWidget*>("pagescroll");
        QVERIFY(pages);
        const QRect barRect(bar->mapTo(t.w.get(), QPoint()), bar->size());
        const QRect pagesRect(pages->mapTo(t.w.get(), QPoint()), pages->size());
        QVERIFY(!barRect.intersects(pagesRect));
        t.remote->smsPasswordToggle()->click();
        QCOMPARE(t.remote->smsPassword()->echoMode(), QLineEdit::Password);
        QCOMPARE(t.remote->smsPasswordToggle()->text(), T("remotesmsshow"));
        t.remote->smsPasswordToggle()->click();

        QVERIFY(QTest::qWaitFor([&] { return t.w->moduleConnected(); }, 60000));
        QVERIFY(bar->isHidden());  // the module has dialled in: the SMS is no longer needed
        QLabel* receipt = t.remote->statusReceipt();
        QVERIFY(QTest::qWaitFor([&] { return receipt->isVisible(); }, 30000));
        QVERIFY(receipt->text().startsWith(T("IDS_584")));
        t.w->module_readClick();
        QVERIFY(QTest::qWaitFor([&] { return t.w->statusPanelText() == T("IDS_133"); }, 60000));
        // Status after status: the pop-up never shows the receipt, the message stays.
        for (int i = 0; i < 3; ++i) {
            const int polls = t.module->stats().statusRequests;
            QVERIFY(QTest::qWaitFor([&] { return t.module->stats().statusRequests > polls; }, 20000));
            QTest::qWait(20);
            QVERIFY(t.w->popUpText() != T("IDS_584"));
            QCOMPARE(t.w->statusPanelText(), T("IDS_133"));
        }
        t.w->action("remoteconnect")->trigger();
        QVERIFY(receipt->isHidden());
        QVERIFY(bar->isHidden());
    }

    void droppedConnectionLeavesTheWindowAndTheFile()
    {
        RemoteWindow t;
        t.dialIn();
        QVERIFY(t.connectRemote());
        // connectRemote() waits for the window's view of the module. This waits for the link
        // object's own state too, so that the read starts on a finished connection.
        QVERIFY(QTest::qWaitFor([&] { return t.w->comm()->connected(); }, 30000));
        // What the user has: a PIN on the page and a settings file on disk.
        t.w->pinEdit()->setText("4321");
        QString file = t.dir.filePath("kept.tvk");
        QVERIFY(t.w->zapisplik(file, false));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        t.w->module_readClick();
        t.bridge->setDropAfter(6000);  // about half way through the image
        // The connection ends on its own and the window goes back to idle.
        QVERIFY(QTest::qWaitFor([&] { return !t.remote->remoteSession() && !t.w->linkRunning(); }, 60000));
        QCOMPARE(t.bridge->stats().drops, 1);
        // IDS_133 is the text a complete read leaves behind, so a broken read must not show it.
        QVERIFY(t.w->statusPanelText() != T("IDS_133"));
        QCOMPARE(t.w->pinEdit()->text(), QString("4321"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares the bytes on disk with those from before the drop: a failed read must leave the
        // saved file alone.
        QCOMPARE(f.readAll(), before);
        QVERIFY(!t.w->comm()->remoteMode());
        QCOMPARE(t.remote->imageIndex(), 3);
        QVERIFY(t.w->action("remoteconnect")->isEnabled());
    }

    void serviceTabRegistersRemovesChecksAndImports()
    {
        RemoteWindow t;
        ServicePage* s = t.service();
        QVERIFY(s);
        // A fixed day makes the added suffix predictable: 14 December 2025 becomes 251214.
        s->today = [] { return QDate(2025, 12, 14); };

        // A short ID gets the date; the answer OK draws a new link key.
        s->idEdit()->setText("ABC123");
        s->DodajIDClick();
        QCOMPARE(s->idEdit()->text(), QString("ABC123251214"));
        QVERIFY(t.bridge->isRegistered("ABC123251214"));
        QCOMPARE(t.w->statusPanelText(), T("IDS_777"));
        QVERIFY(t.keyEdit()->text() != kKey);
        // The key is random, so only its length and the change from the old one can be checked.
        QCOMPARE(t.keyEdit()->text().size(), 16);
        QVERIFY(QTest::qWaitFor([&] { return t.beeps.info == 1; }, 5000));  // a second later

        // Ten characters still take the date (16 in all); eleven to fifteen cannot and are
        // refused before anything is registered, so that bridge, field and module never differ.
        s->idEdit()->setText("ARVEL12345");
        s->DodajIDClick();
        QCOMPARE(s->idEdit()->text(), QString("ARVEL12345251214"));
        QVERIFY(t.bridge->isRegistered("ARVEL12345251214"));
        // Both counters are taken here so that the refusals below can be measured as differences:
        // no new handshake, and one error beep for each ID.
        const int handshakes = t.bridge->stats().serviceHandshakes;
        const int errorBeeps = t.beeps.error;
        // Lengths 11 and 15. With six date digits they would grow to 17 and 21, over the limit of
        // 16.
        for (const QString id : {"ARVEL123456", "ARVEL0000025121"}) {
            s->idEdit()->setText(id);
            s->DodajIDClick();
            QCOMPARE(s->idEdit()->text(), id);
            QCOMPARE(t.w->statusPanelText(), T("service_id_length").arg(id.size()));
        }
        QCOMPARE(t.bridge->stats().serviceHandshakes, handshakes);
        QCOMPARE(t.beeps.error, errorBeeps + 2);

        // A 16-character ID goes as it is; a second time the service says so.
        s->idEdit()->setText("ARVEL00000251299");
        s->DodajIDClick();
        QCOMPARE(s->idEdit()->text(), QString("ARVEL00000251299"));
        s->DodajIDClick();
        // The service's own answer is appended to the text, so the user sees why the second
        // registration failed.
        QCOMPARE(t.w->statusPanelText(), T("IDS_778") + "ALREADY_REGISTERED");

        s->sprawdzidClick();
        QCOMPARE(t.w->statusPanelText(), T("service_checking") + "ARVEL00000251299" + T("IDS_266") + "OK");
        QCOMPARE(t.w->popUpText(), T("service_check_popup") + "OK");
        s->usunidClick();
        QCOMPARE(t.w->statusPanelText(), T("service_removed") + "ARVEL00000251299");
        s->usunidClick();
        QCOMPARE(t.w->statusPanelText(), T("service_remove_failed"));
        QVERIFY(!t.bridge->isRegistered("ARVEL00000251299"));

        // The import: one request per line, a bad line reported with its number, the rest goes on.
        QFile list(t.dir.filePath("ids.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("ARVIMPORT0000001\r\nBAD ID\r\n\r\nARVIMPORT0000003\r\n");
        list.close();
        // Queues the answer to the file dialog that the button opens.
        t.prompter->openNames << list.fileName();
        const int errorsBefore = t.beeps.error;
        s->findChild<QPushButton*>("fileload")->click();
        QVERIFY(t.bridge->isRegistered("ARVIMPORT0000001"));
        QVERIFY(t.bridge->isRegistered("ARVIMPORT0000003"));
        QStringList lines;
        for (int i = 0; i < s->results()->count(); ++i)
            lines << s->results()->item(i)->text();
        QVERIFY(lines.contains(T("IDS_281") + "ARVIMPORT0000001  0"));
        QVERIFY(lines.contains(T("service_add_failed") + "BAD_DEVICE_ID  1"));
        QVERIFY(lines.contains(T("IDS_281") + "ARVIMPORT0000003  3"));
        // Only the malformed ID beeps; the empty line is no error.
        QCOMPARE(t.beeps.error, errorsBefore + 1);
        QCOMPARE(s->progress()->value(), 100);

        // A file that cannot be read.
        s->importIds(t.dir.filePath("missing.txt"));
        QCOMPARE(t.prompter->errors.last(), T("IDS_268") + "|" + T("IDS_4"));

        // An empty answer line is the service's answer, not a service out of reach.
        t.bridge->setRequestReply("");
        const int errorDialogs = t.prompter->errors.size();
        s->sprawdzidClick();
        // The pop-up holds the fixed text with nothing after it, and no error dialog is added.
        QCOMPARE(t.w->popUpText(), T("service_check_popup"));
        QCOMPARE(t.prompter->errors.size(), errorDialogs);
        t.bridge->setRequestReply(std::nullopt);

        // "Losuj klucz".
        const QString old = t.keyEdit()->text();
        s->findChild<QPushButton*>("generate")->click();
        QVERIFY(t.keyEdit()->text() != old);
        // Sixteen lower-case hexadecimal digits, which is 64 bits.
        QVERIFY(QRegularExpression("^[0-9a-f]{16}$").match(t.keyEdit()->text()).hasMatch());
    }

    // The demo's module hears a key fob now and then, so the key fob window can be tried
    // without hardware; a Plexa demo module names Plexa software.
    void demoHearsAKeyFobAndNamesItsBoardsSoftware()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa, {}, [](ToknoOptions& o) {
            o.demo = true;
            o.demoKeyFobEveryMs = 200;
        });
        Tokno& w = *t.w;
        QVERIFY(connectToDemo(w));
        auto* status = w.findChild<QTableWidget*>("online_status");
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(cellText(status, 9, 0), QString("PlexaLTE/PS emulator"), 10000);
        auto* keyFobs = w.findChild<TkeyFobForm*>();
        QVERIFY(keyFobs);
        keyFobs->toggleShown();
        QTRY_COMPARE_WITH_TIMEOUT(keyFobs->readIdEdit()->text(), QString("123456"), 20000);
    }

    void demoStartsTheBridgeForThisRunOnly()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, -1, {}, [](ToknoOptions& o) { o.demo = true; });
        Tokno& w = *t.w;
        auto* remote = w.findChild<RemoteAccess*>("remoteaccess");
        QVERIFY(remote && remote->demoBridge());
        QCOMPARE(w.settings().bridgeHost, QString("127.0.0.1"));
        QCOMPARE(w.settings().bridgeModulePort, int(remote->demoBridge()->modulePort()));
        QVERIFY(remote->demoBridge()->isRegistered(w.demoModule()->moduleId()));
        // The settings window shows the demo's values and keeps them for this run alone.
        bool demoSaid = false;
        onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<TbridgeSettings*>(m);
            QVERIFY(d);
            demoSaid = !d->findChild<QLabel*>("bridgesettings_demo")->isHidden();
            QCOMPARE(d->modulePortEdit()->text(), QString::number(remote->demoBridge()->modulePort()));
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        w.action("bridgesettings")->trigger();
        QVERIFY(demoSaid);
        QVERIFY(w.settings().save());
        QSettings saved(w.settings().userFile(), QSettings::IniFormat);
        QVERIFY(!saved.contains("Bridge/Host"));
        QVERIFY(!saved.contains("Bridge/ServiceId"));

        // The demo's module dials in once the SMS would have reached it; the manager pairs with it.
        SystemClock dialClock(2000.0);
        remote->setClock(dialClock);
        if (!w.findChild<QLineEdit*>("tcpippassword")) {
            auto* key = new QLineEdit(&w);
            key->setObjectName("tcpippassword");
        }
        w.findChild<QLineEdit*>("tcpippassword")->setText(QString::fromStdString(w.demoModule()->linkKeyText()));
        w.boardIdEdit()->setText(QString::fromStdString(w.demoModule()->moduleId()));
        w.action("remoteconnect")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return w.moduleConnected(); }, 60000));
        QVERIFY(w.comm()->remoteMode());
        QCOMPARE(remote->demoBridge()->stats().pairings, 1);
        w.action("remoteconnect")->trigger();
        QVERIFY(!w.linkRunning());
    }
};

// QTEST_MAIN makes the application object and runs the slots. The class with Q_OBJECT is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(RemoteTest)
#include "remote_test.moc"
