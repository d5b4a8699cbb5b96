// The window against the module emulator on a pseudo-terminal: connect, read,
// edit, write, the unchanged-write question, the board lock while connected,
// status display and closing the connection.
#include "testsupport.h"
#include "ui/translate.h"
#include "storage/settingsfile_io.h"

#include "ui/notifyeditor.h"
#include "emulator/modulesim/modulesim.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "logic/wizard.h"

#include "model/image.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <cstring>

using namespace arvel;
using namespace arvel::testing;

namespace {

using Connected = ConnectedWindow;

std::vector<int> differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<int> d;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            d.push_back(static_cast<int>(i));
    return d;
}

} // namespace

class ToknoLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    // A module whose stored image fails its checksum: the pages show it as read, and a
    // warning says so; a sound image gives none.
    void readOfAnImageThatFailsItsChecksumIsSaid()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        QVERIFY(c.connect());
        QTRY_VERIFY_WITH_TIMEOUT(!cellText(c.w()->onlineStatus(), 0, 0).isEmpty(), 10000);
        auto imageNamed = [](const char* name, bool damaged) {
            Configuration m;
            m.NewConfiguration();
            m.InitDatabaseHeader();
            putUtf8(m.input.inputs[0].name, name);
            m.StructsToDatabase();
            if (damaged)
                m.image.crc ^= 0x0101;  // the stored checksum no longer matches
            return std::vector<uint8_t>(m.image.bytes(), m.image.bytes() + DB_IMAGE_SIZE);
        };
        c.module->setImage(imageNamed("Uszkodzony", true));
        c.w()->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->inputList()->item(0)->text(), QString("I1. Uszkodzony"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->errors.size(), 1, 5000);
        QCOMPARE(c.t->prompter->errors.first(), arvel::T("IDS_4") + "|" + arvel::T("IDS_READ_IMAGE_CRC"));

        c.module->setImage(imageNamed("Zdrowy", false));
        c.w()->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->inputList()->item(0)->text(), QString("I1. Zdrowy"), 20000);
        QCoreApplication::processEvents();
        QCOMPARE(c.t->prompter->errors.size(), 1);
    }

    void readEditOneNameAndWriteSendsThreeBytes()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        int inputOffset = -1;
        QVERIFY(c.connect());
        QVERIFY(c.w()->action("module_read")->isEnabled());
        QCOMPARE(c.w()->firmwareVersionLabel()->text(), QString("Program: 3,1"));  // Polish decimal comma
        QCOMPARE(c.w()->boardIdEdit()->text(), QString("ARVSIM0000000001"));
        QTRY_VERIFY_WITH_TIMEOUT(!cellText(c.w()->onlineStatus(), 0, 0).isEmpty(), 10000);

        // A module's configuration with a name of its own, so that the read must replace the page.
        {
            Configuration m;
            m.NewConfiguration();
            m.InitDatabaseHeader();
            putUtf8(m.input.inputs[0].name, "Brama ź");
            putAnsi(m.input.inputs[0].onViolation.text, "Brama z (1)");
            m.opt.phoneRows = 7;  // as the manager writes it
            for (auto& t : m.timr.timers)
                std::memset(t.rows, 0, sizeof t.rows);  // an off timer is written without its rows
            // The logic records as the manager writes them for an empty wizard.
            arvel::logic::LogicWizard wizard{arvel::logic::WordLists{}};
            wizard.initLogic(m.logBin);
            wizard.storeLogic(m);
            m.StructsToDatabase();
            for (const auto& l : m.image.labels)
                if (std::string(l.name) == "INPUT")
                    inputOffset = l.offset;
            c.module->setImage(std::vector<uint8_t>(m.image.bytes(), m.image.bytes() + DB_IMAGE_SIZE));
        }
        // An edit not yet saved: the read asks first, and Cancel reads nothing.
        c.w()->notesMemo()->setPlainText("do zapisania");
        c.t->prompter->saveAnswers = {SaveAnswer::Cancel};
        c.w()->action("module_read")->trigger();
        QCOMPARE(c.t->prompter->savePrompts.size(), 1);
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.w()->inputList()->item(0)->text(), QString("I1. Wejście 1"));
        c.w()->notesMemo()->clear();
        c.w()->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->inputList()->item(0)->text(), QString("I1. Brama ź"), 20000);
        QCOMPARE(c.t->prompter->savePrompts.size(), 1);  // back as it was: no question
        QVERIFY(c.w()->askFileName);

        const std::vector<uint8_t> before = c.module->image();
        c.w()->showPage("wejsciapage");
        c.w()->ShowInput(0);
        // ź and ż differ in one byte and both send as z: one byte of the image changes.
        QVERIFY(typeIntoCell(c.w()->inputGrid(), 0, 0, "Brama ż"));
        QCOMPARE(c.w()->inputViolation()->messageText(), QString("Brama z (1)"));
        const int diffWrites = c.module->stats().diffWrites;
        // The write lists the one change against what the module holds, and asks.
        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().diffWrites, diffWrites + 1, 20000);
        QCOMPARE(c.t->prompter->askedQuestions.size(), 1);
        QVERIFY2(c.t->prompter->askedQuestions.last().contains("Wejścia › Wejście 1 › Nazwa: "),
                 qPrintable(c.t->prompter->askedQuestions.last()));
        QTRY_VERIFY_WITH_TIMEOUT(c.t->beeps.info >= 1 && c.w()->statusPanelText().contains(
                                     arvel::T("IDS_573")), 20000);
        const std::vector<uint8_t> after = c.module->image();
        // One byte of the data area changed: the list sent was one 3-byte entry.
        std::vector<int> d;
        for (int i : differingBytes(before, after))
            if (i >= int(DB_DATA_START) && i < int(DB_DATA_START + DB_DATA_SIZE))
                d.push_back(i);
        QCOMPARE(d.size(), size_t(1));
        QCOMPARE(d[0], int(DB_DATA_START) + inputOffset + 7);  // the second byte of ź
        QCOMPARE(c.module->stats().wholeWrites, 0);
        QCOMPARE(c.module->stats().diffRejected, 0);

        // Writing again without an edit asks first; No sends nothing.
        const int questions = c.t->prompter->askedQuestions.size();
        c.t->prompter->answers = {false};
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), questions + 1, 20000);
        QVERIFY(c.t->prompter->askedQuestions.last().startsWith(arvel::T("IDS_559")));
        QTest::qWait(500);
        QCOMPARE(c.module->stats().diffWrites, diffWrites + 1);
        QCOMPARE(c.module->stats().wholeWrites, 0);
    }

    // A write puts the edit into the module, not into the window's file: the title marks
    // the file as lacking it, and closing asks (naming the file) until it is saved.
    void aWrittenEditIsStillMissingFromTheFile()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c(ConnectedWindow::emptyModule(2), 0, [](ToknoOptions& o) { o.askOnClose = true; });
        Tokno* w = c.w();
        const QString path = c.dir.filePath("obiekt.tvk");
        c.t->prompter->saveNames << path;
        w->action("Za1")->trigger();
        QVERIFY(c.connect());
        w->showPage("wejsciapage");
        w->ShowInput(0);
        QVERIFY(typeIntoCell(w->inputGrid(), 0, 0, "Brama"));
        w->inputGrid()->closeCellEditor();
        const int writes = c.module->stats().wholeWrites + c.module->stats().diffWrites;
        c.t->prompter->answers = {true};  // the list of changes
        w->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(c.module->stats().wholeWrites + c.module->stats().diffWrites == writes + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(w->statusPanelText().contains(arvel::T("IDS_573")), 20000);
        w->refreshModifiedMark();
        QVERIFY2(w->windowTitle().startsWith("obiekt.tvk[*]"), qPrintable(w->windowTitle()));
        QVERIFY(w->isWindowModified());

        c.t->prompter->saveAnswers = {SaveAnswer::Cancel};
        QVERIFY(!w->close());
        QCOMPARE(c.t->prompter->savePrompts, QStringList{arvel::T("IDS_UNSAVED_FILE").arg("obiekt.tvk")});
        c.t->prompter->saveAnswers = {SaveAnswer::Save};
        QVERIFY(w->close());
        Configuration saved;
        QVERIFY(loadSettingsFile(saved, path.toStdString(), std::nullopt, w->settings().settingsFileKey()).ok);
        QCOMPARE(QString::fromStdString(fieldUtf8(saved.input.inputs[0].name)), QString("Brama"));
    }

    // Without a file the module is where the edit is kept: written, nothing is unsaved.
    void aWriteWithoutAFileLeavesNothingUnsaved()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        Tokno* w = c.w();
        QVERIFY(c.connect());
        w->ShowInput(0);
        QVERIFY(typeIntoCell(w->inputGrid(), 0, 0, "Brama"));
        w->inputGrid()->closeCellEditor();
        c.t->prompter->answers = {true};
        w->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w->statusPanelText().contains(arvel::T("IDS_573")), 20000);
        QCoreApplication::processEvents();
        QVERIFY(!w->hasUnsavedChanges());
    }

    // F5 reads the module, as the menu item does.
    void f5ReadsTheModule()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        QVERIFY(c.connect());
        c.w()->show();
        QApplication::setActiveWindow(c.w());
        QVERIFY(QTest::qWaitForWindowActive(c.w()));
        const int reads = c.module->stats().reads;
        QTest::keyClick(c.w(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().reads, reads + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->statusPanelText(), arvel::T("IDS_133"), 20000);
    }

    void boardTypeIsLockedToTheConnectedModule()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c(2);
        QVERIFY(c.connect());
        QCOMPARE(c.w()->boardType(), 0);
        c.w()->action("PlexaGSM1")->trigger();
        QCOMPARE(c.w()->boardType(), 0);
        // Refused with the reason, not silently.
        QCOMPARE(c.w()->statusPanelText(), arvel::T("IDS_NEW_OTHER_BOARD").arg("PlexaLTE/PS", "ArvelLTE/PS"));
        QCOMPARE(c.t->beeps.error, 1);
        // A settings file of the other board is refused while connected.
        Configuration plexa;
        plexa.boardType = BoardPlexa;
        plexa.NewConfiguration();
        plexa.InitDatabaseHeader();
        const QString path = c.dir.filePath("plexa.tvk");
        QVERIFY(saveSettingsFile(plexa, path.toStdString()).ok);
        c.t->prompter->openNames << path;
        c.w()->action("Wczytaj1")->trigger();
        QCOMPARE(c.w()->boardType(), 0);
        QCOMPARE(c.t->prompter->errors.size(), 1);
    }

    void statusIsShownAndOutputsAreSwitched()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        QVERIFY(c.connect());
        QTRY_VERIFY_WITH_TIMEOUT(!cellText(c.w()->onlineStatus(), 10, 0).isEmpty(), 10000);
        QCOMPARE(cellText(c.w()->onlineStatus(), 8, 0), QString("EG915U"));
        QVERIFY(c.w()->activityBar()->isVisible() || !c.w()->isVisible());
        QCOMPARE(c.module->outputs() & 0x04, 0);
        // "Włącz" of output 3.
        emit c.w()->onlineOutputs()->cellClicked(2, 3);
        QTRY_VERIFY_WITH_TIMEOUT(c.module->outputs() & 0x04, 10000);

        c.w()->netMonitorMemo()->setPlainText("linia 1\nlinia 2");
        const QString path = c.dir.filePath("netmonitor.txt");
        QVERIFY(c.w()->saveNetMonitor(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("linia 1\nlinia 2\n"));

        // Closing the connection restarts the module and leaves the buttons off.
        c.w()->action("open_comm")->trigger();
        QVERIFY(!c.w()->linkRunning());
        QVERIFY(!c.w()->action("module_read")->isEnabled());
        QCOMPARE(c.w()->statusPanelText(), arvel::T("IDS_520"));
    }

    // Service buttons clicked one after another while the status is polled: every click
    // reaches the module. A click that finds the queue full is said, not lost unseen.
    void serviceCommandsAllGoOutAndAFullQueueIsSaid()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        SystemClock linkClock{5.0};
        sim::ModuleSimOptions o = Connected::emptyModule(2);
        o.clock = &linkClock;
        Connected c(o, BoardArvel, [&linkClock](ToknoOptions& t) { t.linkClock = &linkClock; });
        QVERIFY(c.connect());
        auto* clock = c.w()->findChild<QPushButton*>("AdvGlassButton1");
        auto* pin = c.w()->findChild<QPushButton*>("AdvGlassButton3");
        QVERIFY(clock && pin);
        for (int i = 0; i < 10; ++i) {
            clock->click();
            QTest::qWait(120);  // 0.6 s of the link's time
        }
        pin->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().pinEntries, 1, 20000);
        QCOMPARE(c.module->stats().clockSets, 10);
        QCOMPARE(c.w()->failureText(), QString());

        // A module that answers slowly: clicks pile up until the queue is full.
        c.module->setSlowMs(3000);
        const int before = c.module->stats().clockSets;
        for (int i = 0; i < 12; ++i)
            clock->click();
        QVERIFY2(c.w()->failureText().contains(T("IDS_QUEUE_FULL")), qPrintable(c.w()->failureText()));
        c.module->setSlowMs(0);
        // What the queue took goes out.
        QTRY_VERIFY_WITH_TIMEOUT(c.module->stats().clockSets >= before + 9, 30000);
    }

    // "Przywróć fabryczne kody" asks first; "Nie" sends nothing, "Tak" resets the module's
    // access codes: a read then takes the factory password, not the one before.
    void resettingTheCodesAsksAndTheModuleTakesTheFactoryCodes()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        sim::ModuleSimOptions o = Connected::emptyModule(2);
        Configuration site;
        site.NewConfiguration();
        putAnsi(site.comm.commPassword, "111111");
        putAnsi(site.comm.userPassword, "4321");
        putAnsi(site.smtp.server, "smtp.klient.pl");
        site.InitDatabaseHeader();
        site.StructsToDatabase();
        o.password = "111111";
        Connected c(o, BoardArvel);
        c.module->setImage(std::vector<uint8_t>(site.image.bytes(), site.image.bytes() + DB_IMAGE_SIZE));
        QVERIFY(c.connect());
        auto* reset = c.w()->findChild<QPushButton*>("resetcodes");
        QVERIFY(reset && reset->isEnabled());

        c.t->prompter->answers = {false};
        reset->click();
        QCOMPARE(c.t->prompter->askedQuestions.value(0), T("IDS_425"));
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().codeResets, 0);

        c.t->prompter->answers = {true};
        reset->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().codeResets, 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->statusPanelText(), T("IDS_CODES_RESET"), 20000);
        // What the module holds now: the factory codes, everything else as it was.
        Configuration held;
        std::memcpy(held.image.bytes(), c.module->image().data(), DB_IMAGE_SIZE);
        QVERIFY(ImageCrcValid(held.image));
        QVERIFY(held.DatabaseToStructs());
        QCOMPARE(QString::fromStdString(fieldAnsi(held.comm.commPassword)), QString("583920"));
        QCOMPARE(QString::fromStdString(fieldAnsi(held.comm.userPassword)), QString("7294"));
        QCOMPARE(QString::fromStdString(fieldAnsi(held.smtp.server)), QString("smtp.klient.pl"));
        QCOMPARE(std::memcmp(&held.input, &site.input, sizeof(InputStruct)), 0);
        // The old password is refused now, the factory one reads.
        auto* password = c.w()->findChild<QLineEdit*>("commpassword");
        QVERIFY(password);
        password->setText("111111");
        c.w()->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().readsRefused, 1, 20000);
        password->setText("583920");
        c.w()->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().reads, 1, 20000);
    }

    void closingTheWindowEndsTheConnection()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c;
        QVERIFY(c.connect());
        QVERIFY(c.w()->close());
        QVERIFY(!c.w()->linkRunning());
        QCOMPARE(c.module->stats().lastCommand, CMD_CLOSE);
        QSettings s(c.dir.filePath("user/config.ini"), QSettings::IniFormat);
        QCOMPARE(s.value("ID/HARDID").toInt(), 0);
    }

    void unknownModuleEndsOnlyTheConnection()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        Connected c(7);  // an identity byte no board type answers to
        c.w()->show();
        putUtf8(c.t->config->input.inputs[0].name, "Niezapisane");
        c.w()->findModulePortTick();
        QVERIFY(c.w()->action("open_comm")->isEnabled());
        c.w()->action("open_comm")->trigger();
        QVERIFY(QTest::qWaitFor([&c] { return !c.w()->linkRunning(); }, 20000));
        QTest::qWait(50);  // anything queued after the end has run
        QVERIFY(c.w()->isVisible());
        QVERIFY(!c.w()->moduleConnected());
        QCOMPARE(QString::fromStdString(fieldUtf8(c.t->config->input.inputs[0].name)), QString("Niezapisane"));
    }

    // A module of a newer configuration layout than this program's: the connection goes
    // on, and a box says which version of the program it needs.
    void aModuleOfANewerLayoutSaysTheVersionItNeeds()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        auto o = Connected::emptyModule(2);
        o.structVersion = DB_STRUCT_VERSION + 1;
        Connected c(o, 0);
        QVERIFY(c.connect());
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->errors.size(), 1, 5000);
        QCOMPARE(c.t->prompter->errors.first(),
                 T("IDS_557") + "|Wymagana jest wyższa wersja programu ArvelGSMManager v" +
                     QLocale().toString((DB_STRUCT_VERSION + 1) / 10.0, 'f', 1));
        QVERIFY(c.w()->moduleConnected());
    }

    // "USB" off restarts the demo's module, which comes back on a new pseudo-terminal; the
    // one it had may meanwhile belong to another program (here another module, a Plexa
    // one). The window reconnects to its own module, through the link that follows it.
    void demoReconnectsToItsOwnModuleAfterARestart()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel, {}, [](ToknoOptions& o) {
            o.demo = true;
            o.demoKeyFobEveryMs = 0;
        });
        Tokno& w = *t.w;
        sim::ModuleSimulator* demo = w.demoModule();
        QVERIFY(demo);
        QVERIFY(connectToDemo(w));
        const std::string firstTerminal = demo->slavePath();
        w.opencomm();  // off: the module restarts and its terminal goes away for a while
        QVERIFY(!w.linkRunning());
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(QString::fromStdString(firstTerminal)); }, 10000));

        // Another program takes the terminal that was the module's.
        std::vector<std::unique_ptr<sim::ModuleSimulator>> others;
        sim::ModuleSimulator* stranger = nullptr;
        for (int i = 0; i < 64 && !stranger; ++i) {
            sim::ModuleSimOptions o;
            o.boardByte = 3;
            o.moduleId = "PLEXA00000000009";
            others.push_back(std::make_unique<sim::ModuleSimulator>(o));
            QVERIFY(!others.back()->start().empty());
            if (others.back()->slavePath() == firstTerminal)
                stranger = others.back().get();
        }
        QVERIFY2(stranger, "the freed pseudo-terminal was not handed out again");
        for (auto& o : others)
            if (o.get() != stranger)
                o->stop();

        // The module is back, elsewhere; the window finds it and only it.
        QVERIFY(QTest::qWaitFor([&] { return demo->stats().restarts == 1 && demo->slavePath() != firstTerminal; }, 20000));
        QVERIFY(connectToDemo(w));
        QCOMPARE(w.boardType(), int(BoardArvel));
        QCOMPARE(w.boardIdEdit()->text(), QString("ARVSIM0000000001"));
        QCOMPARE(stranger->stats().identifies, 0);
        w.opencomm();
        stranger->stop();
    }

    void noModulePortMeansNoConnection()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", dir.filePath("no-such-tty"));
        }
        TestWindow t(dir);
        t->findModulePortTick();
        QVERIFY(!t->action("open_comm")->isEnabled());
        t->action("OtwarcieportuCOM1")->trigger();
        QCOMPARE(t.beeps.error, 1);
        QVERIFY(!t->linkRunning());
    }
};

QTEST_MAIN(ToknoLinkTest)
#include "tokno_link_test.moc"
