#include "osrandom.h"

#include <cerrno>
#include <sys/random.h>

namespace arvel {

// The kernel's source: std::random_device of libstdc++ prefers the CPU's RDSEED/RDRAND
// instructions, which are not the operating system's generator.
bool osRandomBytes(uint8_t* bytes, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(bytes + got, n - got, 0);
        if (r > 0)
            got += static_cast<size_t>(r);
        else if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace arvel
