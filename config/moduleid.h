// A module's ID: what a module and the bridge service call it, and the sites registry
// keys it by.
#pragma once

#include <string>
#include <string_view>

namespace arvel {

// A module ID as the registry keeps it: 1 to 16 printable ASCII characters, no spaces around.
bool validModuleId(std::string_view id);
// The ID from the identity record: NULs and spaces at the end dropped.
std::string cleanModuleId(std::string_view raw);

} // namespace arvel
