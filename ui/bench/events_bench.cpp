// Figures of the event memory and measurement log display:
//   BM_ShowEvents   1200 event records decoded and on screen (table painted)
//   BM_ShowLogs     16,990 log records on screen (table and chart painted);
//                   counter view_mb: memory the filled page holds above the empty one
//   BM_ExportXlsx   the .xlsx workbook of 16,990 records
//   BM_DecodeEvents the decoder alone on 1200 records
#include "ui/pages/eventspage.h"
#include "ui/pages/logpage.h"
#include "ui/tokno.h"

#include "events/xlsxexport.h"

#include <QApplication>
#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <unistd.h>

using namespace arvel;

namespace {

// Records as a module stores them: times a few minutes apart, varied values.
std::vector<uint8_t> logRecords(int n)
{
    std::vector<uint8_t> b(static_cast<size_t>(n) * 32, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = b.data() + static_cast<size_t>(i) * 32;
        // The time steps ten minutes per record, 144 records to a day: i = 150 gives day 2, hour
        // 1, minute 0. The month moves on by record count, every 4000, not when the day wraps
        // after 28.
        r[1] = 25, r[2] = static_cast<uint8_t>(1 + (i / 4000) % 12), r[3] = static_cast<uint8_t>(1 + (i / 144) % 28);
        r[4] = static_cast<uint8_t>((i / 6) % 24), r[5] = static_cast<uint8_t>((i * 10) % 60);
        const float t = 21.0f + 3.0f * std::sin(static_cast<float>(i) / 20.0f);
        const float a1 = 4.0f + static_cast<float>(i % 50) / 10.0f;
        const float a2 = 12.0f - static_cast<float>(i % 30) / 10.0f;
        // memcpy puts the float bytes in place without needing the buffer to be aligned for float.
        std::memcpy(r + 8, &t, 4);
        std::memcpy(r + 16, &a1, 4);
        std::memcpy(r + 20, &a2, 4);
        // Bit 0 follows the sine curve, set while t is above 23.5; 0x10 is set in every record.
        r[12] = static_cast<uint8_t>((t > 23.5f ? 1 : 0) | 0x10);
        r[28] = static_cast<uint8_t>(i);
        // Runs from -70 to -89, kept as a two's complement byte: -70 is stored as 186.
        r[29] = static_cast<uint8_t>(-70 - i % 20);
    }
    return b;
}

std::vector<uint8_t> eventRecords(int n)
{
    std::vector<uint8_t> b(static_cast<size_t>(n) * 64, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = b.data() + static_cast<size_t>(i) * 64;
        r[1] = 25, r[2] = 3, r[3] = 7, r[4] = static_cast<uint8_t>(i % 24), r[5] = static_cast<uint8_t>(i % 60);
        r[7] = static_cast<uint8_t>(1 + i % 89);
        r[9] = static_cast<uint8_t>(i % 5);
        // The 53 bytes are what remains of the 64 after offset 11, so text and terminator stay
        // inside the record; i = 7 gives +48600100007.
        std::snprintf(reinterpret_cast<char*>(r + 11), 53, "+4860010%04d", i);
    }
    return b;
}

long residentKb()
{
    std::ifstream f("/proc/self/statm");
    // The first two fields of statm are total and resident size, both in pages.
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The members are destroyed in reverse order, so the window goes first, while the configuration it
// was given and the directory still exist.
struct Window {
    QTemporaryDir dir;
    Configuration config;
    std::unique_ptr<Tokno> w;
    Window(int board)
    {
        ToknoOptions o;
        o.configuration = &config;
        // A path in the temporary directory and no fallback keep the user's own settings out of
        // the run.
        AppSettings s(dir.filePath("config.ini"), QString());
        s.boardType = board;
        o.settings = s;
        o.smsCenterFile = QStringLiteral(ARVEL_SOURCE_DIR "/data/smscenter.txt");
        o.startDiscovery = false;
        o.askOnClose = false;
        w = std::make_unique<Tokno>(std::move(o));
        w->resize(1280, 820);
        w->show();
        // Handles the pending show and layout events here, so they don't fall into the timed loop.
        QApplication::processEvents();
    }
};

void BM_ShowEvents(benchmark::State& state)
{
    Window win(0);
    win.w->showPage("eventspage");
    auto* page = win.w->findChild<EventsPage*>();
    const auto records = eventRecords(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        page->ShowEvents(records.data(), static_cast<int>(state.range(0)));
        // repaint draws at once; update would only queue the drawing and leave it out of the
        // timing.
        page->table()->viewport()->repaint();
    }
}
BENCHMARK(BM_ShowEvents)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_ShowLogs(benchmark::State& state)
{
    Window win(1);
    win.w->showPage("temperaturelogpage");
    QApplication::processEvents();
    auto* page = win.w->findChild<LogPage*>();
    const auto records = logRecords(static_cast<int>(state.range(0)));
    // Taken after the records are built, so their memory isn't counted as the page's.
    const long before = residentKb();
    for (auto _ : state) {
        page->ShowLogs(records.data(), static_cast<int>(state.range(0)));
        page->table()->viewport()->repaint();
        page->chartView()->viewport()->repaint();
    }
    state.counters["view_mb"] = static_cast<double>(residentKb() - before) / 1024.0;
}
BENCHMARK(BM_ShowLogs)->Arg(16990)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto records = logRecords(static_cast<int>(state.range(0)));
    const std::string path = dir.filePath("log.xlsx").toStdString();
    const auto texts = events::tableTexts(1);
    for (auto _ : state)
        if (!events::writeLogXlsx(path, records.data(), static_cast<int>(state.range(0)), texts))
            state.SkipWithError("export failed");
    // Read after the loop, so it isn't timed; each pass writes to the same path.
    state.counters["file_kb"] = static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / 1024.0;
}
BENCHMARK(BM_ExportXlsx)->Arg(16990)->Unit(benchmark::kMillisecond);

void BM_DecodeEvents(benchmark::State& state)
{
    const auto records = eventRecords(static_cast<int>(state.range(0)));
    const events::EventDecoder d(events::tableTexts(1), 0);
    // DoNotOptimize keeps the compiler from dropping the unused result.
    for (auto _ : state)
        benchmark::DoNotOptimize(d.decodeAll(records.data(), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DecodeEvents)->Arg(1200)->Unit(benchmark::kMillisecond);

} // namespace
