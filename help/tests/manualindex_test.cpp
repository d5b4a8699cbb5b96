// The help window's contents, index, section ids and search, as plain code over the tables
// the manual's build writes and the chapters' text.
#include "help/manualindex.h"

#include <gtest/gtest.h>

using namespace arvel::help;

namespace {

// Two chapters as the build writes them, with lines a damaged or hand-edited file may have.
const char* kContents =
    "0\t00-start.html#start\tArvelLTE Manager\n"
    "1\t00-start.html#rozdzialy\tRozdziały\n"
    "0\t15-commpage.html#commpage\tKomunikacja,testy,liczniki\r\n"
    "1\t15-commpage.html#commtab_email\tE-mail\n"
    "2\t15-commpage.html#przyciski\tPrzyciski\n"
    "x\t15-commpage.html#bad\tnot a depth\n"
    "1\t15-commpage.html#short\n"
    "\n"
    "0\t12-wejsciapage.html#wejsciapage\tWejścia";
// Ten rows of keyword and reference: one keyword stands in two chapters, one row is given twice
// and the last has no keyword. Eight entries must remain of them.
const char* kKeywords =
    "ArvelLTE Manager\t00-start.html#start\n"
    "Przyciski\t15-commpage.html#przyciski\n"
    "Przyciski\t12-wejsciapage.html#przyciski\n"
    "E-mail\t15-commpage.html#commtab_email\n"
    "commtab_email\t15-commpage.html#commtab_email\n"
    "Wejścia\t12-wejsciapage.html#wejsciapage\n"
    "Hasło użytkownika\t15-commpage.html#haslo\n"
    "Zmiana hasła\t15-commpage.html#zmiana\n"
    "E-mail\t15-commpage.html#commtab_email\n"
    "\t15-commpage.html#empty\n";
// The anchor "przyciski" is left out on purpose: it stands in the contents and in the keywords,
// and the test below needs it to be unknown as a section.
const char* kSections =
    "start\t00-start.html#start\n"
    "commtab_email\t15-commpage.html#commtab_email\n"
    "commpage\t15-commpage.html#commpage\n";

// Flattens the entries to strings so that a whole list compares at once. The chapter is added just
// where the entry carries one, so the expected lists also show which keywords had to be told
// apart.
std::vector<std::string> words(const std::vector<IndexEntry>& entries)
{
    std::vector<std::string> out;
    for (const IndexEntry& e : entries)
        out.push_back(e.chapter.empty() ? e.keyword : e.keyword + " / " + e.chapter);
    return out;
}

} // namespace

TEST(ManualIndex, ReadsTheContentsAndSectionsAndSkipsDamagedLines)
{
    const ManualIndex m = ManualIndex::read(kContents, kKeywords, kSections);
    // Of the nine lines, three are dropped: the depth "x", the line without a title and the empty
    // one. The assertion ends the test here on a wrong count, before the indexing below could run
    // past the end.
    ASSERT_EQ(m.contents().size(), 6u);
    EXPECT_EQ(m.contents()[2].title, "Komunikacja,testy,liczniki");   // its CR LF line
    EXPECT_EQ(m.contents()[4].depth, 2);
    EXPECT_EQ(m.contents()[4].ref, "15-commpage.html#przyciski");
    EXPECT_EQ(m.contents()[5].title, "Wejścia");                      // the last line, without its newline
    // A page is listed once, at its first appearance, although six entries point into three files.
    EXPECT_EQ(m.pages(), (std::vector<std::string>{"00-start.html", "15-commpage.html", "12-wejsciapage.html"}));
    EXPECT_EQ(m.startPage(), "00-start.html");
    // The reference belongs to an entry of depth 1; the title expected is that of the depth 0
    // entry of the same page.
    EXPECT_EQ(m.chapterTitle("15-commpage.html#commtab_email"), "Komunikacja,testy,liczniki");
    EXPECT_EQ(m.chapterTitle("99-none.html"), "");

    EXPECT_EQ(m.sectionRef("commtab_email"), "15-commpage.html#commtab_email");
    EXPECT_EQ(m.sectionRef("commpage"), "15-commpage.html#commpage");
    // Only explicit ids are sections: a keyword or an anchor alone is not.
    EXPECT_EQ(m.sectionRef("przyciski"), "");
    EXPECT_EQ(m.sectionRef(""), "");

    EXPECT_TRUE(ManualIndex::read("", "", "").empty());
    EXPECT_EQ(ManualIndex::read("", "", "").startPage(), "");
}

