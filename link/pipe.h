// An in-memory duplex byte pipe: two transports wired to each other, for the
// tests of the block transfers. Waits run on the given clock, so a read that
// finds nothing on a FakeClock times out at once with the time advanced.
#pragma once

#include "clock.h"
#include "transport.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace arvel {

class MemoryPipe {
public:
    explicit MemoryPipe(Clock& clock = systemClock());
    ~MemoryPipe();

    ByteTransport& a();
    ByteTransport& b();

    // Test helpers. Bytes waiting for end `toA ? a : b` to read.
    void inject(bool toA, const std::vector<uint8_t>& bytes);
    // Everything end a (or b) has written so far, in order (also what the peer already read).
    std::vector<uint8_t> written(bool byA) const;
    // Bytes still waiting to be read by end a (or b).
    size_t pending(bool forA) const;
    // From now on writes of end a (or b) fail.
    void failWrites(bool byA, bool on);
    // A scripted peer: after every write of end a (or b), the next reply (if
    // any is left) is put into that end's input. Replies run in the writer's thread.
    void scriptReplies(bool toWritesOfA, std::vector<std::vector<uint8_t>> replies);

    struct State;

private:
    std::shared_ptr<State> s_;
    std::unique_ptr<ByteTransport> a_, b_;
};

} // namespace arvel
