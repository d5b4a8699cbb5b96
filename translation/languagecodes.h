// The short codes of the languages ("pl", "en", "it", "de", "cs", "sv", "sk"), as the
// command line and the manual's folders name them; numbers as in translations.h.
#pragma once

#include <string_view>

namespace arvel {

const char* languageCode(int lang);          // "pl" for a number out of range
int languageFromCode(std::string_view code); // 0 when unknown

} // namespace arvel
