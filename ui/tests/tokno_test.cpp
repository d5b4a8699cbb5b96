// The main window driven through its widgets: editing, saving and loading,
// renaming, the input clipboard, board switching, SMS centres, application
// settings, languages and the Plexa list.
#include "testsupport.h"
#include "ui/translate.h"
#include "storage/settingsfile_io.h"

#include "ui/notifyeditor.h"
#include "ui/rowbuttons.h"
#include "ui/windows/reportpreview.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QTimer>
#include <QApplication>
#include <QtTest>

#include <cstring>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Row `i` must exist: QListWidget::item gives null outside the list, and the result is used at
// once.
QString itemText(QListWidget* l, int i)
{
    return l->item(i)->text();
}

// A column without a heading item reads as an empty string, so a heading that is not there fails
// the comparison with a readable text instead of a crash.
QString header(QTableWidget* t, int column)
{
    return t->horizontalHeaderItem(column) ? t->horizontalHeaderItem(column)->text() : QString();
}

} // namespace

// QtTest runs each private slot as a test, with init() before it. The tests share no window: those
// that need one build it on a temporary folder of their own, script the answers of its dialogs
// through `prompter`, and read back what was asked from the same object. The window moves data
// between widgets and records with PagesToStructs and StructsToPages, so a check on `config` says
// something only after a step that stores the page.
class ToknoTest : public QObject {
    Q_OBJECT

private slots:
    // The language is one setting for the whole process, and some tests leave it changed. Without
    // this reset, literals such as "Wejście 3" would depend on which test ran before.
    void init() { setLanguage(LangPolish); }

    // Takes one configuration through the whole circle: widgets to records, records to a file, the
    // file to a second window's records and widgets. Records are checked byte by byte and widgets
    // by what they show, so a field lost on one side cannot hide behind the other.
    void editedConfigurationSurvivesSaveAndLoad()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow a(dir, BoardArvel);

        // Input 3: name, polarity, a violation notification.
        a->ShowInput(2);
        // Typed as by a user, because the violation text is expected to follow the name: "Brama
        // (3)", checked below, is not entered anywhere in this test.
        QVERIFY(typeIntoCell(a->inputGrid(), 0, 0, "Brama"));
        a->inputGrid()->setIndex(1, 1);
        a->inputGrid()->setIndex(2, 3);
        // A row of this grid is a way of sending and a column is a recipient, stored as one bit.
        // Columns 0 and 7 of row 0 become 0x01 + 0x80 = 0x81 in smsTo; column 1 of row 2 becomes
        // 0x02 in emailTo.
        setCellChecked(a->inputViolation()->recipientGrid(), 0, 0, true);
        setCellChecked(a->inputViolation()->recipientGrid(), 0, 7, true);
        setCellChecked(a->inputViolation()->recipientGrid(), 2, 1, true);
        a->inputViolation()->textGrid()->setText(1, "E1");
        // Only some of these entries are accepted. "1", "2" and "m" are stored as the characters
        // "12m" with zeros after them, "x" and "Z" are dropped, and the cell of the window that
        // loads the file reads "1,2,m".
        a->inputViolation()->textGrid()->setText(2, "1,2,m,x,Z");
        a->inputViolation()->textGrid()->setChecked(4, true);
        a->inputViolation()->pushBox()->setChecked(true);
        a->inputViolation()->pushClassList()->setCurrentIndex(3);
        // Output 2.
        a->ShowOutput(1);
        QVERIFY(typeIntoCell(a->outputGrid(), 0, 0, "Syrena"));
        a->outputGrid()->setIndex(2, 1);
        a->outputGrid()->setNumber(3, 600);
        // Column 8 is the ninth of the grid and becomes bit 8, 0x100, which no longer fits in one
        // byte. A clipPhones narrowed to eight bits would lose just this tick.
        setCellChecked(a->clipGrid(), 0, 8, true);
        a->controlSourceList()->item(4)->setCheckState(Qt::Checked);
        a->clipByTimerBox()->setChecked(true);
        // Telephone 1, SIM card, notes.
        QVERIFY(typeIntoCell(a->arvelPhones(), 0, 0, "Jan"));
        QVERIFY(typeIntoCell(a->arvelPhones(), 0, 1, "+48600100200"));
        // Typed in small letters on purpose: the record holds the number 0x12AB34, and the cell
        // made from it after loading shows capitals.
        QVERIFY(typeIntoCell(a->arvelPhones(), 0, 3, "12ab34"));
        a->pinEdit()->setText("1234");
        a->operatorList()->setCurrentIndex(1);
        // Qt sends activated() only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand. It is what fills in the SMS centre number that the second window is
        // expected to show.
        emit a->operatorList()->activated(1);
        a->notesMemo()->setPlainText("Notatka: ąęł");

        const QString path = dir.filePath("modul.tvk");
        a.prompter->saveNames << path;
        a->action("Za1")->trigger();
        QCOMPARE(QFileInfo(path).size(), qint64(88422));
        // Only the part of the message before its first comma is fixed text; the file's name and
        // size come after it.
        QVERIFY(a->statusPanelText().startsWith(arvel::T("IDS_144").section(',', 0, 0)));
        QCOMPARE(a.beeps.info, 1);

        // The records hold what the widgets showed.
        const InputEntry& in = a.config->input.inputs[2];
        QCOMPARE(QString::fromStdString(fieldUtf8(in.name)), QString("Brama"));
        QCOMPARE(int(in.polarity), 1);
        QCOMPARE(int(in.onViolation.smsTo), 0x81);
        QCOMPARE(int(in.onViolation.emailTo), 0x02);
        QCOMPARE(QByteArray(in.onViolation.audioMessages, 5), QByteArray("12m\0\0", 5));
        QCOMPARE(QString::fromStdString(fieldAnsi(in.onViolation.text)), QString("Brama (3)"));
        // Compared as a whole, so a flag that nobody asked for fails the test as surely as a
        // missing one.
        QCOMPARE(in.onViolation.sendFlags, uint32_t(NotifyAttachState | NotifyPush));
        QCOMPARE(int(in.onViolation.pushClass), 3);
        QCOMPARE(int(a.config->out.outputs[1].clipPhones), 0x100);
        QCOMPARE(a.config->users.entries[0].keyFob, 0x12AB34u);

