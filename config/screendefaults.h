// The start screen of the mobile application that a new configuration gets.
#pragma once

#include "records.h"

#include <cstdint>

namespace arvel {

// Clears the whole screen section and puts the board's default widgets on its twelve
// tiles (editor numbering, no names, numbering flag 0).
void ScreenDefaults(ScreenStruct& screen, uint8_t boardType);

} // namespace arvel
