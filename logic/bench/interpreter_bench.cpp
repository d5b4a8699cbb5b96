// Statements per second of a loop-heavy script run headless and unpaced.
#include "logic/headless.h"

#include <benchmark/benchmark.h>

using namespace arvel;
using namespace arvel::logic;

namespace {

// main's loop makes one step per turn; the inner loop runs 1000 turns of three
// simple statements without step checks, as nested loops do in the simulator.
const char* const kLoopScript =
    "int s;\r"
    "int i;\r"
    "main(){\r"
    "while(1){\r"
    "i=0;\r"
    "while(i<1000){\r"
    "s=s+i;\r"
    "i=i+1;\r"
    "if(i==500){ s=s-1; }\r"
    "};\r"
    "};\r"
    "};\r";

void BM_LoopScript(benchmark::State& state)
{
    SimulatorState sim;
    TimrStruct timr{};
    HeadlessOptions options;
    options.steps = 20;
    options.statementLimit = 0;
    uint64_t statements = 0;
    for (auto _ : state) {
        const RunResult r = runHeadless(kLoopScript, sim, timr, options);
        if (r.failed())
            state.SkipWithError("script error");
        statements += r.statements;
    }
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopScript)->Unit(benchmark::kMillisecond);

// The generated shape: a loop of assignments and conditions with built-in calls.
const char* const kGeneratedShape =
    "int I1;\rint I1p;\rint M1;\rint O1;\r"
    "main(){\rI1p=geti(1);\r"
    "while(1){\rgbenv();\rI1=geti(1);\rO1=geto(1);\r"
    "if((I1p==0&&I1==1)){\rO1=1;\rM1=M1+1;\r};\r"
    "I1p=I1;\rseto(1,O1);\r};\r};\r";

void BM_GeneratedShape(benchmark::State& state)
{
    SimulatorState sim;
    TimrStruct timr{};
    HeadlessOptions options;
    options.steps = 10000;
    uint64_t statements = 0;
    for (auto _ : state) {
        const RunResult r = runHeadless(kGeneratedShape, sim, timr, options);
        if (r.failed())
            state.SkipWithError("script error");
        statements += r.statements;
    }
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeneratedShape)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
