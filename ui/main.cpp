// ArvelLTEManager: configures, services and updates ArvelLTE/PS and PlexaLTE/PS modules.
//   ArvelLTEManager                 start normally
//   ArvelLTEManager --demo[=plexa]  start with an emulated module on a pseudo-terminal
//   ArvelLTEManager --port DEVICE   use this serial device instead of discovery
//   ArvelLTEManager FILE.tvk        open this settings file
//   ArvelLTEManager --help-section ID  only the manual, at a section (the flasher's help)
#include "appsettings.h"
#include "consolestreams.h"
#include "tokno.h"
#include "qtlanguage.h"
#include "pages/install_help.h"

#include "fleet/run/linkjobrunner.h"
#include "fleet/run/managersettings.h"
#include "model/configuration.h"
#include "qt/qtstring.h"
#include "sites/registry.h"
#include "translation/translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {
// Resident memory of this process in kB (0 when unknown).
long residentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
} // namespace

namespace {
QString text(const char* key)
{
    return QString::fromStdString(arvel::tr(key));
}

// The usage is said in the manager's language, like its window.
void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(text("manager.usage.description"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption demo("demo", text("manager.usage.demo"), "board", "arvel");
    QCommandLineOption port("port", text("manager.usage.port"), "device");
    // For the start-time benchmark only.
    QCommandLineOption measure("measure-start", "Print the time until the window is shown and the memory then, and quit.");
    measure.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(demo);
    parser.addOption(port);
    parser.addOption(measure);
    QCommandLineOption helpSection("help-section", text("manager.usage.helpsection"), "id");
    parser.addOption(helpSection);
    parser.addPositionalArgument("file", text("manager.usage.file"), "[FILE.tvk]");
}

// --demo without a value is the common case.
QStringList withDemoValue(QStringList args)
{
    for (auto& a : args)
        if (a == "--demo")
            a = "--demo=arvel";
    return args;
}

void nameApplication()
{
    QCoreApplication::setApplicationName("ArvelLTEManager");
    QCoreApplication::setApplicationVersion(ARVEL_VERSION);
}
} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    arvel::writeStreamsAsWritten();
    arvel::AppSettings settings{QString(), QString()};
    {
        // Usage, version and wrong arguments are answered before any window exists, so they
        // work without a display; they are said in the manager's language.
        QCoreApplication plain(argc, argv);
        nameApplication();
        settings = arvel::AppSettings();
        settings.load();
        arvel::setLanguage(settings.language);
        arvel::useQtLanguage(settings.language);
        QCommandLineParser early;
        describe(early);
        if (!arvel::standardStreamsReachSomeone()) {
            early.process(withDemoValue(plain.arguments()));   // Qt's message box
        } else if (!early.parse(withDemoValue(plain.arguments()))) {
            std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                         early.errorText().toUtf8().constData());
            return 1;
        } else if (early.isSet("help")) {
            std::fputs(early.helpText().toUtf8().constData(), stdout);
            return 0;
        } else if (early.isSet("version")) {
            std::printf("%s %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                        QCoreApplication::applicationVersion().toUtf8().constData());
            return 0;
        }
    }
    QApplication app(argc, argv);
    nameApplication();

    QCommandLineParser parser;
    describe(parser);
    parser.process(withDemoValue(app.arguments()));
    const QCommandLineOption demo("demo"), port("port"), measure("measure-start"), helpSection("help-section");

    try {
        // The configuration the window edits and its link carries: the program's one.
        const auto config = std::make_unique<arvel::Configuration>();
        arvel::ToknoOptions o;
        o.configuration = config.get();
        if (parser.isSet(port))
            o.portOverride = parser.value(port);
        if (parser.isSet(demo)) {
            o.demo = true;
            settings.boardType = arvel::boardOfWord(parser.value(demo).toStdString()).type;
        }
        if (parser.isSet(measure)) {
            // Nothing of the user's is touched: defaults, no discovery, no question at close.
            settings = arvel::AppSettings(QString(), QString());
            o.startDiscovery = false;
            o.askOnClose = false;
        }
        auto printStart = [&] {
            std::printf("shown_ms=%lld rss_kb=%ld\n", static_cast<long long>(sinceStart.elapsed()), residentKb());
            std::fflush(stdout);
            app.exit(0);
        };
        if (parser.isSet(helpSection)) {
            // The flasher links nothing of the manager; its help starts this window alone.
            return arvel::runHelpAlone(settings, parser.value(helpSection),
                                       parser.isSet(measure) ? std::function<void()>(printStart) : nullptr);
        }
        o.settings = settings;
        arvel::Tokno w(std::move(o));
        // "Zadania" runs its jobs over real links, with the settings the window holds when it
        // first opens, on the registry the window keeps its sites in.
        w.makeJobRunner = [&w](arvel::fleet::JobObserver& observer) -> std::unique_ptr<arvel::fleet::JobRunner> {
            const QString db = w.settings().sitesDatabase;
            const std::string url = db.isEmpty() ? arvel::sites::SiteRegistry::defaultUrl() : arvel::toStdString(db);
            return std::make_unique<arvel::fleet::LinkJobRunner>(observer, arvel::fleet::runnerSettingsOf(w.settings(), url));
        };
        w.show();
        const QStringList files = parser.positionalArguments();
        if (!files.isEmpty() && !parser.isSet(measure)) {
            const QString file = files.front();
            QTimer::singleShot(0, &w, [&w, file] { w.openSettingsFile(file); });
        }
        if (parser.isSet(measure))
            QTimer::singleShot(0, &w, printStart);
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "ArvelLTEManager", QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
