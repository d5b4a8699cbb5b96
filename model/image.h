// The configuration image: the 12400-byte block that the module stores and the
// settings file carries, with its header, label directory and CRC.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arvel {

constexpr size_t DB_IMAGE_SIZE = 12400;
constexpr size_t DB_HEADER_SIZE = 14;
constexpr int DB_MAX_LABELS = 20;
constexpr size_t DB_LABEL_ENTRY_SIZE = 14;
constexpr size_t DB_DATA_START = 294;
constexpr size_t DB_DATA_SIZE = 12100;
constexpr uint8_t DB_STRUCT_VERSION = 14;
constexpr size_t DB_DIFF_SIZE = 198;

#pragma pack(push, 1)
struct LabelEntry {
    char name[8];
    uint16_t offset;   // relative to the data area
    uint16_t size;
    uint8_t reserved[2];
};
static_assert(sizeof(LabelEntry) == DB_LABEL_ENTRY_SIZE);
static_assert(offsetof(LabelEntry, offset) == 8);
static_assert(offsetof(LabelEntry, size) == 10);

struct DatabaseImage {
    uint32_t imageSize;
    uint8_t structVersion;
    uint8_t firmwareVersion;
    uint8_t reserved6[3];
    uint8_t hardwareVersion;
    uint8_t reserved10[4];
    LabelEntry labels[DB_MAX_LABELS];
    uint8_t data[12084];
    uint8_t reserved12378[16];
    int8_t labelCount;
    uint8_t reserved12395;
    uint16_t crc;
    uint8_t reserved12398[2];

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
#pragma pack(pop)
static_assert(sizeof(DatabaseImage) == DB_IMAGE_SIZE);
static_assert(offsetof(DatabaseImage, structVersion) == 4);
static_assert(offsetof(DatabaseImage, firmwareVersion) == 5);
static_assert(offsetof(DatabaseImage, hardwareVersion) == 9);
static_assert(offsetof(DatabaseImage, labels) == DB_HEADER_SIZE);
static_assert(offsetof(DatabaseImage, data) == DB_DATA_START);
static_assert(offsetof(DatabaseImage, reserved12378) == 12378);
static_assert(offsetof(DatabaseImage, labelCount) == 12394);
static_assert(offsetof(DatabaseImage, crc) == 12396);

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
uint16_t DatabaseCrc(const uint8_t* data, size_t length);

// Byte-difference list of the data areas: triples (offset low, offset high, new
// byte) relative to the data area. Returns the list length, or -1 when more
// than 66 bytes differ.
int16_t DatabaseDiff(const uint8_t* current, const uint8_t* previous, uint8_t* out, int length = DB_DATA_SIZE);

// The image's own CRC check: over imageSize - 4 bytes (refused when imageSize is not usable).
bool ImageCrcValid(const DatabaseImage& image);

} // namespace arvel
