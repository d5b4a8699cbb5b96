/*
 * Converts record text between UTF-8, Windows-1250 and the folded form used for searching, and
 * moves text in and out of fixed-size byte fields. The UTF-8 loops share decodeUtf8, which moves
 * the index on by at least one byte per call, so they end on malformed input too; encodeUtf8 is
 * its counterpart for output. The lookup tables are constant and no state is kept between calls.
 * Storing goes in two steps: text is first converted or cut to whole characters, then
 * putFieldBytes copies it, counting bytes and knowing nothing of characters.
 */
#include "recordtext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace arvel {

namespace {

// Windows-1250 bytes 0x80..0xFF; the five unassigned bytes map to the C1 control
// of the same value so that every byte survives a round trip.
constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Bytes after the first one of a UTF-8 character have the form 10xxxxxx, so the top two bits
// decide: 0x85 passes, 0xC4 does not.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

struct LetterPair {
    char32_t from;
    char to;
};
constexpr LetterPair kPolishLetters[18] = {
    {U'ą', 'a'}, {U'ć', 'c'}, {U'ę', 'e'}, {U'ł', 'l'}, {U'ń', 'n'}, {U'ó', 'o'},
    {U'ś', 's'}, {U'ź', 'z'}, {U'ż', 'z'}, {U'Ą', 'A'}, {U'Ć', 'C'}, {U'Ę', 'E'},
    {U'Ł', 'L'}, {U'Ń', 'N'}, {U'Ó', 'O'}, {U'Ś', 'S'}, {U'Ź', 'Z'}, {U'Ż', 'Z'},
};

} // namespace

// Requires i < s.size(). For C4 85 the lead byte gives 0xC4 & 0x1F = 4, and (4 << 6) | 5 makes
// U+0105. Overlong forms and surrogates are decoded as they come; rejecting them is left to
// wellFormedUtf8.
char32_t decodeUtf8(std::string_view s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + len > s.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        // Skipping one byte instead of the whole sequence keeps a good character after a broken
        // one: C4 41 gives U+FFFD and then 'A'.
        if (!isContinuation(cc)) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// The ranges pick the shortest form: U+0105 is below 0x800, so it becomes 0xC0 | 4 and 0x80 | 5,
// that is C4 85. The value itself is not checked.
void encodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool wellFormedUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t c = decodeUtf8(s, i);
        // The number of bytes read shows which form was used, and that exposes overlong text: C0
        // 80 decodes to 0 from two bytes, although two-byte forms start at 0x80.
        const size_t n = i - at;
        // U+FFFD from one byte is a malformed sequence (the character itself takes three).
        if ((c == 0xFFFD && n == 1) || (n == 2 && c < 0x80) || (n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
    }
    return true;
}


std::string utf8Cut(std::string_view utf8, size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return std::string(utf8);
    // The text is longer than maxBytes here, so utf8[end] exists. Cutting 61 C4 85 to 2 bytes
    // finds the continuation 85 at index 2, steps back to C4 at index 1 and keeps only the 61.
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && isContinuation(static_cast<unsigned char>(utf8[end])))
        --end;
    return std::string(utf8.substr(0, end));
}

size_t utf8Length(std::string_view utf8)
{
    size_t n = 0;
    // A malformed byte counts as one character, since decodeUtf8 consumes it alone.
    for (size_t i = 0; i < utf8.size(); ++n)
        decodeUtf8(utf8, i);
    return n;
}

std::string ansiToUtf8(std::string_view ansi)
{
    std::string out;
    // An estimate, not a limit: some characters, such as U+20AC, need three bytes, and the string
    // then grows by itself.
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else
            encodeUtf8(kCp1250High[c - 0x80], out);
    }
    return out;
}

std::string utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        // The position in the table is the byte minus 0x80: U+0105 stands at index 0x39 and
        // becomes 0xB9. The U+FFFD of a malformed byte is not in the table and so becomes '?'.
        const auto it = std::find(kCp1250High.begin(), kCp1250High.end(), cp);
        out += it == kCp1250High.end() ? '?' : static_cast<char>(0x80 + (it - kCp1250High.begin()));
    }
    return out;
}

std::string replacePolishLetters(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const char32_t cp = decodeUtf8(utf8, i);
        const auto it = std::find_if(std::begin(kPolishLetters), std::end(kPolishLetters),
                                     [cp](const LetterPair& p) { return p.from == cp; });
        // Whatever has no replacement is copied from the source bytes, not encoded again, so
        // malformed bytes pass through unchanged.
        if (it != std::end(kPolishLetters))
            out += it->to;
        else
            out.append(utf8.substr(start, i - start));
    }
    return out;
}

