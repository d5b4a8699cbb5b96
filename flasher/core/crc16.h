// CRC-16/XMODEM of the flasher: frames and the verification image use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace arvel::flash {

// Polynomial 0x1021, initial value 0, not reflected, no final XOR; folded in four bits at a time.
std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

inline std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc = 0)
{
    return crc16(data.data(), data.size(), crc);
}

} // namespace arvel::flash
