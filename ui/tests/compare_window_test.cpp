// The compare window: a settings file and the emulated module against the window,
// differences grouped by page in the current language; the window's edits survive.
#include "testsupport.h"

#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "emulator/modulesim/modulesim.h"
#include "ui/translate.h"
#include "ui/windows/comparewindow.h"
#include "fleet/changeset.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>

using namespace arvel;
using namespace arvel::testing;

namespace {

TcompareWindow* compareWindow(Tokno* w) { return w->findChild<TcompareWindow*>("comparewindow"); }

// "caption (n)" of each page group, with the paths under it.
QStringList groups(QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        auto* g = tree->topLevelItem(i);
        QStringList paths;
        for (int c = 0; c < g->childCount(); ++c)
            paths << g->child(c)->text(0);
        out << g->text(0) + ": " + paths.join(", ");
    }
    return out;
}

} // namespace

class CompareWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    void fileDifferencesByPageInTheCurrentLanguage()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, 0);
        Tokno* w = t.w.get();
        // The file: the window's configuration with one input renamed, an output's
        // notification changed and the SMTP password set.
        w->PagesToStructs();  // the records as a save from this window holds them
        auto file = std::make_unique<Configuration>(w->config());
        putUtf8(file->input.inputs[2].name, "Brama");
        file->out.outputs[1].onSwitchOff.callTo = 0x07;
        putAnsi(file->smtp.password, "sekret");
        file->notes = "nowe notatki";
        const QString path = dir.filePath("inny.tvk");
        QVERIFY(saveSettingsFile(*file, path.toStdString(), w->settings().settingsFileKey()).ok);

        t.prompter->openNames << path;
        QAction* a = w->action("porownajplik");
        QVERIFY(a && a->isEnabled());
        QCOMPARE(a->text(), QString::fromUtf8("Porównaj z plikiem…"));
        a->trigger();
        TcompareWindow* cw = compareWindow(w);
        QVERIFY(cw && cw->isVisible());
        const QStringList pl = groups(cw->tree());
        // Named as the pages name them, numbered from 1; recipients as the ticked columns.
        QCOMPARE(pl, QStringList({QString::fromUtf8("Numery telefonów, adresy e-mail (1): Notatki"),
                                  QString::fromUtf8("Wejścia (1): Wejście 3 › Nazwa"),
                                  QString::fromUtf8("Wyjścia (1): Wyjście 2 › Powiadomienie o wyłączeniu wyjścia › Dzwoń do"),
                                  QString::fromUtf8("Komunikacja,testy,liczniki (1): E-mail › SMTP Hasło")}));
        QCOMPARE(cw->tree()->topLevelItem(2)->child(0)->text(2), QString("1, 2, 3"));
        // The secret shows as changed, without its value.
        const QString secretRow = cw->tree()->topLevelItem(3)->child(0)->text(2);
        QCOMPARE(secretRow, T("compare.changed"));
        QVERIFY2(cw->summary()->text().contains("inny.tvk"), qPrintable(groups(cw->tree()).join("|")));

        w->setLanguageId(LangEnglish);
        QCOMPARE(cw->tree()->topLevelItem(1)->text(0), QString("Inputs (1)"));
        QCOMPARE(cw->tree()->headerItem()->text(2), QString("In the file"));

        // A file that is not a settings file: a message, nothing shown as "same".
        QFile bad(dir.filePath("zly.tvk"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a settings file");
        bad.close();
        cw->hide();
        t.prompter->openNames << bad.fileName();
        a->trigger();
        QCOMPARE(t.prompter->errors.size(), 1);
        QVERIFY(!cw->isVisible());
    }

    // The values read as the pages show them (the key fob in hexadecimal, the object code
    // as typed, choices by their texts), and no value column cuts its text.
    void valuesAsThePagesShowThemAndNotCut()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, 0);
        Tokno* w = t.w.get();
        w->PagesToStructs();
        auto file = std::make_unique<Configuration>(w->config());
        file->users.entries[0].keyFob = 0x123456;
        std::memcpy(file->gprsCfg.objectCode, "1234", 4);
        file->timr.timers[0].mode = 2;
        file->smtp.security = 1;
        file->out.outputs[0].controlSources = 0x1FFFFF;   // every source: a long value
        const QString path = dir.filePath("inny.tvk");
        QVERIFY(saveSettingsFile(*file, path.toStdString(), w->settings().settingsFileKey()).ok);
        t.prompter->openNames << path;
        w->action("porownajplik")->trigger();
        TcompareWindow* cw = compareWindow(w);
        QVERIFY(cw && cw->isVisible());
        QMap<QString, QString> shown;   // field -> the file's value
        QTreeWidget* tree = cw->tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c) {
                QTreeWidgetItem* item = tree->topLevelItem(g)->child(c);
                shown[item->text(0)] = item->text(2);
                // Each value fits its column.
                for (int col : {1, 2})
                    QVERIFY2(tree->columnWidth(col) >= tree->fontMetrics().horizontalAdvance(item->text(col)),
                             qPrintable(item->text(0) + ": " + item->text(col)));
            }
        QCOMPARE(shown.value(QString::fromUtf8("Telefon 1 › ID pilota")), QString("123456"));
        QCOMPARE(shown.value(QString::fromUtf8("Monitoring GPRS › Kod obiektu")), QString("1234"));
        QCOMPARE(shown.value(QString::fromUtf8("Timer 1 › Tryb timera")), T("timermode.2"));
        QCOMPARE(shown.value(QString::fromUtf8("E-mail › Bezpieczeństwo połączenia")), QString("TLS"));
        const QString sources = shown.value(QString::fromUtf8("Wyjście 1 › Sterowanie wyjściem"));
        QVERIFY2(sources.startsWith("SMS, " + T("newoutcheck.1")) && sources.endsWith(T("newoutcheck.20")),
                 qPrintable(sources));
    }

    void moduleDifferencesLeaveTheWindowsEdits()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QTemporaryDir dir;
        writeSmsCenters(dir);
        sim::ModuleSimOptions o;
        o.eventCount = 0;
        o.logCount = 0;
        auto module = std::make_unique<sim::ModuleSimulator>(o);
        const std::string port = module->start();
        QVERIFY2(!port.empty(), module->error().c_str());
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", QString::fromStdString(port));
        }
        TestWindow t(dir, 0);
        Tokno* w = t.w.get();
        QAction* a = w->action("porownajmodul");
        QVERIFY(a);
        QVERIFY(!a->isEnabled());  // needs a module
        w->findModulePortTick();
        w->action("open_comm")->trigger();
        QVERIFY(QTest::qWaitFor([w] { return w->moduleConnected(); }, 20000));
        QVERIFY(a->isEnabled());

        // Read what the module holds, then edit one input in the window only.
        w->action("Odczytmenu")->trigger();
        const QString readDone = T("IDS_133");
        QVERIFY(QTest::qWaitFor([&] { return w->statusPanelText().contains(readDone) || w->popUpText().contains(readDone); }, 20000));
        putUtf8(w->config().input.inputs[0].name, "Tylko w oknie");
        w->StructsToPages();

        a->trigger();
        QVERIFY(QTest::qWaitFor([w] { return compareWindow(w) && compareWindow(w)->isVisible(); }, 20000));
        QCOMPARE(groups(compareWindow(w)->tree()),
                 QStringList({QString::fromUtf8("Wejścia (1): Wejście 1 › Nazwa")}));
        QCOMPARE(compareWindow(w)->tree()->topLevelItem(0)->child(0)->text(1), QString("\"Tylko w oknie\""));
        // The window still holds its own edit, on the record and on the page.
        QCOMPARE(QString::fromStdString(fieldUtf8(w->config().input.inputs[0].name)), QString("Tylko w oknie"));
        QVERIFY(w->inputList()->item(0)->text().contains("Tylko w oknie"));

        // An ordinary read afterwards replaces the window's records as always.
        compareWindow(w)->hide();
        w->action("Odczytmenu")->trigger();
        QVERIFY(QTest::qWaitFor([w] { return w->inputList()->item(0)->text() != "I1. Tylko w oknie"; }, 20000));
        QVERIFY(!compareWindow(w)->isVisible());
        module->stop();
    }

    // A comparison reads aside: the window keeps its file, its unsaved edit and what counts
    // as saved, so the next save goes to the same file without asking.
    // File → compare, then a change set of the fields ticked: values from the file or from the
    // window, the site's own name where chosen, a secret's file the user's alone.
    void changeSetOfTheFieldsTicked()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        Tokno* w = t.w.get();
        Configuration other;
        other.boardType = BoardArvel;
        other.NewConfiguration();
        putAnsi(other.smtp.siteName, "Szkoła");
        other.times.ringTime = static_cast<uint16_t>(w->config().times.ringTime + 15);
        putAnsi(other.gprsCfg.stationKey, "ABCDEFGH12345678");
        const QString file = dir.filePath("wzor.tvk");
        QVERIFY(saveSettingsFile(other, file.toStdString(), w->settings().settingsFileKey()).ok);
        t.prompter->openNames << file;
        w->action("porownajplik")->trigger();
        TcompareWindow* win = compareWindow(w);
        QVERIFY(win && win->isVisible());
        QTableWidget* table = win->changeTable();
        auto row = [table](const char* path) {
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->item(r, 0)->data(Qt::UserRole).toString() == path)
                    return r;
            return -1;
        };
        const int name = row("SmtpStruct.siteName"), ring = row("TimesStruct.ringTime"), key = row("GprsCfgStruct.stationKey");
        QVERIFY(name >= 0 && ring >= 0 && key >= 0);
        QCOMPARE(table->item(key, 1)->text(), T("compare.changed"));
        QVERIFY(!table->cellWidget(ring, 2));

        // Nothing ticked: nothing written.
        const QString out = dir.filePath("zmiany.txt");
        QVERIFY(!win->saveChangeSet(out));
        QCOMPARE(win->changeMessage()->text(), T("compare.change.none"));
        QVERIFY(!QFileInfo::exists(out));

        table->item(name, 0)->setCheckState(Qt::Checked);
        table->item(ring, 0)->setCheckState(Qt::Checked);
        auto* site = qobject_cast<QComboBox*>(table->cellWidget(name, 2));
        QVERIFY(site);
        site->setCurrentIndex(site->findData(int(fleet::SiteField::Name)));
        t.prompter->saveNames << out;
        win->findChild<QPushButton*>("comparesavechange")->click();
        QVERIFY(QFileInfo::exists(out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const fleet::ChangeSetParse read = fleet::parseChangeSet(f.readAll().toStdString());
        f.close();   // Windows keeps an open file from being replaced
        QVERIFY(read.ok());
        QCOMPARE(read.set.changes.size(), size_t(2));
        auto change = [](const fleet::ChangeSet& set, const char* path) {
            const auto c = std::find_if(set.changes.begin(), set.changes.end(),
                                        [path](const fleet::Change& c) { return c.path == path; });
            return c == set.changes.end() ? fleet::Change{} : *c;
        };
        QCOMPARE(int(change(read.set, "SmtpStruct.siteName").site), int(fleet::SiteField::Name));
        QCOMPARE(change(read.set, "TimesStruct.ringTime").value, std::to_string(other.times.ringTime));
        // Without a secret, a file as any other (where the system has modes at all).
        if (const auto mode = fileMode(out.toStdString()))
            QVERIFY((*mode & 0077) != 0);

        // The window's values instead; the ticks stay. With the station key the file is private.
        win->takeFrom(false);
        QCOMPARE(table->item(row("TimesStruct.ringTime"), 0)->checkState(), Qt::Checked);
        table->item(row("GprsCfgStruct.stationKey"), 0)->setCheckState(Qt::Checked);
        const fleet::ChangeSet fromWindow = win->pickedChangeSet();
        QCOMPARE(fromWindow.changes.size(), size_t(3));
        QCOMPARE(change(fromWindow, "TimesStruct.ringTime").value, std::to_string(w->config().times.ringTime));
        QVERIFY2(win->saveChangeSet(out), qPrintable(win->changeMessage()->text()));
        QVERIFY(ownersAlone(out));
    }

    void comparingWithTheModuleKeepsTheWindowsFile()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c(ConnectedWindow::emptyModule(2), 0);
        Tokno* w = c.w();
        const QString path = c.dir.filePath("obiekt.tvk");
        c.t->prompter->saveNames << path;
        w->action("Za1")->trigger();
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(c.connect());
        putUtf8(w->config().input.inputs[0].name, "Tylko w oknie");
        w->StructsToPages();
        w->refreshModifiedMark();
        QVERIFY(w->isWindowModified());

        w->action("porownajmodul")->trigger();
        QVERIFY(QTest::qWaitFor([w] { return compareWindow(w) && compareWindow(w)->isVisible(); }, 20000));
        QVERIFY(groups(compareWindow(w)->tree()).contains(QString::fromUtf8("Wejścia (1): Wejście 1 › Nazwa")));
        QVERIFY2(w->windowTitle().startsWith("obiekt.tvk[*]"), qPrintable(w->windowTitle()));
        QCOMPARE(w->currentFileName, path);
        QVERIFY(w->hasUnsavedChanges());

        w->action("Za1")->trigger();
        QCOMPARE(c.t->prompter->saveDialogs.size(), 1);  // the first save only
        QVERIFY(!w->hasUnsavedChanges());
        Configuration saved;
        QVERIFY(loadSettingsFile(saved, path.toStdString(), std::nullopt, w->settings().settingsFileKey()).ok);
        QCOMPARE(QString::fromStdString(fieldUtf8(saved.input.inputs[0].name)), QString("Tylko w oknie"));

        // Without an edit the comparison leaves the window as clean as it was.
        compareWindow(w)->hide();
        w->action("porownajmodul")->trigger();
        QVERIFY(QTest::qWaitFor([w] { return compareWindow(w)->isVisible(); }, 20000));
        QVERIFY(!w->hasUnsavedChanges());
        QVERIFY(w->windowTitle().startsWith("obiekt.tvk[*]"));
    }
};

QTEST_MAIN(CompareWindowTest)
#include "compare_window_test.moc"
