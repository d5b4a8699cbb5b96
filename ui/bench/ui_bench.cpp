// Start-up and page-conversion figures of the manager:
//   BM_ProgramStart   the real program, from exec until its main window has been shown
//                     (counters: shown_ms inside the process, rss_mb resident memory then)
//   BM_WindowCreate   constructing and showing the main window in this process
//   BM_StructsToPages showing a module's configuration on every page (after a module read)
//   BM_UserListToPage the Plexa list of 1000 users shown in its grid
//   BM_PagesToStructs collecting the pages into the records (before a module write or save)
//   BM_PagesRoundTrip both passes, the timer grids full
//   BM_SimulatorRefresh the logic simulator's display refresh after a step check, every
//                     lamp and value changing, the simulator tab visible (Arg 1: and the
//                     changed cells painted)
//   BM_CompareDialogOpen File → "Porównaj z plikiem…" once the file is chosen: load, compare,
//                     the dialog filled and painted (Arg: fields that differ)
#include "ui/tokno.h"
#include "ui/pages/logicpage.h"
#include "ui/pages/simulatorpanel.h"

#include "ui/windows/comparewindow.h"

#include "storage/settingsfile_io.h"
#include "model/recordtext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace arvel;

namespace {

ToknoOptions quietOptions(Configuration* c, const QTemporaryDir& dir)
{
    ToknoOptions o;
    o.configuration = c;
    o.settings = AppSettings(dir.filePath("config.ini"), QString());
    o.smsCenterFile = QStringLiteral(ARVEL_SOURCE_DIR "/data/smscenter.txt");
    o.startDiscovery = false;
    o.askOnClose = false;
    return o;
}

// A configuration as a module read leaves it: every name and notification filled.
void fillLikeAModule(Configuration& c)
{
    c.NewConfiguration();
    for (int i = 0; i < 8; ++i) {
        auto& in = c.input.inputs[i];
        putUtf8(in.name, "Czujka ruchu " + std::to_string(i + 1));
        in.type = static_cast<uint16_t>(i % 5);
        in.onViolation.smsTo = 0x81;
        putAnsi(in.onViolation.text, "Naruszenie " + std::to_string(i + 1));
        std::memcpy(in.onViolation.audioMessages, "12m", 3);
    }
    for (int i = 0; i < 4; ++i) {
        putUtf8(c.out.outputs[i].name, "Syrena " + std::to_string(i + 1));
        c.out.outputs[i].controlSources = 0x1FFFFF;
    }
    for (int i = 0; i < 8; ++i) {
        putAnsi(c.users.entries[i].name, "Uzytkownik " + std::to_string(i + 1));
        putAnsi(c.users.entries[i].phone, "+4860010020" + std::to_string(i));
    }
    // Communication page: test, monitoring station, e-mail, mobile access and log sending.
    c.test.testKind = 1;
    c.test.stateSms = 0x3FFFF;
    c.gprsCfg.enabled = 1;
    c.gprsCfg.protocol = 1;
    putAnsi(c.gprsCfg.apn, "internet");
    putAnsi(c.gprsCfg.stationIp, "192.168.100.200");
    putAnsi(c.gprsCfg.stationPort, "5000");
    putAnsi(c.smtp.server, "smtp.przyklad.pl");
    putAnsi(c.smtp.password, "Haslo123");
    c.smtp.enabled = 1;
    c.comm.mobileAccess = 2;
    c.comm.logSendFlags = 0x1F;
    c.InitDatabaseHeader();
    c.StructsToDatabase();
}

void BM_ProgramStart(benchmark::State& state)
{
    double shownMs = 0, rssMb = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProgram(QStringLiteral(ARVEL_MANAGER_PATH));
        p.setArguments({"--measure-start"});
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
        if (!p.waitForFinished(20000)) {
            state.SkipWithError("the program did not finish");
            return;
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& f : out.split(' ', Qt::SkipEmptyParts)) {
            if (f.startsWith("shown_ms="))
                shownMs = f.mid(9).toDouble();
            if (f.startsWith("rss_kb="))
                rssMb = f.mid(7).toDouble() / 1024.0;
        }
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["rss_mb"] = rssMb;
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowCreate(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        Configuration c;
        Tokno w(quietOptions(&c, dir));
        w.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_WindowCreate)->Unit(benchmark::kMillisecond);

// A shown window of the given board holding a configuration as a module read leaves it.
struct FilledWindow {
    QTemporaryDir dir;
    Configuration c;
    std::unique_ptr<Tokno> w;
    explicit FilledWindow(int64_t board)
    {
        c.boardType = static_cast<uint8_t>(board);
        w = std::make_unique<Tokno>(quietOptions(&c, dir));
        w->show();
        fillLikeAModule(c);
    }
};

void BM_StructsToPages(benchmark::State& state)
{
    FilledWindow f(state.range(0));
    for (auto _ : state) {
        f.w->StructsToPages();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StructsToPages)->Arg(BoardArvel)->Arg(BoardPlexa)->Unit(benchmark::kMillisecond);

void BM_UserListToPage(benchmark::State& state)
{
    QTemporaryDir dir;
    Configuration c;
    c.boardType = BoardPlexa;
    Tokno w(quietOptions(&c, dir));
    c.userCount = static_cast<int32_t>(state.range(0));
    for (int i = 0; i < c.userCount; ++i) {
        auto& u = c.plexaUsers[static_cast<size_t>(i)];
        putUtf8(u.name, "Użytkownik " + std::to_string(i + 1));
        putAnsi(u.phone, "+48600" + std::to_string(100000 + i));
        u.group = static_cast<char>('a' + i % 8);
        u.keyFob = static_cast<uint32_t>(i * 7919);
    }
    for (auto _ : state)
        w.UserListToPage();
}
BENCHMARK(BM_UserListToPage)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PagesToStructs(benchmark::State& state)
{
    QTemporaryDir dir;
    Configuration c;
    Tokno w(quietOptions(&c, dir));
    fillLikeAModule(c);
    w.StructsToPages();
    for (auto _ : state)
        w.PagesToStructs();
}
BENCHMARK(BM_PagesToStructs)->Unit(benchmark::kMicrosecond);

// Both passes together with the timer grids at their largest (four timers of 20 rows).
void BM_PagesRoundTrip(benchmark::State& state)
{
    FilledWindow f(state.range(0));
    for (auto& t : f.c.timr.timers) {
        t.mode = 2;
        t.rowCount = 20;
        for (int r = 0; r < 20; ++r)
            t.rows[r] = TimerRow{uint8_t(r & 1), 0, 0, 0, uint8_t(r), 30, 0, uint8_t(r % 7)};
    }
    for (auto _ : state) {
        f.w->StructsToPages();
        f.w->PagesToStructs();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PagesRoundTrip)->Arg(BoardArvel)->Arg(BoardPlexa)->Unit(benchmark::kMillisecond);

void BM_SimulatorRefresh(benchmark::State& state)
{
    QTemporaryDir dir;
    Configuration c;
    Tokno w(quietOptions(&c, dir));
    w.resize(1280, 820);
    w.show();
    w.showPage("lppage");
    auto* page = w.findChild<LogicPage*>();
    page->tabs()->setCurrentWidget(page->simulator());
    QCoreApplication::processEvents();
    SimulatorPanel* sim = page->simulator();
    logic::SimulatorState& s = sim->state();
    const bool paint = state.range(0) != 0;
    int32_t n = 0;
    for (auto _ : state) {
        // What a step publishes: all eight L values, sixteen markers, four outputs and the SMS line changed.
        ++n;
        std::array<std::optional<int32_t>, logic::kLValues> l;
        std::array<std::optional<bool>, logic::kMarkers> m;
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = n * 10 + static_cast<int32_t>(i);
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = ((n + static_cast<int32_t>(i)) & 1) != 0;
        s.setDisplay(l, m);
        for (int o = 1; o <= logic::kSimOutputs; ++o)
            s.setOutput(o, (n + o) & 1);
        s.setSms("Alarm " + std::to_string(n));
        sim->refreshDisplay();
        // The window then paints what changed, as its event loop does once per step.
        if (paint)
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SimulatorRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The window's configuration saved with `changes` fields changed (names, notifications,
// telephone numbers), compared from the menu's handler after the file dialog.
void BM_CompareDialogOpen(benchmark::State& state)
{
    FilledWindow f(BoardArvel);
    f.w->PagesToStructs();
    auto file = std::make_unique<Configuration>(f.c);
    // Input names first, then every field of the timer rows: each change a field of its own.
    const int changes = static_cast<int>(state.range(0));
    for (int i = 0; i < changes; ++i) {
        if (i < 8) {
            putUtf8(file->input.inputs[i].name, "Zmieniona " + std::to_string(i));
            continue;
        }
        const int k = i - 8;
        auto& row = file->timr.timers[(k / 80) % 4].rows[(k / 4) % 20];
        switch (k % 4) {
        case 0: row.state ^= 1; break;
        case 1: row.hour = static_cast<uint8_t>(row.hour + 1); break;
        case 2: row.minute = static_cast<uint8_t>(row.minute + 1); break;
        default: row.weekday = static_cast<uint8_t>(row.weekday + 1); break;
        }
    }
    const QString path = f.dir.filePath("porownanie.tvk");
    if (!saveSettingsFile(*file, path.toStdString()).ok) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        f.w->compareWithFile(path);
        auto* window = f.w->findChild<TcompareWindow*>("comparewindow");
        if (!window) {
            state.SkipWithError("no compare window");
            return;
        }
        window->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["differences"] = window->tree()->topLevelItemCount() ? [&] {
            int n = 0;
            for (int i = 0; i < window->tree()->topLevelItemCount(); ++i)
                n += window->tree()->topLevelItem(i)->childCount();
            return n;
        }() : 0;
        window->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompareDialogOpen)->Arg(20)->Arg(328)->Unit(benchmark::kMillisecond);

} // namespace