        // The first window stays alive beside this one, because its records are the reference for
        // the comparisons.
        TestWindow b(dir, BoardArvel);
        b.prompter->openNames << path;
        b->action("Wczytaj1")->trigger();
        QVERIFY2(b.prompter->errors.isEmpty(), qPrintable(b.prompter->errors.join(";")));
        // memcmp covers the whole structs, including bytes that no widget shows. Two records that
        // look alike on the pages but differ in a reserved field would be found here.
        QCOMPARE(std::memcmp(&a.config->input, &b.config->input, sizeof(InputStruct)), 0);
        QCOMPARE(std::memcmp(&a.config->out, &b.config->out, sizeof(OutStruct)), 0);
        QCOMPARE(std::memcmp(&a.config->users, &b.config->users, sizeof(UsersStruct)), 0);
        QCOMPARE(std::memcmp(&a.config->opt, &b.config->opt, sizeof(OptStruct)), 0);

        // …and the fresh window shows them.
        QCOMPARE(itemText(b->inputList(), 2), QString("I3. Brama"));
        b->ShowInput(2);
        QCOMPARE(b->inputGrid()->text(0), QString("Brama"));
        QCOMPARE(b->inputGrid()->index(1), 1);
        QCOMPARE(b->inputGrid()->text(2), arvel::T("IDS_665"));
        QVERIFY(cellChecked(b->inputViolation()->recipientGrid(), 0, 7));
        QCOMPARE(b->inputViolation()->textGrid()->text(2), QString("1,2,m"));
        QCOMPARE(b->inputViolation()->textGrid()->text(1), QString("E1"));
        QVERIFY(b->inputViolation()->pushBox()->isChecked());
        b->ShowOutput(1);
        QCOMPARE(b->outputGrid()->text(0), QString("Syrena"));
        QCOMPARE(b->outputGrid()->text(2), QString("BI"));
        QCOMPARE(b->outputGrid()->number(3), 600);
        QVERIFY(cellChecked(b->clipGrid(), 0, 8));
        QCOMPARE(b->controlSourceList()->item(4)->checkState(), Qt::Checked);
        QVERIFY(b->clipByTimerBox()->isChecked());
        QCOMPARE(cellText(b->arvelPhones(), 0, 1), QString("+48600100200"));
        QCOMPARE(cellText(b->arvelPhones(), 0, 3), QString("12AB34"));
        QCOMPARE(b->pinEdit()->text(), QString("1234"));
        QCOMPARE(b->smsCenterEdit()->text(), QString("+48501200777"));
        QCOMPARE(b->operatorList()->currentIndex(), 1);
        QCOMPARE(b->notesMemo()->toPlainText(), QString("Notatka: ąęł"));

