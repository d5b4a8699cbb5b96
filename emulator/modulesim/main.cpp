// arvel-module-sim: an emulated ArvelLTE/PlexaLTE module on a pseudo-terminal.
#include "modulesim.h"

#include "model/board.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Written by the signal handler and polled by the loop at the end of main(), so closing the port
// and joining the thread happen outside the handler.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void usage(std::FILE* f)
{
    std::fprintf(f,
                 "usage: arvel-module-sim [options]\n"
                 "Answers as an ArvelLTE/PS or PlexaLTE/PS module on a pseudo-terminal and prints its path.\n\n"
                 "  --board arvel|plexa     module family (default arvel)\n"
                 "  --board-byte N          raw identity byte 0 (0/1 older generation, others unknown)\n"
                 "  --firmware X.Y          firmware version (default 3.1)\n"
                 "  --hardware X.Y          hardware version (default 2.0)\n"
                 "  --struct N              configuration layout version x10 (default 14)\n"
                 "  --id TEXT               module ID, 16 characters\n"
                 "  --password TEXT         read password the module accepts (default 583920)\n"
                 "  --image FILE            keep the configuration image in FILE across runs\n"
                 "  --link PATH             keep a symbolic link PATH to the pseudo-terminal\n"
                 "  --events N              records in event memory (default 250)\n"
                 "  --log N                 records in the measurement log (default 1500)\n"
                 "  --users N               Plexa users in the module (default 3)\n"
                 "  --paced                 take and give bytes at 115200 baud wire time\n"
                 "  --restart-ms N          how long the port is away after a restart (default 3000)\n"
                 "  --voice-dir DIR         keep uploaded voice messages in DIR as 1.amr ... 8.amr\n"
                 "bridge (in place of the pseudo-terminal):\n"
                 "  --bridge HOST:PORT      dial the bridge service's module port as a module on GPRS/LTE\n"
                 "                          does, and dial again when the connection drops\n"
                 "  --key KEY               link key (default: the one in the configuration image)\n"
                 "faults:\n"
                 "  --silent                answer nothing\n"
                 "  --slow MS               wait before every answer\n"
                 "  --refuse-acks           acknowledge with 0 instead of 1\n"
                 "  --drop-after BYTES      drop the line this far into the first data transfer\n"
                 "  --corrupt N             damage the next N packets sent\n"
                 "  --whole-image-only      report that only whole-image writes are accepted\n"
                 "  --failures F0,F1,F2     failure bytes of the status record\n"
                 "  --keyfob-every SECONDS  a key fob (ID 123456, button A) is heard this often\n"
                 "  --modem-not-ready       the modem does not take voice messages (status byte 48 bit 0 clear)\n"
                 "  --verbose               tell every command on standard error\n");
}

// Reads a version such as "3.1". The upper limit is 25.5 because main() stores versions as tenths
// in one byte, and 25.5 gives 255. Text left over after the number ends the program with status 2.
double versionArg(const char* s)
{
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (!end || *end || v < 0 || v > 25.5) {
        std::fprintf(stderr, "arvel-module-sim: bad version '%s'\n", s);
        std::exit(2);
    }
    return v;
}

