#include "image.h"

#include <array>

namespace arvel {

namespace {
constexpr std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        t[i] = crc;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();
} // namespace

uint16_t DatabaseCrc(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>(kCrcTable[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
    return crc;
}

int16_t DatabaseDiff(const uint8_t* current, const uint8_t* previous, uint8_t* out, int length)
{
    int n = 0;
    for (int j = 0; j < length; ++j) {
        const uint8_t now = current[DB_DATA_START + j];
        if (now == previous[DB_DATA_START + j])
            continue;
        if (n + 3 > static_cast<int>(DB_DIFF_SIZE))
            return -1;
        out[n++] = static_cast<uint8_t>(j & 0xFF);
        out[n++] = static_cast<uint8_t>(j >> 8);
        out[n++] = now;
    }
    return static_cast<int16_t>(n);
}

bool ImageCrcValid(const DatabaseImage& image)
{
    if (image.imageSize < 4 || image.imageSize > DB_IMAGE_SIZE)
        return false;
    return DatabaseCrc(image.bytes(), image.imageSize - 4) == image.crc;
}

} // namespace arvel
