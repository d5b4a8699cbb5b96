#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace arvel::flash {

// Reads a whole regular file; nullopt when it cannot be read, is not a regular file
// (a FIFO or a device would block or never end) or is larger than maxBytes. The
// reason, in Polish as the flasher's log speaks, goes to `error` when given.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes = 64u << 20,
                                         std::string* error = nullptr);

} // namespace arvel::flash
