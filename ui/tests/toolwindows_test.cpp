// The key fob window, the virtual SMS window and the voice-message buttons: the
// status-record cases of the key fob window on the window alone, and the parts
// that talk to a module against the module emulator on a pseudo-terminal.
#include "testsupport.h"

#include "ui/rowbuttons.h"
#include "ui/translate.h"
#include "ui/windows/keyfobform.h"
#include "ui/windows/virtualsms.h"
#include "ui/windows/voicemessages.h"

#include "translation/translations.h"
#include "emulator/modulesim/modulesim.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "link/status.h"
#include "tools/tests/wavtone.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <cstring>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Checks the tool windows through their widgets and public methods, with two kinds of test. The
// offline ones build a TestWindow in a temporary directory and hand made-up status records to the
// window's status hooks. The connected ones talk to the emulated module and poll with a timeout,
// because its answers arrive later. Prompts take answers and file names queued beforehand, so a
// test fills those lists before the action and compares questions, errors and beep counts after
// it.
StatusRecord keyFobRecord(uint32_t id, bool learning = false)
{
    StatusRecord s{};
    s.keyFobId = id;
    s.keyFobButtons[0] = 1;
    std::strcpy(s.keyFobText, "pilot");
    // Gives 0x20 for a plain record and 0x60 with learning; 0x40 alone, as in the five-records
    // test, reports learning mode without a key fob.
    s.flags68 = static_cast<uint8_t>(0x20 | (learning ? 0x40 : 0));
    return s;
}

// What the link does with every status record.
void deliver(Tokno& w, StatusRecord s)
{
    // The record is taken by value, so a hook that clears fields in it touches this copy only and
    // the caller can deliver the same record again.
    for (auto& hook : w.statusHooks)
        hook(s);
}

TkeyFobForm* keyFobWindow(Tokno& w) { return w.findChild<TkeyFobForm*>(); }

// Another page owns these fields; a stand-in is made only where that page is not in the tree.
QLineEdit* field(Tokno& w, const char* name)
{
    if (auto* e = w.findChild<QLineEdit*>(name))
        return e;
    auto* e = new QLineEdit(&w);
    // The name makes a second call with the same name find this edit instead of creating another;
    // the window owns it as its parent.
    e->setObjectName(name);
    e->hide();
    return e;
}

void fillArvelKeyFobs(Tokno& w, const QStringList& cells)
{
    for (int r = 0; r < 8; ++r) {
        setCellText(w.arvelPhones(), r, 0, QString("User %1").arg(r + 1));
        // Rows past the end of the list are emptied, so three cells leave rows 4 to 8 free.
        setCellText(w.arvelPhones(), r, 3, r < cells.size() ? cells[r] : QString());
    }
}

// A window on its own, without a module.
struct Offline {
    // Declared before the window so that it is destroyed after it: the directory still exists
    // while the window closes.
    QTemporaryDir dir;
    std::unique_ptr<TestWindow> t;
    explicit Offline(int board = 0)
    {
        // Must come before the window is built: Tokno's constructor loads the SMS centres, and a
        // missing file ends in an error prompt.
        writeSmsCenters(dir);
        t = std::make_unique<TestWindow>(dir, board);
    }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The file is flushed and closed when f goes out of scope, so the caller gets a path to
    // complete contents.
    return f.fileName();
}

QByteArray amr(int size)
{
    QByteArray b(size, '\x3c');
    b.replace(0, 6, "#!AMR\n");
    // Cuts back sizes below six, where the replacement above makes the array longer than asked.
    // amr(7) is the six-byte header and one filler byte.
    return b.left(size);
}

} // namespace

