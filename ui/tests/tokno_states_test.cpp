// What the window shows is what it stores: byte limits as the user types, the
// unsaved-changes question, the Plexa CSV import's checks, the languages of Qt's own
// texts and of texts built from pieces, and the states without a module.
#include "testsupport.h"

#include "ui/fieldlimit.h"
#include "ui/notifyeditor.h"
#include "ui/qtlanguage.h"
#include "ui/translate.h"
#include "ui/windows/statushistory.h"

#include "model/recordtext.h"
#include "translation/translations.h"
#include "emulator/modulesim/modulesim.h"
#include "link/status.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Sends `text` as one key event (so that an emoji arrives whole, as from an input method).
void typeChunk(QWidget* w, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

void typeText(QWidget* w, const QString& text)
{
    for (int i = 0; i < text.size();) {
        const int len = text.at(i).isHighSurrogate() ? 2 : 1;
        typeChunk(w, text.mid(i, len));
        i += len;
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString itemText(QListWidget* l, int i)
{
    return l->item(i)->text();
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // 😀, four bytes of UTF-8

} // namespace

class ToknoStatesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); useQtLanguage(LangPolish); }

    void editsKeepToTheFieldsBytes_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("start");      // text already in the field, cursor at `cursor`
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");      // typed key by key
        QTest::addColumn<QString>("pasted");     // then inserted at once
        QTest::addColumn<QString>("shown");

        const QString z20 = QString(20, QChar(0x017C));  // 20 × ż
        QTest::newRow("20 Polish letters fill a 20-byte UTF-8 name at 10")
            << 20 << true << QString() << 0 << z20 << QString() << QString(10, QChar(0x017C));
        QTest::newRow("same letters are one byte each in Windows-1250")
            << 20 << false << QString() << 0 << z20 << QString() << z20;
        QTest::newRow("an emoji in a Windows-1250 field is refused")
            << 30 << false << QString() << 0 << "Brama " + kEmoji + "!" << QString() << QString("Brama !");
        QTest::newRow("an emoji fits a UTF-8 name while its four bytes fit")
            << 20 << true << QString() << 0 << "Brama" + kEmoji << QString() << "Brama" + kEmoji;
        QTest::newRow("an emoji that would pass the limit is refused whole")
            << 20 << true << QString() << 0 << QString(17, 'x') + kEmoji + "y" << QString()
            << QString(17, 'x') + "y";
        QTest::newRow("a paste too long is cut to what fits")
            << 20 << false << QString() << 0 << QString() << QString("Kowalski Jan i spółka z o.o.")
            << QString("Kowalski Jan i spółk");
        QTest::newRow("a paste into the middle keeps the text after the cursor")
            << 10 << true << QString("AB") << 1 << QString() << QString("ąęółń") << QString("Aąęół") + "B";
        QTest::newRow("a key in a full field changes nothing")
            << 4 << false << QString("1234") << 2 << QString("9") << QString() << QString("1234");
    }

    void editsKeepToTheFieldsBytes()
    {
        QFETCH(int, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QLineEdit e;
        const FieldLimit limit{bytes, utf8 ? FieldEncoding::Utf8 : FieldEncoding::Ansi};
        limitEdit(&e, limit);
        e.setText(start);
        e.setCursorPosition(cursor);
        typeText(&e, typed);
        if (!pasted.isEmpty())
            e.insert(pasted);
        QCOMPARE(e.text(), shown);
        // Shown is stored: the field rule leaves the text as it is.
        QCOMPARE(fitToField(e.text(), limit), e.text());
        QVERIFY(fieldByteLength(e.text(), limit.encoding) <= bytes);
    }

    void namesComeBackFromTheModuleAsShown()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        // Type at the limits into the pages, write to the emulated module, read back.
        QTemporaryDir dir;
        writeSmsCenters(dir);
        sim::ModuleSimOptions o;
        o.boardByte = 2;
        o.eventCount = 0;
        o.logCount = 0;
        sim::ModuleSimulator module(o);
        const std::string path = module.start();
        QVERIFY2(!path.empty(), module.error().c_str());
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", QString::fromStdString(path));
        }
        TestWindow t(dir, 0);
        t->findModulePortTick();
        t->action("open_comm")->trigger();
        QVERIFY(QTest::qWaitFor([&t] { return t->moduleConnected(); }, 20000));

        t->showPage("wejsciapage");
        t->ShowInput(0);
        QLineEdit* e = typeIntoCell(t->inputGrid(), 0, 0, QString());
        QVERIFY(e);
        typeText(e, QString::fromUtf8("Zażółć gęślą jaźń") + kEmoji + "x");
        const QString inputName = t->inputGrid()->text(0);
        QCOMPARE(inputName, QString::fromUtf8("Zażółć gęślą "));  // 20 bytes; the rest, emoji and x refused
        // The violation text follows the name: 8-bit, Polish letters replaced.
        QCOMPARE(t->inputViolation()->messageText(), QString("Zazolc gesla  (1)"));
        // An emoji in a name does not reach the 8-bit text as '?'.
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Brama"));
        typeText(qobject_cast<GridDelegate*>(t->inputGrid()->itemDelegate())->openEditor(), kEmoji);
        QCOMPARE(t->inputViolation()->messageText(), QString("Brama (1)"));
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, QString::fromUtf8("Zażółć gęślą jaźń")));
        QCOMPARE(t->inputGrid()->text(0), inputName);
        t->ShowOutput(1);
        QLineEdit* oe = typeIntoCell(t->outputGrid(), 4, 0, QString());
        QVERIFY(oe);
        typeText(oe, "Brama" + kEmoji + " otwarta na oścież teraz");
        const QString smsOn = t->outputGrid()->text(4);
        QCOMPARE(smsOn, QString::fromUtf8("Brama otwarta na ośc"));

        t.prompter->answers = {true};  // the list of changes
        t->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(t->statusPanelText() == arvel::T("IDS_573"), 20000);
        QVERIFY(!t->hasUnsavedChanges());  // the confirmed write is the saved state
        t->action("module_read")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(t->statusPanelText() == arvel::T("IDS_133"), 20000);
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[0].name)), inputName);
        QCOMPARE(itemText(t->inputList(), 0), "I1. " + inputName);
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->out.outputs[1].smsOnText)), smsOn);
        t->ShowOutput(1);
        QCOMPARE(t->outputGrid()->text(4), smsOn);
    }

    void unsavedChangesAreMarkedAndAskedFor()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        QVERIFY(!t->hasUnsavedChanges());
        QVERIFY(t->windowTitle().startsWith(arvel::T("IDS_UNTITLED") + "[*] - ArvelLTEManager v"));
        QVERIFY(!t->isWindowModified());

        t->ShowInput(1);
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Brama"));
        t->inputGrid()->closeCellEditor();
        t->refreshModifiedMark();
        QVERIFY(t->isWindowModified());

        // Cancel keeps everything; the question is asked in the current language.
        t.prompter->saveAnswers = {SaveAnswer::Cancel};
        t->action("ArvelGSM1")->trigger();
        QCOMPARE(t.prompter->savePrompts, QStringList{arvel::T("IDS_UNSAVED")});
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[1].name)), QString("Brama"));

        // Save through the dialog, then the action goes on.
        const QString file = dir.filePath("brama.tvk");
        t.prompter->saveAnswers = {SaveAnswer::Save};
        t.prompter->saveNames << file;
        t->action("ArvelGSM1")->trigger();
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[1].name)), QString("Wejście 2"));
        QVERIFY(!t->isWindowModified());
        QCOMPARE(t.prompter->savePrompts.size(), 2);

        // Nothing changed: no question. Opening the file takes its name into the title.
        t.prompter->openNames << file;
        t->action("Wczytaj1")->trigger();
        QCOMPARE(t.prompter->savePrompts.size(), 2);
        QVERIFY(t->windowTitle().startsWith("brama.tvk[*]"));
        QVERIFY(!t->hasUnsavedChanges());

        // A save dialog cancelled from the question stops the action too.
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Furtka"));
        t.prompter->saveAnswers = {SaveAnswer::Save};
        t->action("Zapiszjako1")->trigger();  // askFileName set, dialog script empty = cancel
        t.prompter->saveAnswers = {SaveAnswer::Save};
        t.prompter->openNames << file;
        t->action("Wczytaj1")->trigger();
        QCOMPARE(t->inputGrid()->text(0), QString("Furtka"));
        // Discard goes on without saving.
        t.prompter->saveAnswers = {SaveAnswer::Discard};
        t.prompter->openNames << file;
        t->action("Wczytaj1")->trigger();
        QCOMPARE(t->inputGrid()->text(0), QString("Wejście 1"));
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[1].name)), QString("Brama"));
        QVERIFY(!t->isWindowModified());

        // Notes and the Plexa list are part of what is saved.
        t->notesMemo()->setPlainText("notatka");
        QVERIFY(t->hasUnsavedChanges());
    }

    void closingWithUnsavedChangesAsksInsteadOfTheClosingQuestion()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, -1, {}, [](ToknoOptions& o) { o.askOnClose = true; });
        Tokno& w = *t.w;
        ScriptedPrompter* p = t.prompter;
        w.show();
        w.notesMemo()->setPlainText("zmiana");
        p->saveAnswers = {SaveAnswer::Cancel};
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(p->askedQuestions.isEmpty());
        p->saveAnswers = {SaveAnswer::Discard};
        QVERIFY(w.close());
        QCOMPARE(p->savePrompts.size(), 2);
        QVERIFY(p->askedQuestions.isEmpty());
    }

    void plexaCsvImportRefusesBrokenFilesAndAsksBeforeReplacing()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        QTableWidget* g = t->plexaPhones();
        setCellText(g, 0, 1, "Stary");

        // An unclosed quote: nothing is taken, the message names the line.
        const QString broken = dir.filePath("broken.csv");
        writeFile(broken, "1,Jan,+48123,a,\n2,\"Ewa,+48600,b,\n3,Ola,+48700,c,\n");
        QVERIFY(!t->importPlexaCsv(broken));
        QCOMPARE(t.prompter->errors.size(), 1);
        QVERIFY(t.prompter->errors[0].contains(arvel::T("IDS_CSV_LINE").arg(2)));
        QVERIFY(t.prompter->errors[0].contains(arvel::T("IDS_CSV_UNCLOSED")));
        QCOMPARE(cellText(g, 0, 1), QString("Stary"));

        // Rows with faults are reported with their lines; No keeps the list.
        const QString mixed = dir.filePath("mixed.csv");
        writeFile(mixed, "1;Jan;+48123;b;a1b2\n2;Ewa;abc;b;\n3;Ola;600;z;\n4;Ala;700;c;\n");
        t.prompter->answers = {false};
        QVERIFY(!t->importPlexaCsv(mixed));
        QCOMPARE(t.prompter->askedQuestions.size(), 1);
        const QString q = t.prompter->askedQuestions[0];
        QVERIFY(q.contains(arvel::T("IDS_CSV_REPLACE").arg(2).arg(1)));
        QVERIFY(q.contains(arvel::T("IDS_CSV_LINE").arg(2) + ": " + arvel::T("IDS_CSV_PHONE")));
        QVERIFY(q.contains(arvel::T("IDS_CSV_LINE").arg(3) + ": " + arvel::T("IDS_CSV_GROUP")));
        QCOMPARE(cellText(g, 0, 1), QString("Stary"));

        t.prompter->answers = {true};
        QVERIFY(t->importPlexaCsv(mixed));
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cellText(g, 0, 1), QString("Jan"));
        QCOMPARE(cellText(g, 0, 4), QString("00A1B2"));
        QCOMPARE(cellText(g, 1, 1), QString("Ala"));
        QCOMPARE(cellText(g, 1, 0), QString("2"));
    }

    void phoneNumbersAndPlexaNamesFollowTheListsRules()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        QLineEdit* e = typeIntoCell(t->plexaPhones(), 0, 2, "+48 600-100a200+12345678");
        QVERIFY(e);
        QCOMPARE(e->text(), QString("+486001002001234"));
        e = typeIntoCell(t->plexaPhones(), 0, 1, QString::fromUtf8("Nowak, Jan ") + QString(20, QChar(0x0105)));
        QVERIFY(e);
        QCOMPARE(e->text(), QString("Nowak Jan ") + QString(10, QChar(0x0105)));  // no comma, 30 bytes
        typeText(t->serviceNumber(0), "0048 (22) 123");
        QCOMPARE(t->serviceNumber(0)->text(), QString("004822123"));
    }

    void clearingThePlexaListSaysWhetherTheModulesGoesToo()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        setCellText(t->plexaPhones(), 0, 1, "Jan");
        t.prompter->answers = {true};
        t->findChild<QPushButton*>("clear")->click();
        QCOMPARE(t.prompter->askedQuestions, QStringList{arvel::T("IDS_113")});
        QCOMPARE(cellText(t->plexaPhones(), 0, 1), QString());
        QCOMPARE(t.beeps.error, 0);  // no module: nothing to clear there, no error
    }

    void statesWithoutAModule()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, -1, {}, [](ToknoOptions& o) { o.portOverride = "/dev/nonexistent-arvel"; });
        Tokno& w = *t.w;
        QCOMPARE(w.statusPanelText(), arvel::T("IDS_PORT_MISSING").arg("/dev/nonexistent-arvel"));
        QVERIFY(w.statusPanelText().contains("/dev/nonexistent-arvel"));
        QVERIFY(!w.action("open_comm")->isEnabled());
        // Everything of the online page that needs a module is off, by the one rule.
        for (const char* name : {"AdvGlassButton1", "AdvGlassButton3", "AdvGlassButton2", "sendemail", "testboard",
                                 "r_ohm", "modemrestartbutton", "arvelrestart", "resetcodes", "eng_mode", "smsonline"}) {
            QWidget* b = w.findChild<QWidget*>(name);
            QVERIFY2(b && b->property("needsModule").toBool() && !b->isEnabled(), name);
        }
        QVERIFY(!w.onlineOutputs()->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("AdvGlassButton5")->isEnabled());  // clearing the memo needs none
        // No signal level before the first status; the status shows it, and the
        // NetMonitor stamp in the language's date form, not the C library's.
        QCOMPARE(w.signalBar()->text(), QString());
        StatusView v;
        v.signalLevel = 3;
        w.showStatus(v, " 12/15/26 10:00:00\r\n+QENG: \"servingcell\"");
        QCOMPARE(w.signalBar()->text(), QString("3"));
        const QString stamp = w.netMonitorMemo()->toPlainText().section('\n', 0, 0).trimmed();
        QVERIFY2(stamp.startsWith(QLocale(QLocale::Polish).toString(QDate::currentDate(), QLocale::ShortFormat)) ||
                     stamp.startsWith(QLocale(QLocale::Polish).toString(QDate::currentDate().addDays(-1),
                                                                        QLocale::ShortFormat)),
                 qPrintable(stamp));
        QVERIFY(!stamp.contains('/'));
        // The port message follows a language switch.
        w.setLanguageId(LangEnglish);
        QCOMPARE(w.statusPanelText(), QString("Port /dev/nonexistent-arvel does not exist: check the name given "
                                              "with --port or plug in the module."));
    }

    // Failures that the status bar shows for two seconds stay in the failure bar; the
    // status bar's messages are kept with their time, listed newest first, in the language
    // chosen now where they come from the translation table.
    void failuresStayInViewAndMessagesAreKept()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        Tokno& w = *t.w;
        StatusHistory* history = w.statusHistory();
        QVERIFY(history);
        int tick = 0;
        history->now = [&tick] { return QDateTime(QDate(2026, 3, 2), QTime(9, 15, tick++)); };

        // "Sprawdź ID": first without an ID, then without the bridge settings.
        auto* check = w.findChild<QPushButton*>("sprawdzid");
        QVERIFY(check);
        check->click();
        QVERIFY(w.failureText().contains(arvel::T("service_no_id")));
        w.findChild<QLineEdit*>("boardid_service")->setText("ARVSIM0000000001");
        check->click();
        const QString missing = arvel::T("remote_no_setting").arg("Bridge/Host");
        QVERIFY2(w.failureText().contains(missing), qPrintable(w.failureText()));
        w.findChild<QTimer*>("messagecleartimer")->start(1);  // the 2 s are over
        QTRY_COMPARE(w.statusPanelText(), QString());
        QVERIFY(w.failureText().contains(missing));

        // The help window without its manual: in the bar too.
        w.openHelp = nullptr;
        w.action("Pomoc1")->trigger();
        QVERIFY(w.failureText().contains(arvel::T("IDS_774")));

        // What was shown, newest first, with the time; a message said again moves up, counted.
        t.prompter->saveNames << dir.filePath("a.tvk");
        w.action("Za1")->trigger();
        check->click();
        const QStringList lines = history->lines();
        QVERIFY2(lines.size() == 4, qPrintable(lines.join('\n')));
        QCOMPARE(lines[0], "09:15:04  " + missing + "  (×2)");
        QVERIFY2(lines[1].startsWith("09:15:03  ") && lines[1].contains("a.tvk"), qPrintable(lines[1]));
        QCOMPARE(lines[2], "09:15:02  " + arvel::T("IDS_774"));
        QCOMPARE(lines[3], "09:15:00  " + arvel::T("service_no_id"));
        QVERIFY(history->isFailure(0) && !history->isFailure(1) && history->isFailure(2));

        // Opened from the status bar, in the language chosen since; the failure bar's lines
        // are said again in it too.
        const QString barBefore = w.failureText();
        QVERIFY2(barBefore.contains(missing), qPrintable(barBefore));
        w.setLanguageId(LangGerman);
        const QString bar = w.failureText();
        QVERIFY2(bar.contains("Die Einstellung Bridge/Host fehlt in config.ini") && !bar.contains(missing),
                 qPrintable(bar));
        QCOMPARE(bar.count('\n'), barBefore.count('\n'));
        QCOMPARE(bar.left(8), barBefore.left(8));  // the time each came stays
        // The service tab's list of results, too.
        auto* results = w.findChild<QListWidget*>("serviceresults");
        QVERIFY(results && results->count() >= 1);
        QCOMPARE(results->item(0)->text(), arvel::T("service_no_id"));
        QVERIFY(arvel::T("service_no_id") != QString::fromStdString(Message("service_no_id").text(LangPolish)));
        history->click();
        QVERIFY(history->listWindow() && history->listWindow()->isVisible());
        QListWidget* list = history->listWidget();
        QCOMPARE(list->count(), 4);
        QVERIFY2(list->item(1)->text().startsWith("09:15:03  Datei gespeichert"), qPrintable(list->item(1)->text()));
        QCOMPARE(history->text(), QString("Verlauf"));
        history->listWindow()->hide();
        w.setLanguageId(LangPolish);
    }

    void languageSwitchReachesQtTextsAndBuiltTexts()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        // A status text built from pieces (file saved, name, size) is built again.
        t.prompter->saveNames << dir.filePath("a.tvk");
        t->action("Za1")->trigger();
        QVERIFY(t->statusPanelText().startsWith(arvel::T("IDS_144").section(',', 0, 0)));
        QVERIFY(t->statusPanelText().contains("88 422") || t->statusPanelText().contains(QString("88") + QChar(0xA0) + "422"));
        t->setLanguageId(LangEnglish);
        QVERIFY(t->statusPanelText().startsWith("File saved"));
        QVERIFY(t->statusPanelText().contains("88,422"));

        struct Case { int lang; const char* cancel; const char* menu; };
        const Case cases[] = {
            {LangPolish, "Anuluj", "Plik"},     {LangEnglish, "Cancel", "File"},
            {LangItalian, "Annulla", "File"},   {LangGerman, "Abbrechen", "Datei"},
            {LangCzech, "Zrušit", "Soubor"},    {LangSwedish, "Avbryt", "Arkiv"},
            {LangSlovak, "Zrušiť", "Súbor"},
        };
        for (const auto& c : cases) {
            t->setLanguageId(c.lang);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
            QCOMPARE(t->findChild<QMenu*>("Plik1")->title(), QString::fromUtf8(c.menu));
            QCOMPARE(QLocale().name().left(2), localeFor(c.lang).name().left(2));
        }
        // Qt's own dialogs come from Qt's catalogue of the language.
        t->setLanguageId(LangGerman);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("Datei&name:"));
        t->setLanguageId(LangPolish);
    }
};

QTEST_MAIN(ToknoStatesTest)
#include "tokno_states_test.moc"
