// An emulated bridge service on loopback sockets. Modules dial in on the module
// port and wait; a manager that proves the same module ID on that port is paired
// with the module and the bytes are relayed both ways. The service port answers
// ADD_DEVICE, REMOVE_DEVICE and CHECK_DEVICE from a registry of module IDs kept
// in a file. It runs in-process (tests, the manager's demo mode) or as the
// program arvel-bridge-sim, and can be told to answer a given line or to drop a
// paired connection after a number of bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::sim {

// Device-type texts of a module dialling in (a manager announces "000…06"/"000…08").
constexpr std::string_view kDialInArvel = "MODULE-ARVEL-LTE";
constexpr std::string_view kDialInPlexa = "MODULE-PLEXA-LTE";
std::string moduleDialInType(int boardType);

struct BridgeSimOptions {
    std::string listen = "127.0.0.1";
    uint16_t modulePort = 8080;   // 0: any free port (see modulePort())
    uint16_t servicePort = 8082;
    std::string serviceId;        // the identity service requests must present
    std::string registryFile;     // registered IDs kept across runs ("" = memory only)
    std::string answer;           // when set: the answer line of every manager and service handshake
    long dropAfter = -1;          // a paired connection is dropped after relaying this many bytes
    int handshakeTimeoutMs = 10000;
    // A paired session in which neither side has sent anything for this long is closed,
    // so that a manager that went silent does not hold its module (later managers would
    // get LIMIT). 0: never.
    int idleTimeoutMs = 5 * 60 * 1000;
    std::function<void(const std::string&)> log;
};

struct BridgeSimStats {
    int dialIns = 0;            // module handshakes accepted
    int managerHandshakes = 0;  // manager handshakes on the module port, any answer
    int serviceHandshakes = 0;  // handshakes on the service port, any answer
    int serviceRequests = 0;    // requests answered after an accepted service handshake
    int refused = 0;            // handshakes answered other than "OK"
    int pairings = 0;
    int drops = 0;              // paired connections dropped on purpose
    int idleCloses = 0;         // paired connections closed after the idle time-out
    long long relayed = 0;      // bytes relayed, both directions
};

class BridgeSimulator {
public:
    explicit BridgeSimulator(BridgeSimOptions options = {});
    ~BridgeSimulator();
    BridgeSimulator(const BridgeSimulator&) = delete;
    BridgeSimulator& operator=(const BridgeSimulator&) = delete;

    // Binds both ports and starts answering; false with error() telling why.
    bool start();
    void stop();
    std::string error() const;
    // The system's error number behind a failed start (0 when none), for a program that
    // says the reason in its own language.
    int errorNumber() const;
    uint16_t modulePort() const;
    uint16_t servicePort() const;

    // ---- behaviour, changeable while running ----
    void setAnswer(const std::string& line);  // "" answers truly again
    // The line a service request is answered with ("" too), instead of the registry's answer;
    // nullopt answers truly again.
    void setRequestReply(std::optional<std::string> line);
    void setDropAfter(long bytes);            // -1: never

    // ---- registry ----
    bool registerId(const std::string& id, uint32_t family = 5);
    bool isRegistered(const std::string& id) const;
    std::vector<std::string> registeredIds() const;

    // ---- observations ----
    bool moduleWaiting(const std::string& id) const;  // dialled in and not paired
    bool paired(const std::string& id) const;
    BridgeSimStats stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace arvel::sim
