// Grabs every page of the manager and every registered tool window into PNG files:
//   ui_screenshots OUTPUT_DIR [--demo[=plexa]] [--board arvel|plexa] [--lang N] [--size WxH] [--only NAME,NAME…]
// Pages are named by their object names (wejsciapage.png, …), tool windows and other
// views by the names they register (Tokno::namedViews). With --demo the window
// connects to the module emulator and reads it first.
#include "tokno.h"
#include "windows/offscreenscreen.h"

#include "model/configuration.h"
#include "translation/translations.h"
#include "link/komunikacja.h"
#include "sites/registry.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <string>

namespace {
// Runs the event loop for at least `ms` milliseconds. The program never calls exec(), so the
// timers, repaints and queued signals of the window get their turn mainly through these calls.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}


const char kUsage[] =
    "usage: ui_screenshots OUTPUT_DIR [--demo[=plexa]] [--board arvel|plexa] [--lang N] [--size WxH] [--only NAME,...]\n"
    "  writes one PNG per page, menu and tool window of the manager into OUTPUT_DIR\n"
    "  --demo[=plexa]  connect to an emulated module (a PlexaLTE/PS one) and read it first\n"
    "  --lang N        language 1-7 (1 Polski, 2 English, 4 Deutsch, 5 Cesky, ...)\n"
    "  --size WxH      window size (default 1520x860)\n"
    "  --board B       the board without a module (arvel or plexa)\n"
    "  --only N,...    only these pictures (names without .png)\n";
// A few sites as an installer keeps them, for the "Obiekty" window.
void fillDemoSites(const QString& path)
{
    QFile::remove(path);
    using namespace arvel::sites;
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
    if (!r)
        return;
    struct Demo {
        const char *id, *name, *customer, *address, *phone;
        int board, firmware, hardware, daysAgo;
        Via via;
    };
    const Demo demo[] = {
        {"ARV2024000000117", "Magazyn centralny", "Logistyka Wisła Sp. z o.o.", "ul. Portowa 12, Gdańsk", "+48600100117", 0, 34, 20, 1, Via::Usb},
        {"ARV2024000000231", "Hala produkcyjna B", "Metalplast S.A.", "ul. Fabryczna 3, Łódź", "+48600100231", 0, 33, 20, 12, Via::Remote},
        {"ARV2023000000904", "Stacja pomp P-4", "Wodociągi Miejskie", "Zalesie 4, Piaseczno", "+48501777904", 0, 31, 10, 40, Via::Remote},
        {"PLX2024000000018", "Osiedle Słoneczne – brama", "Wspólnota Słoneczna", "ul. Jasna 8, Kraków", "+48721000018", 1, 34, 20, 3, Via::Usb},
        {"PLX2023000000562", "Parking podziemny", "Galeria Nowa", "al. Pokoju 44, Kraków", "+48721000562", 1, 32, 20, 95, Via::Usb},
        {"ARV2022000000077", "Dom jednorodzinny", "Jan Kowalski", "ul. Leśna 7, Zakopane", "+48693404077", 0, 30, 10, 210, Via::Remote},
    };
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    for (const Demo& d : demo) {
        r->saveDetails(d.id, {.name = d.name, .customer = d.customer, .address = d.address,
                              .notes = "Klucz do szafki u ochrony.", .phone = d.phone, .linkKey = "Ab12Cd34Ef56Gh78"});
        r->recordIdentification({d.id, d.board, d.firmware, d.hardware, 14, d.via, now - d.daysAgo * 86400});
        r->recordRead(d.id, now - d.daysAgo * 86400 - 600);
        if (d.daysAgo < 50)
            r->recordWrite(d.id, now - d.daysAgo * 86400 - 300, {});
    }
    // A group, and a job over it half-way: one module done, one failed, one running, one waiting.
    r->addToGroup("Kraków", {"ARV2024000000117", "ARV2024000000231", "PLX2024000000018", "PLX2023000000562"});
    r->addToGroup("Obiekty przemysłowe", {"ARV2024000000231", "ARV2023000000904"});
    arvel::fleet::JobSpec job;
    job.action = arvel::fleet::Action::Apply;
    job.changeSet = "# ArvelLTE change set 1\nboard = any\nGprsCfgStruct.stationIp = \"10.20.30.40\"\n";
    job.targets = "group:Kraków";
    job.createdBy = "serwis@biuro";
    job.createdAt = now - 900;
    const auto id = r->createJob(job, {"ARV2024000000117", "ARV2024000000231", "PLX2024000000018", "PLX2023000000562"});
    if (!id)
        return;
    using arvel::fleet::ModuleState;
    arvel::fleet::ModuleProgress m;
    m.moduleId = "ARV2024000000117";
    m.state = ModuleState::Done;
    m.written = true;
    m.attempts = 1;
    m.changes = "GprsCfgStruct.stationIp\t\"10.0.0.1\"\t\"10.20.30.40\"\n";
    m.startedAt = now - 800;
    m.finishedAt = now - 760;
    r->markModule(*id, m);
    m = {};
    m.moduleId = "ARV2024000000231";
    m.state = ModuleState::Failed;
    m.attempts = 1;
    m.reason = arvel::fleet::reason::kWrongPassword;
    m.startedAt = now - 800;
    m.finishedAt = now - 790;
    r->markModule(*id, m);
    m = {};
    m.moduleId = "PLX2024000000018";
    m.state = ModuleState::Running;
    m.attempts = 1;
    m.startedAt = now - 60;
    r->markModule(*id, m);
}
} // namespace

int main(int argc, char** argv)
{
    // Usage and wrong options are answered before the window system is needed, and never
    // taken for the output folder.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((a == "--lang" || a == "--size" || a == "--board" || a == "--only") && i + 1 < argc) {
            ++i;
            continue;
        }
        if (a.rfind("-", 0) == 0 && a != "--demo" && a != "--demo=arvel" && a != "--demo=plexa") {
            std::fprintf(stderr, "ui_screenshots: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // The pictures show the windows as on a screen of the size asked for.
    QSize screen(1520, 860);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--size")
            screen = QSize(QString(argv[i + 1]).section('x', 0, 0).toInt(), QString(argv[i + 1]).section('x', 1, 1).toInt());
    arvel::useOffscreenScreen(screen.isValid() ? screen : QSize(1520, 860));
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
            board = arvel::boardOfWord(args[++i].toStdString()).type;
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

    const auto config = std::make_unique<arvel::Configuration>();
    arvel::ToknoOptions o;
    o.configuration = config.get();
    // The run's settings, backups and registry in a folder of its own (the user's alone,
    // removed at the end): runs side by side neither share nor take over each other's.
    QTemporaryDir scratch(QDir::temp().filePath("arvel-shots-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "ui_screenshots: %s\n", qPrintable(scratch.errorString()));
        return 1;
    }
    arvel::AppSettings settings(scratch.filePath("config.ini"), QString());
    settings.backupFolder = scratch.filePath("backups");
    settings.sitesDatabase = "sqlite:" + scratch.filePath("sites.sqlite");
    fillDemoSites(scratch.filePath("sites.sqlite"));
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
        if (!current || !wanted(current->objectName()))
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
        if (view.hide)
            view.hide();
        if (shown && shown->isWindow() && shown != &w)
            shown->close();
        pump(100);
    }
    return 0;
}
