// What `arvelctl tvk diff` does apart from reading two files: decode both settings files
// and compare them field by field. The Plexa case carries a full user list.
#include "model/compare.h"
#include "formats/settingsfile.h"
#include "model/recordtext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace arvel;

namespace {

std::vector<uint8_t> fileBytes(uint8_t board, int users, const std::string& inputName)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = board;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    putUtf8(c->input.inputs[1].name, inputName);
    putAnsi(c->comm.tcpipPassword, "0123456789abcdef");  // otherwise drawn at random
    c->userCount = users;
    for (int i = 0; i < users; ++i)
        putUtf8(c->plexaUsers[i].name, "Użytkownik " + std::to_string(i));
    c->notes = "notatki serwisowe";
    c->StructsToDatabase();
    return encodeSettingsFile(*c);
}

void diffOfTwoFiles(benchmark::State& state)
{
    const uint8_t board = static_cast<uint8_t>(state.range(0));
    const int users = board == BoardPlexa ? PLEXA_MAX_USERS : 0;
    const auto a = fileBytes(board, users, "Drzwi");
    const auto b = fileBytes(board, users, "Okno");
    auto ca = std::make_unique<Configuration>();
    auto cb = std::make_unique<Configuration>();
    for (auto _ : state) {
        if (!loadSettingsFile(*ca, a, a.size()).ok || !loadSettingsFile(*cb, b, b.size()).ok) {
            state.SkipWithError(loadSettingsFile(*ca, a, a.size()).detail.c_str());
            break;
        }
        const auto d = compareConfigurations(*ca, *cb);
        if (d.size() != 1)
            state.SkipWithError(("expected one difference, got " + std::to_string(d.size()) + (d.size() > 1 ? " " + d[1].path : std::string())).c_str());
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(diffOfTwoFiles)->Arg(BoardArvel)->Arg(BoardPlexa)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
