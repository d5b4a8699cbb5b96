#include "pty.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace arvel::sim {

// Windows has no pseudo-terminals: the emulator answers on a transport it is given
// (startOn), on the bridge, or as the Linux program behind a COM port.
bool PtyEnd::open(const std::string&, std::string* error, int* errorNumber)
{
    if (error)
        *error = "cannot create a pseudo-terminal: there are none on Windows";
    if (errorNumber)
        *errorNumber = ENOSYS;
    return false;
}

void PtyEnd::close() {}

long PtyEnd::readSome(uint8_t*, size_t) { return -1; }

long PtyEnd::writeSome(const uint8_t*, size_t) { return -1; }

void PtyEnd::waitReadable(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void PtyEnd::waitWritable(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace arvel::sim
