/*
 * Holds the lookup side of the manual: an index read from three tab-separated tables, and a word
 * search over page texts. ManualIndex::read builds the contents, sections and sorted keywords
 * once, and the const methods only look things up in them. For the search, searchStems reduces a
 * query to folded stems, findWords marks the words that begin with one, and rankBySearch orders
 * texts by how many they hold. Both halves compare folded text, so a stem or filter has to be
 * folded before it is compared.
 */
#include "manualindex.h"

#include "model/recordtext.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace arvel::help {

namespace {

std::vector<std::string_view> split(std::string_view text, char by)
{
    // The parts are views into text and live no longer than it does. Empty parts are kept, so
    // "a\t\tb" gives three, and an empty text gives one empty part.
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(by, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos)
            return parts;
        at = next + 1;
    }
}

// The table's rows of exactly `cells` cells (a file written on Windows may end its lines in CR LF).
std::vector<std::vector<std::string_view>> rows(std::string_view table, std::size_t cells)
{
    std::vector<std::vector<std::string_view>> out;
    for (std::string_view line : split(table, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto row = split(line, '\t');
        // A row with an empty cell or another number of cells is dropped without a report, which
        // also takes care of blank lines.
        if (row.size() == cells && std::none_of(row.begin(), row.end(), [](std::string_view c) { return c.empty(); }))
            out.push_back(std::move(row));
    }
    return out;
}

std::string_view pageOf(std::string_view ref)
{
    // Without a '#' find gives npos and the whole reference is the page: "a.html#x" and "a.html"
    // both give "a.html".
    return ref.substr(0, ref.find('#'));
}

// A letter, digit or underscore of the scripts the manual's languages write (what a word is
// made of); the rest (spaces, punctuation, quotes, dashes) separates words.
bool isWordUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (c == 0xAA || c == 0xB5 || c == 0xBA)
        return true;
    // U+00D7 and U+00F7, the multiplication and division signs, sit among the letters of this
    // range.
    if (c >= 0xC0 && c <= 0x24F)
        return c != 0xD7 && c != 0xF7;
    // Starts at the combining marks, so a letter written as base plus accent does not split its
    // word. Surrogates lie outside the ranges and act as separators.
    return (c >= 0x300 && c <= 0x52F && c != 0x37E && c != 0x387) || (c >= 0x1E00 && c <= 0x1EFF);
}

char16_t fold(char16_t c)
{
    // Half of a surrogate pair is no character by itself and passes through unchanged. One unit in
    // gives one unit out, which lets beginsWith compare position by position.
    return c >= 0xD800 && c <= 0xDFFF ? c : static_cast<char16_t>(searchFold(c));
}

// Calls f(start, end) for every word of `text`.
template <class F>
void forEachWord(std::u16string_view text, F f)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!isWordUnit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isWordUnit(text[i]))
            ++i;
        f(start, i);
    }
}

bool beginsWith(std::u16string_view word, std::u16string_view stem)
{
    if (word.size() < stem.size())
        return false;
    // Only the word is folded here; a stem that was not folded beforehand could fail to match its
    // own word.
    for (std::size_t i = 0; i < stem.size(); ++i)
        if (fold(word[i]) != stem[i])
            return false;
    return true;
}

} // namespace

ManualIndex ManualIndex::read(std::string_view contents, std::string_view keywords, std::string_view sections)
{
    ManualIndex m;
    for (const auto& r : rows(contents, 3)) {
        int depth = -1;
        const auto [end, ec] = std::from_chars(r[0].data(), r[0].data() + r[0].size(), depth);
        // The whole cell must be a number from 0 to 9. "2x" parses as 2 but leaves end short of
        // the cell's end, so the row is dropped.
        if (ec == std::errc() && end == r[0].data() + r[0].size() && depth >= 0 && depth < 10)
            m.contents_.push_back({depth, std::string(r[2]), std::string(r[1])});
    }
    for (const auto& r : rows(sections, 2))
        m.sections_.emplace_back(std::string(r[0]), std::string(r[1]));

    std::vector<std::pair<std::string, IndexEntry>> entries;   // folded keyword, entry
    for (const auto& r : rows(keywords, 2)) {
        IndexEntry e{std::string(r[0]), std::string(r[1]), {}};
        // Compares the keyword as written, so two spellings that fold alike both stay, as does one
        // keyword with two references.
        const bool twice = std::any_of(entries.begin(), entries.end(),
                                       [&](const auto& x) { return x.second.keyword == e.keyword && x.second.ref == e.ref; });
        // std::move is only a cast: the entry is moved inside emplace_back, after foldForSearch
        // has read its keyword.
        if (!twice)
            entries.emplace_back(foldForSearch(e.keyword), std::move(e));
    }
    for (auto& [folded, e] : entries) {
        // A keyword found on several pages gets its chapter title to tell the entries apart. Two
        // references to "a.html#x" and "a.html#y" stay without one, since they share a page.
        // chapterTitle reads contents_, so that table must be filled before this loop.
        const bool elsewhere = std::any_of(entries.begin(), entries.end(), [&, &f = folded, &ref = e.ref](const auto& x) {
            return x.first == f && pageOf(x.second.ref) != pageOf(ref);
        });
        if (elsewhere)
            e.chapter = m.chapterTitle(e.ref);
    }
    // Must follow the loop above, because the chapter is the second sort key. Entries equal in
    // both keys keep their order in the table.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.chapter) < std::tie(b.first, b.second.chapter);
    });
    // The two vectors run in parallel: keywords() searches foldedKeywords_ and returns the entry
    // of the same index, so they must change together.
    for (auto& [folded, e] : entries) {
        m.foldedKeywords_.push_back(std::move(folded));
        m.keywords_.push_back(std::move(e));
    }
    return m;
}

