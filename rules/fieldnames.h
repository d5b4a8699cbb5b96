// How the pages name a configuration field and show its value, in a language (0: the
// active one): "Wejścia › Wejście 1 › Powiadomienie o naruszeniu wejścia › Sms do: 1, 3",
// numbered from 1 as the pages are; choices by their texts, ticks as yes or no, key fobs
// in hexadecimal, the object code as its protocol has it. Used by the list of changes
// before a module write, the compare window, the list of refused values, `arvelctl tvk
// diff` and the configuration report.
#pragma once

#include "model/compare.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace arvel {

class Configuration;

// A set of tick boxes kept in one field is shown box by box: "OptStruct.flagsA#2" is the
// box of bit 2. The fields the pages show of one field of the records: the field itself,
// or one per box.
std::vector<std::string> shownFields(std::string_view path);

// The page of the selector that edits the field (its index in the page list), -1 for
// what no page edits (the board type).
int fieldPage(std::string_view path);
// "Page › Tab › Element n › Field"; `withPage` false leaves the page out (for a list
// already grouped by page).
std::string fieldCaption(std::string_view path, int boardType, bool withPage = true, int lang = 0);
// The field's own caption, as its row, column or label reads ("Polaryzacja").
std::string fieldName(std::string_view path, int boardType, int lang = 0);
// Whether a page of the board shows the field at all: reserved bytes, row counts, the
// tiles' places and numbering and the logic wizard's tables (the report shows the script
// they make) are kept but shown by no page.
bool fieldOnPage(std::string_view path, int boardType);

// The translation keys of a choice's items (or of a check list's, a set of boxes'), in
// order: what the page's list shows and what the lists of differences name.
std::vector<std::string> fieldChoiceKeys(std::string_view path);

// A value as the page shows it. `dumpText` is the field's value as a dump line shows it
// (texts quoted), `context` that of valueContext(path) (schema.h). Texts come without quotes.
std::string fieldValueText(std::string_view path, const std::string& dumpText, int boardType,
                           const std::string& context = {}, int lang = 0);

// One line of a list of differences, as the pages show it.
struct ShownDifference {
    int page = -1;            // fieldPage
    std::string caption;      // with the page
    std::string field;        // without it
    std::string before;       // "(brak)" where a side has no such field; "zmieniono" for a secret
    std::string after;
    bool secret = false;
};
// The differences as the pages show them: texts quoted, a set of tick boxes box by box.
std::vector<ShownDifference> showDifferences(const std::vector<ConfigDifference>& diffs, int boardType);
// "caption: old → new", or "caption: zmieniono" for a secret.
std::string describeDifference(const ShownDifference& d, bool withPage = true);

// One configuration as its pages show it: what the report prints.
class ShownConfiguration {
public:
    ShownConfiguration(const Configuration& config, bool showSecrets, int lang = 0);
    int boardType() const { return board_; }
    int language() const { return lang_; }
    // The value of a field (or of one box: "OptStruct.flagsA#2"), as fieldValueText has it;
    // empty when the configuration has no such field.
    std::string value(std::string_view path) const;
    // Its caption and name, in the configuration's board and the language.
    std::string caption(std::string_view path, bool withPage = true) const;
    std::string name(std::string_view path) const;

private:
    int board_;
    int lang_;
    std::unordered_map<std::string, std::string> leaves_;   // path -> value as a dump line shows it
};

} // namespace arvel
