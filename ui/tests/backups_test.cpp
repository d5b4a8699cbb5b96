// Backups before module writes and firmware updates, the backups window, the list of
// changes before a write, recent files, dropped files and the window's geometry.
#include "testsupport.h"

#include "storage/backups.h"
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "ui/translate.h"
#include "ui/windows/backupswindow.h"
#include "ui/windows/comparewindow.h"
#include "link/komunikacja.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

std::vector<uint8_t> bytesOf(const DatabaseImage& image) { return {image.bytes(), image.bytes() + DB_IMAGE_SIZE}; }

// A configuration of the module's own, different from a new window's.
std::vector<uint8_t> moduleImageWithInputName(const char* name)
{
    auto c = std::make_unique<Configuration>();
    c->NewConfiguration();
    c->InitDatabaseHeader();
    putUtf8(c->input.inputs[1].name, name);
    c->StructsToDatabase();
    return bytesOf(c->image);
}

std::vector<BackupEntry> backupsOf(Tokno* w)
{
    return BackupStore(w->settings().backupFolderPath().toStdString()).list();
}

// The image a settings file loads to.
std::vector<uint8_t> loadedImage(const std::filesystem::path& path, std::string* notes = nullptr)
{
    auto c = std::make_unique<Configuration>();
    const SettingsFileLoad r = loadSettingsFile(*c, path);
    if (!r.ok) {
        qWarning("%s: %s %s", path.c_str(), r.messageId.c_str(), r.detail.c_str());
        return {};
    }
    if (notes)
        *notes = c->notes;
    return bytesOf(c->image);
}

bool writeDone(Tokno* w) { return w->statusPanelText() == T("IDS_573"); }

void drop(Tokno* w, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dropped);
    QCoreApplication::processEvents();
}

QStringList recentTitles(Tokno* w)
{
    auto* menu = w->findChild<QMenu*>("recentfiles");
    if (!menu)
        return {"(no menu)"};
    emit menu->aboutToShow();
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->objectName() != "recentclear")
            out << a->text();
    return out;
}

QAction* recentAction(Tokno* w, int i)
{
    auto* menu = w->findChild<QMenu*>("recentfiles");
    emit menu->aboutToShow();
    return menu->actions().value(i);
}

// A module whose configuration differs from a new window's in 34 fields: every input's
// and output's name, every telephone's name and number, five inputs' polarity, the ring time.
std::vector<uint8_t> moduleImageWith34Changes()
{
    auto c = std::make_unique<Configuration>();
    c->NewConfiguration();
    c->InitDatabaseHeader();
    for (int i = 0; i < 8; ++i) {
        putUtf8(c->input.inputs[i].name, "Czujka " + std::to_string(i + 1));
        putAnsi(c->users.entries[i].name, "Osoba " + std::to_string(i + 1), 20);
        putAnsi(c->users.entries[i].phone, "+4860010020" + std::to_string(i), 16);
    }
    for (int i = 0; i < 4; ++i)
        putUtf8(c->out.outputs[i].name, "Syrena " + std::to_string(i + 1));
    for (int i = 0; i < 5; ++i)
        c->input.inputs[i].polarity = 1;
    c->times.ringTime = 33;
    c->StructsToDatabase();
    return bytesOf(c->image);
}

} // namespace

class BackupsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    // Every change is listed before a write (12 of 34 were, with "… i 22 więcej" and no way
    // to see the rest), in a list that scrolls inside a window that fits the screen.
    void writeListsEveryChange()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        c.module->setImage(moduleImageWith34Changes());
        QVERIFY(c.connect());
        c.t->prompter->answers = {false};
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), 1, 20000);
        const QString asked = c.t->prompter->askedQuestions.last();
        // The 34 and the TCP/IP key, which each new configuration draws for itself.
        QVERIFY2(asked.startsWith(T("writechanges").arg(35)), qPrintable(asked.right(600)));
        QCOMPARE(c.t->prompter->askedLists.size(), 1);
        const QStringList listed = c.t->prompter->askedLists.last();
        QCOMPARE(listed.size(), 35);
        QVERIFY(listed.contains(QString::fromUtf8("Wejścia › Wejście 8 › Nazwa: \"Czujka 8\" → \"Wejście 8\"")));
        QVERIFY(listed.contains(QString::fromUtf8("Wejścia › Wejście 5 › Polaryzacja: NC → NO")));

        // The question as it is shown (its view for the screenshots): all the lines in a list
        // that scrolls, on the screen.
        QWidget* shown = nullptr;
        for (const auto& v : c.w()->namedViews)
            if (v.name == "writechanges")
                shown = v.show();
        QVERIFY(shown);
        auto* list = shown->findChild<QListWidget*>("questionlist");
        QVERIFY(list);
        QVERIFY(list->count() > 12);
        QCOMPARE(shown->findChild<QLabel*>("listquestionheading")->text(), T("writechanges").arg(list->count()));
        QVERIFY(list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        QVERIFY(shown->frameGeometry().height() <= shown->screen()->availableGeometry().height());
        shown->close();
    }

    // Nothing was read in this connection: the module is read aside (the window keeps
    // its edits), kept, the changes are listed, then written; the backup loads back to
    // exactly what the module held.
    void writeKeepsWhatTheModuleHeldFirst()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        const auto theirs = moduleImageWithInputName("Brama");
        c.module->setImage(theirs);
        QVERIFY(c.connect());
        const int reads = c.module->stats().reads;
        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(writeDone(c.w()), 20000);
        QCOMPARE(c.module->stats().reads, reads + 1);
        QCOMPARE(QString::fromStdString(fieldUtf8(c.w()->config().input.inputs[1].name)), QString("Wejście 2"));
        QCOMPARE(c.t->prompter->askedQuestions.size(), 1);
        const QString asked = c.t->prompter->askedQuestions.last();
        QVERIFY2(asked.startsWith(T("writechanges").arg("").left(10)), qPrintable(asked));
        QVERIFY2(asked.contains(T("zakladki.2") + " › Wejście 2 › Nazwa: \"Brama\" → \"Wejście 2\""), qPrintable(asked));

        auto kept = backupsOf(c.w());
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(QString::fromStdString(kept[0].moduleId),
                 QString::fromStdString(BackupStore::fileNameId(c.w()->comm()->buffers().identity.moduleId)));
        std::string notes;
        QVERIFY(loadedImage(kept[0].path, &notes) == theirs);
        QCOMPARE(QString::fromStdString(notes), T("backup.note.write"));
        QVERIFY(c.w()->statusPanelText() == T("IDS_573"));

        // Written once: the module's image is known without another read; with nothing to
        // change the usual question comes, and No sends nothing and keeps no backup.
        const auto written = c.module->image();
        const int writes = c.module->stats().wholeWrites + c.module->stats().diffWrites;
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), 2, 20000);
        QCOMPARE(c.t->prompter->askedQuestions.last(), T("IDS_559") + "\n" + T("IDS_135"));
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().reads, reads + 1);
        QCOMPARE(c.module->stats().wholeWrites + c.module->stats().diffWrites, writes);
        QCOMPARE(backupsOf(c.w()).size(), size_t(1));

        // Declining the list of changes sends nothing and keeps nothing.
        c.w()->notesMemo()->setPlainText("x");
        c.w()->ShowInput(1);
        QVERIFY(typeIntoCell(c.w()->inputGrid(), 0, 0, "Okno"));
        c.w()->inputGrid()->setFocus();
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), 3, 20000);
        QVERIFY(c.t->prompter->askedQuestions.last().contains("\"Okno\""));
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().wholeWrites + c.module->stats().diffWrites, writes);
        QVERIFY(c.module->image() == written);
        QCOMPARE(backupsOf(c.w()).size(), size_t(1));
    }

    void firmwareUpdateKeepsABackupBeforeTheHandOver()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        // Long enough for the update command to reach the module, far shorter than a real hand-over.
        ConnectedWindow c(2, [](ToknoOptions& o) { o.handOverWaitMs = 600; });
        const auto theirs = moduleImageWithInputName("Furtka");
        c.module->setImage(theirs);
        QVERIFY(c.connect());
        int started = 0;
        bool backupBeforeStart = false;
        c.w()->startFlasher = [&] {
            ++started;
            backupBeforeStart = backupsOf(c.w()).size() == 1;
            return true;
        };
        c.w()->show();
        c.t->prompter->answers = {true};  // the manager closes and the flasher takes over
        c.w()->action("flasher")->trigger();
        QCOMPARE(c.t->prompter->askedQuestions.value(0), T("flasher.handover"));
        QCOMPARE(started, 1);
        QVERIFY(backupBeforeStart);
        QVERIFY(!c.w()->isVisible());
        const auto kept = backupsOf(c.w());
        QCOMPARE(kept.size(), size_t(1));
        std::string notes;
        QVERIFY(loadedImage(kept[0].path, &notes) == theirs);
        QCOMPARE(QString::fromStdString(notes), T("backup.note.update"));
        QCOMPARE(c.module->stats().lastCommand, 31);  // the module was told to enter its bootloader
    }

    // A backup that cannot be written stops the write or the update unless the user
    // chooses to go on.
    void failingBackupStopsUnlessTheUserGoesOn()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c(2, [](ToknoOptions& o) { o.handOverWaitMs = 0; });
        QVERIFY(c.connect());
        QFile blocker(c.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        c.w()->settings().backupFolder = c.dir.filePath("blocker/backups");
        const auto before = c.module->image();

        // The list of changes comes first ("Tak"), then the backup fails and asks.
        c.t->prompter->answers = {true, false};
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), 2, 20000);
        const QString asked = c.t->prompter->askedQuestions.last();
        QVERIFY2(asked.startsWith(T("backup.failed").section('\n', 0, 0)), qPrintable(asked));
        QVERIFY(asked.endsWith(T("backup.goon.write")));
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().wholeWrites + c.module->stats().diffWrites, 0);
        QVERIFY(c.t->beeps.error >= 1);

        // Going on: the write goes ahead (after the list of changes).
        c.t->prompter->answers = {true, true};
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(writeDone(c.w()), 20000);
        QVERIFY(c.module->image() != before);

        // The update stops too when the user does not go on; the window stays connected.
        int started = 0;
        c.w()->startFlasher = [&] { return ++started > 0; };
        c.t->prompter->answers = {true, false};
        c.w()->action("flasher")->trigger();
        QCOMPARE(started, 0);
        QVERIFY(c.t->prompter->askedQuestions.last().endsWith(T("backup.goon.update")));
        QVERIFY(c.w()->moduleConnected());
    }

    // A write with a refused value left (an incomplete password) asks before anything else;
    // No sends nothing and takes no backup.
    void writeWithARefusedValueAsksFirst()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        const auto before = c.module->image();
        c.w()->findChild<QLineEdit*>("userpassword")->setText("12");
        c.t->prompter->answers = {false};
        c.w()->action("module_write")->trigger();
        QCOMPARE(c.t->prompter->askedQuestions.size(), 1);
        QVERIFY(c.t->prompter->askedQuestions[0].endsWith(T("check.ask.write")));
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().wholeWrites + c.module->stats().diffWrites, 0);
        QVERIFY(backupsOf(c.w()).empty());
        QVERIFY(c.module->image() == before);
    }

    // The update ends the manager, so it is announced and can be declined, even with nothing
    // unsaved: declining sends nothing to the module and keeps the window.
    void updateAnnouncesTheHandOverFirst()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c(2, [](ToknoOptions& o) { o.handOverWaitMs = 0; });
        QVERIFY(c.connect());
        int started = 0;
        c.w()->startFlasher = [&] { return ++started > 0; };
        c.t->prompter->answers = {false};
        c.w()->show();
        c.w()->action("flasher")->trigger();
        QCOMPARE(c.t->prompter->askedQuestions, QStringList{T("flasher.handover")});
        QVERIFY(c.t->prompter->savePrompts.isEmpty());
        QCOMPARE(started, 0);
        QVERIFY(c.w()->isVisible());
        QVERIFY(c.w()->moduleConnected());
        QVERIFY(c.module->stats().lastCommand != 31);
        QVERIFY(backupsOf(c.w()).empty());
    }

    void switchedOffNothingIsReadOrKept()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        c.w()->settings().backupsEnabled = false;
        const int reads = c.module->stats().reads;
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(writeDone(c.w()), 20000);
        QCOMPARE(c.module->stats().reads, reads);
        QVERIFY(backupsOf(c.w()).empty());
        QVERIFY(c.t->prompter->askedQuestions.isEmpty());  // nothing known of the module to list
    }

    void backupsWindowListsOpensAndCompares()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, 0);
        Tokno* w = t.w.get();
        const BackupStore store(w->settings().backupFolderPath().toStdString());
        // Backups of modules this manager wrote: its own records with one name changed.
        w->PagesToStructs();
        auto older = std::make_unique<Configuration>(w->config());
        putUtf8(older->input.inputs[4].name, "Kopia starsza");
        older->StructsToDatabase();
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 11;
        tm.tm_mday = 14;
        QVERIFY(store.save(older->image, BoardArvel, "860000000000001", tm, "").ok);
        tm.tm_mday = 15;
        QVERIFY(store.save(older->image, BoardArvel, "860000000000002", tm, "").ok);

        w->action("kopiezapasowe")->trigger();
        auto* win = w->findChild<TbackupsWindow*>("backupswindow");
        QVERIFY(win && win->isVisible());
        QCOMPARE(win->list()->topLevelItemCount(), 2);
        QCOMPARE(win->list()->topLevelItem(0)->text(0), QString("860000000000002"));
        QCOMPARE(win->list()->topLevelItem(1)->text(1), QString("2026-12-14 00:00:00"));
        QVERIFY(win->enabledBox()->isChecked());

        // Open, asking first about the unsaved edit; Save must not overwrite the backup.
        win->list()->setCurrentItem(win->list()->topLevelItem(1));
        w->notesMemo()->setPlainText("niezapisane");
        t.prompter->saveAnswers = {SaveAnswer::Cancel};
        win->findChild<QPushButton*>("backupopen")->click();
        QCOMPARE(t.prompter->savePrompts.size(), 1);
        QCOMPARE(QString::fromStdString(fieldUtf8(w->config().input.inputs[4].name)), QString("Wejście 5"));
        win->findChild<QPushButton*>("backupopen")->click();
        QCOMPARE(QString::fromStdString(fieldUtf8(w->config().input.inputs[4].name)), QString("Kopia starsza"));
        QVERIFY(w->currentFileName.isEmpty());
        QVERIFY(w->askFileName);
        QVERIFY(!recentTitles(w).join(' ').contains("8600000"));

        // Compare with the window: the same configuration now.
        win->findChild<QPushButton*>("backupcompare")->click();
        auto* cmp = w->findChild<TcompareWindow*>("comparewindow");
        QVERIFY(cmp && cmp->isVisible());
        QVERIFY2(cmp->summary()->text().contains(T("compare.same").arg("").trimmed()), qPrintable(cmp->summary()->text()));

        // The switch is a setting of its own, kept in the settings file.
        win->enabledBox()->setChecked(false);
        QVERIFY(!w->settings().backupsEnabled);
        QCOMPARE(QSettings(dir.filePath("user/config.ini"), QSettings::IniFormat).value("Backups/Enabled").toBool(), false);

        // English.
        setLanguage(LangEnglish);
        w->retranslateUi();
        QCOMPARE(win->windowTitle(), QString("Module settings backups"));
        QCOMPARE(w->action("kopiezapasowe")->text(), QString("Backups…"));
    }

    void recentFilesAndDroppedFilesOpen()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, 0);
        Tokno* w = t.w.get();
        QVERIFY(recentTitles(w).size() == 1);  // "(brak)"
        w->notesMemo()->setPlainText("plik A");
        t.prompter->saveNames = {dir.filePath("a.tvk")};
        w->action("Zapiszjako1")->trigger();
        w->notesMemo()->setPlainText("plik B");
        t.prompter->saveNames = {dir.filePath("b.tvk")};
        w->action("Zapiszjako1")->trigger();
        QCOMPARE(recentTitles(w), QStringList({"&1 b.tvk", "&2 a.tvk"}));
        QCOMPARE(QSettings(dir.filePath("user/config.ini"), QSettings::IniFormat).value("Window/Recent").toStringList(),
                 QStringList({dir.filePath("b.tvk"), dir.filePath("a.tvk")}));

        recentAction(w, 1)->trigger();
        QCOMPARE(w->notesMemo()->toPlainText(), QString("plik A"));
        QCOMPARE(w->currentFileName, dir.filePath("a.tvk"));
        QCOMPARE(recentTitles(w), QStringList({"&1 a.tvk", "&2 b.tvk"}));

        // A file that is gone: said, and taken off the list.
        QFile::remove(dir.filePath("b.tvk"));
        recentAction(w, 1)->trigger();
        QCOMPARE(t.prompter->errors.size(), 1);
        QVERIFY(t.prompter->errors.last().contains("b.tvk"));
        QCOMPARE(recentTitles(w), QStringList({"&1 a.tvk"}));

        // Dropped: a settings file opens, asking first about unsaved changes; anything else is refused.
        t.prompter->saveNames = {dir.filePath("c.tvk")};
        w->notesMemo()->setPlainText("plik C");
        w->action("Zapiszjako1")->trigger();
        w->notesMemo()->setPlainText("edytowane");
        t.prompter->saveAnswers = {SaveAnswer::Cancel};
        drop(w, dir.filePath("a.tvk"));
        QCOMPARE(t.prompter->savePrompts.size(), 1);
        QCOMPARE(w->notesMemo()->toPlainText(), QString("edytowane"));
        drop(w, dir.filePath("a.tvk"));
        QCOMPARE(w->notesMemo()->toPlainText(), QString("plik A"));
        QFile other(dir.filePath("notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QVERIFY(!enter.isAccepted());

        // A damaged file dropped: the load's own message, nothing lost.
        QFile bad(dir.filePath("bad.tvk"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a settings file");
        bad.close();
        drop(w, dir.filePath("bad.tvk"));
        QCOMPARE(w->notesMemo()->toPlainText(), QString("plik A"));
        QVERIFY(t.prompter->errors.size() >= 2);
    }

    void windowKeepsItsSizeAndPosition()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            TestWindow t(dir, 0);
            t->show();
            QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
            t->setGeometry(40, 60, 1640, 900);
            QTRY_COMPARE(t->size(), QSize(1640, 900));
            t->close();
        }
        QVERIFY(!QSettings(dir.filePath("user/config.ini"), QSettings::IniFormat).value("Window/Geometry").toByteArray().isEmpty());
        TestWindow again(dir, 0);
        QCOMPARE(again->size(), QSize(1640, 900));
    }
};

QTEST_MAIN(BackupsTest)
#include "backups_test.moc"
