// The bridge emulator serves on Linux (the tests of the Windows build reach the Linux one
// over loopback); on Windows it only says so, and the manager's demo does without it.
#include "bridgesim.h"

namespace arvel::sim {

std::string moduleDialInType(int boardType)
{
    return std::string(boardType == 1 ? kDialInPlexa : kDialInArvel);
}

struct BridgeSimulator::Impl {
    BridgeSimOptions o;
};

BridgeSimulator::BridgeSimulator(BridgeSimOptions options) : d(std::make_unique<Impl>())
{
    d->o = std::move(options);
}
BridgeSimulator::~BridgeSimulator() = default;
bool BridgeSimulator::start() { return false; }
void BridgeSimulator::stop() {}
std::string BridgeSimulator::error() const { return "the bridge emulator runs on Linux only"; }
int BridgeSimulator::errorNumber() const { return 0; }
uint16_t BridgeSimulator::modulePort() const { return 0; }
uint16_t BridgeSimulator::servicePort() const { return 0; }
void BridgeSimulator::setAnswer(const std::string&) {}
void BridgeSimulator::setRequestReply(std::optional<std::string>) {}
void BridgeSimulator::setDropAfter(long) {}
bool BridgeSimulator::registerId(const std::string&, uint32_t) { return false; }
bool BridgeSimulator::isRegistered(const std::string&) const { return false; }
std::vector<std::string> BridgeSimulator::registeredIds() const { return {}; }
bool BridgeSimulator::moduleWaiting(const std::string&) const { return false; }
bool BridgeSimulator::paired(const std::string&) const { return false; }
BridgeSimStats BridgeSimulator::stats() const { return {}; }

} // namespace arvel::sim
