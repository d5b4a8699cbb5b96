// The client of the maker's bridge service: the handshake that proves the module
// ID (module connections), the service requests that register, remove and check
// module IDs, the answer codes with their texts, and new link keys. After an
// accepted module handshake the connection carries the link's bridge frames.
#pragma once

#include "tcpsocket.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace arvel {

// Answer codes of a handshake.
enum BridgeResult : int {
    BRIDGE_FAILED = -1,  // the connection itself failed (host unknown, refused, timed out, dropped)
    BRIDGE_OK = 0,
    BRIDGE_ALREADY_CONNECTED = 1,
    BRIDGE_OTHER_PROBLEM = 2,
    BRIDGE_CONNECTION_REFUSE = 3,
    BRIDGE_LIMIT = 4,
    BRIDGE_DEVICE_NOT_FOUND = 5,
    BRIDGE_ALREADY_REGISTERED = 6,
    BRIDGE_NOT_REGISTERED = 7,
    BRIDGE_OTHER_OPERATOR_BINDED = 8,
    BRIDGE_NOT_BINDED = 9,
    BRIDGE_CONNECTION_TIMEOUT = 10,
    BRIDGE_READ_TIMEOUT = 11,
    BRIDGE_BAD_DEVICE_TYPE = 12,
    BRIDGE_BAD_TCP_KEY = 100,
    BRIDGE_BAD_DEVICE_ID = 101,
};

// The text of a code ("" for codes without one).
std::string bridgeResultText(int code);
// The code of an answer line (compared exactly; unknown lines are OTHER_PROBLEM).
int bridgeResultFromLine(std::string_view line);

using BridgeId = std::array<uint8_t, 16>;
// A text as the 16 bytes of an ID (cut or zero-padded).
BridgeId bridgeId(std::string_view text);
// The 16 bytes of the handshake's answer: the ID enciphered with itself as the key
// and the challenge as the initial vector.
BridgeId bridgeAnswer(const BridgeId& id, const std::array<uint8_t, 8>& challenge);

// Device-type text of a manager's module connection (16 characters).
std::string bridgeDeviceType(int boardType);
// Module family of a service request: 5 Arvel, 6 Plexa.
uint32_t bridgeFamily(int boardType);

constexpr uint16_t kBridgeModulePort = 8080;
constexpr uint16_t kBridgeServicePort = 8082;
constexpr std::string_view kBridgeProtocolVersion = "1.1";

// Where the bridge service is and who the manager is on its service port.
struct BridgeSettings {
    std::string host;
    uint16_t modulePort = kBridgeModulePort;
    uint16_t servicePort = kBridgeServicePort;
    std::string serviceId;  // 16 characters shared with the bridge service
};

class TCPBridgeClient {
public:
    explicit TCPBridgeClient(Clock& clock = systemClock());

    // The handshake. `deviceType` empty: a service request (the service identity in
    // place of the ID, no device type, no protocol version); otherwise a module
    // connection announcing that device type. The connection stays open whatever the
    // answer; BRIDGE_FAILED when the connection failed (lastError() says why).
    int bridgeConnect(const std::string& host, uint16_t port, const BridgeId& id, const std::string& deviceType);
    // Empties the input and closes; never fails.
    void bridgeDisconnect();
    // A service request (ADD_DEVICE, REMOVE_DEVICE, CHECK_DEVICE) for `id`: the answer
    // line, the text of a refused handshake, or "ERROR" when the exchange broke
    // off. Empty with lastError() set when the service could not be reached.
    std::string bridgeRequest(const BridgeSettings& settings, const std::string& word, const std::string& id,
                              int boardType);

    bool connected() { return socket_.connected(); }
    TcpSocket& socket() { return socket_; }
    uint64_t challenge() const { return challenge_; }
    std::string lastError() const { return lastError_; }
    // Ends a handshake under way from another thread.
    void interrupt() { socket_.interrupt(); }

    std::string serverText;  // cleared before each remote connection

private:
    TcpSocket socket_;
    uint64_t challenge_ = 0;
    std::string lastError_;
    bool keepDeadline_ = false;  // a service request goes on under the handshake's deadline
};

// 16 lowercase hexadecimal digits and a zero byte: 64 bits from the kernel's random source.
void newLinkKey(char out[17]);

// A secret for logs and verbose output: as many '*' as it has characters.
std::string maskSecret(std::string_view secret);

} // namespace arvel
