/*
 * Turns the key fob fields of a status record into plain values, consuming them on the way, and
 * searches list cells for a free or matching row.
 */
#include "keyfob.h"

#include "model/recordtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace arvel {

KeyFobHeard takeKeyFob(StatusRecord& s)
{
    KeyFobHeard k;
    k.id = s.keyFobId;
    s.keyFobId = 0;
    k.radioPresent = (s.flags68 & 0x20) != 0;
    k.learning = (s.flags68 & 0x40) != 0;
    if (k.id != 0) {
        k.idText = keyFobIdText(k.id);
        k.batteryLow = (s.keyFobBattery & 0x01) != 0;
        k.text = ansiToUtf8(fieldBytes(s.keyFobText));
    } else {
        // Without an identifier the buttons belong to no fob, so the loop below reports none
        // pressed.
        std::memset(s.keyFobButtons, 0, sizeof s.keyFobButtons);
    }
    for (size_t b = 0; b < 4; ++b)
        k.buttons[b] = s.keyFobButtons[b] == 1;
    return k;
}

std::string keyFobIdText(uint32_t id)
{
    char buf[9];
    // 0x00A1B2C3 prints as 00A1B2C3 and is returned as A1B2C3.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(id));
    return std::string(buf + 2);
}

bool keyFobCellFree(const std::string& cell)
{
    return cell.size() < 6 || cell.find(' ') != std::string::npos;
}

int freeKeyFobRow(const std::vector<std::string>& cells, bool plexa)
{
    // Cells past the eighth are ignored here, so eight taken rows give 0.
    const size_t rows = plexa ? cells.size() : std::min<size_t>(cells.size(), 8);
    for (size_t r = 0; r < rows; ++r)
        if (keyFobCellFree(cells[r]))
            return static_cast<int>(r) + 1;
    return plexa ? kKeyFobAppendRow : 0;
}

int keyFobRowOf(const std::vector<std::string>& cells, const std::string& idText)
{
    for (size_t r = 0; r < cells.size(); ++r)
        if (cells[r] == idText)
            return static_cast<int>(r) + 1;
    return 0;
}

} // namespace arvel
