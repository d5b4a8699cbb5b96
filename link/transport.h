// The byte-level interface every block transfer runs on: the serial port, the
// bridge socket and the in-memory pipe of the tests all look like this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arvel {

class ByteTransport {
public:
    virtual ~ByteTransport() = default;
    // Sends one byte at once; false when the write failed.
    virtual bool putByte(uint8_t b) = 0;
    // Sends a run of bytes (one write where the transport can); false when any write failed.
    virtual bool putBytes(const uint8_t* data, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if (!putByte(data[i]))
                return false;
        return true;
    }
    // Next byte (0..255), or -1 when none came within `timeoutMs` or the read failed.
    virtual int getByte(int timeoutMs) = 0;
    // Drops whatever input is waiting (and pushes out pending output).
    virtual void drain() = 0;
    // Pushes out buffered output.
    virtual void flush() {}
};

} // namespace arvel
