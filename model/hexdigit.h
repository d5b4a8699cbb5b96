// Hexadecimal digits as the files, the fields and database names write them, in either case.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvel {

// The digit's value; -1 for any other character (bytes of other letters included).
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The number the digits write (empty: 0), kept modulo 2^32; false, leaving `value` as it
// was, when any character is no digit. Lengths are the caller's rule.
constexpr bool readHex(std::string_view digits, uint32_t& value)
{
    uint32_t v = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

} // namespace arvel
