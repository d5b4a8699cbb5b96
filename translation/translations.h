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

// The CLDR plural categories the seven languages use for whole numbers: Polish, Czech and
// Slovak one / few / many (Czech and Slovak call their third integer form "other"),
// the others one / other.
enum class Plural { One, Few, Many, Other };
Plural pluralCategory(int lang, long long n);
const char* pluralName(Plural p);   // "one", "few", "many", "other"
// The categories whole numbers take in a language, in the order above.
std::vector<Plural> pluralCategories(int lang);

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
    // A counted text holds one form per plural category, each behind its name in braces:
    // "{one}%n znak{few}%n znaki{many}%n znaków". `plural` picks the form for n (then
    // "other", then the last form); `text` of such a row gives its "other" form, else its last.
    std::string plural(std::string_view key, int lang, long long n) const;
    // The forms of a cell by category name; an untagged cell is one form named "".
    static std::vector<std::pair<std::string, std::string>> pluralForms(std::string_view cell);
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

// Every "%1", "%2" … of `text` replaced by `args` (a mark may stand twice; what an argument
// holds is not filled again): the one filler of the table's texts.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& args);

// Text of `key` in the active language.
std::string tr(std::string_view key);
// The same with "%1", "%2" … replaced by `args` in order.
std::string tr(std::string_view key, std::initializer_list<std::string> args);
std::string tr(std::string_view key, const std::vector<std::string>& args);
// The form of `key` for n in language `lang`, "%n" replaced by n.
std::string countedText(std::string_view key, int lang, long long n);
// A counted text: the form for `n` in the active language, "%n" replaced by n, then %1 … by `args`.
std::string trn(std::string_view key, long long n, const std::vector<std::string>& args = {});

} // namespace arvel
