/*
 * Turns the text of a word file into a list whose positions are the numbers stored in the
 * configuration. The parser passes its words to the constructor, which makes sure that no list is
 * empty. Lookups then go both ways, from index to word and from word to index, and a failed one
 * gives "----" or -1. Reordering a file's words therefore changes the meaning of stored rules.
 */
#include "logic/wordlists.h"

namespace arvel::logic {

const char* const kWordListFiles[6] = {"wynik.txt", "arg.txt", "fun.txt", "war.txt", "argif.txt", "logictimers.txt"};

WordList::WordList(std::vector<std::string> words) : words_(std::move(words))
{
    if (words_.empty())
        words_.emplace_back(kEmptyWord);
}

WordList WordList::parse(std::string_view text)
{
    std::vector<std::string> words;
    // A UTF-8 byte-order mark would otherwise become part of the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    size_t at = 0;
    while (at < text.size()) {
        // Splits at either character, so CR LF produces an extra empty line, which is dropped
        // below. Blank lines take up no index.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!line.empty())
            words.emplace_back(line);
        at = end + 1;
    }
    // The first word of the file gets index 0; "----" is not added here unless there are no words
    // at all.
    return WordList(std::move(words));
}

std::string_view WordList::at(int index) const
{
    // The view points into this list and is valid only as long as the list is alive and unchanged.
    return contains(index) ? std::string_view(words_[static_cast<size_t>(index)]) : kEmptyWord;
}

int WordList::indexOf(std::string_view word) const
{
    // With duplicate words the first index wins.
    for (size_t i = 0; i < words_.size(); ++i)
        if (words_[i] == word)
            return static_cast<int>(i);
    return -1;
}

int WordList::indexOfIgnoringCase(std::string_view word) const
{
    // Folds A to Z only; bytes of other letters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < words_.size(); ++i) {
        const std::string& w = words_[i];
        if (w.size() != word.size())
            continue;
        bool same = true;
        for (size_t j = 0; j < w.size() && same; ++j)
            same = lower(w[j]) == lower(word[j]);
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace arvel::logic