// QtTest runs the private slots as tests, except init() and the slot ending in _data, which
// supplies the rows for the test of the same name.
class ToolWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the switch to English in the menu test does not
    // carry over.
    void init() { setLanguage(LangPolish); }

    void keyFobRecordIsShownOnceWhetherTheWindowIsShownOrNot()
    {
        Offline o;
        TestWindow& t = *o.t;
        TkeyFobForm* k = keyFobWindow(*t.w);
        QVERIFY(k && !k->isVisible());

        StatusRecord s{};
        const uint8_t id[4] = {0x56, 0x34, 0x12, 0x00};
        // Written by offset rather than through keyFobId, which also pins the field's place and
        // byte order: 56 34 12 00 read as little-endian is 0x00123456, shown as "123456".
        std::memcpy(reinterpret_cast<uint8_t*>(&s) + 81, id, 4);
        s.keyFobButtons[0] = 1;
        std::strcpy(s.keyFobText, "pilot");
        s.flags68 = 0x20;
        // Called directly, not through deliver(), because the second call below depends on what
        // Online() did to this very record.
        k->Online(s);
        QCOMPARE(k->readIdEdit()->text(), QString("123456"));
        QVERIFY(k->readIdFresh());
        QCOMPARE(t->popUpText(), T("TkeyFobForm.IDS_0") + "123456 pilot");
        QCOMPARE(k->buttonLamp(0)->colour(), QColor(255, 0, 0));
        QCOMPARE(k->statusPanel(0), T("TkeyFobForm.IDS_4"));

        // The record itself no longer carries the identifier: handed over again, nothing new.
        k->Online(s);
        // The history still holds a single line, so the second call added no entry.
        QCOMPARE(k->historyMemo()->toPlainText(), QString("123456"));
        QVERIFY(!k->readIdFresh());
        QCOMPARE(k->buttonLamp(0)->colour(), QColor(0, 0, 255));
    }

    void keyFobOwnerIsFoundInTheList()
    {
        Offline o;
        TestWindow& t = *o.t;
        fillArvelKeyFobs(*t.w, {"111111", "", "123456"});
        TkeyFobForm* k = keyFobWindow(*t.w);
        // The window has to be visible here; while it is hidden, the same kind of record raises a
        // pop-up instead.
        k->toggleShown();
        deliver(*t.w, keyFobRecord(0x123456));
        // The form counts rows from 1 and the table from 0: the third cell holds 123456, so the
        // form says 3 and the table 2.
        QCOMPARE(k->currentRow(), 3);
        QCOMPARE(k->nameEdit()->text(), QString("User 3"));
        QCOMPARE(k->idEdit()->text(), QString("123456"));
        QCOMPARE(t->arvelPhones()->currentRow(), 2);
        QVERIFY(t->popUpText().isEmpty());  // shown in the window, no pop-up
        QVERIFY(t.prompter->askedQuestions.isEmpty());
    }

    void keyFobLearningOffersTheFreeRow_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("yes");
        // Holds the text key and, after a colon, the row number put in for %i: "IDS_2:3" is text
        // IDS_2 naming row 3, while "IDS_1" carries no number.
        QTest::addColumn<QString>("question");  // "" none asked
        QTest::addColumn<int>("row");           // row that gets the key fob, 0 none
        const QStringList full = {"A00001", "A00002", "A00003", "A00004", "A00005", "A00006", "A00007", "A00008"};
        // Row 3 is not empty, yet it is the one offered: "12 345" with a blank inside does not
        // count as a taken identifier.
        QTest::newRow("Arvel row with a blank") << 0 << QStringList{"A00001", "A00002", "12 345"} << true
                                                << "IDS_2:3" << 3;
        QTest::newRow("Arvel answered No") << 0 << QStringList{"A00001", ""} << false << "IDS_2:2" << 0;
        // All eight Arvel rows are taken and that table does not grow, so nothing is asked and the
        // queued answer stays unused.
        QTest::newRow("Arvel list full") << 0 << full << true << "" << 0;
        // Unlike Arvel, the Plexa table can grow: with two rows taken, the key fob lands in a new
        // row 3.
        QTest::newRow("Plexa list full: appended") << 1 << QStringList{"A00001", "A00002"} << true << "IDS_1"
                                                   << 3;
        QTest::newRow("Plexa free row") << 1 << QStringList{"A00001", ""} << true << "IDS_2:2" << 2;
    }
    void keyFobLearningOffersTheFreeRow()
    {
        QFETCH(int, board);
        QFETCH(QStringList, cells);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(int, row);
        Offline o(board);
        TestWindow& t = *o.t;
        QTableWidget* grid = board ? t->plexaPhones() : t->arvelPhones();
        const int keyColumn = board ? 4 : 3;
        if (board) {
            // The loop ends only because plus() on the last row adds one; a table with more rows
            // than cells would leave free rows and change the expected question.
            while (t->plexaRowCount() < cells.size())
                t->plexaRowButtons()->plus(t->plexaRowCount() - 1);
            for (int r = 0; r < cells.size(); ++r)
                setCellText(grid, r, keyColumn, cells[r]);
        } else {
            fillArvelKeyFobs(*t.w, cells);
        }
        // Taken after the table is filled, so only a row added by learning shows up as a
        // difference at the end.
        const int rowsBefore = grid->rowCount();
        TkeyFobForm* k = keyFobWindow(*t.w);
        // The box is disabled without a module, and click() does nothing on a disabled button;
        // setChecked() still works.
        k->learningBox()->setChecked(true);
        // Queued before the delivery because the question is asked while the record is being
        // handled.
        t.prompter->answers.push_back(yes);

        deliver(*t.w, keyFobRecord(0xABCDEF, true));
        QCOMPARE(k->readIdEdit()->text(), QString("ABCDEF"));
        if (question.isEmpty()) {
            QVERIFY(t.prompter->askedQuestions.isEmpty());
        } else {
            QCOMPARE(t.prompter->askedQuestions.size(), 1);
            const QStringList q = question.split(':');
            QString expected = T("TkeyFobForm." + q[0]).replace("%s", "ABCDEF");
            if (q.size() > 1)
                expected.replace("%i", q[1]);
            QCOMPARE(t.prompter->askedQuestions[0], expected);
        }
        // Goes through the whole table, so a second copy in another row also fails. With row 0 no
        // index matches, and every cell must differ from ABCDEF.
        for (int r = 0; r < grid->rowCount(); ++r) {
            const bool stored = cellText(grid, r, keyColumn) == "ABCDEF";
            QCOMPARE(stored, r + 1 == row);
        }
        // With two rows before, row 3 expects three afterwards, while row 2 expects still two.
        QCOMPARE(grid->rowCount(), rowsBefore + (row > rowsBefore ? 1 : 0));
        if (row)
            QCOMPARE(k->currentRow(), row);
    }

    void keyFobCopyKeepsIdentifiersUnique()
    {
        Offline o;
        TestWindow& t = *o.t;
        fillArvelKeyFobs(*t.w, {"123456", "", ""});
        TkeyFobForm* k = keyFobWindow(*t.w);

        k->copyReadId();  // nothing heard yet: nothing to write
        QCOMPARE(t.beeps.error, 1);
        QCOMPARE(cellText(t->arvelPhones(), 0, 3), QString("123456"));

        deliver(*t.w, keyFobRecord(0x123456));  // owner found: row 1
        k->GridToForm(2);
        k->copyReadId();
        // Row 2 is refused because row 1 already holds 123456: a message, one more error beep, and
        // the cell stays empty.
        QCOMPARE(t->popUpText(), T("TkeyFobForm.IDS_7"));
        QCOMPARE(t.beeps.error, 2);
        QCOMPARE(cellText(t->arvelPhones(), 1, 3), QString());

        deliver(*t.w, keyFobRecord(0x0A0B0C));
        k->GridToForm(2);
        k->copyReadId();
        // The leading zero is kept: 0x0A0B0C is written as six digits, not as "A0B0C".
        QCOMPARE(cellText(t->arvelPhones(), 1, 3), QString("0A0B0C"));
        QCOMPARE(k->idEdit()->text(), QString("0A0B0C"));

        k->previousRow();
        QCOMPARE(k->nameEdit()->text(), QString("User 1"));
        k->previousRow();
        QCOMPARE(k->currentRow(), 1);
        // Ten steps from row 1 would pass the end; the form stops at row 8, just as previousRow()
        // stopped at row 1.
        for (int i = 0; i < 10; ++i)
            k->nextRow();
        QCOMPARE(k->currentRow(), 8);
    }

    void menuItemsAndButtonsOpenTheWindows()
    {
        Offline o;
        TestWindow& t = *o.t;
        TkeyFobForm* k = keyFobWindow(*t.w);
        QAction* e1 = t->action("E1");
        QVERIFY(e1->isEnabled());
        e1->trigger();
        QVERIFY(k->isVisible());
        e1->trigger();
        QVERIFY(!k->isVisible());
        t->findChild<QPushButton*>("keyfobbutton_arvel")->click();
        QVERIFY(k->isVisible());
        QCOMPARE(k->windowTitle(), QString("Dodawanie pilotów"));

        auto* sms = t->findChild<Tvirtualsms*>();
        QVERIFY(t->action("smssender")->isEnabled());
        t->action("smssender")->trigger();
        QVERIFY(sms->isVisible());
        // Closed first, so that the visible window below proves the button opened it and not the
        // menu item.
        sms->close();
        t->findChild<QPushButton*>("smsemulation")->click();
        QVERIFY(sms->isVisible());
        // No module: nothing in the window sends.
        QVERIFY(!sms->input()->isEnabled());
        QVERIFY(!t->findChild<QPushButton*>("smssend")->isEnabled());
        QVERIFY(!t->findChild<QPushButton*>("amrbutton1")->isEnabled());
        QVERIFY(!k->learningBox()->isEnabled());

        t->setLanguageId(LangEnglish);
        QCOMPARE(sms->windowTitle(), QString("SMS control"));
        QCOMPARE(t->findChild<QGroupBox*>("amrgroup")->title(), QString("Voice messages"));
    }

    void virtualSmsTextsFromTheAccessAndUssdCodes()
    {
        Offline o;
        TestWindow& t = *o.t;
        auto* sms = t->findChild<Tvirtualsms*>();
        field(*t.w, "userpassword")->setText("5555");
        QLineEdit* ussd = field(*t.w, "ussdcode");

        const int stan = sms->commands()->findText("stan");
        sms->commands()->setCurrentIndex(stan);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it itself.
        emit sms->commands()->activated(stan);
        QCOMPARE(sms->input()->text(), QString("5555 stan "));

        ussd->setText("*101#");
        sms->prepaidClick();
        // The earlier "5555 stan " is replaced, not extended.
        QCOMPARE(sms->input()->text(), QString("5555 doladuj*101#"));

        ussd->clear();
        sms->input()->clear();
        // Compared as a difference, so beeps from earlier steps do not matter.
        const int errors = t.beeps.error;
        sms->prepaidClick();
        QCOMPARE(sms->replies()->toPlainText(), T("IDS_1000"));
        QCOMPARE(t.beeps.error, errors + 1);
        QVERIFY(sms->input()->text().isEmpty());
    }

    void virtualSmsGoesToTheModuleAndShowsItsAnswer()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        auto* sms = c.w()->findChild<Tvirtualsms*>();
        QVERIFY(sms->input()->isEnabled());
        field(*c.w(), "userpassword")->setText("7294");  // the emulator's stored user password
        field(*c.w(), "ussdcode")->setText("*101#");

        sms->open();
        sms->input()->setText("7294 stan");
        QTest::keyClick(sms->input(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(sms->replies()->toPlainText().startsWith("Stan: czuwanie wyl"), 20000);

        // Arming: the box is emptied first, then the module's answer.
        c.w()->findChild<QPushButton*>("smsarm")->click();
        QCOMPARE(sms->input()->text(), QString("7294 zal"));
        QTRY_COMPARE_WITH_TIMEOUT(sms->replies()->toPlainText(), QString("Czuwanie zalaczone"), 20000);

        c.w()->findChild<QPushButton*>("smsprepaid")->click();
        QTRY_VERIFY_WITH_TIMEOUT(sms->replies()->toPlainText().startsWith("USSD *101#: Stan konta"), 20000);
    }

    void keyFobLearningModeFollowsTheModule()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        TkeyFobForm* k = keyFobWindow(*c.w());
        QVERIFY(k->learningBox()->isEnabled());
        k->toggleShown();

        k->learningBox()->click();
        QCOMPARE(c.w()->popUpText(), T("TkeyFobForm.IDS_8"));
        QTRY_COMPARE_WITH_TIMEOUT(k->statusPanel(1), T("TkeyFobForm.IDS_6"), 20000);

        // A marker text to show that no new pop-up replaces it. The pop-up hides after two
        // seconds, so the comparison must come before the next wait.
        c.w()->ShowPopUp("-");
        k->learningBox()->click();
        QVERIFY(!k->learningBox()->isChecked());
        QCOMPARE(c.w()->popUpText(), QString("-"));  // switching off shows nothing
        QTRY_VERIFY_WITH_TIMEOUT(k->statusPanel(1).isEmpty(), 20000);

        // A key fob heard by the module in learning mode, with a free row: offered and stored.
        k->learningBox()->click();
        QTRY_COMPARE_WITH_TIMEOUT(k->statusPanel(1), T("TkeyFobForm.IDS_6"), 20000);
        // Must be queued before the key is pressed, since the question comes up during the wait
        // below.
        c.t->prompter->answers.push_back(true);
        c.module->pressKeyFob(0x00C0FFEE, 0x02, true);
        QTRY_COMPARE_WITH_TIMEOUT(cellText(c.w()->arvelPhones(), 0, 3), QString("C0FFEE"), 20000);
        QCOMPARE(k->batteryLamp()->colour(), QColor(255, 140, 0));
        QCOMPARE(k->historyMemo()->toPlainText(), QString("C0FFEE"));
    }

    void keyFobLearningBoxFollowsTheModuleAfterFiveRecords()
    {
        Offline o;
        TestWindow& t = *o.t;
        TkeyFobForm* k = keyFobWindow(*t.w);
        StatusRecord learning{};
        learning.flags68 = 0x40;
        for (int i = 0; i < 5; ++i)
            deliver(*t.w, learning);
        // The status panel already reports learning after five records, but the box changes only
        // with the sixth.
        QVERIFY(!k->learningBox()->isChecked());
        QCOMPARE(k->statusPanel(1), T("TkeyFobForm.IDS_6"));
        QCOMPARE(k->statusPanel(0), T("TkeyFobForm.IDS_5"));
        deliver(*t.w, learning);
        QVERIFY(k->learningBox()->isChecked());
    }

    void voiceMessagesGoToTheModem()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        auto* voice = c.w()->findChild<VoiceMessagesGroup*>();
        QTemporaryDir data;
        voice->dataDir = data.path();
        ScriptedPrompter& p = *c.t->prompter;

        c.module->setModemReady(false);
        // The window learns the modem state from the module, so the click has to wait until the
        // change has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!voice->modemReady(), 20000);
        // The refused click below opens no dialog and leaves this name in the list; the next click
        // on button 3 uses it, so none is added there.
        p.openNames << writeFile(c.dir, "hello.amr", amr(7));
        const int errors = c.t->beeps.error;
        voice->slotButton(3)->click();
        QCOMPARE(c.w()->popUpText(), T("IDS_305"));
        QCOMPARE(c.t->beeps.error, errors + 1);
        QCOMPARE(p.openNames.size(), 1);  // no dialog

        c.module->setModemReady(true);
        QTRY_VERIFY_WITH_TIMEOUT(voice->modemReady(), 20000);
        // Commands the user queued just before still run: the upload queues behind them.
        const int clockSets = c.module->stats().clockSets;
        for (int i = 0; i < 3; ++i)
            c.w()->comm()->queueCommand(CMD_SET_CLOCK, 0);
        voice->slotButton(3)->click();
        QCOMPARE(c.w()->popUpText(), T("IDS_304"));
        QTRY_COMPARE_WITH_TIMEOUT(c.module->voiceFile(3).size(), size_t(7), 20000);
        // All three clock commands must have run, which fails if starting an upload empties the
        // queue.
        QTRY_COMPARE_WITH_TIMEOUT(c.module->stats().clockSets, clockSets + 3, 20000);

        // Each upload has to finish before the next one starts, or its state would blur the checks
        // that follow.
        QTRY_VERIFY_WITH_TIMEOUT(!voice->uploadPending(), 20000);
        p.openNames << writeFile(c.dir, "largest.amr", amr(65534));
        voice->slotButton(4)->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.module->voiceFile(4).size(), size_t(65534), 120000);

        QTRY_VERIFY_WITH_TIMEOUT(!voice->uploadPending(), 20000);
        // One byte above the largest accepted size: 65534 goes through, 65535 is refused before
        // anything is queued.
        p.openNames << writeFile(c.dir, "too large.amr", amr(65535));
        voice->slotButton(5)->click();
        QCOMPARE(p.errors.size(), 1);
        QVERIFY(p.errors.last().startsWith(T("IDS_4") + "|" + T("IDS_141a")));
        QVERIFY(!voice->uploadPending());

        // The name ends in .amr but the contents lack the "#!AMR" header, so the contents decide,
        // not the extension.
        p.openNames << writeFile(c.dir, "notes.amr", "plain text\n");
        voice->slotButton(6)->click();
        QCOMPARE(p.errors.size(), 2);
        QVERIFY(p.errors.last().startsWith(T("IDS_4") + "|" + T("IDS_141")));
        QVERIFY(p.errors.last().contains("notes.amr"));

        // Blanks and both kinds of quote in the name check that the conversion gets the path
        // unbroken.
        const QString wav = c.dir.filePath("a 'b' \"c\".wav");
        QVERIFY(arvel::testing::writeToneWav(wav.toStdString()));
        p.openNames << wav;
        voice->slotButton(7)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!c.module->voiceFile(7).empty(), 20000);
        const std::vector<uint8_t> kept = c.module->voiceFile(7);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(kept.data()), 6), QByteArray("#!AMR\n"));
        // Messages 3, 4 and 7 arrived; the two refused files and the click without a ready modem
        // sent none.
        QCOMPARE(c.module->stats().voiceFiles, 3);
    }
};

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(ToolWindowsTest)
#include "toolwindows_test.moc"
