// The registry at the sizes an installer reaches, on SQLite and (when the test server of
// sites/tests/pgserver.sh runs, or ARVEL_BENCH_PG names a database) on PostgreSQL:
// opening 10,000 sites with their search index, one keystroke of the search, merging a
// full event memory (1,200 records) and a full log (16,990 records), reading the
// history of a module with 100,000 events, and importing 100,000 sites.
#include "sites/registry.h"
#include "sites/search.h"

#include "../tests/pgtestdb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

using namespace arvel::sites;

namespace {

constexpr int kSites = 10000;
constexpr int kHistory = 100000;

// Holds the SQLite file for the whole run. The directory is deleted with this object, so it has to
// outlive the benchmarks.
std::unique_ptr<QTemporaryDir> g_dir;
std::map<std::string, std::string> g_urls;   // backend name -> database

// An empty result means the backend was not set up; openOrSkip turns that into a skipped
// benchmark.
std::string urlFor(const std::string& backend)
{
    auto it = g_urls.find(backend);
    return it == g_urls.end() ? std::string() : it->second;
}

// Every field is computed from k = seed + i, so the same k gives the same bytes in any call. The
// merge benchmark relies on this: overlapping seed ranges produce records that are already stored.
std::vector<uint8_t> eventRecords(int n, int seed)
{
    std::vector<uint8_t> out(static_cast<size_t>(n) * kEventBytes, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = out.data() + static_cast<size_t>(i) * kEventBytes;
        const int k = seed + i;
        r[1] = static_cast<uint8_t>(20 + k / 400000 % 10);
        r[2] = static_cast<uint8_t>(1 + k / 31000 % 12);
        r[3] = static_cast<uint8_t>(1 + k / 1000 % 28);
        // Division and modulo run left to right: k = 1500 gives 25 % 24 = 1 here and 0 in the next
        // byte.
        r[4] = static_cast<uint8_t>(k / 60 % 24);
        r[5] = static_cast<uint8_t>(k % 60);
        r[6] = static_cast<uint8_t>(k / 7 % 60);
        r[7] = static_cast<uint8_t>(1 + k % 60);
        // The raw counter keeps records distinct where the computed bytes repeat. memcpy is used
        // because offset 11 need not be aligned for an int; the record must have room for all of k
        // behind it.
        std::memcpy(r + 11, &k, sizeof k);
    }
    return out;
}

// Works like eventRecords, with one step of k for each minute: k = 1500 gives 2 in byte 3, 1 in
// byte 4 and 0 in byte 5. The counter at offset 16 again makes each record unique.
std::vector<uint8_t> logRecords(int n, int seed)
{
    std::vector<uint8_t> out(static_cast<size_t>(n) * kLogBytes, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = out.data() + static_cast<size_t>(i) * kLogBytes;
        const int k = seed + i;
        r[1] = 25;
        r[2] = static_cast<uint8_t>(1 + k / 40000 % 12);
        r[3] = static_cast<uint8_t>(1 + k / 1440 % 28);
        r[4] = static_cast<uint8_t>(k / 60 % 24);
        r[5] = static_cast<uint8_t>(k % 60);
        std::memcpy(r + 16, &k, sizeof k);
    }
    return out;
}

// A null result means the state is already marked as skipped with a reason. SkipWithError does not
// leave the calling function, so the caller has to return by itself.
std::unique_ptr<SiteRegistry> openOrSkip(benchmark::State& state, const std::string& backend)
{
    const std::string url = urlFor(backend);
    if (url.empty()) {
        state.SkipWithError((backend + " not available").c_str());
        return nullptr;
    }
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open(url, f, detail);
    if (!r)
        state.SkipWithError(detail.c_str());
    return r;
}

// 10,000 sites and one module with 100,000 events, made once per database.
void fill(const std::string& url)
{
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open(url, f, detail);
    // A failed open passes silently here; each benchmark opens the registry again and reports the
    // reason then.
    if (!r)
        return;
    std::vector<std::pair<std::string, SiteDetails>> rows;
    for (int i = 0; i < kSites; ++i) {
        char id[17];
        // Three letters and 13 digits make 16 characters, which with the terminator fill the
        // buffer exactly: i = 42 gives ARV0000000000042.
        std::snprintf(id, sizeof id, "ARV%013d", i);
        SiteDetails d;
        d.name = "Obiekt " + std::to_string(i);
        // The modulo makes sites share values: 14 or 15 sites per customer and 40 per address,
        // while names and phone numbers stay unique.
        d.customer = "Klient " + std::to_string(i % 700);
        d.address = "ul. Długa " + std::to_string(i % 250) + ", Kraków";
        d.phone = "+48600" + std::to_string(100000 + i);
        rows.emplace_back(id, d);
    }
    r->saveDetails(rows);
    // Every thousandth site gets an identification, ten in all, each with its own last value.
    for (int i = 0; i < kSites; i += 1000)
        r->recordIdentification({rows[static_cast<size_t>(i)].first, 0, 23, 10, 40, Via::Usb, 1700000000 + i});
    // BM_History100k reads this module back by the same id and expects exactly kHistory records,
    // so the id and the count must change together with it.
    const auto history = eventRecords(kHistory, 0);
    r->mergeEvents("HISTORY000000001", history.data(), kHistory);
}

void BM_OpenSites(benchmark::State& state, const std::string& backend)
{
    for (auto _ : state) {
        // Opening happens inside the loop because it is part of what is measured, together with
        // listing the sites and building the index.
        auto r = openOrSkip(state, backend);
        if (!r)
            return;
        const auto all = r->list();
        const SiteSearch search(*all);
        benchmark::DoNotOptimize(search.match("").size());
    }
}

void BM_SearchKeystroke(benchmark::State& state, const std::string& backend)
{
    auto r = openOrSkip(state, backend);
    if (!r)
        return;
    // List and index are built before the loop, so only the calls to match are timed.
    const auto all = r->list();
    const SiteSearch search(*all);
    // The loop cycles through a word as it is typed and through longer customer, phone, id and
    // address queries. The reported time is an average over this mix, so changing an entry makes
    // results incomparable with earlier ones.
    const char* typed[] = {"k", "kr", "kra", "krak", "klient 12", "+48600", "arv0000000042", "długa 7"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.match(typed[i++ % std::size(typed)]).size());
}

void BM_MergeEventMemory(benchmark::State& state, const std::string& backend)
{
    auto r = openOrSkip(state, backend);
    if (!r)
        return;
    int round = 0;
    for (auto _ : state) {
        // A full memory: half new records, half already kept from the read before.
        const auto records = eventRecords(1200, 5000000 + round * 600);
        ++round;
        if (!r->mergeEvents("MERGE00000000001", records.data(), 1200).ok)
            state.SkipWithError(r->detail().c_str());
    }
}

void BM_MergeFullLog(benchmark::State& state, const std::string& backend)
{
    auto r = openOrSkip(state, backend);
    if (!r)
        return;
    int round = 0;
    for (auto _ : state) {
        // 8495 is half of 16990, which gives the same half overlap from round to round as in the
        // event benchmark.
        const auto records = logRecords(16990, round * 8495);
        ++round;
        if (!r->mergeLog("MERGE00000000001", records.data(), 16990).ok)
            state.SkipWithError(r->detail().c_str());
    }
}

// A CSV import of 100,000 sites (name, customer, address, phone each): one change, as
// `arvelctl sites import` and the window make it; each round brings new sites.
void BM_Import100k(benchmark::State& state, const std::string& backend)
{
    auto r = openOrSkip(state, backend);
    if (!r)
        return;
    int round = 0;
    for (auto _ : state) {
        // Building 100,000 rows is kept out of the measurement; only saveDetails is timed.
        state.PauseTiming();
        std::vector<std::pair<std::string, SiteDetails>> rows;
        rows.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            char id[17];
            // The modulos hold the id to 3 + 2 + 11 = 16 characters, so snprintf never cuts it:
            // round 7 with i = 42 gives IMP0700000000042.
            std::snprintf(id, sizeof id, "IMP%02d%011d", round % 100, i % 100000);
            rows.emplace_back(id, SiteDetails{.name = "Obiekt " + std::to_string(i),
                                              .customer = "Klient " + std::to_string(i % 700),
                                              .address = "ul. Długa " + std::to_string(i % 250) + ", Kraków",
                                              .phone = "+48600" + std::to_string(100000 + i)});
        }
        ++round;
        state.ResumeTiming();
        if (!r->saveDetails(rows))
            state.SkipWithError(r->detail().c_str());
    }
}

