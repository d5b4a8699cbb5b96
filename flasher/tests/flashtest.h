// Helpers of the flasher tests: Intel HEX lines, flsh files, a clock the test turns.
#pragma once

#include "bootlink.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace flashtest {

// One Intel HEX line with a correct checksum.
inline std::string hexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data)
{
    // The length goes into one byte, so data may hold at most 255 bytes; the address is written
    // high byte first.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (auto b : bytes)
        sum += b;
    // Two's complement of the sum, so that all bytes of the line add up to 0 modulo 256. For
    // linear(0x1D00): 02 + 04 + 1D = 23 hex, checksum DD, line ":020000041D00DD".
    bytes.push_back(static_cast<std::uint8_t>(-sum & 0xFF));
    std::string line = ":";
    char buf[3];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    return line;
}

// Extended linear address record: it gives the upper 16 bits of the address for the data records
// after it.
inline std::string linear(std::uint16_t upper)
{
    return hexRecord(0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)});
}

inline std::string eofRecord()
{
    return ":00000001FF";
}

// Data records of `size` bytes (chunk bytes each) at physical 0x1D000000 + offset.
inline std::vector<std::string> dataRecords(const std::vector<std::uint8_t>& bin, std::size_t chunk = 16,
                                            std::uint16_t upper = 0x1D00)
{
    // One linear record serves all the data and the offset is written in 16 bits, so bin may hold
    // at most 65536 bytes; the next byte would get address 0 again.
    std::vector<std::string> lines{linear(upper)};
    for (std::size_t off = 0; off < bin.size(); off += chunk) {
        const std::size_t n = std::min(chunk, bin.size() - off);
        lines.push_back(hexRecord(0x00, static_cast<std::uint16_t>(off),
                                  std::vector<std::uint8_t>(bin.begin() + off, bin.begin() + off + n)));
    }
    lines.push_back(eofRecord());
    return lines;
}

// The '=' line has to follow the records directly, or FlashFile does not take it as their CRC. An
// empty crcLine or version leaves its line out; the '+' line is always written.
inline std::string flsh(const std::vector<std::string>& records, const std::string& crcLine,
                        const std::string& version = "v1.00", int product = 7)
{
    std::string s;
    for (const auto& r : records)
        s += r + "\r\n";
    if (!crcLine.empty())
        s += crcLine + "\r\n";
    if (!version.empty())
        s += "?" + version + "\r\n";
    s += "+" + std::to_string(product) + "\r\n";
    return s;
}

inline std::string crcLine(std::uint16_t crc)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "=%04x", crc);
    return buf;
}

// The '=' line a device would verify for these records: the CRC of their range.
inline std::string matchingCrcLine(const std::vector<std::string>& records)
{
    // The CRC is computed from the records, so a file with "=0000" is enough to get it.
    arvel::flash::FlashFile f;
    f.load("crc.flsh", flsh(records, "=0000"));
    return crcLine(f.computeRange().crc);
}

inline std::vector<std::uint8_t> pseudoRandom(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(size);
    for (auto& b : v) {
        // The same seed gives the same bytes in each run; the unsigned multiplication wraps modulo
        // 2^32.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return v;
}

// Time moves only when a test or sleepMs() changes now, so waits of minutes take no real time.
class FakeClock final : public arvel::flash::Clock {
public:
    std::uint64_t now = 0;
    std::uint64_t nowMs() override { return now; }
    void sleepMs(unsigned ms) override { now += ms; }
};

inline const char* kVerifiedTail = "Odebrano CRC:\n%s\nCRC pliku:\n%s\n\n"
                                   "Weryfikacja pomyślna.\n"
                                   "Proszę zdjąć zworkę PR, jeżeli została założona\n"
                                   "Koniec\n";

inline std::string verifiedTail(std::uint16_t crc)
{
    char hex[8], buf[256];
    // No leading zeros, unlike crcLine(): 0x00AB is "ab" here and "=00ab" there.
    std::snprintf(hex, sizeof hex, "%x", crc);
    std::snprintf(buf, sizeof buf, kVerifiedTail, hex, hex);
    return buf;
}

} // namespace flashtest
