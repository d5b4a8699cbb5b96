// Reading and writing the whole configuration against the module emulator.
//  *_Paced: the emulator takes and gives bytes at 115200 baud wire time; the
//           counter wire_ratio is the time taken divided by the wire time of
//           every byte that crossed the line (both directions).
//  *_Unpaced: the bare pseudo-terminal; the time is host time.
#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/serialport.h"

#include "emulator/modulesim/modulesim.h"

#include "model/configuration.h"
#include "model/image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace arvel;
using namespace arvel::sim;

namespace {

constexpr double kByteSeconds = 10.0 / 115200.0;

// One emulator with an open port and a link to it. The transport is built from the port and the
// link, so it is declared after them and destroyed before them.
struct Bench {
    std::unique_ptr<ModuleSimulator> sim;
    TCommPort port;
    Link link;
    std::unique_ptr<SerialTransport> transport;
    std::vector<uint8_t> image = std::vector<uint8_t>(DB_IMAGE_SIZE + 1);

    explicit Bench(bool paced)
    {
        ModuleSimOptions o;
        o.paced = paced;
        sim = std::make_unique<ModuleSimulator>(o);
        const std::string path = sim->start();
        // A constructor has no result to return, and without the emulator there is nothing to
        // measure, so the run ends here.
        if (path.empty())
            std::abort();
        port.SetPortName(path);
        port.Open();
        link.portFound = true;
        transport = std::make_unique<SerialTransport>(port, link);
        // The link gets a plain pointer; the transport stays owned by this object.
        link.setUsbTransport(transport.get());
        link.linkDrain();
    }
    ~Bench() { sim->stop(); }

    // The module must acknowledge the command with the value 1 before the image is received.
    bool read()
    {
        uint8_t frame[kMaxCommandFrame];
        FrameInputs in;
        in.commPassword = "583920";
        const size_t n = buildCommandFrame(CMD_READ_CONFIG, 0, in, frame);
        if (sendBlock(link, frame, n) < 1 || waitAck(link, 10) != 1)
            return false;
        // receiveBlock cuts the data at the capacity, so the padding of the last packet is not
        // counted and a complete image gives exactly this size.
        return receiveBlock(link, image.data(), DB_IMAGE_SIZE) == static_cast<int>(DB_IMAGE_SIZE);
    }

    // Unlike read(), the image follows the command at once, and one acknowledgement at the end
    // answers for both.
    bool write()
    {
        uint8_t frame[kMaxCommandFrame];
        FrameInputs in;
        in.imageLength = static_cast<uint16_t>(DB_IMAGE_SIZE);
        // The checksum leaves out the last four bytes of the image, while the length sent beside
        // it covers the whole.
        in.imageCrc = DatabaseCrc(image.data(), DB_IMAGE_SIZE - 4);
        const size_t n = buildCommandFrame(CMD_WRITE_CONFIG, 0, in, frame);
        if (sendBlock(link, frame, n) < 1 || sendBlock(link, image.data(), DB_IMAGE_SIZE) < 1)
            return false;
        return waitAck(link, 10) == 1;
    }
};

// The clock runs around the transfer alone: starting the emulator, copying the image and reading
// the statistics stay outside the time reported.
template <bool Paced, bool Write>
void Transfer(benchmark::State& state)
{
    Bench b(Paced);
    const auto held = b.sim->image();  // a write sends back what the module holds
    std::copy(held.begin(), held.end(), b.image.begin());
    double seconds = 0, wireSeconds = 0;
    long long bytes = 0;
    for (auto _ : state) {
        const ModuleSimStats before = b.sim->stats();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = Write ? b.write() : b.read();
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok) {
            // Returning here also skips the counters below, so the ratio is not worked out from a
            // failed run.
            state.SkipWithError("transfer failed");
            return;
        }
        const ModuleSimStats after = b.sim->stats();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        // Command frames, packet headers and replies take wire time too, so the count comes from
        // the emulator's statistics and not from the image size.
        const long long n = (after.bytesIn - before.bytesIn) + (after.bytesOut - before.bytesOut);
        seconds += s;
        // 1152 bytes make 0.1 s of wire time; a transfer of them that took 0.12 s has a wire_ratio
        // of 1.2.
        wireSeconds += static_cast<double>(n) * kByteSeconds;
        bytes += n;
    }
    // The total is divided by the number of iterations, which gives the bytes of one transfer.
    state.counters["line_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    if (Paced)
        state.counters["wire_ratio"] = seconds / wireSeconds;
    else
        state.counters["host_ms"] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
}

} // namespace

// A paced transfer lasts as long as the real wire would need, so the iterations are fixed at two;
// the unpaced forms leave the number to the library.
BENCHMARK(Transfer<true, false>)->Name("ReadConfiguration_Paced")->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<true, true>)->Name("WriteConfiguration_Paced")->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<false, false>)->Name("ReadConfiguration_Unpaced")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<false, true>)->Name("WriteConfiguration_Unpaced")->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
