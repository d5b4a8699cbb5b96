// Reading the word-list files: the file half of the word lists.
#include "logic/wordlists.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace arvel::logic {

WordListsLoad loadWordLists(const std::string& dataDir)
{
    WordListsLoad load;
    WordList* targets[6] = {&load.lists.results, &load.lists.arguments, &load.lists.functions,
                            &load.lists.relations, &load.lists.conditionVars, &load.lists.timerKinds};
    for (int i = 0; i < 6; ++i) {
        const std::filesystem::path path = std::filesystem::path(dataDir) / kWordListFiles[i];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            load.failed.push_back(path.string());
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            load.failed.push_back(path.string());
            continue;
        }
        *targets[i] = WordList::parse(text.str());
    }
    return load;
}

} // namespace arvel::logic
