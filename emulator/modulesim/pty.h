// The emulator's end of a pseudo-terminal: the line a link program opens as its
// serial port. Linux has them; on Windows open() says there are none, and the
// emulator serves a transport it is given (startOn) or the bridge instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace arvel::sim {

class PtyEnd {
public:
    PtyEnd() = default;
    ~PtyEnd() { close(); }
    PtyEnd(const PtyEnd&) = delete;
    PtyEnd& operator=(const PtyEnd&) = delete;

    // Makes a raw 115200-baud pseudo-terminal; with `linkPath`, a symbolic link to its
    // device is put there (replacing what was there). False with the reason and errno.
    bool open(const std::string& linkPath, std::string* error, int* errorNumber);
    // Closes it and removes the link, if any.
    void close();
    bool isOpen() const { return master_ >= 0; }
    // The device a program opens.
    const std::string& deviceName() const { return deviceName_; }

    // What the line holds now, without waiting: the number of bytes read, 0 when none wait,
    // -1 when the line is gone.
    long readSome(uint8_t* buffer, size_t capacity);
    // Writes what it can now: the number of bytes written, 0 when the line is full, -1 when gone.
    long writeSome(const uint8_t* data, size_t length);
    // Waits up to `ms` milliseconds for input (or for room to write).
    void waitReadable(int ms);
    void waitWritable(int ms);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string deviceName_;
    std::string linkPath_;
};

} // namespace arvel::sim
