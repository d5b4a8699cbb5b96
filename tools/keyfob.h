// What the key fob window reads from a live status record, and the searches it
// runs over the key fob column of the telephone / user list. Plain data and
// pure functions; the window shows the results.
#pragma once

#include "link/status.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace arvel {

struct KeyFobHeard {
    uint32_t id = 0;                  // 0: nothing heard in this record
    std::string idText;               // 6 upper-case hexadecimal digits, empty when id is 0
    std::array<bool, 4> buttons{};    // A..D pressed
    bool batteryLow = false;
    std::string text;                 // text after the identifier (UTF-8)
    bool radioPresent = false;        // 434 MHz receiver fitted
    bool learning = false;            // learning mode on in the module
};

// Reads the key fob fields of `s` and consumes the identifier: bytes 81-84 are
// cleared so that a record handed over twice reports it once; with no
// identifier the button bytes 89-92 are cleared as well.
KeyFobHeard takeKeyFob(StatusRecord& s);

// The identifier as the list shows it: 8 upper-case hexadecimal digits without the first two.
std::string keyFobIdText(uint32_t id);

// Row searches over the key fob cells of the list, rows numbered from 1.
constexpr int kKeyFobAppendRow = 0xFFFF;

// A row is free when its key fob cell is shorter than 6 characters or holds a blank.
bool keyFobCellFree(const std::string& cell);

// First free row; none: 0 for the eight-row Arvel list, kKeyFobAppendRow for the
// Plexa list (a row is to be appended).
int freeKeyFobRow(const std::vector<std::string>& cells, bool plexa);

// First row whose cell is exactly `idText` (letter case counts); 0 when none.
int keyFobRowOf(const std::vector<std::string>& cells, const std::string& idText);

} // namespace arvel
