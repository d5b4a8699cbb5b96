// Shared fixture of the window tests: a window on its own configuration, its
// settings in a temporary directory, dialogs answered from a script.
#pragma once

#include "ui/formgrid.h"
#include "ui/tokno.h"
#include "ui/windows/offscreenscreen.h"

#include "emulator/modulesim/modulesim.h"
#include "sites/registry.h"

#include "tests/support/testplatform.h"

#include <QAction>
#include <QTimer>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

// The emulated module of these tests lives on a pseudo-terminal: a Linux fact.
#define ARVEL_NEEDS_PSEUDO_TERMINALS()                                  \
    do {                                                                \
        if (!arvel::testing::havePseudoTerminals())                     \
            QSKIP(arvel::testing::kNoPseudoTerminals);                  \
    } while (false)

namespace arvel::testing {

// The windows are tried on a desktop's screen (the offscreen platform's own is 800x600,
// which the program would keep them inside): set before the test's application starts.
inline const bool kDesktopScreen = [] {
    useOffscreenScreen(QSize(1920, 1200));
    return true;
}();

// Answers the window's dialogs without a user and remembers what was asked.
class ScriptedPrompter : public Prompter {
public:
    std::deque<bool> answers;        // questions; an empty script answers No
    QStringList saveNames;           // save dialogs, in order; empty = cancel
    QStringList openNames;           // open dialogs
    QStringList askedQuestions, errors, infos, saveDialogs, openDialogs;  // the dialogs' start paths
    QList<QStringList> askedLists;   // the lines of each question over a list
    std::deque<SaveAnswer> saveAnswers;  // unsaved-changes questions; an empty script discards
    QStringList savePrompts;

    SaveAnswer askSave(QWidget*, const QString&, const QString& text) override
    {
        savePrompts << text;
        if (saveAnswers.empty())
            return SaveAnswer::Discard;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }

