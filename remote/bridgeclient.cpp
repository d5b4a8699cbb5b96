#include "bridgeclient.h"

#include "model/configuration.h"
#include "formats/scramble.h"

#include <cstring>
#include <utility>

namespace arvel {

namespace {

struct Code {
    int code;
    const char* text;
};

// Codes 1, 3, 8, 10 and 11 have texts but no answer line of the service maps to them.
constexpr Code kCodes[] = {
    {BRIDGE_OK, "OK"},
    {BRIDGE_ALREADY_CONNECTED, "ALREADY_CONNECTED"},
    {BRIDGE_OTHER_PROBLEM, "OTHER_PROBLEM"},
    {BRIDGE_CONNECTION_REFUSE, "CONNECTION_REFUSE"},
    {BRIDGE_LIMIT, "LIMIT"},
    {BRIDGE_DEVICE_NOT_FOUND, "DEVICE_NOT_FOUND"},
    {BRIDGE_ALREADY_REGISTERED, "ALREADY_REGISTERED"},
    {BRIDGE_NOT_REGISTERED, "NOT_REGISTERED"},
    {BRIDGE_OTHER_OPERATOR_BINDED, "OTHER_OPERATOR_BINDED"},
    {BRIDGE_NOT_BINDED, "NOT_BINDED"},
    {BRIDGE_CONNECTION_TIMEOUT, "CONNECTION_TIMEOUT"},
    {BRIDGE_READ_TIMEOUT, "READ_TIMEOUT"},
    {BRIDGE_BAD_DEVICE_TYPE, "BAD_DEVICE_TYPE"},
    {BRIDGE_BAD_TCP_KEY, "BAD_TCP_KEY"},
    {BRIDGE_BAD_DEVICE_ID, "BAD_DEVICE_ID"},
};

// A further answer needs an entry here as well as a text in kCodes, or bridgeResultFromLine
// reports it as 2.
constexpr int kAnsweredCodes[] = {BRIDGE_OK,          BRIDGE_LIMIT,           BRIDGE_DEVICE_NOT_FOUND,
                                  BRIDGE_ALREADY_REGISTERED, BRIDGE_NOT_REGISTERED, BRIDGE_NOT_BINDED,
                                  BRIDGE_BAD_DEVICE_TYPE, BRIDGE_BAD_TCP_KEY,    BRIDGE_BAD_DEVICE_ID};

} // namespace

std::string bridgeResultText(int code)
{
    for (const Code& c : kCodes)
        if (c.code == code)
            return c.text;
    return {};
}

// Lines are matched whole and in their case: "NOT_BINDED" gives 9, while "not_binded" or a line
// with a trailing space falls through to 2.
int bridgeResultFromLine(std::string_view line)
{
    for (int code : kAnsweredCodes)
        if (line == bridgeResultText(code))
            return code;
    return BRIDGE_OTHER_PROBLEM;
}

BridgeId bridgeId(std::string_view text)
{
    BridgeId id{};
    // The array starts zeroed, so a 5-character text leaves 11 zero bytes, and a 20-character one
    // loses its last 4.
    std::memcpy(id.data(), text.data(), std::min(text.size(), id.size()));
    return id;
}

BridgeId bridgeAnswer(const BridgeId& id, const std::array<uint8_t, 8>& challenge)
{
    ScrambleKey key;
    key.key = id;
    key.iv = challenge;
    BridgeId answer = id;
    ScrambleImage(answer.data(), answer.size(), key);
    return answer;
}

// The last digit is not the number bridgeFamily gives: for board type 1 they are 8 and 6, for any
// other value 6 and 5.
std::string bridgeDeviceType(int boardType)
{
    return boardType == 1 ? "0000000000000008" : "0000000000000006";
}

uint32_t bridgeFamily(int boardType)
{
    return boardType == 1 ? 6 : 5;
}

TCPBridgeClient::TCPBridgeClient(Clock& clock) : socket_(clock)
{
    socket_.setFixedReadTimeout(true);
}

int TCPBridgeClient::bridgeConnect(const std::string& host, uint16_t port, const BridgeId& id,
                                   const std::string& deviceType)
{
    if (connected())
        return BRIDGE_ALREADY_CONNECTED;
    lastError_.clear();
    auto broke = [this] {
        lastError_ = socket_.error();
        return BRIDGE_FAILED;
    };
    if (!socket_.connectTo(host, port, TcpSocket::kDefaultTimeoutMs))
        return broke();
    socket_.drain();
    socket_.setReadTimeout(TcpSocket::kDefaultTimeoutMs);
    // The two answers of the handshake (challenge, result line) get their read time-outs
    // as one total: a service that drips a byte at a time cannot hold the caller longer.
    socket_.setDeadlineIn(2 * TcpSocket::kDefaultTimeoutMs);
    // Lifts the deadline on every way out of the handshake, so it cannot cut short later reads on
    // the open connection. bridgeRequest sets keepDeadline_ beforehand because it manages the
    // deadline itself.
    struct Lift {
        TcpSocket& s;
        bool keep;
        ~Lift()
        {
            if (!keep)
                s.clearDeadline();
        }
    } lift{socket_, keepDeadline_};
    if (!deviceType.empty()) {
        std::string head = deviceType.substr(0, 16);
        // Short texts are filled on the right with the digit '0', not with zero bytes; with the
        // 3-character version the head is 19 bytes.
        head.resize(16, '0');
        head += kBridgeProtocolVersion;
        if (!socket_.putBytes(reinterpret_cast<const uint8_t*>(head.data()), head.size()))
            return broke();
    }
    std::array<uint8_t, 8> challenge{};
    if (!socket_.putBytes(id.data(), id.size()) || !socket_.readExact(challenge.data(), challenge.size()))
        return broke();
    std::memcpy(&challenge_, challenge.data(), 8);
    const BridgeId answer = bridgeAnswer(id, challenge);
    if (!socket_.putBytes(answer.data(), answer.size()))
        return broke();
    const auto line = socket_.readLine();
    if (!line)
        return broke();
    return bridgeResultFromLine(*line);
}

void TCPBridgeClient::bridgeDisconnect()
{
    // On Linux, closing a TCP socket with unread input sends a reset instead of an orderly end, so
    // the input is emptied first.
    socket_.drain();
    socket_.close();
}

std::string TCPBridgeClient::bridgeRequest(const BridgeSettings& settings, const std::string& word,
                                           const std::string& id, int boardType)
{
    // The request's answer line is read under the handshake's deadline plus its own time-out.
    keepDeadline_ = true;
    const int r = bridgeConnect(settings.host, settings.servicePort, bridgeId(settings.serviceId), std::string());
    keepDeadline_ = false;
    if (r == BRIDGE_OK)
        socket_.setDeadlineIn(TcpSocket::kDefaultTimeoutMs);
    std::string answer;
    if (r == BRIDGE_FAILED) {
        const std::string why = lastError_;
        socket_.clearDeadline();
        bridgeDisconnect();
        lastError_ = why;
        return {};
    }
    if (r != BRIDGE_OK) {
        answer = bridgeResultText(r);
    } else {
        const uint32_t family = bridgeFamily(boardType);
        // Most significant byte first, whatever the machine's order: family 5 goes out as 00 00 00
        // 05.
        const uint8_t be[4] = {static_cast<uint8_t>(family >> 24), static_cast<uint8_t>(family >> 16),
                               static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family)};
        std::optional<std::string> line;
        // The ID goes out at its own length, without padding or line end. A failed write skips the
        // read, and either failure ends as "ERROR" with lastError_ left empty.
        if (socket_.writeLine(word) &&
            socket_.putBytes(reinterpret_cast<const uint8_t*>(id.data()), id.size()) && socket_.putBytes(be, 4))
            line = socket_.readLine();
        answer = line ? *line : "ERROR";
    }
    socket_.clearDeadline();
    bridgeDisconnect();
    return answer;
}

void newLinkKey(char out[17])
{
    const std::string key = generateTcpipPassword();
    // Zeroing all 17 bytes first supplies the end byte, also when the key is shorter than 16
    // characters.
    std::memset(out, 0, 17);
    std::memcpy(out, key.data(), std::min<size_t>(16, key.size()));
}

std::string maskSecret(std::string_view secret)
{
    return std::string(secret.size(), '*');
}

} // namespace arvel
