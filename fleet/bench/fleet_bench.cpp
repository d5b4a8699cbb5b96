// A one-field change set applied to 100 emulated modules through the bridge emulator: the
// time with 8 at once against one at a time, and each module's time against the protocol's
// own bound. The bridge frames pause 250 ms after every 256 bytes and 500 ms after a block;
// those pauses run on the injected clock (kSpeed times faster), and the figures are given in
// the link's own seconds (real seconds times kSpeed) beside the bound.
#include "fleet/run/linkjobrunner.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "model/image.h"
#include "sites/registry.h"
#include "translation/translations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace arvel;
using namespace arvel::fleet;
using namespace arvel::sim;

namespace {

constexpr double kSpeed = 100.0;
// ARVEL_FLEET_BENCH_MODULES makes the fleet smaller (the CI's smoke run).
int kModules = 100;

class Quiet : public JobObserver {
public:
    void moduleChanged(int64_t, const ModuleProgress&, Phase, int) override {}
    void jobChanged(int64_t, JobState) override {}
};

// The pauses one module's apply cannot do without: a whole read (the configuration), a
// difference write of one field, a whole read back; each block's pause, the identification's
// and the first status record's blocks.
double boundSeconds()
{
    const auto blockPauses = [](size_t bytes) { return static_cast<double>((bytes - 1) / 256) * 0.25 + 0.5; };
    const double read = blockPauses(DB_IMAGE_SIZE);
    const double diffWrite = blockPauses(3 * 2) + 0.5;   // the frame, then the list of a 2-byte field
    const double small = 0.5;                            // a frame or a short answer
    return small + small + small + small + small + read + diffWrite + small + read;
}

struct Fleet {
    SystemClock clock{kSpeed};
    QTemporaryDir dir;
    std::unique_ptr<BridgeSimulator> bridge;
    std::vector<std::unique_ptr<ModuleSimulator>> modules;
    std::string url;
    std::vector<std::string> ids;

    bool start(std::string& why)
    {
        BridgeSimOptions b;
        b.modulePort = 0;
        b.servicePort = 0;
        bridge = std::make_unique<BridgeSimulator>(b);
        if (!bridge->start()) {
            why = bridge->error();
            return false;
        }
        url = "sqlite:" + dir.filePath("sites.sqlite").toStdString();
        sites::Fault f;
        auto r = sites::SiteRegistry::open(url, f, why);
        if (!r)
            return false;
        for (int i = 0; i < kModules; ++i) {
            char id[17];
            std::snprintf(id, sizeof id, "ARVBEN%010u", static_cast<unsigned>(i));
            ModuleSimOptions o;
            o.clock = &clock;
            o.moduleId = id;
            o.eventCount = 0;
            o.logCount = 0;
            modules.push_back(std::make_unique<ModuleSimulator>(o));
            bridge->registerId(id);
            BridgeDialOptions d;
            d.port = bridge->modulePort();
            d.redialMs = 200;
            modules.back()->startBridge(d);
            sites::SiteDetails details;
            details.linkKey = modules.back()->linkKeyText();
            r->saveDetails(id, details);
            ids.push_back(id);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (const auto& m : modules)
            while (!bridge->moduleWaiting(m->moduleId()) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
    ~Fleet()
    {
        for (auto& m : modules)
            m->stop();
        if (bridge)
            bridge->stop();
    }
};

Fleet* g_fleet = nullptr;
int g_ringTime = 30;

void BM_ApplyOneField(benchmark::State& state)
{
    const int parallel = static_cast<int>(state.range(0));
    Fleet& fleet = *g_fleet;
    double done = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sites::Fault f;
        std::string why;
        int64_t job = 0;
        {
            auto r = sites::SiteRegistry::open(fleet.url, f, why);
            JobSpec spec;
            spec.action = Action::Apply;
            // A value the modules do not hold yet, so that every module is written.
            spec.changeSet = "# ArvelLTE change set 1\nboard = arvel\nTimesStruct.ringTime = " + std::to_string(++g_ringTime) + "\n";
            spec.parallel = parallel;
            spec.targets = "ids";
            job = r ? r->createJob(spec, fleet.ids).value_or(0) : 0;
        }
        if (!job) {
            state.SkipWithError(("no job: " + why).c_str());
            return;
        }
        Quiet quiet;
        RunnerSettings s;
        s.registryUrl = fleet.url;
        s.bridgeHost = "127.0.0.1:" + std::to_string(fleet.bridge->modulePort());
        s.linkKeyIv = kDefaultScrambleIv;
        LinkJobRunner runner(quiet, s, fleet.clock);
        RunOptions options;
        options.parallel = 0;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!runner.start(job, options, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        runner.wait();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        done = totalsOf(runner.modules()).done;
        state.ResumeTiming();
    }
    state.counters["modules_done"] = done;
    state.counters["parallel"] = parallel;
    // Seconds of the link's clock: what the same job takes at the modules' own pace.
    const double linkSeconds = seconds * kSpeed / static_cast<double>(state.iterations());
    state.counters["link_s_per_job"] = linkSeconds;
    // How long one module's work takes, each of `parallel` going on at once.
    state.counters["link_s_per_module"] = linkSeconds * parallel / kModules;
    state.counters["bound_s_per_module"] = boundSeconds();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setLanguage(LangEnglish);
    benchmark::Initialize(&argc, argv);
    if (const char* n = std::getenv("ARVEL_FLEET_BENCH_MODULES"))
        kModules = std::max(1, std::atoi(n));
    Fleet fleet;
    std::string why;
    if (!fleet.start(why)) {
        std::fprintf(stderr, "fleet_bench: %s\n", why.c_str());
        return 1;
    }
    g_fleet = &fleet;
    benchmark::RegisterBenchmark(("ApplyOneField" + std::to_string(kModules) + "Modules").c_str(), BM_ApplyOneField)
        ->Arg(1)
        ->Arg(8)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