void BM_History100k(benchmark::State& state, const std::string& backend)
{
    auto r = openOrSkip(state, backend);
    if (!r)
        return;
    for (auto _ : state) {
        const auto h = r->events("HISTORY000000001");
        // A null result is tested before its size is read. The size is in bytes, and the check
        // keeps a partial read from passing as a fast one.
        if (!h || h->size() != static_cast<size_t>(kHistory) * kEventBytes)
            state.SkipWithError("history incomplete");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = std::make_unique<QTemporaryDir>();
    g_urls["sqlite"] = "sqlite:" + g_dir->filePath("bench.sqlite").toStdString();
    // A database named here takes precedence over the test server, and fill and the benchmarks
    // write their sites and events into it.
    if (const char* pg = std::getenv("ARVEL_BENCH_PG")) {
        g_urls["postgresql"] = pg;
    } else {
        std::string why;
        const std::string socket = arvel::sites::test::pgSocketDir(why, ARVEL_PG_STATE);
        // If no server or database can be had, PostgreSQL gets no entry and the loop below
        // registers the SQLite benchmarks alone.
        if (!socket.empty()) {
            const std::string url = arvel::sites::test::freshPgDatabase(socket, "sites_bench", why);
            if (!url.empty())
                g_urls["postgresql"] = url;
        }
    }
    for (const auto& [backend, url] : g_urls) {
        // Filling happens before any benchmark runs and is not timed.
        fill(url);
        // A backend's benchmarks share one database and by default run in the order of
        // registration. The import stands last: run earlier, its added sites would enlarge the
        // list and index that the 10k benchmarks measure.
        for (const auto& [name, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&, const std::string&)>>{
                 {"OpenSites10k", BM_OpenSites},
                 {"SearchKeystroke10k", BM_SearchKeystroke},
                 {"MergeEventMemory1200", BM_MergeEventMemory},
                 {"MergeFullLog16990", BM_MergeFullLog},
                 {"History100kEvents", BM_History100k},
                 {"Import100kSites", BM_Import100k}})
            benchmark::RegisterBenchmark((std::string(name) + "/" + backend).c_str(), fn, backend)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
