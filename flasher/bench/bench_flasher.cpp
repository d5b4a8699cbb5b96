// Host cost of the flasher: range and CRC of a 1 MiB firmware, and the work per
// Program block against the emulated bootloader (no transport waits, no 1 ms pass sleep).
#include "bootlink.h"
#include "bootsim.h"
#include "flashfile.h"
#include "flashtest.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace arvel::flash;

namespace {
const std::string& firmwareText(std::size_t size, std::size_t perRecord)
{
    static std::map<std::pair<std::size_t, std::size_t>, std::string> cache;
    auto& s = cache[{size, perRecord}];
    if (s.empty()) {
        const auto bin = flashtest::pseudoRandom(size, 1);
        std::vector<std::string> records;
        // 64 KiB per linear segment, as a HEX tool writes it.
        for (std::size_t seg = 0; seg < size; seg += 0x10000) {
            const std::vector<std::uint8_t> part(bin.begin() + seg, bin.begin() + std::min(size, seg + 0x10000));
            auto lines = flashtest::dataRecords(part, perRecord, static_cast<std::uint16_t>(0x1D00 + seg / 0x10000));
            lines.pop_back();
            records.insert(records.end(), lines.begin(), lines.end());
        }
        records.push_back(flashtest::eofRecord());
        s = flashtest::flsh(records, "=0000");
    }
    return s;
}
} // namespace

static void BM_ComputeRange1MiB(benchmark::State& state)
{
    FlashFile file;
    file.load("bench.flsh", firmwareText(1 << 20, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto r = file.computeRange();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComputeRange1MiB)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

static void BM_ProgramBlock(benchmark::State& state)
{
    flashtest::FakeClock clock;
    BootLink link(clock);
    arvel::bootsim::SimTransport sim;
    link.setTransport(&sim);
    int blocks = 0;
    bool done = false;
    link.setEventSink([&](BootEvent e) { done = e.code == 3; });
    link.loadFile("bench.flsh", firmwareText(256 << 10, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        done = false;
        link.sendCommand(BootCommand::Program, 3, 500);
        const int before = sim.device().programBlocks();
        state.ResumeTiming();
        // Every pass reads the answer and writes the next block.
        while (!done)
            link.pass();
        state.PauseTiming();
        blocks += sim.device().programBlocks() - before;
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
    state.counters["per_block"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProgramBlock)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
