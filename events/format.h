// Fills printf-like texts from the translation table ("poziom %i dbm",
// "wej:%i %.1f") without handing them to printf: a translated text with a wrong
// or extra conversion shows a question mark instead of reading a wrong argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace arvel::events {

using FormatArg = std::variant<long long, double, char, std::string_view>;

// Conversions: %i %d %u (integer), %c (character), %s (text), %f with an
// optional width and precision (%.1f, %1.1f; a point as decimal separator),
// %% (a percent sign). A '%' that starts no conversion is kept as it is.
std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace arvel::events