    bool question(QWidget*, const QString&, const QString& text) override
    {
        askedQuestions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    bool questionWithList(QWidget* parent, const QString&, const QString& caption, const QString& heading,
                          const QStringList& lines, const QString& ask) override
    {
        askedLists << lines;
        return question(parent, caption, heading + "\n\n" + lines.join('\n') + "\n\n" + ask);
    }
    void error(QWidget*, const QString& caption, const QString& text) override { errors << caption + "|" + text; }
    void information(QWidget*, const QString&, const QString& text) override { infos << text; }
    bool errorOkCancel(QWidget*, const QString& caption, const QString& text) override
    {
        errors << caption + "|" + text;
        return true;
    }
    QString saveFileName(QWidget*, const QString&, const QString& file, const QString&, const QString&) override
    {
        saveDialogs << file;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString& file, const QString&) override
    {
        openDialogs << file;
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    QStringList texts;               // one-line questions, in order; none left = cancel
    QString askText(QWidget*, const QString&, const QString&) override
    {
        return texts.isEmpty() ? QString() : texts.takeFirst();
    }
};

struct Beeps {
    int info = 0;
    int error = 0;
};

// Types `text` key by key, letters outside ASCII too.
inline void typeKeys(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

// A window with everything it touches kept in `dir`.
struct TestWindow {
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
    std::unique_ptr<Tokno> w;
    ScriptedPrompter* prompter = nullptr;
    Beeps beeps;

    // `adjust` changes the options before the window is made (asking at close, a port, …).
    TestWindow(const QTemporaryDir& dir, int board = -1, QString smsFile = {},
               const std::function<void(ToknoOptions&)>& adjust = {})
    {
        ToknoOptions o;
        o.configuration = config.get();
        AppSettings s(dir.filePath("user/config.ini"), dir.filePath("program/config.ini"));
        s.load();
        if (s.backupFolder.isEmpty())
            s.backupFolder = dir.filePath("backups");
        if (s.sitesDatabase.isEmpty())
            s.sitesDatabase = "sqlite:" + dir.filePath("sites.sqlite");
        if (board >= 0)
            s.boardType = board;
        o.settings = s;
        o.smsCenterFile = smsFile.isEmpty() ? dir.filePath("smscenter.txt") : smsFile;
        o.startDiscovery = false;
        o.askOnClose = false;
        auto p = std::make_shared<ScriptedPrompter>();
        prompter = p.get();
        o.prompter = p;
        if (adjust)
            adjust(o);
        w = std::make_unique<Tokno>(std::move(o));
        w->beepHook = [this](BeepKind k) { (k == BeepKind::Error ? beeps.error : beeps.info)++; };
    }
    Tokno* operator->() { return w.get(); }
};

// Writes an SMS centre file into `dir` so that the window starts without the missing-file message.
inline void writeSmsCenters(const QTemporaryDir& dir, const QByteArray& text = "#(none)#\n+48501200777#Orange#\n")
{
    QFile f(dir.filePath("smscenter.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// A window with the module emulator on a pseudo-terminal set as its port; connect()
// opens the USB connection and waits until the module is identified.
struct ConnectedWindow {
    QTemporaryDir dir;
    std::unique_ptr<sim::ModuleSimulator> module;
    std::unique_ptr<TestWindow> t;

    explicit ConnectedWindow(int boardByte = 2, const std::function<void(ToknoOptions&)>& adjust = {})
        : ConnectedWindow(emptyModule(boardByte), 0, adjust)
    {
    }
    // A module of `options` and a window that starts on `board`.
    ConnectedWindow(const sim::ModuleSimOptions& options, int board,
                    const std::function<void(ToknoOptions&)>& adjust = {})
    {
        writeSmsCenters(dir);
        module = std::make_unique<sim::ModuleSimulator>(options);
        const std::string path = module->start();
        if (path.empty())
            qFatal("emulator: %s", module->error().c_str());
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", QString::fromStdString(path));
        }
        t = std::make_unique<TestWindow>(dir, board, QString(), adjust);
    }
    // A module with no events and no log records.
    static sim::ModuleSimOptions emptyModule(int boardByte)
    {
        sim::ModuleSimOptions o;
        o.boardByte = boardByte;
        o.eventCount = 0;
        o.logCount = 0;
        return o;
    }
    Tokno* w() { return t->w.get(); }

    bool connect()
    {
        w()->findModulePortTick();
        if (!w()->action("open_comm")->isEnabled())
            return false;
        w()->action("open_comm")->trigger();
        return QTest::qWaitFor([this] { return w()->moduleConnected(); }, 30000);
    }
};

// A window started with `demo`: "USB" once its emulated module's port is found, then the
// wait until the module is identified.
inline bool connectToDemo(Tokno& w)
{
    if (!QTest::qWaitFor([&] { w.findModulePortTick(); return w.portFound(); }, 10000))
        return false;
    w.opencomm();
    return QTest::qWaitFor([&] { return w.moduleConnected(); }, 20000);
}

// Two more status polls of the connected module: whatever was queued before them has run
// to its end (a check that something was *not* sent waits for this, not for a fixed time).
inline bool linkMovedOn(sim::ModuleSimulator& module)
{
    const int polls = module.stats().statusRequests;
    return QTest::qWaitFor([&] { return module.stats().statusRequests >= polls + 2; }, 20000);
}

// Types `text` into a text cell of a grid as a user would: opens the cell's editor,
// replaces its text key by key, and leaves the editor open.
inline QLineEdit* typeIntoCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto* d = qobject_cast<GridDelegate*>(grid->itemDelegate());
    auto* editor = d ? qobject_cast<QLineEdit*>(d->openEditor()) : nullptr;
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    for (QChar ch : text) {
        // Key events that carry the character, so that letters outside ASCII type too.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
    }
    return editor;
}

// An export target that is already there, readable by everybody (an earlier export, or a
// file someone else left): what the window writes over it must not stay readable.
inline void placeReadableFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("old");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Whether the file is its owner's alone (mode 0600).
// Readable and writable by its owner alone (on Windows, which has no such modes, by the
// protection of the user's folders: always so).
inline bool ownersAlone(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const auto mode = arvel::testing::fileMode(path.toStdString());
    return !mode || (*mode & 0777) == 0600;
}

// The sites registry of a test: a SQLite file in `dir`.
inline std::unique_ptr<sites::SiteRegistry> openRegistry(const QTemporaryDir& dir)
{
    sites::Fault f;
    std::string detail;
    auto r = sites::SiteRegistry::open("sqlite:" + dir.filePath("sites.sqlite").toStdString(), f, detail);
    if (!r)
        qWarning("registry: %s", detail.c_str());
    return r;
}

// Runs `act` on the next modal dialog as soon as it is shown (inside its exec()); the dialog is
// closed afterwards if `act` did not close it.
inline void onNextModal(std::function<void(QWidget*)> act)
{
    auto* t = new QTimer(qApp);  // owned by the application, so it never outlives a run unfreed
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, act] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            t->stop();
            t->deleteLater();
            act(m);
            // A check that failed inside `act` left the dialog open: close it so the test ends.
            if (auto* d = qobject_cast<QDialog*>(m); d && d->isVisible())
                d->reject();
        }
    });
    t->start();
}

} // namespace arvel::testing
