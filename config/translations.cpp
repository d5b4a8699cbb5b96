/*
 * Supplies the program's texts by key and language and maps language numbers to short codes. The
 * embedded table is parsed on first use and kept for the rest of the run; tr then picks the cell
 * for the active language and fills in numbered marks. Parsing gives every row exactly
 * kLanguageCount cells, and the lookups rely on that when they index a row. The active language is
 * a single value shared by all threads.
 */
#include "translations.h"
#include "languagecodes.h"

#include <atomic>

namespace arvel {

extern const unsigned char kTranslationTableData[];
// The size is a separate variable because the array is declared without a bound here, so sizeof
// cannot be applied to it.
extern const unsigned long kTranslationTableSize;

namespace {

std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Any escaped character other than n and t stands for itself, so a double backslash gives
        // one. A lone backslash at the very end is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Atomic so that one thread can change the language while another looks up a text. It holds only
// values from 1 to kLanguageCount, as setLanguage rejects the rest.
std::atomic<int> gLanguage{LangPolish};

} // namespace

TranslationTable TranslationTable::parse(std::string_view tsv)
{
    TranslationTable t;
    bool header = true;
    while (!tsv.empty()) {
        const size_t eol = tsv.find('\n');
        std::string_view line = tsv.substr(0, eol);
        // The last line may lack a line feed. Without this case npos + 1 would wrap to 0 and the
        // same line would be read forever.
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
            // Unescaping comes after the split, so an escaped tab ends up inside its cell instead
            // of dividing it.
            cells.push_back(unescape(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        if (cells.size() < 2 || cells[0].empty() || cells[0][0] == '#')
            continue;
        std::string key = std::move(cells[0]);
        cells.erase(cells.begin());
        // With the key removed, cell 0 is Polish. Short rows are filled with empty texts and extra
        // columns dropped: "IDS_2", "Nie" becomes "Nie" and six empty cells.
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
    if (lang >= 1 && lang <= kLanguageCount && !cells[lang - 1].empty())
        return cells[lang - 1];
    // Reached for an empty cell and for a language out of range, such as 99. If the Polish cell is
    // empty too, the result is empty and not the key.
    return cells[0];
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
    // Rows are replaced whole, so an empty cell in the other table also displaces a filled one
    // here.
    for (const auto& [key, cells] : other.rows_)
        rows_[key] = cells;
}

const TranslationTable& builtinTranslations()
{
    // A local static is initialised once, even with concurrent first calls, and the returned
    // reference stays valid while the program runs.
    static const TranslationTable table = TranslationTable::parse(
        std::string_view(reinterpret_cast<const char*>(kTranslationTableData), kTranslationTableSize));
    return table;
}

void setLanguage(int lang)
{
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
    return tr(key, std::vector<std::string>(args));
}

std::string tr(std::string_view key, const std::vector<std::string>& args)
{
    std::string t = tr(key);
    int n = 1;
    for (const std::string& a : args) {
        const std::string mark = "%" + std::to_string(n++);
        // An argument whose mark is absent from the text is dropped, and the numbering still
        // advances, so the second argument always belongs to %2.
        if (const size_t at = t.find(mark); at != std::string::npos)
            t.replace(at, mark.size(), a);
    }
    return t;
}

namespace {
// The order must follow the Language enum, as the index plus one is the language number: "cs" at
// index 4 is LangCzech, 5.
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
    // Zero is no language number, and setLanguage ignores it, so passing on an unknown code leaves
    // the language as it was.
    return 0;
}

} // namespace arvel