TEST(ManualIndex, KeywordsFilterWithoutCaseOrAccentsAndTellAlikeKeywordsApart)
{
    const ManualIndex m = ManualIndex::read(kContents, kKeywords, kSections);
    // All, alphabetically as folded; one keyword in two chapters names them; a row given
    // twice is listed once; an empty keyword is no keyword.
    EXPECT_EQ(words(m.keywords()),
              (std::vector<std::string>{"ArvelLTE Manager", "commtab_email", "E-mail", "Hasło użytkownika",
                                        "Przyciski / Komunikacja,testy,liczniki", "Przyciski / Wejścia", "Wejścia",
                                        "Zmiana hasła"}));
    // Filter and keyword are both folded before they are compared, and the blanks around a filter
    // do not count. "mail" is found inside two keywords and begins neither, so they keep their
    // alphabetical order; "e-m" keeps its hyphen and so misses "commtab_email".
    const struct {
        const char* filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"hasl", {"Hasło użytkownika", "Zmiana hasła"}},   // beginning with it first, then holding it
        {"HASŁ", {"Hasło użytkownika", "Zmiana hasła"}},
        {"  wejs ", {"Wejścia"}},
        {"e-m", {"E-mail"}},
        {"mail", {"commtab_email", "E-mail"}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words(m.keywords(c.filter)), c.expected) << c.filter;
    EXPECT_EQ(m.keywords("przyc").front().ref, "15-commpage.html#przyciski");
}

TEST(ManualSearch, StemsFoldCaseAccentsAndEndings)
{
    // A stem is the word in lower case without accents and ending: "modułów" gives "modul". Words
    // with the same stem give it once, as "hasło, hasła!" does; punctuation separates words, while
    // digits and the underscore belong to them.
    const struct {
        std::u16string query;
        std::vector<std::u16string> stems;
    } cases[] = {
        {u"haslo", {u"hasl"}},          {u"Hasła modułów", {u"hasl", u"modul"}}, {u"PIN sms", {u"pin", u"sms"}},
        {u"wejście", {u"wejsc"}},       {u"passwords", {u"password"}},          {u"Eingänge", {u"eingang"}},
        {u"hasło, hasła!", {u"hasl"}},  {u"  ", {}},                             {u"„Hasło”…", {u"hasl"}},
        {u"IDS_604", {u"ids_604"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchStems(c.query), c.stems) << std::string(c.query.begin(), c.query.end());
}

// A stem must stand at the beginning of a word: "hasl" finds "hasl0" but not "przehasło", which
// holds it further in.
TEST(ManualSearch, FindsWholeWordsByTheirBeginningAtTheirPlacesInTheText)
{
    const std::u16string text = u"Hasło: „hasła” i HASŁEM; przehasło, hasl0 — Password passwords.";
    // Gives the span of the first exact occurrence, so a word passed here must stand in the text
    // with the same case and accents.
    const auto at = [&](const std::u16string& word) {
        const std::size_t p = text.find(word);
        return WordSpan{p, p + word.size()};
    };
    EXPECT_EQ(findWords(text, searchStems(u"haslo")), (std::vector<WordSpan>{at(u"Hasło"), at(u"hasła"), at(u"HASŁEM"), at(u"hasl0")}));
    // Four words begin with "hasl" and two with "password"; the spans of both stems come back in
    // one list.
    EXPECT_EQ(findWords(text, searchStems(u"password hasło")).size(), 6u);
    EXPECT_TRUE(findWords(text, {}).empty());
    EXPECT_TRUE(findWords(u"", searchStems(u"haslo")).empty());
}

// A text missing one of the stems is left out, however often it holds the others. The rest are
// ordered by the number of words found, and equal counts keep the order of the input.
TEST(ManualSearch, RanksTheTextsHoldingEveryWordMostFoundFirst)
{
    const std::vector<std::u16string> texts = {
        u"Hasło modułu.",                        // both once
        u"Hasło, hasła, hasłem; moduł.",         // the most
        u"Hasło tylko.",                         // lacks "moduł"
        u"Moduł i hasło.",                       // as many as the first: after it
    };
    // The counts are 2, 4 and 2 for texts 0, 1 and 3, which gives 1, 0, 3.
    EXPECT_EQ(rankBySearch(texts, searchStems(u"haslo modul")), (std::vector<std::size_t>{1, 0, 3}));
    // With one stem, text 1 has three finds and the others one each, so those follow by index.
    EXPECT_EQ(rankBySearch(texts, searchStems(u"hasła")), (std::vector<std::size_t>{1, 0, 2, 3}));
    EXPECT_TRUE(rankBySearch(texts, searchStems(u"zzqx haslo")).empty());
    // No stems means no results, although no text lacks a word then.
    EXPECT_TRUE(rankBySearch(texts, {}).empty());
}
