// What the help window lists and finds, without drawing it: the manual's contents, its
// keyword index and its section ids as the build writes them beside the pages
// (help/build_help.py), and the full-text search over the chapters' plain text.
// Plain C++: the window reads the files and the pages' text and shows what comes back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::help {

// A heading of the contents: 0 a chapter, 1 and 2 its sections.
struct ContentsEntry {
    int depth = 0;
    std::string title;
    std::string ref;   // "15-commpage.html#commtab_email"
};

// A keyword of the index. `chapter` is the title of the chapter it is in when the same
// keyword is in more than one place (so that the list tells them apart), else empty.
struct IndexEntry {
    std::string keyword;
    std::string ref;
    std::string chapter;
};

class ManualIndex {
public:
    // The build's three tables (UTF-8, cells separated by tabs): contents.tsv (depth, ref,
    // title), keywords.tsv (keyword, ref) and sections.tsv (id, ref). A line that is not
    // of its table's form is left out.
    static ManualIndex read(std::string_view contents, std::string_view keywords, std::string_view sections);

    bool empty() const { return contents_.empty(); }
    const std::vector<ContentsEntry>& contents() const { return contents_; }
    // The keywords holding `filter` (case and accents do not count), those that begin with
    // it first, each part in alphabetical order; all of them for an empty filter.
    std::vector<IndexEntry> keywords(std::string_view filter = {}) const;
    // Where the section with this id (a page's or window's object name) is; empty when none.
    std::string sectionRef(std::string_view id) const;
    // The chapters' pages in the order of the contents, the first of them the start page.
    std::vector<std::string> pages() const;
    std::string startPage() const;
    // The title of the chapter a page or ref is in; empty when the page is not a chapter.
    std::string chapterTitle(std::string_view pageOrRef) const;

private:
    std::vector<ContentsEntry> contents_;
    std::vector<IndexEntry> keywords_;   // in alphabetical order
    std::vector<std::string> foldedKeywords_;   // the same, as the filter compares them
    std::vector<std::pair<std::string, std::string>> sections_;
};

// ---- full-text search ---------------------------------------------------------------------
// Texts are UTF-16, as the window has them, so that the spans found are positions in its page.

// The stems a query looks for: its words case folded, without accents and without the
// endings of the manual's languages, as searchStems(u"Hasła modułów") = {u"hasl", u"modul"}.
// A stem keeps at least four letters, so short words ("PIN", "sms") are looked for as they are.
std::vector<std::u16string> searchStems(std::u16string_view query);

// The words of `text` that begin with one of `stems` (case and accents not counting), as
// [start, end) positions in `text`.
struct WordSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const WordSpan&) const = default;
};
std::vector<WordSpan> findWords(std::u16string_view text, const std::vector<std::u16string>& stems);

// The texts that hold every stem, as their positions in `texts`: the ones with the most
// words found first, texts with as many in their order. None for no stems.
std::vector<std::size_t> rankBySearch(const std::vector<std::u16string>& texts, const std::vector<std::u16string>& stems);

} // namespace arvel::help
