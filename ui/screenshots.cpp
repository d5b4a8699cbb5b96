// Grabs every page of the manager and every registered tool window into PNG files:
//   ui_screenshots OUTPUT_DIR [--demo[=plexa]] [--board arvel|plexa] [--lang N] [--size WxH] [--only NAME,NAME…]
// Pages are named by their object names (wejsciapage.png, …), tool windows and other
// views by the names they register (Tokno::namedViews). With --demo the window
// connects to the module emulator and reads it first.
#include "tokno.h"

#include "config/translations.h"
#include "link/komunikacja.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QStackedWidget>
#include <QThread>

namespace {
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString out = "docs/screenshots";
    bool demo = false;
    int board = 0;
    int lang = 0;
    QSize size(1520, 860);  // room for the widest page
    QSet<QString> only;     // the manual's build asks only for the pictures it shows
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--demo" || a == "--demo=arvel")
            demo = true;
        else if (a == "--demo=plexa")
            demo = true, board = 1;
        else if (a == "--board" && i + 1 < args.size())
            board = args[++i] == "plexa" ? 1 : 0;
        else if (a == "--lang" && i + 1 < args.size())
            lang = args[++i].toInt();
        else if (a == "--only" && i + 1 < args.size()) {
            const QStringList names = args[++i].split(',', Qt::SkipEmptyParts);
            only = QSet<QString>(names.begin(), names.end());
        } else if (a == "--size" && i + 1 < args.size())
            size = QSize(args[i + 1].section('x', 0, 0).toInt(), args[i + 1].section('x', 1, 1).toInt()), ++i;
        else
            out = a;
    }
    QDir().mkpath(out);
    auto wanted = [&only](const QString& name) { return only.isEmpty() || only.contains(name); };

    arvel::ToknoOptions o;
    arvel::AppSettings settings(QDir::temp().filePath("arvel-shots/config.ini"), QString());
    settings.backupFolder = QDir::temp().filePath("arvel-shots/backups");
    settings.boardType = board;
    if (lang >= 1 && lang <= arvel::kLanguageCount)
        settings.language = lang;
    o.settings = settings;
    o.askOnClose = false;
    o.demo = demo;
    arvel::Tokno w(std::move(o));
    w.beepHook = [](arvel::BeepKind) {};
    w.resize(size);
    w.show();
    pump(300);
    if (demo) {
        for (int i = 0; i < 30 && !w.portFound(); ++i) {
            w.findModulePortTick();
            pump(100);
        }
        w.opencomm();
        for (int i = 0; i < 100 && !w.moduleConnected(); ++i)
            pump(100);
        w.module_readClick();
        pump(3000);
    }
    // Every page of the selector that is shown for this board.
    QListWidget* selector = w.pageSelector();
    for (int row = 0; row < selector->count(); ++row) {
        if (selector->item(row)->isHidden())
            continue;
        selector->setCurrentRow(row);
        auto* stack = w.findChild<QStackedWidget*>();
        QWidget* current = stack ? stack->currentWidget() : nullptr;
        if (!current || current->objectName() == "emptypage" || !wanted(current->objectName()))
            continue;
        pump(300);
        w.grab().save(out + "/" + current->objectName() + ".png");
    }
    // The menus, as they drop down.
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->objectName().isEmpty() || !wanted("menu-" + menu->objectName()))
            continue;
        emit menu->aboutToShow();
        menu->adjustSize();
        menu->grab().save(out + "/menu-" + menu->objectName() + ".png");
    }
    for (const auto& view : w.namedViews) {
        if (!wanted(view.name))
            continue;
        QWidget* shown = view.show ? view.show() : nullptr;
        pump(400);
        if (shown)
            shown->grab().save(out + "/" + view.name + ".png");
        if (shown && shown->isWindow() && shown != &w)
            shown->close();
        pump(100);
    }
    return 0;
}
