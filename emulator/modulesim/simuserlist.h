// The Plexa user list: names, telephone numbers, groups and key fobs, with the service
// numbers ahead of it; written and read as the list's text in blocks, cleared on command.
#pragma once

#include "simcontext.h"

#include "formats/userlist.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace arvel::sim {

class SimUserList {
public:
    explicit SimUserList(SimContext& sim);

    // At power-on: `count` users (at most the list's length).
    void make(int count);

    // The commands, answered on the link (clearing: no answer).
    void write(const uint8_t* cmd);
    void read();
    void clear();

    // The lines of the last written list (takes the lock).
    std::vector<std::string> lastLines() const;

private:
    SimContext& sim_;
    // guarded by sim_.m
    std::vector<PlexaUser> users_;
    int count_ = 0;
    std::array<std::array<char, 16>, 3> serviceNumbers_{};
    std::vector<std::string> lastLines_;
};

} // namespace arvel::sim
