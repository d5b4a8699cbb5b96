/*
 * Computes the CRC through a sixteen-entry table built at compile time, taking each byte high half
 * first; the running value goes in and comes out, so data can be fed in consecutive chunks.
 */
#include "crc16.h"

#include <array>

namespace arvel::flash {
namespace {
// Entry i is the CRC of the 4-bit value i.
constexpr std::array<std::uint16_t, 16> makeTable()
{
    std::array<std::uint16_t, 16> t{};
    for (unsigned i = 0; i < 16; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 12);
        for (int b = 0; b < 4; ++b)
            c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
static_assert(kTable[1] == 0x1021 && kTable[2] == 0x2042 && kTable[15] == 0xF1EF);
} // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned b = data[i];
        // Both operands are below 16, so their XOR stays inside the table; the cast drops the four
        // bits just used as index.
        crc = static_cast<std::uint16_t>((crc << 4) ^ kTable[(crc >> 12) ^ (b >> 4)]);
        crc = static_cast<std::uint16_t>((crc << 4) ^ kTable[(crc >> 12) ^ (b & 0x0F)]);
    }
    return crc;
}

} // namespace arvel::flash
