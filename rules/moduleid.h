// A module's ID: what a module and the bridge service call it, and the sites registry
// keys it by.
#pragma once

#include <string>
#include <string_view>

namespace arvel {

// The one rule for a module ID, wherever one is taken (the module's identification, the
// registry, its CSV import, arvelctl): 1 to 16 printable ASCII characters (the 16 bytes
// the module and the bridge carry), no blank at either end. An ID outside it (a control
// character, a letter of the module's code page) is refused, never altered: altered, two
// modules could come to share one site.
bool validModuleId(std::string_view id);
// The ID from the identity record's 16 bytes: what follows a NUL, and blanks and 0xFF at
// the end (the padding), dropped; nothing else changed, so validModuleId() judges it.
std::string cleanModuleId(std::string_view raw);

} // namespace arvel
