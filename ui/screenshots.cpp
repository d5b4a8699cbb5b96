// Grabs the main pages of the manager into PNG files for the documentation:
//   ui_screenshots OUTPUT_DIR [--demo]
// With --demo the window connects to the module emulator and reads it first.
#include "tokno.h"

#include "link/komunikacja.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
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
    const QString out = argc > 1 ? argv[1] : "docs/screenshots";
    const bool demo = argc > 2 && QString(argv[2]) == "--demo";
    QDir().mkpath(out);

    arvel::ToknoOptions o;
    o.settings = arvel::AppSettings(QDir::temp().filePath("arvel-shots/config.ini"), QString());
    o.askOnClose = false;
    o.demo = demo;
    arvel::Tokno w(std::move(o));
    w.beepHook = [](arvel::BeepKind) {};
    w.resize(1280, 820);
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
    for (const char* page : {"onlinepage", "wejsciapage", "wyjsciapage", "numerypage", "telefonypage"}) {
        w.showPage(page);
        pump(300);
        w.grab().save(out + "/" + page + ".png");
    }
    return 0;
}
