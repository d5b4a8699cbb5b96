// The configuration report of a fully filled configuration: HTML, then PDF.
#include "report/report.h"
#include "report/reportpdf.h"

#include "model/recordtext.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace arvel;

namespace {

// Every name, number and notification filled; a full Plexa list; a long script.
std::unique_ptr<Configuration> fullConfiguration(int users = PLEXA_MAX_USERS)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardPlexa;
    c->NewConfiguration();
    for (int i = 0; i < 8; ++i) {
        putUtf8(c->input.inputs[i].name, "Wejście numer " + std::to_string(i + 1));
        // 0xff sets eight recipient bits, so the notification's summary has a full list to write.
        c->input.inputs[i].onViolation.smsTo = 0xff;
        putAnsi(c->input.inputs[i].onViolation.text, "Alarm w strefie " + std::to_string(i + 1), 30);
    }
    for (int i = 0; i < 4; ++i)
        putUtf8(c->out.outputs[i].name, "Wyjście numer " + std::to_string(i + 1));
    c->userCount = users;
    // The loop does not check users against the list, so a caller must not pass more than
    // plexaUsers holds.
    for (int i = 0; i < users; ++i) {
        putUtf8(c->plexaUsers[static_cast<size_t>(i)].name, "Użytkownik " + std::to_string(i + 1));
        // Starting at 100000 keeps the last part at six digits: user 0 gets +48600100000, user 999
        // gets +48600100999.
        putAnsi(c->plexaUsers[static_cast<size_t>(i)].phone, "+48600" + std::to_string(100000 + i), 16);
        // Groups run from a to h and start again: index 8 is a once more.
        c->plexaUsers[static_cast<size_t>(i)].group = static_cast<char>('a' + i % 8);
    }
    // A mode below 5 with 20 rows makes the report write the longest table it has for a timer.
    for (auto& t : c->timr.timers) {
        t.mode = 2;
        t.rowCount = 20;
    }
    // A line is 18 bytes with its CR, so the loop stops after 106 lines at 1908 bytes, within the
    // 2047 given below.
    std::string script;
    while (script.size() < 1900)
        script += "if I1=1 then O1=1\r";
    putAnsi(c->logTxt.text, script, 2047);
    return c;
}

// The argument: users on the Plexa list (1000 is the whole list).
void BM_ReportToPdf(benchmark::State& state)
{
    // Built before the timed loop, so that filling the configuration is not measured.
    const auto c = fullConfiguration(static_cast<int>(state.range(0)));
    ReportOptions o;
    o.date = "2026-12-15";
    size_t bytes = 0;
    for (auto _ : state) {
        const QString html = QString::fromStdString(configurationReportHtml(*c, o));
        // Overwritten on each pass: the counter below shows the size of one PDF, not a sum.
        bytes = static_cast<size_t>(reportPdf(html, "report").size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ReportToPdf)->Arg(0)->Arg(PLEXA_MAX_USERS)->Unit(benchmark::kMillisecond);

void BM_ReportHtml(benchmark::State& state)
{
    const auto c = fullConfiguration();
    for (auto _ : state)
        benchmark::DoNotOptimize(configurationReportHtml(*c, {}));
}
BENCHMARK(BM_ReportHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
