#include "fieldtext.h"

#include "model/recordtext.h"
#include "model/hexdigit.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace arvel {

// ---- notifications -------------------------------------------------------

std::string filterAudioCodes(std::string_view typed)
{
    std::string out;
    for (char c : typed) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((l >= '0' && l <= 'f') || l == 'm')
            out += l;
        if (out.size() == 5)
            break;
    }
    return out;
}

std::string audioCodesText(const char (&codes)[5])
{
    std::string out;
    for (char c : codes) {
        if (c == 0)
            break;
        if (!out.empty())
            out += ',';
        out += c;
    }
    return out;
}

void putTwoCharCode(char (&code)[2], std::string_view text)
{
    const std::string bytes = utf8ToAnsi(text);
    if (bytes.size() < 2) {
        code[0] = code[1] = 0;
        return;
    }
    code[0] = bytes[0];
    code[1] = bytes[1];
}

std::string twoCharCodeText(const char (&code)[2])
{
    std::string bytes;
    for (char c : code) {
        if (c == 0)
            break;
        bytes += c;
    }
    return ansiToUtf8(bytes);
}

// ---- key fob codes --------------------------------------------------------

std::string filterKeyFobTyped(std::string_view typed)
{
    std::string out;
    for (char c : typed) {
        if (hexDigit(c) >= 0)
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (out.size() == 6)
            break;
    }
    return out;
}

std::string keyFobCellLeft(std::string_view text)
{
    if (!text.empty() && text.size() < 6)
        return {};
    return std::string(text);
}

uint32_t parseKeyFob(std::string_view text)
{
    uint32_t v = 0;
    return !text.empty() && text.size() <= 8 && readHex(text, v) ? v : 0;
}

std::string keyFobText(uint32_t code)
{
    if (code == 0)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", code);
    return buf;
}

// ---- monitoring ----------------------------------------------------------

std::string objectCodeText(const uint8_t (&code)[4], bool numeric)
{
    if (numeric) {
        uint32_t v = 0;
        std::memcpy(&v, code, sizeof v);
        return std::to_string(v);
    }
    char text[4];
    std::memcpy(text, code, sizeof text);
    return ansiToUtf8(fieldBytes(text, sizeof text));
}

void putObjectCode(uint8_t (&code)[4], std::string_view text, bool numeric)
{
    std::memset(code, 0, sizeof code);
    if (numeric) {
        // The spin box's text: a whole number, kept to 0–65535; anything else is 0.
        std::string digits = trimBlanks(text);
        if (!digits.empty() && digits.front() == '+')
            digits.erase(0, 1);
        long long n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc::result_out_of_range)
            n = digits.front() == '-' ? 0 : 65535;
        else if (ec != std::errc() || end != digits.data() + digits.size())
            n = 0;
        n = std::clamp(n, 0LL, 65535LL);
        const uint32_t v = static_cast<uint32_t>(n);
        std::memcpy(code, &v, sizeof v);
        return;
    }
    // Four characters fill the field without a terminator.
    const std::string bytes = utf8ToAnsi(text).substr(0, sizeof code);
    std::memcpy(code, bytes.data(), bytes.size());
}

} // namespace arvel
