// The start screen of the mobile application that a new configuration gets, and the
// names of its widget types.
#pragma once

#include "records.h"

#include <cstdint>
#include <string>

namespace arvel {

// Clears the whole screen section and puts the board's default widgets on its twelve
// tiles (editor numbering, no names, numbering flag 0).
void ScreenDefaults(ScreenStruct& screen, uint8_t boardType);

// Name of a widget type (editor numbering): a key of the translation table, or a fixed text.
struct WidgetTypeName {
    std::string key;       // "IDS_81", "Twinscreen.IDS_3"; empty when fixed
    std::string fixed;     // "PlexaLTE", or empty (no name)
};
WidgetTypeName widgetTypeName(int type);

} // namespace arvel
