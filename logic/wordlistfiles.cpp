// Reading the word-list files: the file half of the word lists.
#include "logic/wordlists.h"
#include "storage/filepath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace arvel::logic {

std::string findDataDirectory(const std::string& programDir, const std::string& given)
{
    if (!given.empty())
        return given;
    // A variable that is set but empty counts as not set, so the search goes on.
    if (const char* env = std::getenv("ARVEL_DATA_DIR"); env && *env)
        return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    // With `ec` a failure yields an empty path instead of an exception; the loop is then skipped
    // and the last line answers.
    fs::path dir = fs::absolute(FilePath(programDir).path, ec);
    // Tests the program's own folder and at most four above it.
    for (int up = 0; up < 5 && !dir.empty(); ++up) {
        if (fs::exists(dir / "data" / kWordListFiles[1], ec))
            return utf8Name(dir / "data");
        // A root is its own parent, so without this stop the same folder would be tested again.
        if (dir == dir.parent_path())
            break;
        dir = dir.parent_path();
    }
    return utf8Name(FilePath(programDir).path / "data");
}

WordListsLoad loadWordLists(const std::string& dataDir)
{
    WordListsLoad load;
    // Must keep the order of kWordListFiles, since one index picks both the file and its target.
    WordList* targets[6] = {&load.lists.results, &load.lists.arguments, &load.lists.functions,
                            &load.lists.relations, &load.lists.conditionVars, &load.lists.timerKinds};
    for (int i = 0; i < 6; ++i) {
        const std::filesystem::path path = FilePath(dataDir).path / kWordListFiles[i];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            load.failed.push_back(utf8Name(path));
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            load.failed.push_back(utf8Name(path));
            continue;
        }
        *targets[i] = WordList::parse(text.str());
    }
    return load;
}

} // namespace arvel::logic