std::vector<IndexEntry> ManualIndex::keywords(std::string_view filter) const
{
    const std::string f = foldForSearch(trimBlanks(filter));
    std::vector<IndexEntry> starting, holding;
    for (std::size_t i = 0; i < keywords_.size(); ++i) {
        // Keywords that begin with the filter come before those that hold it further in, each
        // group in index order: "alarm" lists "alarm delay" ahead of "silent alarm". An empty
        // folded filter is found at 0 everywhere and so returns the full index.
        const std::size_t at = foldedKeywords_[i].find(f);
        if (at == 0)
            starting.push_back(keywords_[i]);
        else if (at != std::string::npos)
            holding.push_back(keywords_[i]);
    }
    starting.insert(starting.end(), holding.begin(), holding.end());
    return starting;
}

std::string ManualIndex::sectionRef(std::string_view id) const
{
    const auto it = std::find_if(sections_.begin(), sections_.end(), [id](const auto& s) { return s.first == id; });
    return it != sections_.end() ? it->second : std::string();
}

std::vector<std::string> ManualIndex::pages() const
{
    std::vector<std::string> out;
    for (const ContentsEntry& e : contents_) {
        std::string page(pageOf(e.ref));
        // Only top-level entries name pages, and a page met twice keeps its first place, so the
        // contents order is the page order.
        if (e.depth == 0 && std::find(out.begin(), out.end(), page) == out.end())
            out.push_back(std::move(page));
    }
    return out;
}

std::string ManualIndex::startPage() const
{
    const std::vector<std::string> all = pages();
    return all.empty() ? std::string() : all.front();
}

std::string ManualIndex::chapterTitle(std::string_view pageOrRef) const
{
    const std::string_view page = pageOf(pageOrRef);
    // Accepts a page or a full reference. The first top-level entry on that page wins; without one
    // the title is empty.
    for (const ContentsEntry& e : contents_)
        if (e.depth == 0 && pageOf(e.ref) == page)
            return e.title;
    return {};
}

std::vector<std::u16string> searchStems(std::u16string_view query)
{
    // The endings of the manual's languages as folded, longest first.
    static constexpr std::u16string_view endings[] = {u"ami", u"ach", u"ych", u"ich", u"ego", u"emu", u"ing",
                                                      u"ow",  u"om",  u"ie",  u"ia",  u"iu",  u"ej",  u"em",
                                                      u"en",  u"er",  u"es",  u"ed",  u"a",   u"e",   u"i",
                                                      u"o",   u"u",   u"y",   u"s"};
    std::vector<std::u16string> stems;
    forEachWord(query, [&](std::size_t start, std::size_t end) {
        std::u16string stem;
        for (std::size_t i = start; i < end; ++i)
            stem += fold(query[i]);
        // At most one ending comes off, and at least four units must remain. "strefami" and
        // "strefy" both become "stref"; were "i" tried before "ami", the first would end as
        // "strefam" and miss the second. "times" is too short to lose "es", so it loses "s" and
        // gives "time".
        for (std::u16string_view e : endings)
            if (stem.size() >= e.size() + 4 && std::u16string_view(stem).ends_with(e)) {
                stem.resize(stem.size() - e.size());
                break;
            }
        // A stem kept twice would have its words counted twice in rankBySearch.
        if (std::find(stems.begin(), stems.end(), stem) == stems.end())
            stems.push_back(std::move(stem));
    });
    return stems;
}

std::vector<WordSpan> findWords(std::u16string_view text, const std::vector<std::u16string>& stems)
{
    std::vector<WordSpan> found;
    forEachWord(text, [&](std::size_t start, std::size_t end) {
        const std::u16string_view word = text.substr(start, end - start);
        // An empty stem is a beginning of any word and would mark the whole text. A word that
        // matches several stems is still reported once, with its position in the original text.
        if (std::any_of(stems.begin(), stems.end(), [word](const std::u16string& s) { return !s.empty() && beginsWith(word, s); }))
            found.push_back({start, end});
    });
    return found;
}

std::vector<std::size_t> rankBySearch(const std::vector<std::u16string>& texts, const std::vector<std::u16string>& stems)
{
    std::vector<std::pair<std::size_t, std::size_t>> hits;   // words found, text
    // Without stems no text could fail the test below, and each would be returned with a total of
    // 0.
    if (!stems.empty())
        for (std::size_t t = 0; t < texts.size(); ++t) {
            std::size_t total = 0;
            bool every = true;
            for (const std::u16string& stem : stems) {
                // Stems are counted one at a time because a text must hold each of them. With
                // counts of 5 and 0 a text is left out; one with 1 and 2 totals 3 and ranks behind
                // one with 2 and 2.
                const std::size_t n = findWords(texts[t], {stem}).size();
                every = every && n > 0;
                total += n;
            }
            if (every)
                hits.emplace_back(total, t);
        }
    // Texts with equal totals keep their order in texts.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> order;
    for (const auto& h : hits)
        order.push_back(h.second);
    return order;
}

} // namespace arvel::help
