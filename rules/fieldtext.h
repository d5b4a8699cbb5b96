// How some record values are typed and shown as text: voice message codes, two-character
// event codes, key fob codes and the monitoring station's object code. The pages, the
// lists of differences and the report all show them so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace arvel {

// ---- notifications -------------------------------------------------------

// Voice message codes as typed: lower-cased, kept when between '0' and 'f' or 'm', at most 5.
std::string filterAudioCodes(std::string_view typed);
// Stored codes shown separated by commas.
std::string audioCodesText(const char (&codes)[5]);

// Two-character codes: both bytes from the first two characters, both 0 with fewer.
void putTwoCharCode(char (&code)[2], std::string_view text);
std::string twoCharCodeText(const char (&code)[2]);

// ---- key fob codes --------------------------------------------------------

// Keeps hexadecimal digits only, upper-cased, at most 6.
std::string filterKeyFobTyped(std::string_view typed);
// A code of 1 to 5 digits left in a cell is cleared.
std::string keyFobCellLeft(std::string_view text);
// The cell as a number: 0 when empty or not hexadecimal.
uint32_t parseKeyFob(std::string_view text);
// Six upper-case hexadecimal digits, or empty for 0.
std::string keyFobText(uint32_t code);

// ---- monitoring ----------------------------------------------------------

// The object code: four characters, or with Kronos NET (`numeric`) a number 0–65535.
std::string objectCodeText(const uint8_t (&code)[4], bool numeric);
void putObjectCode(uint8_t (&code)[4], std::string_view text, bool numeric);

} // namespace arvel
