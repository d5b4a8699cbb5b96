#include "osrandom.h"

#include <windows.h>
#include <bcrypt.h>

namespace arvel {

bool osRandomBytes(uint8_t* bytes, size_t n)
{
    return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

} // namespace arvel
