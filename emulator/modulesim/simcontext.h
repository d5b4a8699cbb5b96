// What every part of the emulated module shares: the link it answers on, whether its
// port is up, the one lock over the module's state and the counters kept under it, its
// log line and the faults switched on.
#pragma once

#include "modulesim.h"
#include "simfaults.h"

#include "link/blocktransfer.h"
#include "link/link.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace arvel::sim {

struct SimContext {
    SimContext(Clock& c, std::function<void(const std::string&)> logLine)
        : clock(&c), link(c), log(std::move(logLine))
    {
    }

    Clock* clock;
    Link link;
    ScriptedFaults faults;
    std::atomic<bool> running{false};
    std::atomic<bool> portUp{false};
    std::atomic<bool> aborted{false};  // the line went away under a transfer: fail it at once
    std::atomic<long long> bytesIn{0}, bytesOut{0};

    mutable std::mutex m;  // guards the state of every part of the module, and stats
    ModuleSimStats stats;
    std::function<void(const std::string&)> log;

    void say(const std::string& s) const
    {
        if (log)
            log(s);
    }

    bool ack(int32_t value) { return sendAck(link, faults.acknowledgement(value)) > 0; }

    // Blocks that follow a command: asked for every 50 ms, for as long as the
    // standard receiver would wait (16 x 400 ms).
    int receiveData(uint8_t* buffer, size_t capacity)
    {
        ReceiveOptions o;
        o.syncTimeoutMs = 50;
        o.syncAttempts = 128;
        return receiveBlock(link, buffer, capacity, o);
    }
};

// A 16-bit field of a command frame, least significant byte first.
inline uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace arvel::sim
