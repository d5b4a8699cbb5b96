// The module's USB serial port (115200 8N1, raw: termios on Linux, the Win32
// communications API on Windows), and the byte transport of the link built on it.
#pragma once

#include "clock.h"
#include "transport.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace arvel {

class Link;

// Error of a TCommPort operation: the operation's code and the system's error number at
// the time (errno on Linux, GetLastError on Windows).
class ECommError {
public:
    enum Code {
        BadBaudRate = 1,
        PortIsOpen = 6,
        NotOpen = 7,
        OpenFailed = 8,
        WriteFailed = 9,
        ReadFailed = 10,
        CloseFailed = 11,
        FlushFailed = 13,
        GetStateFailed = 14,
        SetStateFailed = 15,
        SetBuffersFailed = 16,
        SetTimeoutsFailed = 17,
        StatusFailed = 18,
    };
    ECommError(int code, int osError) : code_(code), osError_(osError) {}
    int code() const { return code_; }
    int osError() const { return osError_; }

private:
    int code_;
    int osError_;
};

class TCommPort {
public:
    static constexpr size_t kBufferSize = 2048;

    TCommPort();
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    void SetPortName(const std::string& name);  // code 6 while open
    void SetBaudRate(uint32_t rate);            // applied at once when open; code 1 on refusal (old rate kept)
    void Open();                                // codes 8, 14, 15, 16, 17
    void Close();                               // code 11
    void FlushOutput();                         // codes 7, 13
    void PutByte(uint8_t b);                    // codes 7, 9
    void PutBytes(const uint8_t* data, size_t length);  // codes 7, 9
    uint8_t GetByte();                          // codes 7, 10 (waits up to the read time-outs)
    size_t ReadBlock(uint8_t* buffer, size_t length);   // writes a 0 after the bytes read; codes 7, 10
    size_t InputCount();                        // codes 7, 18
    void DiscardInput(size_t count);            // code 7
    // Waits until input is waiting or `realMs` real milliseconds passed; true when input waits. Codes 7, 10.
    bool WaitInput(int64_t realMs);

    // Bytes already taken from the device and not yet read (no OS call).
    size_t Buffered() const { return tail_ - head_; }
    bool isOpen() const { return handle_ != kClosed; }
    const std::string& portName() const { return portName_; }
    uint32_t baudRate() const { return baud_; }

private:
    static std::string defaultPortName();
    static int64_t nowMs();
    // The longest wait between two bytes of a read (the driver's read interval).
    static constexpr int kReadIntervalMs = 250;
    void applyLineSettings(uint32_t rate);
    size_t fillBuffer(bool mayBlock, int64_t realMs);
    // Room at the buffer's end for more input (the bytes waiting moved to its start); false
    // when it is full of bytes not yet read.
    bool makeRoom();

    // The descriptor (Linux) or handle (Windows) of the open port.
    static constexpr intptr_t kClosed = -1;
    intptr_t handle_ = kClosed;
    std::string portName_ = defaultPortName();
    uint32_t baud_ = 115200;
    // Input already taken from the device (stands for the driver's 2048-byte buffer).
    uint8_t buf_[kBufferSize];
    size_t head_ = 0, tail_ = 0;
};

// The link's USB byte transport: the port operations with the link flags'
// rules (no port or a port fault: fail at once; any ECommError sets portFault).
class SerialTransport : public ByteTransport {
public:
    SerialTransport(TCommPort& port, Link& link);
    bool putByte(uint8_t b) override;
    bool putBytes(const uint8_t* data, size_t length) override;
    int getByte(int timeoutMs) override;
    void drain() override;
    // The ECommError code that set portFault last (0 none).
    int lastError() const { return lastError_; }

private:
    void fault(const ECommError& e);
    TCommPort& port_;
    Link& link_;
    std::atomic<int> lastError_{0};
};

// Text for a failed open: what the OS said (`osError` as ECommError holds it), and for a
// missing permission the dialout hint.
std::string describeOpenError(const std::string& port, int osError);

} // namespace arvel
