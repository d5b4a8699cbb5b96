// Event memory and the measurement log: records made up at power-on (every event code in
// turn, a log of slowly changing values), sent in the module's fixed pages, cleared on
// command.
#pragma once

#include "simcontext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace arvel::sim {

class SimEventLog {
public:
    explicit SimEventLog(SimContext& sim);

    // At power-on: `eventCount` events (at most 1200) and `logCount` log records (at most 16990).
    void make(int eventCount, int logCount);

    // The commands, each answered on the link.
    void readEvents(bool all);
    void clearEvents();
    void readLog(bool all);
    void deleteLog();

    // The event memory as given: 64-byte records back to back (at most 1200 are kept).
    void setEvents(const std::vector<uint8_t>& records);

private:
    void makeEvents(int count);
    void makeLog(int count);
    template <size_t N>
    void sendPaged(const std::vector<std::array<uint8_t, N>>& records, bool all, size_t lastN, int recordsPerPage,
                   int maxPage, bool nothingAfterZero);

    SimContext& sim_;
    // guarded by sim_.m
    std::vector<std::array<uint8_t, 64>> events_;
    std::vector<std::array<uint8_t, 32>> log_;
};

} // namespace arvel::sim
