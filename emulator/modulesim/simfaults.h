// The faults a test (or the program's options) switches on at any time: they act on the
// line (silence, a drop during a transfer, damaged packets) and on the answers (delay,
// refused acknowledgements).
#pragma once

#include <atomic>
#include <cstdint>

namespace arvel::sim {

struct ScriptedFaults {
    std::atomic<bool> silent{false};
    std::atomic<int> slowMs{0};
    std::atomic<bool> refuseAcks{false};
    std::atomic<long> dropAfter{-1};      // armed for the next data transfer
    std::atomic<long> dropCountdown{-1};  // running during a data transfer
    std::atomic<int> corrupt{0};

    // A data transfer begins: the drop armed for it starts counting.
    void armDrop()
    {
        const long d = dropAfter.exchange(-1);
        dropCountdown = d;
    }

    // Whether the packet going out now is damaged: one of the packets to damage is used up.
    bool takeCorruption()
    {
        int c = corrupt.load();
        while (c > 0 && !corrupt.compare_exchange_weak(c, c - 1)) {
        }
        return c > 0;
    }

    // The value an acknowledgement carries: 0 in place of 1 while they are refused.
    int32_t acknowledgement(int32_t value) const
    {
        return refuseAcks && value == 1 ? 0 : value;
    }
};

} // namespace arvel::sim
