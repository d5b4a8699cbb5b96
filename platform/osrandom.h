// Bytes from the operating system's cryptographic generator (keys, challenges).
#pragma once

#include <cstddef>
#include <cstdint>

namespace arvel {

// Fills `n` bytes; false when the system's generator could not give them all.
bool osRandomBytes(uint8_t* bytes, size_t n);

} // namespace arvel
