// The module's end of the pseudo-terminal as a transport: raw bytes, with the wire's
// pace (when asked for) and the faults that act on the line itself.
#pragma once

#include "pty.h"
#include "simcontext.h"

#include "link/transport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace arvel::sim {

class PtyLine : public ByteTransport {
    using steady = std::chrono::steady_clock;

public:
    // `away` takes the port away when a drop fires, and brings it back.
    PtyLine(SimContext& sim, PtyEnd& pty, bool paced, std::function<void(const char*)> away)
        : sim_(sim), pty_(pty), paced_(paced), away_(std::move(away))
    {
    }
    bool putByte(uint8_t b) override { return putBytes(&b, 1); }
    bool putBytes(const uint8_t* data, size_t length) override;
    int getByte(int timeoutMs) override;
    void drain() override;

    void reset()
    {
        head_ = tail_ = 0;
        txFree_ = rxFree_ = steady::now();
    }

private:
    void dropped();

    SimContext& sim_;
    PtyEnd& pty_;
    const bool paced_;
    std::function<void(const char*)> away_;
    uint8_t buf_[4096];
    steady::time_point arrival_[4096];
    size_t head_ = 0, tail_ = 0;
    steady::time_point txFree_{}, rxFree_{};
};

} // namespace arvel::sim
