#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace arvel::flash {

// Reads a whole file; nullopt when it cannot be read or is larger than maxBytes.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes = 64u << 20);

} // namespace arvel::flash
