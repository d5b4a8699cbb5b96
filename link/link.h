// One end of the module link: the transport in use (serial port or bridge
// socket, chosen at every byte by remoteMode), the link flags, the transfer
// progress and the packet buffer of the block transfers.
#pragma once

#include "clock.h"
#include "transport.h"
#include "formats/scramble.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace arvel {

class Link {
public:
    explicit Link(Clock& clock = systemClock()) : clock_(&clock) {}

    Clock& clock() const { return *clock_; }
    void setClock(Clock& clock) { clock_ = &clock; }

    // Transports (not owned). The USB one answers while remoteMode is clear.
    void setUsbTransport(ByteTransport* t) { usb_ = t; }
    void setBridgeTransport(ByteTransport* t) { bridge_ = t; }
    ByteTransport* usbTransport() const { return usb_; }
    ByteTransport* bridgeTransport() const { return bridge_; }

    // ---- link flags ----
    std::atomic<bool> portFound{false};   // a module port is known; USB reads give up while false
    std::atomic<bool> portFault{false};   // a port error happened; set by the serial transport
    std::atomic<bool> remoteMode{false};  // bytes go to the bridge instead of the serial port
    std::atomic<int> transferProgress{0}; // percentage of the running block transfer
    bool readTimedOut = false;            // the last linkGetByte gave -1
    // XMODEM send drains the input after the end of transfer. A module answering
    // at once keeps it off, so the peer's next request is not thrown away.
    bool drainAfterSend = true;

    // Key of the bridge payload cipher (the link key with the settings' initial vector).
    ScrambleKey linkKey{};

    // ---- byte primitives ----
    bool linkPutByte(uint8_t b);
    bool linkPutBytes(const uint8_t* data, size_t length);
    int linkGetByte(int timeoutMs);
    void linkDrain();
    void linkFlush();

    // Packet buffer shared by both XMODEM directions (header, number, complement, 1024 data, CRC, spare).
    std::array<uint8_t, 1030> packet{};

private:
    ByteTransport* current() const;

    Clock* clock_;
    ByteTransport* usb_ = nullptr;
    ByteTransport* bridge_ = nullptr;
};

} // namespace arvel