// Ends the program with status 2 unless the whole text is a decimal number within lo..hi. Each
// call states the range its target can hold, which is why the casts after it lose nothing.
long intArg(const char* s, long lo, long hi)
{
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) {
        std::fprintf(stderr, "arvel-module-sim: bad number '%s' (%ld..%ld)\n", s, lo, hi);
        std::exit(2);
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace arvel::sim;
    ModuleSimOptions o;
    bool verbose = false, silent = false, refuse = false, whole = false, modemNotReady = false;
    int slow = 0, corrupt = 0, keyFobEvery = 0;
    long dropAfter = -1;
    int f[3] = {0, 0, 0};
    std::string bridge;
    arvel::sim::BridgeDialOptions dial;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "arvel-module-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--board") {
            if (const arvel::Board* b = arvel::boardNamed(next()))
                o.boardByte = b->identityByte;
            else {
                std::fprintf(stderr, "arvel-module-sim: --board is arvel or plexa\n");
                return 2;
            }
        } else if (a == "--board-byte") {
            o.boardByte = static_cast<int>(intArg(next(), 0, 255));
        } else if (a == "--firmware") {
            o.firmwareVersion = static_cast<uint8_t>(versionArg(next()) * 10 + 0.5);
        } else if (a == "--hardware") {
            o.hardwareVersion = static_cast<uint8_t>(versionArg(next()) * 10 + 0.5);
        } else if (a == "--struct") {
            o.structVersion = static_cast<uint8_t>(intArg(next(), 0, 255));
        } else if (a == "--id") {
            o.moduleId = next();
        } else if (a == "--password") {
            o.password = next();
        } else if (a == "--image") {
            o.imageFile = next();
        } else if (a == "--link") {
            o.linkPath = next();
        } else if (a == "--events") {
            o.eventCount = static_cast<int>(intArg(next(), 0, 1200));
        } else if (a == "--log") {
            o.logCount = static_cast<int>(intArg(next(), 0, 16990));
        } else if (a == "--users") {
            o.userCount = static_cast<int>(intArg(next(), 0, 1000));
        } else if (a == "--paced") {
            o.paced = true;
        } else if (a == "--restart-ms") {
            o.restartDownMs = static_cast<int>(intArg(next(), 0, 600000));
        } else if (a == "--voice-dir") {
            o.voiceDir = next();
            std::error_code ec;
            std::filesystem::create_directories(o.voiceDir, ec);
            if (ec || !std::filesystem::is_directory(o.voiceDir)) {
                std::fprintf(stderr, "arvel-module-sim: --voice-dir %s: %s\n", o.voiceDir.c_str(),
                             ec ? ec.message().c_str() : "not a directory");
                return 2;
            }
        } else if (a == "--modem-not-ready") {
            modemNotReady = true;
        } else if (a == "--silent") {
            silent = true;
        } else if (a == "--slow") {
            slow = static_cast<int>(intArg(next(), 0, 600000));
        } else if (a == "--refuse-acks") {
            refuse = true;
        } else if (a == "--drop-after") {
            dropAfter = intArg(next(), 0, 1L << 30);
        } else if (a == "--corrupt") {
            corrupt = static_cast<int>(intArg(next(), 0, 1000000));
        } else if (a == "--whole-image-only") {
            whole = true;
        } else if (a == "--failures") {
            if (std::sscanf(next(), "%i,%i,%i", &f[0], &f[1], &f[2]) != 3) {
                std::fprintf(stderr, "arvel-module-sim: --failures takes three numbers F0,F1,F2\n");
                return 2;
            }
        } else if (a == "--keyfob-every") {
            keyFobEvery = static_cast<int>(intArg(next(), 1, 86400));
        } else if (a == "--bridge") {
            bridge = next();
        } else if (a == "--key") {
            dial.keyText = next();
            if (dial.keyText.size() > 16) {
                std::fprintf(stderr, "arvel-module-sim: the link key has at most 16 characters\n");
                return 2;
            }
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "arvel-module-sim: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (verbose)
        o.log = [](const std::string& line) { std::fprintf(stderr, "module: %s\n", line.c_str()); };

    ModuleSimulator sim(o);
    sim.setSilent(silent);
    sim.setSlowMs(slow);
    sim.setRefuseAcks(refuse);
    sim.setWholeImageOnly(whole);
    sim.setModemReady(!modemNotReady);
    sim.setFailureBytes(static_cast<uint8_t>(f[0]), static_cast<uint8_t>(f[1]), static_cast<uint8_t>(f[2]));
    if (dropAfter >= 0)
        sim.dropLineAfter(dropAfter);
    if (corrupt)
        sim.corruptPackets(corrupt);

    if (!bridge.empty()) {
        const size_t colon = bridge.rfind(':');
        if (colon == std::string::npos || colon == 0) {
            std::fprintf(stderr, "arvel-module-sim: --bridge takes HOST:PORT\n");
            return 2;
        }
        dial.host = bridge.substr(0, colon);
        dial.port = static_cast<uint16_t>(intArg(bridge.c_str() + colon + 1, 1, 65535));
        if (!sim.startBridge(dial)) {
            std::fprintf(stderr, "arvel-module-sim: cannot start\n");
            return 1;
        }
        std::printf("bridge %s:%u id %s key %s\n", dial.host.c_str(), dial.port, o.moduleId.c_str(),
                    dial.keyText.empty() ? "from the configuration image" : "given");
    } else {
        const std::string path = sim.start();
        if (path.empty()) {
            std::fprintf(stderr, "arvel-module-sim: %s\n", sim.error().c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto nextKeyFob = std::chrono::steady_clock::now() + std::chrono::seconds(keyFobEvery);
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (keyFobEvery && std::chrono::steady_clock::now() >= nextKeyFob) {
            sim.pressKeyFob(0x123456, 0x01, false);
            nextKeyFob += std::chrono::seconds(keyFobEvery);
        }
    }
    sim.stop();
    return 0;
}
