#pragma once

#include "config/configuration.h"

#include <cstring>
#include <memory>
#include <vector>

namespace arvel::testing {

// A configuration as the program has it after start-up: defaults and a fresh header.
inline std::unique_ptr<Configuration> freshConfiguration(uint8_t board = BoardArvel)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = board;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    return c;
}

// Every section record's bytes, in directory order, for whole-configuration comparisons.
inline std::vector<uint8_t> recordBytes(const Configuration& c)
{
    std::vector<uint8_t> out;
    auto add = [&out](const auto& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof r);
    };
    add(c.users); add(c.input); add(c.out); add(c.test); add(c.times); add(c.count);
    add(c.smtp); add(c.comm); add(c.opt); add(c.gprsCfg); add(c.timr); add(c.aninp);
    add(c.wire); add(c.evnt); add(c.logTxt); add(c.screen); add(c.logBin); add(c.hum);
    return out;
}

// Everything a load may change: records, board, identity, users, notes.
inline std::vector<uint8_t> stateBytes(const Configuration& c)
{
    auto out = recordBytes(c);
    out.push_back(c.boardType);
    out.insert(out.end(), c.identity.begin(), c.identity.end());
    const auto* u = reinterpret_cast<const uint8_t*>(c.plexaUsers.data());
    out.insert(out.end(), u, u + sizeof(PlexaUser) * c.plexaUsers.size());
    const auto* n = reinterpret_cast<const uint8_t*>(&c.userCount);
    out.insert(out.end(), n, n + sizeof c.userCount);
    out.insert(out.end(), c.notes.begin(), c.notes.end());
    return out;
}

} // namespace arvel::testing
