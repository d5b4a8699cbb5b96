// Identity and configuration: who the module says it is, and the configuration image it
// holds (kept in a file across runs when asked), read and written whole or by a list of
// differences; a new module ID; the access codes back to the factory's.
#pragma once

#include "simcontext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arvel::sim {

class SimConfiguration {
public:
    SimConfiguration(SimContext& sim, const ModuleSimOptions& options);

    // At power-on: the image kept in the file, else a factory-fresh one.
    void load();

    // The commands, each answered on the link.
    void identify();
    void read(const uint8_t* cmd);
    void write(const uint8_t* cmd, bool diff);
    void writeId(const uint8_t* cmd);
    void resetCodes();  // the frame alone: no answer

    // Each takes the lock.
    std::vector<uint8_t> image() const;
    void setImage(const std::vector<uint8_t>& image);
    std::string moduleId() const;
    int boardByte() const;
    void setIdentity(int boardByte, uint8_t structVersion);
    // The link key held in the image (access settings).
    std::string linkKeyText() const;

private:
    void save();

    SimContext& sim_;
    const ModuleSimOptions& o_;
    std::string password_;  // the read password the module accepts
    // guarded by sim_.m
    std::vector<uint8_t> image_;
    std::string moduleId_;
    int boardByte_;
    uint8_t structVersion_;
};

} // namespace arvel::sim
