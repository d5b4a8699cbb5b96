#include "scramble.h"

#include "model/hexdigit.h"

#include <cctype>
#include <utility>

namespace arvel {

ScrambleKey ScrambleKey::fromText(std::string_view keyText, const std::array<uint8_t, 8>& iv)
{
    ScrambleKey k;
    for (size_t i = 0; i < k.key.size() && i < keyText.size(); ++i)
        k.key[i] = static_cast<uint8_t>(keyText[i]);
    k.iv = iv;
    return k;
}

ScrambleKey defaultSettingsFileKey()
{
    return ScrambleKey::fromText(kDefaultSettingsKeyText, kDefaultScrambleIv);
}

bool parseScrambleIv(std::string_view hex, std::array<uint8_t, 8>& iv)
{
    std::array<uint8_t, 8> out{};
    size_t digits = 0;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int v = hexDigit(c);
        if (v < 0 || digits >= 16)
            return false;
        out[digits / 2] = static_cast<uint8_t>((out[digits / 2] << 4) | v);
        ++digits;
    }
    if (digits != 16)
        return false;
    iv = out;
    return true;
}

void ScrambleImage(uint8_t* buffer, size_t length, const ScrambleKey& key)
{
    if (length == 0)
        return;
    uint8_t P[256];
    for (int i = 0; i < 256; ++i)
        P[i] = static_cast<uint8_t>(i);
    uint8_t s = 0;
    for (int m = 0; m < 768; ++m) {
        const uint8_t n = static_cast<uint8_t>(m);
        s = P[static_cast<uint8_t>(s + P[n] + key.key[m % 16])];
        std::swap(P[n], P[s]);
    }
    for (int m = 0; m < 768; ++m) {
        const uint8_t n = static_cast<uint8_t>(m);
        s = P[static_cast<uint8_t>(s + P[n] + key.iv[m % 8])];
        std::swap(P[n], P[s]);
    }
    uint8_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        s = P[static_cast<uint8_t>(s + P[n])];
        buffer[i] ^= P[static_cast<uint8_t>(P[P[s]] + 1)];
        std::swap(P[n], P[s]);
        ++n;
    }
}

} // namespace arvel
