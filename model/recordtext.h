// Text rules of the records: NUL-terminated, zero-padded fields cut to their
// limit; UTF-8 cut only between whole characters; 8-bit fields in the Central
// European ANSI code page (Windows-1250); the Polish letter replacement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace arvel {

// Longest prefix of `utf8` of at most `maxBytes` bytes that ends between whole characters.
std::string utf8Cut(std::string_view utf8, size_t maxBytes);

// Windows-1250 <-> UTF-8. Characters with no Windows-1250 form become '?'.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);

// Replaces the 18 Polish letters (ą ć ę ł ń ó ś ź ż and capitals) by plain Latin ones.
std::string replacePolishLetters(std::string_view utf8);

// A letter as searches compare it: case folded, without its accents (ą -> a, ł -> l,
// Č -> c, ü -> u), so that "haslo" finds "Hasło". One character gives one character.
char32_t searchFold(char32_t c);
std::string foldForSearch(std::string_view utf8);

// The text without leading and trailing blanks (spaces and tabs).
std::string trimBlanks(std::string_view s);

// What a terminal acts on instead of showing: the C0 and C1 controls and DEL, the
// bidirectional embeddings, overrides, isolates and marks (U+202E shows "gpj.exe" as
// "exe.jpg"), and the line and paragraph separators. Such characters are written as codes
// wherever a text reaches a terminal or a file a person reads.
bool terminalControl(char32_t c);

// One character of UTF-8 at utf8[i] (i moves past it); a malformed sequence gives U+FFFD
// and one byte.
char32_t decodeUtf8(std::string_view utf8, size_t& i);
void encodeUtf8(char32_t c, std::string& out);
// Whether a text is UTF-8 as its standard has it: no stray, cut-off or overlong sequence,
// no surrogate, nothing past U+10FFFF.
bool wellFormedUtf8(std::string_view utf8);

// Number of Unicode characters in a UTF-8 text.
size_t utf8Length(std::string_view utf8);

// The stored bytes of a field: up to its first NUL or its end.
std::string fieldBytes(const char* field, size_t fieldSize);

// Stores `bytes` (already in the field's encoding): at most `maxBytes` bytes,
// then a NUL when there is room, the rest zero-filled. This is the single
// place where a text is cut to its field.
void putFieldBytes(char* field, size_t fieldSize, std::string_view bytes, size_t maxBytes);

template <size_t N>
std::string fieldBytes(const char (&field)[N]) { return fieldBytes(field, N); }

// UTF-8 fields (input, output, Plexa user names, tile names, notes).
template <size_t N>
std::string fieldUtf8(const char (&field)[N]) { return fieldBytes(field, N); }
template <size_t N>
void putUtf8(char (&field)[N], std::string_view utf8, size_t maxBytes = N - 1)
{
    putFieldBytes(field, N, utf8Cut(utf8, maxBytes), maxBytes);
}

// 8-bit fields: converted from and to UTF-8 for the program.
template <size_t N>
std::string fieldAnsi(const char (&field)[N]) { return ansiToUtf8(fieldBytes(field, N)); }
template <size_t N>
void putAnsi(char (&field)[N], std::string_view utf8, size_t maxChars = N - 1)
{
    putFieldBytes(field, N, utf8ToAnsi(utf8), maxChars);
}

} // namespace arvel
