// The module's event record (64 bytes) and measurement log record (32 bytes),
// exactly as the module stores them and the link keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace arvel::events {

struct EventRecord {
    uint8_t listBegin;   // 0xFF: first record of the module's list
    uint8_t year;        // year - 2000; 0 or 0xFF: clock not set
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    int8_t code;
    uint8_t reserved8;
    uint8_t p1;          // first parameter (zone, source, result, sensor …)
    uint8_t p2;          // second parameter (output, line, user …); also the float's first byte
    uint8_t tail[53];    // float (10..13), IPv4 (11..14) or UTF-8 text (from 11), per code
};
static_assert(sizeof(EventRecord) == 64);
static_assert(offsetof(EventRecord, year) == 1);
static_assert(offsetof(EventRecord, second) == 6);
static_assert(offsetof(EventRecord, code) == 7);
static_assert(offsetof(EventRecord, p1) == 9);
static_assert(offsetof(EventRecord, p2) == 10);
static_assert(offsetof(EventRecord, tail) == 11);

struct LogRecord {
    uint8_t reserved0;
    uint8_t year;        // year - 2000; 0 or 0xFF: clock not set
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t reserved6[2];
    uint8_t temperature[4];  // little-endian IEEE float
    uint8_t flags;           // bit 0/1 temperature alarm a/b, bit 2/3 columns 11/12, bit 4 AC supply
    uint8_t reserved13[3];
    uint8_t ai1[4];          // little-endian IEEE float
    uint8_t ai2[4];          // little-endian IEEE float
    uint8_t reserved24[4];
    uint8_t inputs;          // I1..I8, bit 0 = I1
    int8_t netLevel;
    uint8_t value30;         // shown unsigned in column 10
    uint8_t reserved31;
};
static_assert(sizeof(LogRecord) == 32);
static_assert(offsetof(LogRecord, year) == 1);
static_assert(offsetof(LogRecord, temperature) == 8);
static_assert(offsetof(LogRecord, flags) == 12);
static_assert(offsetof(LogRecord, ai1) == 16);
static_assert(offsetof(LogRecord, ai2) == 20);
static_assert(offsetof(LogRecord, inputs) == 28);
static_assert(offsetof(LogRecord, netLevel) == 29);
static_assert(offsetof(LogRecord, value30) == 30);

// Little-endian float from four bytes, whatever the host's order.
inline float floatLE(const uint8_t* p)
{
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline EventRecord eventAt(const uint8_t* records, size_t i)
{
    EventRecord r;
    std::memcpy(&r, records + i * sizeof(EventRecord), sizeof r);
    return r;
}

inline LogRecord logAt(const uint8_t* records, size_t i)
{
    LogRecord r;
    std::memcpy(&r, records + i * sizeof(LogRecord), sizeof r);
    return r;
}

} // namespace arvel::events
