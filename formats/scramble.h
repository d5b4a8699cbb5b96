// VMPC stream cipher with key scheduling and an initial vector: scrambles the
// image inside settings files and the blocks of the bridge connection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace arvel {

struct ScrambleKey {
    std::array<uint8_t, 16> key{};  // the first 16 bytes of the key text
    std::array<uint8_t, 8> iv{};

    // Key from a text (bytes beyond the 16th are not used; a shorter text is zero-padded).
    static ScrambleKey fromText(std::string_view keyText, const std::array<uint8_t, 8>& iv);
};

// Default key text and initial vector of settings files; both are settings of the
// programs, these are only their defaults.
constexpr std::string_view kDefaultSettingsKeyText = "K7W2Q9X4V1BNMLZHD";
constexpr std::array<uint8_t, 8> kDefaultScrambleIv = {0x3C, 0x91, 0x0E, 0x57, 0xD2, 0x48, 0xA6, 0x1F};

ScrambleKey defaultSettingsFileKey();

// Parses 16 hexadecimal digits (spaces allowed) into an initial vector.
bool parseScrambleIv(std::string_view hex, std::array<uint8_t, 8>& iv);

// Scrambles or unscrambles in place (the operation is its own inverse).
void ScrambleImage(uint8_t* buffer, size_t length, const ScrambleKey& key);

} // namespace arvel
