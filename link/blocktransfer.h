// Block transfers of the module link: XMODEM-CRC (with the 64-byte packet
// extension) over USB, the length-prefixed enciphered frame over the bridge,
// and the 4-byte acknowledgement block.
#pragma once

#include "link.h"

#include <cstddef>
#include <cstdint>

namespace arvel {

namespace xm {
constexpr uint8_t SOH = 0x01;
constexpr uint8_t STX = 0x02;
constexpr uint8_t P64 = 0x19;  // 64-byte packet
constexpr uint8_t EOT = 0x04;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t PAD = 0x1A;
constexpr uint8_t START = 'C';
constexpr uint8_t BRIDGE_START = 'S';
} // namespace xm

// Error results of the XMODEM forms.
constexpr int XM_CANCELLED = -1;   // the peer sent two CAN bytes, or the port failed
constexpr int XM_NO_SYNC = -2;     // no start byte in 16 attempts
constexpr int XM_DUPLICATES = -3;  // receive: too many repeated packets
constexpr int XM_NOT_ACKED = -4;   // send: a packet was not acknowledged after 4 sends, or a write failed
constexpr int XM_NO_EOT_ACK = -5;  // send: end of transfer not acknowledged
// Error results of the bridge forms.
constexpr int BR_SEND_FAILED = -1;
constexpr int BR_BAD_LENGTH = -1;
constexpr int BR_BAD_DATA = -2;
constexpr int BR_NO_START = -3;

struct ReceiveOptions {
    int syncAttempts = 16;
    int syncTimeoutMs = 400;  // wait for a packet header per attempt
    // After the last failed synchronisation attempt, send three CAN bytes. A
    // module idling for its next command keeps asking without cancelling.
    bool cancelOnSyncFailure = true;
};

// Sends `length` bytes as one block. USB: bytes sent including padding (> 0) or
// a negative error; bridge: the length or -1.
int sendBlock(Link& link, const uint8_t* data, size_t length);
// Receives one block of at most `capacity` bytes into `dest`: the byte count or a negative error.
int receiveBlock(Link& link, uint8_t* dest, size_t capacity, const ReceiveOptions& options = {});
// Repeats 4-byte receives until one arrives or `seconds` have passed: the value, or -1.
int waitAck(Link& link, int seconds);
// Sends a 4-byte acknowledgement block (the module's side of waitAck).
int sendAck(Link& link, int32_t value);

// The bridge frame alone (used by sendBlock/receiveBlock in remote mode).
int bridgeSendBlock(Link& link, const uint8_t* data, size_t length);
int bridgeReceiveBlock(Link& link, uint8_t* dest, size_t capacity);
int xmodemSendBlock(Link& link, const uint8_t* data, size_t length);
int xmodemReceiveBlock(Link& link, uint8_t* dest, size_t capacity, const ReceiveOptions& options = {});

} // namespace arvel