        // A copy padded by a transfer opens as the file it carries, and the window says
        // that the bytes after its end were left out.
        const QString padded = dir.filePath("padded.tvk");
        QVERIFY(QFile::copy(path, padded));
        {
            QFile f(padded);
            QVERIFY(f.open(QIODevice::Append));
            // The extra bytes come after the complete contents, so the records must load as
            // before. The message names both numbers: 26 bytes left out, after the 88422 that
            // belong to the file. 26 also goes in as the count that picks the plural form.
            f.write(QByteArray(26, '\x1A'));
        }
        TestWindow c(dir, BoardArvel);
        c.prompter->openNames << padded;
        c->action("Wczytaj1")->trigger();
        QVERIFY2(c.prompter->errors.isEmpty(), qPrintable(c.prompter->errors.join(";")));
        QCOMPARE(std::memcmp(&a.config->input, &c.config->input, sizeof(InputStruct)), 0);
        QCOMPARE(c->notesMemo()->toPlainText(), QString("Notatka: ąęł"));
        QCOMPARE(c->currentFileName, padded);
        QCOMPARE(c->statusPanelText(), "padded.tvk: " + QString::fromStdString(trn("tvk.ignored", 26, {"88422"})));
    }

    // File dialogs start in the folder last used for their kind of file (kept across runs).
    // A configuration that has no file yet is offered a name ("bez nazwy.tvk", or its
    // module's ID), never the folder's own.
    void fileDialogsStartWhereTheirKindWasLastTaken()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        const QString sites = dir.filePath("sites");
        QVERIFY(QDir().mkpath(sites));
        {
            // This window lives in a block of its own, so that it is gone before the next one
            // starts and the folders can only be known from the settings on disk.
            TestWindow t(dir, BoardPlexa);
            t.prompter->saveNames << sites + "/a.tvk";
            t->action("Zapiszjako1")->trigger();
            // `saveDialogs` keeps the path each save dialog was opened with, while `saveNames`
            // holds the answers to give. The name offered and the name chosen are therefore
            // checked apart.
            QCOMPARE(t.prompter->saveDialogs.size(), 1);
            QCOMPARE(QFileInfo(t.prompter->saveDialogs[0]).fileName(), arvel::T("IDS_UNTITLED") + ".tvk");
            QVERIFY(QFileInfo(t.prompter->saveDialogs[0]).absolutePath() != QDir::currentPath());
            QVERIFY(QFile::exists(sites + "/a.tvk"));
            // Opening starts in that folder with no name; another kind keeps its own folder.
            t->action("Wczytaj1")->trigger();
            // No answer is scripted for this dialog, so it counts as cancelled, but the path it
            // started with is still recorded.
            QCOMPARE(t.prompter->openDialogs.value(0), sites + "/");
            t->findChild<QPushButton*>("csvimport")->click();
            QVERIFY(!t.prompter->openDialogs.value(1).startsWith(sites));
            // Saved by hand because close() is not called here, and the window built next reads
            // the folders from the settings file.
            QVERIFY(t->settings().save());
        }
        TestWindow again(dir, BoardPlexa);
        again->action("Wczytaj1")->trigger();
        QCOMPARE(again.prompter->openDialogs.value(0), sites + "/");
        // A module's configuration (no file) is offered under the module's ID.
        again->boardIdEdit()->setText("PLX2024/000018");
        again->action("Za1")->trigger();
        QCOMPARE(again.prompter->saveDialogs.value(0), sites + "/PLX2024_000018.tvk");
        // The list's export keeps its own name.
        again->findChild<QPushButton*>("csveksport")->click();
        QCOMPARE(QFileInfo(again.prompter->saveDialogs.value(1)).fileName(), QString("telefony.csv"));
    }

    // The file dialogs list the files with their details, no column cut: the name takes the
    // room the size, kind and date leave.
    void fileDialogsShowWholeColumns()
    {
        // Runs the real file dialog, not the scripted one. The call that opens it blocks until the
        // dialog ends, so the measuring is done by a timer that fires inside the dialog's own
        // event loop.
        QTemporaryDir dir;
        // One very long name and one very short one: the name column has to find room for the
        // first while the size, kind and date stay whole.
        for (const char* name : {"Osiedle Słoneczne – brama główna, marzec.tvk",
                                 "a.tvk"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(123456, 'x'));
        }
        QStringList faults;
        bool looked = false;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&] {
            // The dialog is found as the active modal window, and "treeView" is the name of the
            // detailed list inside Qt's own file dialog. With a dialog drawn by the platform there
            // would be nothing to measure.
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* files = d ? d->findChild<QTreeView*>("treeView") : nullptr;
            // The dialog's model reads the folder in the background. Until both files are listed
            // the column widths say nothing, so the timer simply tries again 50 ms later.
            if (!files || !files->isVisible() || !files->model() || files->model()->rowCount(files->rootIndex()) < 2)
                return;
            // Stopped before measuring, so that the widths are collected once and a later tick
            // does not look at a dialog that is closing.
            poll->stop();
            looked = true;
            QHeaderView* h = files->header();
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c))
                    continue;
                // The heading's text and each file's (the name beside its icon).
                int need = h->fontMetrics().horizontalAdvance(h->model()->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < files->model()->rowCount(files->rootIndex()); ++r) {
                    const QString text = files->model()->index(r, c, files->rootIndex()).data().toString();
                    // Column 0 also draws an icon, for which 24 pixels are added to the width of
                    // the text. The widest of the heading and the cells decides what the column
                    // needs.
                    need = std::max(need, files->fontMetrics().horizontalAdvance(text) + (c == 0 ? 24 : 0));
                }
                if (h->sectionSize(c) < need)
                    faults << QString("column %1 \"%2\": %3 of %4 px")
                                  .arg(c).arg(h->model()->headerData(c, Qt::Horizontal).toString())
                                  .arg(h->sectionSize(c)).arg(need);
            }
            // Lets the blocked openFileName call below return. A rejected dialog gives an empty
            // name, which is what that call is compared with.
            d->reject();
        });
        poll->start(50);
        Prompter real;
        QCOMPARE(real.openFileName(nullptr, "test", dir.path() + "/", "(*.tvk)|*.tvk"), QString());
        // The timer belongs to the test object, but its lambda refers to variables of this
        // function, so it has to go before they do.
        delete poll;
        // Without this check a dialog that was never measured would leave `faults` empty and pass.
        QVERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Ctrl+S saves, Ctrl+Shift+S saves under a new name, Ctrl+O opens, Ctrl+N makes a new
    // configuration of the board shown (asking first about unsaved changes), F5 reads the module.
    void theFileKeysAUserExpects()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        t->show();
        // Shortcuts reach only the active window, so the keys are sent after the window system has
        // made this one active.
        QApplication::setActiveWindow(t.w.get());
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        const QString file = dir.filePath("a.tvk");
        t.prompter->saveNames << file;
        QTest::keyClick(t.w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompter->saveDialogs.size(), 1);
        QVERIFY(QFileInfo::exists(file));
        QTest::keyClick(t.w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompter->saveDialogs.size(), 1);  // the same file again
        // No second name is scripted, so this dialog is cancelled. The count still proves that the
        // key opened it, which is all that is asked here; the same goes for Ctrl+O below.
        QTest::keyClick(t.w.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.prompter->saveDialogs.size(), 2);
        QTest::keyClick(t.w.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(t.prompter->openDialogs.size(), 1);

        t->notesMemo()->setPlainText("zmiana");
        // A second row and a note give the new configuration something to clear: afterwards the
        // list is back at one row and the note is empty.
        t->plexaRowButtons()->plus(0);
        QCOMPARE(t->plexaPhones()->rowCount(), 2);
        t.prompter->saveAnswers = {SaveAnswer::Discard};
        QTest::keyClick(t.w.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(t.prompter->savePrompts.size(), 1);
        QCOMPARE(t->notesMemo()->toPlainText(), QString());  // the new configuration has none
        QCOMPARE(t->plexaPhones()->rowCount(), 1);
        QCOMPARE(t->boardType(), int(BoardPlexa));
        QVERIFY(t->currentFileName.isEmpty());
        // The menu names the keys.
        QCOMPARE(t->action("PlexaGSM1")->shortcut(), QKeySequence("Ctrl+N"));
        QVERIFY(t->action("ArvelGSM1")->shortcut().isEmpty());
        QCOMPARE(t->action("Odczytmenu")->shortcut(), QKeySequence(Qt::Key_F5));
    }

    // The menu action and the toolbar action have to share the remembered file name. Only one name
    // is scripted, so a second question would be cancelled and the second beep would be missing.
    void savingTwiceAsksForTheNameOnce()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t.prompter->saveNames << dir.filePath("a.tvk");
        t->action("Za1")->trigger();
        t->action("file_write")->trigger();
        QCOMPARE(t.prompter->saveDialogs.size(), 1);
        QCOMPARE(t.beeps.info, 2);
        // "Save as" asks again; cancelling it writes nothing and keeps the old name.
        t->action("Zapiszjako1")->trigger();
        QCOMPARE(t.prompter->saveDialogs.size(), 2);
        QCOMPARE(t->currentFileName, dir.filePath("a.tvk"));
    }

    // Loads three files that fail at different checks and looks each time at the message, the
    // status text, the beep, the record and the grid. A load that wrote into the configuration
    // before it had checked the file would overwrite "Zmienione".
    void damagedFilesAreRefusedAndChangeNothing()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        const QString good = dir.filePath("good.tvk");
        t.prompter->saveNames << good;
        t->action("Za1")->trigger();
        t->ShowInput(0);
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Zmienione"));
        // Stores the typed name in the record first. Otherwise the record would still hold the old
        // name, the same one the saved file carries, and a half-done load could not be told from
        // none.
        t->PagesToStructs();

        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QByteArray bytes = g.readAll();
        struct Case {
            const char* name;
            QByteArray content;
            const char* message;
        };
        QByteArray wrongMagic = bytes;
        // Each damaged copy has one changed byte: the first byte of the file here, and one far
        // inside the contents below. XOR with 0x55 gives a different value whatever the byte was,
        // so the checksum cannot match by luck.
        wrongMagic[0] = 'X';
        QByteArray badCrc = bytes;
        badCrc[22 + 5000] = char(badCrc[22 + 5000] ^ 0x55);
        const Case cases[] = {{"magic.tvk", wrongMagic, "IDS_538"}, {"crc.tvk", badCrc, "IDS_6"},
                              {"short.tvk", QByteArray("Arvel"), "IDS_141"}};
        for (const auto& c : cases) {
            QFile f(dir.filePath(c.name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            // Closed before the window opens it, so that the bytes have left the buffer and are on
            // disk.
            f.close();
            t.prompter->errors.clear();
            t.prompter->openNames << f.fileName();
            // The list of errors is emptied for each case, but the beep counter runs on through
            // the whole test, so it is compared with its value before the load.
            const int errorsBefore = t.beeps.error;
            t->action("file_read")->trigger();
            QCOMPARE(t.prompter->errors.size(), 1);
            // The message, then the file and what is wrong with it in words.
            QVERIFY2(t.prompter->errors[0].startsWith(arvel::T("IDS_4") + "|" + arvel::T(c.message)), c.name);
            QVERIFY2(t.prompter->errors[0].contains("\n\n" + QString(c.name) + ": "), c.name);
            QVERIFY2(t->statusPanelText().startsWith(arvel::T(c.message)), c.name);
            QCOMPARE(t.beeps.error, errorsBefore + 1);
            QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[0].name)), QString("Zmienione"));
            QCOMPARE(t->inputGrid()->text(0), QString("Zmienione"));
        }
    }

    // The name shows up in the list, the label, the online table and the violation text while it
    // is being typed. The record is a separate step: it keeps the old name until the page is
    // stored.
    void typingANameRenamesTheInputEverywhere()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->ShowInput(2);
        QCOMPARE(t->inputLabel()->text(), QString("I3. Wejście 3"));  // shown as typed: one form of the title
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Brama"));
        QCOMPARE(itemText(t->inputList(), 2), QString("I3. Brama"));
        QCOMPARE(t->inputLabel()->text(), QString("I3. Brama"));
        // The online table has a row for each input, with the name in column 1, so I3 is row 2.
        QCOMPARE(cellText(t->onlineInputs(), 2, 1), QString("Brama"));
        QCOMPARE(t->inputViolation()->messageText(), QString("Brama (3)"));
        // The violation text is sent by SMS: Polish letters become plain ones, the name keeps them.
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Bóżnica"));
        QCOMPARE(t->inputViolation()->messageText(), QString("Boznica (3)"));
        QCOMPARE(itemText(t->inputList(), 2), QString("I3. Bóżnica"));
        // Nothing reaches the record until the input is stored.
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[2].name)), QString("Wejście 3"));

        t->ShowOutput(3);
        QCOMPARE(t->outputLabel()->text(), QString("O4. Wyjście 4"));
        QVERIFY(typeIntoCell(t->outputGrid(), 0, 0, "Pompa"));
        QCOMPARE(itemText(t->outputList(), 3), QString("O4. Pompa"));
        QCOMPARE(t->outputLabel()->text(), QString("O4. Pompa"));
        QCOMPARE(cellText(t->onlineOutputs(), 3, 1), QString("Pompa"));
    }

    // Choosing another row does two things in order: it stores the page of the input being left,
    // then fills the page from the new record. The other order would write the old input's values
    // over the new one.
    void switchingInputsStoresTheShownOneAndShowsTheAnalogPanel()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        // isVisible() is false for every child of a window that has not been shown, and for
        // widgets on a page that is not in front. The checks below need both this call and the
        // next.
        t->show();
        t->showPage("wejsciapage");
        t->ShowInput(1);
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Drzwi"));
        t->inputGrid()->setNumber(5, 15);
        // Written straight into the record while another input is on the page, so that the page
        // first meets this kind when row 6 is chosen. I7 is then the analog input with index 0.
        t.config->input.inputs[6].hardType = 3;
        t->inputList()->setCurrentRow(6);
        QCOMPARE(t->currentInput(), 6);
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[1].name)), QString("Drzwi"));
        QCOMPARE(int(t.config->input.inputs[1].blockMinutes), 15);
        QVERIFY(t->analogPanel()->isVisible());
        QVERIFY(!t->inputGrid()->isVisible());
        QVERIFY(t->inputHardType()->isVisible());
        QCOMPARE(t->currentAnalog(), 0);
        // Choosing a binary kind stores it at once and brings the grid back.
        t->inputHardType()->setCurrentIndex(0);
        // Sent by hand, since setCurrentIndex does not send activated(). The record changes at
        // once, without another input having to be chosen first.
        emit t->inputHardType()->activated(0);
        QCOMPARE(int(t.config->input.inputs[6].hardType), 0);
        QVERIFY(t->inputGrid()->isVisible());
        t->ShowInput(0);
        QVERIFY(!t->inputHardType()->isVisible());
    }

    // Copy and paste work on the page, not on the records. The paste reaches input 5 only when the
    // page is stored, which happens on the move back to input 1.
    void pastedSettingsAreStoredUnderTheOtherInput()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->ShowInput(0);
        QVERIFY(typeIntoCell(t->inputGrid(), 0, 0, "Okno"));
        t->inputGrid()->setIndex(2, 2);
        t->inputGrid()->setNumber(5, 30);
        // Ticked on the source only to show that a paste leaves it behind: input 5 must still read
        // 0 there.
        t->inputGrid()->setChecked(6, true);
        setCellChecked(t->inputRestore()->recipientGrid(), 1, 3, true);
        t->copyInput();
        t->ShowInput(4);
        t->pasteInput();
        t->ShowInput(0);
        const InputEntry& five = t.config->input.inputs[4];
        QCOMPARE(QString::fromStdString(fieldUtf8(five.name)), QString("Okno"));
        QCOMPARE(int(five.type), 2);
        QCOMPARE(int(five.blockMinutes), 30);
        QCOMPARE(int(five.userCannotBlock), 0);  // not part of the copied settings
        // Column 3 of the recipient grid is bit 3, so the single tick on row 1 arrives as 0x08 in
        // callTo.
        QCOMPARE(int(five.onRestore.callTo), 0x08);
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[0].name)), QString("Okno"));
        // The neighbour is checked too, to catch a paste that lands one input off.
        QCOMPARE(QString::fromStdString(fieldUtf8(t.config->input.inputs[3].name)), QString("Wejście 4"));
        // A list cell that showed no entry is pasted as "????" and keeps the stored value.
        t.config->input.inputs[1].polarity = 7;
        t->ShowInput(1);
        QCOMPARE(t->inputGrid()->text(1), QString("????"));
        t->copyInput();
        t->ShowInput(2);
        t->pasteInput();
        QCOMPARE(t->inputGrid()->text(1), QString("????"));
        t->ShowInput(0);
        QCOMPARE(int(t.config->input.inputs[2].polarity), 0);
    }

    // Fills a record with values that the page cannot fully show, then sends it to the widgets and
    // back. What has no place on the page is either cut to the known bits or kept as it was,
    // depending on the field.
    void outputRecordsAreShownAndStoredAsTheirFieldsSay()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        OutEntry& o = t.config->out.outputs[0];
        // Sixteen bits are set, but the grid has nine columns. All nine are ticked, and storing
        // gives bits 0 to 8 only: 0xFFFF comes back as 0x01FF.
        o.clipPhones = 0xFFFF;
        // No list entry stands for 5, so the cell is empty. Storing an empty cell leaves the field
        // alone, and the 5 is still there at the end.
        o.polarity = 5;
        o.reserved82 = 0x1234;
        t->StructsToPages();
        for (int k = 0; k < 9; ++k)
            QVERIFY(cellChecked(t->clipGrid(), 0, k));
        QCOMPARE(t->outputGrid()->text(1), QString());
        t->PagesToStructs();
        QCOMPARE(int(o.clipPhones), 0x01FF);
        QCOMPARE(int(o.reserved82), 0x1234);  // the module's reserved word goes back as it came
        QCOMPARE(int(o.polarity), 5);
    }

    // The board type changes at once, but the layout follows from a timer that compares it with
    // the type last shown. The test waits for the timer on the first switch and calls its tick
    // directly on the second.
    void boardSwitchFollowsTheBoardType()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        t->show();
        QCOMPARE(t->shownBoardType(), 0);
        QVERIFY(t->pageSelector()->item(12)->isHidden());
        t.config->users.plexa.entries[1].group = 'c';

        t->action("PlexaGSM1")->trigger();
        QCOMPARE(t->boardType(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(t->shownBoardType(), 1, 1000);  // within half a second, by the timer
        auto* tabs = t->findChild<QTabWidget*>("phonetabs");
        // Both telephone pages stay in the tab widget and only their visibility changes, so they
        // are looked up by widget and not by a fixed position.
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(t->arvelPhonePage())));
        QVERIFY(tabs->isTabVisible(tabs->indexOf(t->plexaPhonePage())));
        QVERIFY(!t->pageSelector()->item(12)->isHidden());
        // The same columns mean groups "a" to "h" on a Plexa board and numbered telephones on the
        // other, so the headings have to change with the board in the notification grids and in
        // the clip grid alike.
        QCOMPARE(header(t->inputViolation()->recipientGrid(), 0), QString("a"));
        QCOMPARE(header(t->outputOff()->recipientGrid(), 7), QString("h"));
        QCOMPARE(header(t->clipGrid(), 7), QString("h"));
        QCOMPARE(cellText(t->plexaEmails(), 0, 2), QString("a"));
        QCOMPARE(t->boardLabel()->text(), QString("PlexaLTE"));

        t->action("ArvelGSM1")->trigger();
        t->changeBoardTimerTick();
        QVERIFY(tabs->isTabVisible(tabs->indexOf(t->arvelPhonePage())));
        QVERIFY(t->pageSelector()->item(12)->isHidden());
        QCOMPARE(header(t->inputViolation()->recipientGrid(), 0), QString("1"));
        QCOMPARE(header(t->clipGrid(), 8), arvel::T("telclip.c8"));
    }

    // The e-mail groups must outlive a layout switch that comes after the data. A switch that
    // filled the column with defaults would turn the "c" into another letter, and the next store
    // would carry it into the record.
    void plexaGroupsFromAFileSurviveTheSwitch()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        // Lets the layout settle first, so that the switch made by hand below is a repeated one
        // over pages already filled.
        t->changeBoardTimerTick();
        t.config->users.plexa.entries[1].group = 'c';
        t->StructsToPages();
        t->switchBoardLayout(BoardPlexa);
        QCOMPARE(cellText(t->plexaEmails(), 1, 2), QString("c"));
        t->PagesToStructs();
        QCOMPARE(t.config->users.plexa.entries[1].group, 'c');
    }

    // The settings are read while the window is being built, so the layout must already be right
    // with no timer tick in between.
    void startingWithHardId1ShowsThePlexaLayout()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            // The block ends before the window starts: QSettings writes its values to disk when it
            // is destroyed.
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/HARDID", 1);
            s.setValue("ID/LANGID", 2);
        }
        TestWindow t(dir);
        QCOMPARE(t->boardType(), 1);
        QCOMPARE(t->shownBoardType(), 1);
        QCOMPARE(language(), int(LangEnglish));
        QVERIFY(!t->pageSelector()->item(12)->isHidden());
    }

    // Two files take part: the program's own is only a source of starting values, and the user's
    // is written when the window closes. The test ends on board 0 while the program's file still
    // says 1, which shows where the change went.
    void applicationSettingsAreWrittenAtClose()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        // A program-directory file is read when the user has none, and never written.
        {
            QSettings s(dir.filePath("program/config.ini"), QSettings::IniFormat);
            s.setValue("ID/HARDID", 1);
        }
        const QString user = dir.filePath("user/config.ini");
        TestWindow t(dir);
        QCOMPARE(t->boardType(), 1);
        // Reading the starting values must not create the user's file; it appears only after
        // close().
        QVERIFY(!QFile::exists(user));
        t->action("English")->trigger();
        t->action("ArvelGSM1")->trigger();
        t->close();
        // Opened after the window has closed, so that it reads the finished file.
        QSettings s(user, QSettings::IniFormat);
        QCOMPARE(s.value("ID/LANGID").toInt(), 2);
        QCOMPARE(s.value("ID/HARDID").toInt(), 0);
        QSettings program(dir.filePath("program/config.ini"), QSettings::IniFormat);
        QCOMPARE(program.value("ID/HARDID").toInt(), 1);
    }

    // A 1366x768 laptop holds the window on every page of both boards: a page wider than
    // the screen scrolls instead of widening the window.
    // Every page of both boards fits a 1366x768 laptop (740 for the window) in every
    // language: no sideways scrolling, no caption cut short, and no table heading cut
    // (measured bold, as the chosen cell's column heading is drawn); the online page
    // without scrolling down either.
    void everyPageFitsALaptopScreen()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        // Faults are collected instead of ending the test at the first one, so a single run lists
        // all the texts and pages that need work.
        QStringList faults;
        for (int board : {0, 1}) {
            TestWindow t(dir, board);
            t->resize(1366, 740);
            t->show();
            for (int lang = 1; lang <= kLanguageCount; ++lang) {
                t->setLanguageId(lang);
                for (int row = 0; row < t->pageSelector()->count(); ++row) {
                    if (t->pageSelector()->item(row)->isHidden())
                        continue;
                    t->pageSelector()->setCurrentRow(row);
                    // Changing the language or the page only posts the new layout. The sizes
                    // measured below are right once those events have been handled.
                    QCoreApplication::processEvents();
                    const QString where = QString("%1, board %2, language %3").arg(t->currentPageName()).arg(board).arg(lang);
                    const QSize need = t->minimumSizeHint();
                    if (need.width() > 1366 || need.height() > 740)
                        faults << QString("%1 needs %2x%3").arg(where).arg(need.width()).arg(need.height());
                    // A scroll bar with a maximum above 0 means that the contents are wider than
                    // the area, and the maximum is how many pixels are out of sight.
                    for (QScrollArea* a : t->findChildren<QScrollArea*>())
                        if (a->isVisible() && a->horizontalScrollBar()->maximum() > 0)
                            faults << QString("%1 scrolls sideways by %2 px (%3)")
                                          .arg(where).arg(a->horizontalScrollBar()->maximum()).arg(a->objectName());
                    for (QListWidget* l : t->findChildren<QListWidget*>())
                        if (l->isVisible() && l->horizontalScrollBar()->maximum() > 0)
                            faults << QString("%1: the items of %2 are cut").arg(where, l->objectName());
                    // The page looked at while a module is connected is whole without scrolling
                    // down, and not by squeezing its tables: every input, output and status row.
                    if (t->currentPageName() == "onlinepage") {
                        if (const int down = t->findChild<QScrollArea*>("pagescroll")->verticalScrollBar()->maximum())
                            faults << QString("%1 scrolls down by %2 px").arg(where).arg(down);
                        for (const char* name : {"online_wejscia", "online_wyjscia", "online_status"})
                            if (t->findChild<QTableWidget*>(name)->verticalScrollBar()->maximum() > 0)
                                faults << QString("%1: %2 scrolls").arg(where, name);
                    }
                    for (QTableView* tv : t->findChildren<QTableView*>()) {
                        if (!tv->isVisible() || !tv->model() || tv->horizontalHeader()->isHidden())
                            continue;
                        QHeaderView* h = tv->horizontalHeader();
                        // A heading that may wrap breaks at spaces, so its widest single word
                        // decides the width. A heading that may not wrap is measured as one piece.
                        const bool wraps = h->defaultAlignment() & Qt::TextWordWrap;
                        // Measured bold: the heading of a selected cell's column is drawn so.
                        QFont bold = h->font();
                        bold.setBold(true);
                        const QFontMetrics fm(bold);
                        for (int c = 0; c < h->count(); ++c) {
                            if (h->isSectionHidden(c))
                                continue;
                            const QString text = tv->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                            int need = 0;
                            for (const QString& part : wraps ? text.split(' ') : QStringList{text})
                                need = std::max(need, fm.horizontalAdvance(part));
                            // The style keeps a margin on both sides of the heading, which the
                            // width of the text alone leaves out.
                            need += 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
                            if (!text.isEmpty() && h->sectionSize(c) < need)
                                faults << QString("%1: heading \"%2\" of %3 is cut (%4 of %5 px)")
                                              .arg(where, text, tv->objectName()).arg(h->sectionSize(c)).arg(need);
                        }
                    }
                    for (QWidget* c : t->findChildren<QWidget*>()) {
                        const bool captioned = qobject_cast<QLabel*>(c) || qobject_cast<QCheckBox*>(c) ||
                                               qobject_cast<QRadioButton*>(c) || qobject_cast<QPushButton*>(c);
                        if (!captioned || !c->isVisible() || c->width() <= 0)
                            continue;
                        // Labels that wrap, are empty or show a picture are left out, since their
                        // minimum width says nothing about a caption being cut.
                        if (auto* l = qobject_cast<QLabel*>(c); l && (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()))
                            continue;
                        if (c->width() < c->minimumSizeHint().width())
                            faults << QString("%1: %2 \"%3\" is cut (%4 of %5 px)")
                                          .arg(where, c->objectName(), c->property("text").toString())
                                          .arg(c->width()).arg(c->minimumSizeHint().width());
                    }
                }
            }
        }
        // The same fault can be met more than once on a page, for example in tables that share a
        // name, and is listed once.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Failing to save the settings must not trap the user in the program: close() still succeeds,
    // with one beep and one message to say what was lost.
    void aSettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        // With a plain file of this name, the folder for config.ini cannot be created, whatever
        // rights the test runs with.
        QFile blocker(dir.filePath("user"));  // a file where the settings folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestWindow t(dir);
        t->show();
        QVERIFY(t->close());
        QCOMPARE(t.beeps.error, 1);
        QCOMPARE(t.prompter->errors.size(), 1);
        QVERIFY(t.prompter->errors[0].startsWith(arvel::T("IDS_611") + "|" + arvel::T("IDS_610")));
    }

    // The window is built by hand here, with askOnClose left at its default, and the closing
    // question is expected from that default. A refused close must also leave no trace: config.ini
    // is not written until the answer is yes.
    void answeringNoToTheClosingQuestionKeepsRunning()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        ToknoOptions o;
        // The window is given a pointer to this object. It is declared before the window so that
        // it is destroyed after it.
        Configuration c;
        o.configuration = &c;
        o.settings = AppSettings(dir.filePath("user/config.ini"), QString());
        o.smsCenterFile = dir.filePath("smscenter.txt");
        o.startDiscovery = false;
        Tokno w(std::move(o));
        auto p = std::make_shared<ScriptedPrompter>();
        // The window takes the prompter as a shared pointer of its base class; this plain pointer
        // is kept to change the answers and read the questions.
        auto* prompter = p.get();
        w.setPrompter(p);
        QCOMPARE(w.boardType(), 0);  // no config.ini: board type 0
        w.show();
        prompter->answers = {false};
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(prompter->askedQuestions.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("user/config.ini")));
        prompter->answers = {true};
        QVERIFY(w.close());
        QVERIFY(QFile::exists(dir.filePath("user/config.ini")));
    }

    // Each line of the file is a number, "#", a name and "#". The first has an empty number, so
    // choosing it clears the field, and both kinds of line ending are accepted.
    void smsCentreListFillsTheNumber()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir, "#(brak)#\r\n+48111222333#Operator A#\r\n+48999#Operator B#\n");
        TestWindow t(dir);
        QCOMPARE(t->operatorList()->count(), 3);
        QCOMPARE(t->operatorList()->itemText(1), QString("Operator A"));
        emit t->operatorList()->activated(1);
        QCOMPARE(t->smsCenterEdit()->text(), QString("+48111222333"));
        emit t->operatorList()->activated(0);
        QCOMPARE(t->smsCenterEdit()->text(), QString());
        // A stored number selects its line; a number no line holds is shown and leaves the selection.
        putAnsi(t.config->opt.smsCenter, "+48999");
        t->StructsToPages();
        QCOMPARE(t->operatorList()->currentIndex(), 2);
        putAnsi(t.config->opt.smsCenter, "+48123");
        t->StructsToPages();
        QCOMPARE(t->smsCenterEdit()->text(), QString("+48123"));
        QCOMPARE(t->operatorList()->currentIndex(), 2);
    }

    // Entry 0 of the operator list means "no preset": it speaks the window's language,
    // whatever the file's first line says; the operators keep their names.
    void operatorListsNoPresetEntryFollowsTheLanguage()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir, "#(brak)#\r\n+48111222333#Operator A#\n");
        TestWindow t(dir);
        QCOMPARE(t->operatorList()->itemText(0), QString("(brak)"));
        // Polish comes last, so that "(brak)" has to replace a German text and is not merely left
        // over from the file.
        for (const auto& [lang, text] : {std::pair{LangEnglish, "(none)"}, std::pair{LangGerman, "(keiner)"},
                                         std::pair{LangPolish, "(brak)"}}) {
            t->setLanguageId(lang);
            QCOMPARE(t->operatorList()->itemText(0), QString(text));
            QCOMPARE(t->operatorList()->itemText(1), QString("Operator A"));
        }
    }

    // A status message is shown again, whole, in the language chosen after it: a file's
    // failure with its detail, and a counted one with its plural form.
    void statusMessagesFollowALanguageSwitchWhole()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->setLanguageId(LangEnglish);
        const QString cut = dir.filePath("obciety.tvk");
        QVERIFY(saveSettingsFile(*t.config, cut.toStdString()).ok);
        // Cutting a good file to 5000 bytes gives a failure whose detail contains a number, so the
        // whole sentence, and not only its first part, must be made again in the new language.
        QVERIFY(QFile::resize(cut, 5000));
        QVERIFY(!t->openSettingsFile(cut));
        // The detail is worded in the language set at the time of loading, so the expected text is
        // made by loading the cut file again. The load goes into a scratch configuration to leave
        // the window's alone. It also changes the process's language, which is harmless here
        // because the window has just been set to the same one.
        auto expected = [&](int lang) {
            Configuration scratch;
            setLanguage(lang);
            const std::string detail = loadSettingsFile(scratch, cut.toStdString()).detail;
            return T("IDS_141") + " obciety.tvk: " + QString::fromStdString(detail);
        };
        const QString english = expected(LangEnglish);
        QCOMPARE(t->statusPanelText(), english);
        QVERIFY(english.contains("5000"));
        for (int lang : {LangGerman, LangCzech, LangPolish}) {
            t->setLanguageId(lang);
            QCOMPARE(t->statusPanelText(), expected(lang));
            QVERIFY(t->statusPanelText() != english);
        }
        // A saved file's size in the number's form: 88 422 is "bajty" in Polish, not "bajtów".
        t.prompter->saveNames << dir.filePath("zapisany.tvk");
        t->action("Zapiszjako1")->trigger();
        // The text is checked in two parts around the thousands separator, because that character
        // depends on the locale and need not be a plain space.
        QVERIFY2(t->statusPanelText().startsWith("Plik zapisany, nazwa: zapisany.tvk, rozmiar: 88"), qPrintable(t->statusPanelText()));
        QVERIFY(t->statusPanelText().endsWith("422 bajty"));
        t->setLanguageId(LangEnglish);
        QCOMPARE(t->statusPanelText(), QString("File saved, name: zapisany.tvk, size: 88,422 bytes"));
        // A message of the table alone.
        t->setLanguageId(LangPolish);
        // A Message keeps the key and not the finished text, which is what lets the status panel
        // word it again after the switch.
        t->statusText(Message("IDS_774"));
        t->setLanguageId(LangGerman);
        QCOMPARE(t->statusPanelText(), T("IDS_774"));
        // Shows that the comparison above means something: with equal German and Polish texts it
        // would pass without any translation.
        QVERIFY(T("IDS_774") != QString::fromStdString(builtinTranslations().text("IDS_774", LangPolish)));
        t->setLanguageId(LangPolish);
    }

    // The folder in this path does not exist. The window still opens, with an empty operator list,
    // and says so both in a message and in the status panel.
    void missingSmsCentreFileIsReported()
    {
        QTemporaryDir dir;
        TestWindow t(dir, -1, dir.filePath("nowhere/smscenter.txt"));
        QCOMPARE(t.prompter->errors.value(0), arvel::T("IDS_4") + "|" + arvel::T("IDS_229"));
        QCOMPARE(t->operatorList()->count(), 0);
        QCOMPARE(t->statusPanelText(), arvel::T("IDS_636"));
    }

    // Looks at one example of each kind of text that is made in its own way: menus, tool tips,
    // page names, row headings, list entries, table buttons and the title. Going back to Polish
    // shows that the switch works from any language and not only from the first.
    void languageSwitchTranslatesCaptionsListsAndMessages()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->ShowInput(0);
        // The cell holds a position in a list, not a text. Position 2 stays while its wording goes
        // from "NORMAL" to "ZWYKŁA".
        t->inputGrid()->setIndex(2, 2);
        t->action("English")->trigger();
        QCOMPARE(language(), int(LangEnglish));
        QVERIFY(t->action("English")->isChecked());
        QCOMPARE(t->action("Za1")->text(), QString("&Save"));
        QCOMPARE(t->action("module_read")->toolTip(), QString("Read settings from the module's memory"));
        QCOMPARE(t->pageSelector()->item(0)->text(), QString("SIM card settings"));
        QCOMPARE(t->inputGrid()->verticalHeaderItem(1)->text(), QString("Polarity"));
        QCOMPARE(t->inputGrid()->text(2), QString("NORMAL"));
        QCOMPARE(t->inputViolation()->recipientGrid()->verticalHeaderItem(0)->text(), QString("SMS to:"));
        QCOMPARE(t->inputViolation()->pushClassList()->itemText(0), QString("Intrusion alarm"));
        QCOMPARE(t->inputHardType()->itemText(2), QString("analog voltage 0-10V"));
        QCOMPARE(cellText(t->onlineOutputs(), 0, 3), QString("On"));
        QVERIFY(t->windowTitle().startsWith("untitled[*] - ArvelLTEManager v"));
        t->action("Polish")->trigger();
        QCOMPARE(t->action("Za1")->text(), QString("&Zapis"));
        QCOMPARE(t->inputGrid()->text(2), QString("ZWYKŁA"));
        QCOMPARE(cellText(t->onlineOutputs(), 0, 3), QString("Włącz"));
    }

    // Follows one list through its row buttons, a CSV file, the search and a settings file. "Jan"
    // and "Anna" act as markers that show which row was moved, deleted or brought back.
    void plexaListRowsButtonsCsvAndFind()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        QTableWidget* g = t->plexaPhones();
        RowButtons* b = t->plexaRowButtons();
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(cellText(g, 0, 3), QString("a"));
        setCellText(g, 0, 1, "Jan");
        setCellText(g, 0, 3, "b");
        // The new row goes below row 0 and takes over its group, here "b" and not the "a" of a
        // fresh list. The first column is numbered again after a change of rows.
        b->plus(0);
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cellText(g, 1, 3), QString("b"));  // same group as the row above
        QCOMPARE(cellText(g, 1, 0), QString("2"));
        // The quotes inside the name are there for the CSV file, where they have to be escaped on
        // export and restored on import.
        setCellText(g, 1, 1, "Anna \"A\"");
        setCellText(g, 1, 2, "+48123");
        setCellText(g, 1, 4, "A1B2C3");
        // Inserting below row 0 again pushes Anna to row 2 with number 3. Deleting row 1 then
        // removes the new empty row and brings her back to row 1.
        b->plus(0);
        QCOMPARE(cellText(g, 2, 1), QString("Anna \"A\""));
        QCOMPARE(cellText(g, 2, 0), QString("3"));
        b->minus(1);
        QCOMPARE(g->rowCount(), 2);

        const QString csv = dir.filePath("telefony.csv");
        // A file that others may read is already in place, so the export has to tighten its
        // rights; creating new files privately would not be enough.
        placeReadableFile(csv);
        QVERIFY(t->exportPlexaCsv(csv));
        QVERIFY(ownersAlone(csv));  // names and numbers
        b->minus(0);
        b->minus(0);
        QCOMPARE(g->rowCount(), 1);  // the only row is emptied, not deleted
        QCOMPARE(cellText(g, 0, 1), QString());
        QCOMPARE(cellText(g, 0, 3), QString("a"));
        // The list is empty by now, yet the import still asks before it replaces it, so an answer
        // has to be ready.
        t.prompter->answers.push_back(true);  // replace the list
        QVERIFY(t->importPlexaCsv(csv));
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cellText(g, 1, 1), QString("Anna \"A\""));
        QCOMPARE(cellText(g, 1, 4), QString("A1B2C3"));
        QCOMPARE(cellText(g, 0, 3), QString("b"));

        // A part of a number is enough: "+4812" finds "+48123" in row 1 and moves the current cell
        // there.
        QVERIFY(t->findInPlexaList("+4812"));
        QCOMPARE(g->currentRow(), 1);
        QVERIFY(!t->findInPlexaList("nobody"));
        QCOMPARE(t->popUpText(), arvel::T("IDS_338"));

        // The list travels in the settings file of a Plexa board.
        t.prompter->saveNames << dir.filePath("plexa.tvk");
        t->action("Za1")->trigger();
        QCOMPARE(t.config->userCount, 2);
        QCOMPARE(t.config->plexaUsers[1].keyFob, 0xA1B2C3u);
        // Starts as the other board on purpose: the file decides the board type, and the telephone
        // list follows it.
        TestWindow u(dir, BoardArvel);
        u.prompter->openNames << dir.filePath("plexa.tvk");
        u->action("Wczytaj1")->trigger();
        QCOMPARE(u->boardType(), 1);
        QCOMPARE(u->plexaPhones()->rowCount(), 2);
        QCOMPARE(cellText(u->plexaPhones(), 1, 2), QString("+48123"));
    }

    // A code has six hexadecimal digits. Other characters are refused while typing, and a code of
    // another length is cleared when the cell is left, so a half-typed code never reaches the
    // record.
    void keyFobCellsKeepOnlyWholeCodes()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        QTableWidget* g = t->arvelPhones();
        // "x" and "z" are not hexadecimal digits and are dropped, and the rest turns to capitals:
        // "x1z2ab" leaves "12AB", which is two digits short.
        QLineEdit* e = typeIntoCell(g, 2, 3, "x1z2ab");
        QVERIFY(e);
        QCOMPARE(e->text(), QString("12AB"));
        g->setCurrentCell(3, 0);  // leaving the cell with four digits clears it
        QCOMPARE(cellText(g, 2, 3), QString());
        QVERIFY(typeIntoCell(g, 2, 3, "12ab34"));
        g->setCurrentCell(3, 0);
        t->PagesToStructs();
        QCOMPARE(t.config->users.entries[2].keyFob, 0x12AB34u);
        // The row count the module keeps is not made up again: it stays as it was.
        QCOMPARE(int(t.config->opt.phoneRows), 0);
    }

    // The report saved as PDF from the print dialog, with the passwords shown, over a file
    // everybody may read: the file is its owner's alone afterwards.
    void reportPrintedToAFileIsTheOwnersAlone()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->action("raportkonfiguracji")->trigger();
        auto* preview = t->findChild<ReportPreview*>("reportpreview");
        QVERIFY(preview);
        // The passwords are made part of the report, which is why the rights of the printed file
        // matter.
        preview->showSecretsBox()->setChecked(true);
        const QString pdf = dir.filePath("raport.pdf");
        placeReadableFile(pdf);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        // Sent by hand in place of the preview's own painting, so that the report is drawn to the
        // printer, now set to write a PDF file.
        emit preview->paintRequested(preview->printer());
        // Proves that the report was really written over the old file before its rights are looked
        // at.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(ownersAlone(pdf));
        preview->close();
    }
};

// Supplies main() with a QApplication and runs the slots of the class. They are found through the
// code moc makes, which has to be included at the end because the class is declared in a .cpp and
// not in a header.
QTEST_MAIN(ToknoTest)
#include "tokno_test.moc"
