// The modem's voice messages: files taken in blocks into slots 1 … 8, kept in a folder
// as 1.amr … 8.amr when asked.
#pragma once

#include "simcontext.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arvel::sim {

class SimVoice {
public:
    // `folder` keeps the files ("" = memory only).
    SimVoice(SimContext& sim, std::string folder);

    // The command: the file that follows it is taken in.
    void receive(const uint8_t* cmd);

    // The file of a slot 1..8, empty when none came (takes the lock).
    std::vector<uint8_t> file(int slot) const;

private:
    SimContext& sim_;
    const std::string folder_;
    std::map<int, std::vector<uint8_t>> files_;  // guarded by sim_.m
};

} // namespace arvel::sim
