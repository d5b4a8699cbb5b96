// Which layout a settings file has, told by its first bytes and its size alone.
#include "formats/currentsettingsfile.h"
#include "formats/earliersettingsfile.h"
#include "formats/settingsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace arvel;

// Exactly one layout claims a file that begins with the magic, none claims any other: the
// current one a board type (below '0') after the magic in a file of 80000 bytes or more,
// the earlier one an identity text there or any smaller file.
TEST(SettingsFileFormat, EachFileIsClaimedByOneLayoutByTheByteAfterTheMagicAndTheSize)
{
    enum Claim { None, Current, Earlier };
    struct Case {
        const char* what;
        std::string head;
        size_t size;
        Claim claim;
    };
    const std::string magic = "Arvel";
    const Case cases[] = {
        {"Arvel board", magic + '\0', TVK_FILE_SIZE, Current},
        {"Plexa board", magic + '\1', TVK_FILE_SIZE, Current},
        {"padded by a transfer", magic + '\1', 90000, Current},
        {"cut short at the limit", magic + '\0', TVK_EARLIER_FORMAT_LIMIT, Current},
        {"the last byte below '0'", magic + '/', 90000, Current},
        {"cut short below the limit", magic + '\1', TVK_EARLIER_FORMAT_LIMIT - 1, Earlier},
        {"earlier layout", magic + 'A', TVK_EARLIER_FILE_SIZE, Earlier},
        {"identity beginning with '0'", magic + '0', TVK_EARLIER_FILE_SIZE, Earlier},
        {"earlier layout padded past the limit", magic + '1', 90000, Earlier},
        {"the magic alone", magic, magic.size(), Earlier},
        {"another magic", "Arvem\1", TVK_FILE_SIZE, None},
        {"a lower-case magic", "arvel\1", TVK_FILE_SIZE, None},
        {"empty", "", 0, None},
    };
    const CurrentSettingsFile current;
    const EarlierSettingsFile earlier;
    const auto formats = settingsFileFormats();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> head(c.head.begin(), c.head.end());
        EXPECT_EQ(current.probe(head, c.size), c.claim == Current);
        EXPECT_EQ(earlier.probe(head, c.size), c.claim == Earlier);
        const auto claims = std::count_if(formats.begin(), formats.end(),
                                          [&](const SettingsFileFormat* f) { return f->probe(head, c.size); });
        EXPECT_EQ(claims, c.claim == None ? 0 : 1);
    }
}
