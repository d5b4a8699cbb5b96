// Base64 (RFC 4648, with padding): how a file's bytes are kept in a text column (a compare
// job's reference file in the registry).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

std::string toBase64(std::span<const uint8_t> bytes);
// Nullopt for anything that is not whole base64 (a stray character, missing padding).
std::optional<std::vector<uint8_t>> fromBase64(std::string_view text);

} // namespace arvel
