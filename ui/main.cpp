// ArvelLTEManager: configures, services and updates ArvelLTE/PS and PlexaLTE/PS modules.
//   ArvelLTEManager                 start normally
//   ArvelLTEManager --demo[=plexa]  start with an emulated module on a pseudo-terminal
//   ArvelLTEManager --port DEVICE   use this serial device instead of discovery
#include "tokno.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ArvelLTEManager");
    QApplication::setApplicationVersion(ARVEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("ArvelLTE/PS and PlexaLTE/PS module manager");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption demo("demo", "Start with an emulated module (\"plexa\" for a PlexaLTE/PS).", "board", "arvel");
    QCommandLineOption port("port", "Serial device of the module (instead of discovery).", "device");
    parser.addOption(demo);
    parser.addOption(port);
    // --demo without a value is the common case.
    QStringList args = app.arguments();
    for (auto& a : args)
        if (a == "--demo")
            a = "--demo=arvel";
    parser.process(args);

    try {
        arvel::ToknoOptions o;
        arvel::AppSettings settings;
        settings.load();
        if (parser.isSet(port))
            settings.port = parser.value(port);
        if (parser.isSet(demo)) {
            o.demo = true;
            settings.boardType = parser.value(demo) == "plexa" ? 1 : 0;
        }
        o.settings = settings;
        arvel::Tokno w(std::move(o));
        w.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "ArvelLTEManager", QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
