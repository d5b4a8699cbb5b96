// Remote access on loopback sockets.
//  ReadConfiguration_Bridge_Unpaced: a whole configuration read (the command frame,
//      then the 12400-byte image) through the bridge emulator from the module
//      emulator dialled in over TCP; host time. The module sends without the
//      pacing pauses (250 ms per 256 bytes, 500 ms per block); the manager's
//      turn-around pause after its command block runs a hundred times shorter
//      (5 ms), since without any the module's drain before its answer would eat
//      the manager's start request. The USB figure is link_bench's
//      ReadConfiguration_Unpaced.
//  BridgeRelay: bytes pushed from the manager's side to the module's side through
//      the emulator's relay.
#include "remote/bridgeclient.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"

#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/link.h"

#include "model/image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace arvel;
using namespace arvel::sim;

namespace {

const std::string kModuleId = "ARVBENCH00000001";
const std::string kKey = "benchkey00000001";

// Pauses take no time; time-outs run a hundred times faster than written, so an
// idle module asks for the next block every 20 ms instead of every 2 s.
class UnpacedClock : public SystemClock {
public:
    UnpacedClock() : SystemClock(100.0) {}
    void sleepMs(int64_t) override {}
};

struct Bridge {
    UnpacedClock moduleClock;
    BridgeSimulator bridge{[] {
        BridgeSimOptions o;
        o.modulePort = 0;
        o.servicePort = 0;
        return o;
    }()};

    Bridge()
    {
        if (!bridge.start() || !bridge.registerId(kModuleId))
            std::abort();
    }
    void waitFor(const std::function<bool()>& pred)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until)
                std::abort();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

void ReadConfiguration_Bridge_Unpaced(benchmark::State& state)
{
    Bridge b;
    ModuleSimOptions o;
    o.moduleId = kModuleId;
    o.clock = &b.moduleClock;
    ModuleSimulator module(o);
    BridgeDialOptions d;
    d.port = b.bridge.modulePort();
    d.keyText = kKey;
    module.startBridge(d);
    b.waitFor([&] { return b.bridge.moduleWaiting(kModuleId); });

    SystemClock linkClock(100.0);
    TCPBridgeClient client;
    if (client.bridgeConnect("127.0.0.1", b.bridge.modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)) != BRIDGE_OK)
        std::abort();
    Link link(linkClock);
    link.setBridgeTransport(&client.socket());
    link.remoteMode = true;
    link.linkKey = ScrambleKey::fromText(kKey, kDefaultScrambleIv);
    std::vector<uint8_t> image(DB_IMAGE_SIZE + 1);
    uint8_t frame[kMaxCommandFrame];
    FrameInputs in;
    in.remoteMode = true;
    in.commPassword = o.password;
    const size_t n = buildCommandFrame(CMD_READ_CONFIG, 0, in, frame);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = sendBlock(link, frame, n) == static_cast<int>(n) &&
                        receiveBlock(link, image.data(), DB_IMAGE_SIZE) == static_cast<int>(DB_IMAGE_SIZE);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("read failed");
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
    }
    state.counters["host_ms"] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
    client.bridgeDisconnect();
    module.stop();
}

void BridgeRelay(benchmark::State& state)
{
    Bridge b;
    TCPBridgeClient module, manager;
    if (module.bridgeConnect("127.0.0.1", b.bridge.modulePort(), bridgeId(kModuleId), moduleDialInType(0)) != BRIDGE_OK)
        std::abort();
    b.waitFor([&] { return b.bridge.moduleWaiting(kModuleId); });
    if (manager.bridgeConnect("127.0.0.1", b.bridge.modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)) != BRIDGE_OK)
        std::abort();
    const size_t chunk = 1 << 20;
    std::vector<uint8_t> out(chunk, 0x5A), in(chunk);
    for (auto _ : state) {
        std::thread writer([&] { manager.socket().putBytes(out.data(), out.size()); });
        const bool ok = module.socket().readExact(in.data(), in.size());
        writer.join();
        if (!ok) {
            state.SkipWithError("relay lost bytes");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk));
}

} // namespace

BENCHMARK(ReadConfiguration_Bridge_Unpaced)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BridgeRelay)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
