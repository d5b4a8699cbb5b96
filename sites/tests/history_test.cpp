#include "sites/history.h"

#include <gtest/gtest.h>

using namespace arvel::sites;

// Reads of a module's memory, as numbers that equal records share.
TEST(History, AReadIsAlignedWithTheEndOfWhatIsKept)
{
    const struct {
        const char* what;
        std::vector<int> stored, read;
        size_t begin, end;
    } cases[] = {
        {"nothing kept yet", {}, {1, 1, 1, 2, 2, 3}, 0, 0},
        {"the same read again", {1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 3}, 0, 6},
        {"the memory grew by an equal record", {1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 3, 1}, 0, 6},
        {"its oldest records dropped, new ones came", {1, 2, 3, 4, 5}, {3, 4, 5, 6, 3}, 0, 3},
        {"the last records, read again", {1, 2, 3, 4, 5}, {4, 5}, 0, 2},
        {"the whole memory after only its last records", {4, 5}, {1, 2, 3, 4, 5, 6}, 3, 5},
        {"a cleared memory", {1, 2, 3}, {7, 8}, 0, 0},
        // Equal records before the clock was set: the longest end of what is kept counts,
        // at its first place in the read.
        {"three restarts kept, four read", {9, 1, 1, 1}, {1, 1, 1, 1}, 0, 3},
        {"an end that stands twice", {5, 6}, {5, 6, 5, 6}, 0, 2},
    };
    for (const auto& c : cases) {
        const StoredBlock b = alignRead(c.stored, c.read);
        EXPECT_EQ(b.begin, c.begin) << c.what;
        EXPECT_EQ(b.end, c.end) << c.what;
    }
}
