/*
 * Turns a tab-separated table into rows of one text per language and answers every text lookup
 * from them. The built-in table is parsed once, on first use; tr and trn read it in the active
 * language, a single number shared by the whole program, and then put the arguments in. For
 * counted texts the number gives a plural category, the category a name, and the name picks one
 * tagged form out of the cell. An empty cell falls back to Polish, and an unknown key comes back
 * as its own text.
 */
#include "translations.h"
#include "languagecodes.h"


#include <array>
#include <atomic>
#include <memory>

namespace arvel {

extern const unsigned char kTranslationTableData[];
extern const unsigned long kTranslationTableSize;

namespace {

// Both characters of an escape are consumed together, so an escaped backslash followed by n stays
// a backslash and an n. An unknown escape gives its second character, and a lone backslash at the
// end is kept.
std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Atomic, so that one thread may switch the language while others fetch texts. setLanguage is the
// only writer and keeps it within 1 to kLanguageCount.
std::atomic<int> gLanguage{LangPolish};

} // namespace

TranslationTable TranslationTable::parse(std::string_view tsv)
{
    TranslationTable t;
    bool header = true;
    while (!tsv.empty()) {
        const size_t eol = tsv.find('\n');
        std::string_view line = tsv.substr(0, eol);
        // A last line without a line feed needs its own case: npos + 1 wraps to 0, which would
        // hand back the same text forever.
        tsv = eol == std::string_view::npos ? std::string_view{} : tsv.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        size_t start = 0;
        while (true) {
            const size_t tab = line.find('\t', start);
            // Cells are split at real tabs first and unescaped afterwards, so an escaped tab
            // inside a text does not start a new cell.
            cells.push_back(unescape(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        // An empty line arrives here as one empty cell and is dropped by the size test; a key
        // starting with # marks a comment row.
        if (cells.size() < 2 || cells[0].empty() || cells[0][0] == '#')
            continue;
        std::string key = std::move(cells[0]);
        cells.erase(cells.begin());
        // With the key gone, language n sits at index n - 1. Short rows are padded with empty
        // cells and surplus columns cut, and the lookups rely on this exact size when they index
        // by language.
        cells.resize(kLanguageCount);
        // A key that occurs twice keeps its last row.
        t.rows_[std::move(key)] = std::move(cells);
    }
    return t;
}

std::string TranslationTable::text(std::string_view key, int lang) const
{
    const auto it = rows_.find(key);
    if (it == rows_.end())
        return std::string(key);
    const auto& cells = it->second;
    // The range test must come before the indexing; a language outside 1 to 7 gets the Polish cell
    // just as an empty cell does.
    const std::string& cell = lang >= 1 && lang <= kLanguageCount && !cells[lang - 1].empty() ? cells[lang - 1] : cells[0];
    if (cell.empty() || cell[0] != '{')
        return cell;
    const auto forms = pluralForms(cell);
    for (const auto& [name, form] : forms)
        if (name == "other")
            return form;
    // Reached by a row without an "other" form, such as a Polish one / few / many cell, which
    // gives its "many" text, and by a text that merely begins with a brace, which comes back
    // whole.
    return forms.empty() ? cell : forms.back().second;
}

// Cuts the cell at each known tag: "{one}%n znak{few}%n znaki" gives ("one", "%n znak") and
// ("few", "%n znaki"). A cell that does not begin with a tag stays whole, even if tags follow
// later, so the result holds at least one form.
std::vector<std::pair<std::string, std::string>> TranslationTable::pluralForms(std::string_view cell)
{
    static constexpr std::string_view kNames[] = {"one", "few", "many", "other"};
    // The tag of a form at `at`, or empty.
    auto tagAt = [cell](size_t at) -> std::string_view {
        for (std::string_view n : kNames)
            if (cell.substr(at, n.size() + 2) == "{" + std::string(n) + "}")
                return n;
        return {};
    };
    std::vector<std::pair<std::string, std::string>> out;
    if (tagAt(0).empty()) {
        out.emplace_back(std::string(), std::string(cell));
        return out;
    }
    size_t at = 0;
    while (at < cell.size()) {
        const std::string_view name = tagAt(at);
        size_t end = at + name.size() + 2;
        size_t next = end;
        // A brace that opens no known tag belongs to the text. The scan stops at a tag or at the
        // end, so the outer loop starts each turn on a tag.
        while (next < cell.size() && (cell[next] != '{' || tagAt(next).empty()))
            ++next;
        out.emplace_back(std::string(name), std::string(cell.substr(end, next - end)));
        at = next;
    }
    return out;
}

std::string TranslationTable::plural(std::string_view key, int lang, long long n) const
{
    const auto it = rows_.find(key);
    if (it == rows_.end())
        return std::string(key);
    const auto& cells = it->second;
    // The plural rule has to match the language of the text really used: for an empty English cell
    // and n = 3, the Polish rule picks the Polish "few" form.
    const bool own = lang >= 1 && lang <= kLanguageCount && !cells[lang - 1].empty();
    const auto forms = pluralForms(own ? cells[lang - 1] : cells[0]);
    const std::string wanted = pluralName(pluralCategory(own ? lang : LangPolish, n));
    for (const std::string& name : {wanted, std::string("other")})
        for (const auto& [tag, form] : forms)
            if (tag == name)
                return form;
    // An untagged cell ends here, its one form being named "".
    return forms.back().second;
}

bool TranslationTable::contains(std::string_view key) const
{
    return rows_.find(key) != rows_.end();
}

std::string TranslationTable::cell(std::string_view key, int lang) const
{
    const auto it = rows_.find(key);
    if (it == rows_.end() || lang < 1 || lang > kLanguageCount)
        return {};
    return it->second[lang - 1];
}

// The keys come out sorted, as the map holds them.
std::vector<std::string> TranslationTable::keys() const
{
    std::vector<std::string> k;
    k.reserve(rows_.size());
    for (const auto& [key, cells] : rows_)
        k.push_back(key);
    return k;
}

void TranslationTable::merge(const TranslationTable& other)
{
    // Whole rows are replaced, not single cells: an empty cell in the other table also overwrites
    // a filled one here.
    for (const auto& [key, cells] : other.rows_)
        rows_[key] = cells;
}

const TranslationTable& builtinTranslations()
{
    // Initialised on the first call, once even if several threads arrive together; the reference
    // stays valid while the program runs.
    static const TranslationTable table = TranslationTable::parse(
        std::string_view(reinterpret_cast<const char*>(kTranslationTableData), kTranslationTableSize));
    return table;
}

void setLanguage(int lang)
{
    // A number out of range is ignored and the earlier language stays.
    if (lang >= 1 && lang <= kLanguageCount)
        gLanguage = lang;
}

int language()
{
    return gLanguage;
}

std::string tr(std::string_view key)
{
    return builtinTranslations().text(key, gLanguage);
}

std::string tr(std::string_view key, std::initializer_list<std::string> args)
{
    // The explicit vector selects the other overload; passing args on as it is would call this
    // function again.
    return tr(key, std::vector<std::string>(args));
}

std::string fillPlaceholders(std::string t, const std::vector<std::string>& args)
{
    // Every %1 … of the text (one may stand twice, as in "%1 … %1=VALUE"), in one pass, so
    // that an argument holding "%2" stays as it is.
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        // One digit only: "%10" is the mark %1 followed by a 0.
        const size_t n = i + 1 < t.size() && t[i] == '%' && t[i + 1] >= '1' && t[i + 1] <= '9'
                             ? static_cast<size_t>(t[i + 1] - '0')
                             : 0;
        // A mark without a matching argument stays in the text as written.
        if (n >= 1 && n <= args.size()) {
            out += args[n - 1];
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

std::string tr(std::string_view key, const std::vector<std::string>& args)
{
    return fillPlaceholders(tr(key), args);
}

std::string countedText(std::string_view key, int lang, long long n)
{
    std::string t = builtinTranslations().plural(key, lang, n);
    const std::string count = std::to_string(n);
    // The search resumes behind the inserted digits, since the text changes length with each
    // replacement.
    for (size_t at = t.find("%n"); at != std::string::npos; at = t.find("%n", at + count.size()))
        t.replace(at, 2, count);
    return t;
}

std::string trn(std::string_view key, long long n, const std::vector<std::string>& args)
{
    // The count goes in first, so a "%n" inside an argument is left alone.
    return fillPlaceholders(countedText(key, gLanguage, n), args);
}

// The plural rules of the seven languages for whole numbers (as the common locale data
// gives them): Polish one / few (2-4, 22-24, … but not 12-14) / many; Czech and Slovak
// one / few (2-4) / other; English, Italian, German and Swedish one / other.
Plural pluralCategory(int lang, long long n)
{
    const long long a = n < 0 ? -n : n;
    if (a == 1)
        return Plural::One;
    switch (lang) {
    case LangPolish: {
        const long long units = a % 10, tens = a % 100;
        // 22 has units 2 and tens 22, so few; 112 has tens 12, so many; 0 and 21 are many as well.
        return units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? Plural::Few : Plural::Many;
    }
    case LangCzech:
    case LangSlovak:
        // Only 2, 3 and 4 themselves count here: 22 is "other", unlike in Polish.
        return a >= 2 && a <= 4 ? Plural::Few : Plural::Other;
    default:
        return Plural::Other;
    }
}

// These names must equal the tags pluralForms knows, as plural compares the two.
const char* pluralName(Plural p)
{
    switch (p) {
    case Plural::One: return "one";
    case Plural::Few: return "few";
    case Plural::Many: return "many";
    case Plural::Other: break;
    }
    return "other";
}

std::vector<Plural> pluralCategories(int lang)
{
    // Whole numbers up to 200 meet every category a language gives them.
    std::vector<Plural> out;
    for (Plural p : {Plural::One, Plural::Few, Plural::Many, Plural::Other})
        for (long long n = 0; n <= 200; ++n)
            if (pluralCategory(lang, n) == p) {
                out.push_back(p);
                break;
            }
    return out;
}

namespace {
// Ordered as the Language numbers, less one.
constexpr const char* kLanguageCodes[kLanguageCount] = {"pl", "en", "it", "de", "cs", "sv", "sk"};
}

const char* languageCode(int lang)
{
    return lang >= 1 && lang <= kLanguageCount ? kLanguageCodes[lang - 1] : kLanguageCodes[0];
}

int languageFromCode(std::string_view code)
{
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguageCodes[i])
            return i + 1;
    // 0 is no language, and setLanguage ignores it. The match is exact, so "PL" or "en-US" also
    // ends here.
    return 0;
}

} // namespace arvel