namespace {
// The letters of the Latin-1 Supplement and Latin Extended-A blocks (U+00C0..U+017F) as
// searches compare them: lower case, the base letter of the decomposition (ą -> a, Č -> c,
// ü -> u), the letters with a stroke as their plain letter (ł -> l, đ -> d). Letters without
// a base letter (æ, ß, ø, þ) stay themselves. Every letter the seven languages write is here.
constexpr char32_t kFoldFirst = 0x00C0;
// Indexed by code point minus kFoldFirst, so the order and number of entries must not change:
// U+0104 is entry 0x44, which holds 0x0061.
constexpr std::array<char16_t, 0x0180 - 0x00C0> kLatinFold = {
    0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x00E6, 0x0063,
    0x0065, 0x0065, 0x0065, 0x0065, 0x0069, 0x0069, 0x0069, 0x0069,
    0x00F0, 0x006E, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00D7,
    0x00F8, 0x0075, 0x0075, 0x0075, 0x0075, 0x0079, 0x00FE, 0x00DF,
    0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x00E6, 0x0063,
    0x0065, 0x0065, 0x0065, 0x0065, 0x0069, 0x0069, 0x0069, 0x0069,
    0x00F0, 0x006E, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00F7,
    0x00F8, 0x0075, 0x0075, 0x0075, 0x0075, 0x0079, 0x00FE, 0x0079,
    0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0063, 0x0063,
    0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0064, 0x0064,
    0x0064, 0x0064, 0x0065, 0x0065, 0x0065, 0x0065, 0x0065, 0x0065,
    0x0065, 0x0065, 0x0065, 0x0065, 0x0067, 0x0067, 0x0067, 0x0067,
    0x0067, 0x0067, 0x0067, 0x0067, 0x0068, 0x0068, 0x0127, 0x0127,
    0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069,
    0x0069, 0x0131, 0x0133, 0x0133, 0x006A, 0x006A, 0x006B, 0x006B,
    0x0138, 0x006C, 0x006C, 0x006C, 0x006C, 0x006C, 0x006C, 0x0140,
    0x0140, 0x006C, 0x006C, 0x006E, 0x006E, 0x006E, 0x006E, 0x006E,
    0x006E, 0x0149, 0x014B, 0x014B, 0x006F, 0x006F, 0x006F, 0x006F,
    0x006F, 0x006F, 0x0153, 0x0153, 0x0072, 0x0072, 0x0072, 0x0072,
    0x0072, 0x0072, 0x0073, 0x0073, 0x0073, 0x0073, 0x0073, 0x0073,
    0x0073, 0x0073, 0x0074, 0x0074, 0x0074, 0x0074, 0x0167, 0x0167,
    0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075,
    0x0075, 0x0075, 0x0075, 0x0075, 0x0077, 0x0077, 0x0079, 0x0079,
    0x0079, 0x007A, 0x007A, 0x007A, 0x007A, 0x007A, 0x007A, 0x017F,
};
} // namespace

char32_t searchFold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // The upper bound comes from the table's size, so the lookup stays inside it. Characters
    // outside both ranges, Greek for example, are returned without case folding.
    if (c >= kFoldFirst && c < kFoldFirst + kLatinFold.size())
        return kLatinFold[c - kFoldFirst];
    return c;
}

// Byte offsets in the result do not fit the source, because lengths change: a two-byte Ł becomes a
// one-byte l, and a malformed byte becomes the three bytes of U+FFFD.
std::string foldForSearch(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        encodeUtf8(searchFold(decodeUtf8(utf8, i)), out);
    return out;
}

std::string fieldBytes(const char* field, size_t fieldSize)
{
    // The search is bounded by fieldSize because a completely filled field has no NUL.
    const void* nul = std::memchr(field, 0, fieldSize);
    const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldSize;
    return std::string(field, len);
}

void putFieldBytes(char* field, size_t fieldSize, std::string_view bytes, size_t maxBytes)
{
    // The field size is part of the minimum, so a maxBytes larger than the field cannot write past
    // its end. With maxBytes equal to the field size, a long text leaves no NUL, which fieldBytes
    // accepts.
    const size_t n = std::min({bytes.size(), maxBytes, fieldSize});
    // Clearing the whole field first leaves no remains of a longer earlier text behind the new
    // one. For the same reason bytes must not point into the field itself.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, bytes.data(), n);
}

std::string trimBlanks(std::string_view s)
{
    // Testing for empty first matters for a text of blanks alone, which this loop uses up
    // entirely. Line breaks are not blanks here and stay.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Expects a decoded character, not a byte: the continuation bytes 0x80 to 0x9F of ordinary UTF-8
// letters would otherwise be taken for C1 controls.
bool terminalControl(char32_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029;
}

} // namespace arvel
