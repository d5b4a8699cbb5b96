// A WAV file made on the spot: 16-bit PCM, a sine tone.
#pragma once

#include <cmath>
#include <numbers>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace arvel::testing {

// Builds the whole file in memory, then writes it in one go. The defaults give one second of 440
// Hz at 16000 Hz in stereo. False comes back when the file could not be opened or written.
inline bool writeToneWav(const std::string& path, double seconds = 1.0, int rate = 16000, int channels = 2)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    // Two bytes per sample: 16000 frames in 2 channels make 64000 bytes, so the RIFF size below is
    // 64036, which leaves out the first 8 bytes of the file.
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> b;
    // Shifting out the low byte first gives WAV's little-endian order on any host.
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&b](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&b](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i])); };
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(static_cast<uint16_t>(channels)); u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2)); u16(static_cast<uint16_t>(channels * 2)); u16(16);
    tag("data"); u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // The peak of 12000 stays well inside the 16-bit range, so the cast cannot overflow.
        const auto v = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c)
            u16(static_cast<uint16_t>(v));
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

} // namespace arvel::testing
