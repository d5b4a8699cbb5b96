// How the pages name a configuration field and show its value, in the active language:
// "Wejścia › Wejście 1 › Powiadomienie o naruszeniu wejścia › Sms do: 1, 3", numbered
// from 1 as the pages are. Used by the list of changes before a module write, the
// compare window, the list of refused values and `arvelctl tvk diff`.
#pragma once

#include "compare.h"

#include <string>
#include <string_view>

namespace arvel {

// The page of the selector that edits the field (its index in the page list), -1 for
// what no page edits (the board type).
int fieldPage(std::string_view path);
// "Page › Tab › Element n › Field"; `withPage` false leaves the page out (for a list
// already grouped by page).
std::string fieldCaption(std::string_view path, int boardType, bool withPage = true);
// A value as the page shows it: recipient masks as the ticked columns ("1, 3", or
// groups "a, c" on a Plexa board), "(brak)" for none; others as a dump shows them.
std::string fieldValueText(std::string_view path, const std::string& dumpText, int boardType);
// One line of a difference: "caption: old → new", or "caption: zmieniono" for a secret.
std::string describeDifference(const ConfigDifference& d, int boardType, bool withPage = true);

} // namespace arvel
