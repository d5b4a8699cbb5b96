// The translation table: every user-visible text keyed by its identifier
// (IDS_… for messages, control names for captions), one text per language.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

// Language numbers in the order of the Language menu.
enum Language : int {
    LangPolish = 1,
    LangEnglish = 2,
    LangItalian = 3,
    LangGerman = 4,
    LangCzech = 5,
    LangSwedish = 6,
    LangSlovak = 7,
};
constexpr int kLanguageCount = 7;

class TranslationTable {
public:
    // Parses tab-separated rows "key<TAB>Polski<TAB>English…"; the first line is a
    // header. "\t", "\n" and "\\" inside a text are escapes. Malformed lines are skipped.
    static TranslationTable parse(std::string_view tsv);

    // The text for `lang`; an empty or missing cell falls back to Polish, an
    // unknown key returns the key itself.
    std::string text(std::string_view key, int lang) const;
    bool contains(std::string_view key) const;
    // The cell as written in the table, without falling back (empty when missing).
    std::string cell(std::string_view key, int lang) const;
    std::vector<std::string> keys() const;
    // Merges rows of another table (later rows win).
    void merge(const TranslationTable& other);

private:
    std::map<std::string, std::vector<std::string>, std::less<>> rows_;
};

// The table compiled into the programs.
const TranslationTable& builtinTranslations();

// Active language of the program (starts as Polish).
void setLanguage(int lang);
int language();

// Text of `key` in the active language.
std::string tr(std::string_view key);
// The same with "%1", "%2" … replaced by `args` in order.
std::string tr(std::string_view key, std::initializer_list<std::string> args);
std::string tr(std::string_view key, const std::vector<std::string>& args);

} // namespace arvel
