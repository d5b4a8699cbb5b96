// The wizard's seven word lists. Six come from files under "data"; the joiner
// list is built in. Index 0 of every list is "----", the empty choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arvel::logic {

constexpr std::string_view kEmptyWord = "----";

class WordList {
public:
    WordList() : words_{std::string(kEmptyWord)} {}
    explicit WordList(std::vector<std::string> words);

    // Parses a file's text: one word per line (CR/LF or LF), blank lines skipped.
    static WordList parse(std::string_view text);

    int size() const { return static_cast<int>(words_.size()); }
    // The word at an index; "----" outside the list.
    std::string_view at(int index) const;
    bool contains(int index) const { return index >= 0 && index < size(); }
    // Index of a word, exact match; -1 when absent.
    int indexOf(std::string_view word) const;
    // Index of a word ignoring ASCII case; -1 when absent.
    int indexOfIgnoringCase(std::string_view word) const;
    const std::vector<std::string>& words() const { return words_; }

private:
    std::vector<std::string> words_;
};

struct WordLists {
    WordList results;        // "wynik.txt"
    WordList arguments;      // "arg.txt"
    WordList functions;      // "fun.txt"
    WordList relations;      // "war.txt"
    WordList conditionVars;  // "argif.txt"
    WordList timerKinds;     // "logictimers.txt"
    WordList joiners{std::vector<std::string>{"----", "lub", "i"}};
};

// The file names of the six lists, in the order of WordLists' members.
extern const char* const kWordListFiles[6];

struct WordListsLoad {
    WordLists lists;
    std::vector<std::string> failed;  // files that could not be read
    bool ok() const { return failed.empty(); }
};

// The folder of the word lists: `given` when not empty, else $ARVEL_DATA_DIR,
// else the "data" folder beside the program or above it (a build tree inside
// the source tree), else the "data" folder beside the program.
std::string findDataDirectory(const std::string& programDir, const std::string& given = {});

// Reads the six files from `dataDir`. A file that cannot be read leaves its
// list with only "----" and is named in `failed` (the caller shows IDS_807).
WordListsLoad loadWordLists(const std::string& dataDir);

} // namespace arvel::logic
