// arvel-bridge-sim: an emulated bridge service on TCP.
#include "bridgesim.h"

#include "remote/bridgeclient.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The handler only sets this flag, as volatile sig_atomic_t is a type a signal handler may
// portably write; main() polls it and does the real shutdown.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void usage(std::FILE* f)
{
    std::fprintf(f,
                 "usage: arvel-bridge-sim [options]\n"
                 "Answers as the bridge service: modules dial in on the module port, managers are\n"
                 "paired with them there, the service port registers, removes and checks module IDs.\n\n"
                 "  --listen ADDR          address to listen on (default 127.0.0.1)\n"
                 "  --module-port P        port of module connections (default 8080; 0 any free port)\n"
                 "  --service-port P       port of service requests (default 8082; 0 any free port)\n"
                 "  --service-id S         16-character identity service requests must present\n"
                 "                         (default: the environment variable ARVEL_SERVICE_ID)\n"
                 "  --registry FILE        keep the registered module IDs in FILE\n"
                 "  --register ID          register a module ID at start (repeatable)\n"
                 "  --answer LINE          answer every manager and service handshake with LINE\n"
                 "                         (LIMIT, DEVICE_NOT_FOUND, BAD_TCP_KEY, or anything else)\n"
                 "  --drop-after BYTES     drop a paired connection after relaying BYTES\n"
                 "  --idle-timeout S       close a paired connection silent for S seconds (default 300;\n"
                 "                         0 never), so a silent manager does not hold its module\n"
                 "  --verbose              tell every connection on standard error\n");
}

// Takes the whole text as a decimal number within lo..hi and ends the program with status 2
// otherwise, so callers need no error path. "80x" is refused because strtol stops at the x, and an
// overflowing number comes back as LONG_MAX, above the limits used here.
long intArg(const char* s, long lo, long hi)
{
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) {
        std::fprintf(stderr, "arvel-bridge-sim: bad number '%s' (%ld..%ld)\n", s, lo, hi);
        std::exit(2);
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace arvel::sim;
    BridgeSimOptions o;
    std::vector<std::string> preload;
    bool verbose = false;
    // Read before the arguments, so that --service-id replaces the value from the environment.
    if (const char* env = std::getenv("ARVEL_SERVICE_ID"))
        o.serviceId = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Hands out the argument after the current option. It moves the loop's own i, so the value
        // is not taken for an option in the next round.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "arvel-bridge-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--listen") {
            o.listen = next();
        } else if (a == "--module-port") {
            o.modulePort = static_cast<uint16_t>(intArg(next(), 0, 65535));
        } else if (a == "--service-port") {
            o.servicePort = static_cast<uint16_t>(intArg(next(), 0, 65535));
        } else if (a == "--service-id") {
            o.serviceId = next();
        } else if (a == "--registry") {
            o.registryFile = next();
        } else if (a == "--register") {
            // Only collected here, since the simulator that keeps the registry is made after the
            // last argument has been read.
            preload.push_back(next());
        } else if (a == "--answer") {
            o.answer = next();
        } else if (a == "--drop-after") {
            o.dropAfter = intArg(next(), 0, 1L << 40);
        } else if (a == "--idle-timeout") {
            // 300 seconds become 300000 ms; the limit of one day gives 86400000, which still fits
            // an int. 0 stays 0.
            o.idleTimeoutMs = static_cast<int>(intArg(next(), 0, 86400)) * 1000;
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "arvel-bridge-sim: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (o.serviceId.empty())
        std::fprintf(stderr, "arvel-bridge-sim: no service identity (--service-id or ARVEL_SERVICE_ID): "
                             "every service request is refused\n");
    if (verbose)
        o.log = [](const std::string& line) { std::fprintf(stderr, "bridge: %s\n", line.c_str()); };

    BridgeSimulator sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "arvel-bridge-sim: %s\n", sim.error().c_str());
        return 1;
    }
    // A bad ID is reported and left out, and the run goes on with the others.
    for (const auto& id : preload)
        if (!sim.registerId(id))
            std::fprintf(stderr, "arvel-bridge-sim: '%s' is no module ID\n", id.c_str());
    // The ports are asked of the simulator because 0 in the options stands for a port picked at
    // start; a calling program can read the real ones here.
    std::printf("modules %s:%u service %s:%u service-id %s\n", o.listen.c_str(), sim.modulePort(), o.listen.c_str(),
                sim.servicePort(), arvel::maskSecret(o.serviceId).c_str());
    // Into a pipe stdout is fully buffered, so without the flush a waiting reader would not see
    // the line while the loop below runs.
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A signal is noticed after at most about 100 ms.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.stop();
    return 0;
}
