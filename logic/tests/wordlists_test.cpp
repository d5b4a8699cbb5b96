/*
 * Checks the word lists as read from the real files, then what loading and parsing give for a
 * missing directory and for text with mixed line ends. The first test pins down words and row
 * positions that code working with list indexes relies on.
 */
#include "support.h"

#include "logic/wordlists.h"

#include <gtest/gtest.h>

using namespace arvel;
using namespace arvel::logic;
using namespace arvel::logic::test;

TEST(WordLists, FilesHoldTheWordsTheGeneratorKnows)
{
    const WordLists l = realLists();
    for (const WordList* list : {&l.results, &l.arguments, &l.functions, &l.relations, &l.conditionVars,
                                 &l.timerKinds})
        EXPECT_EQ(list->at(0), "----");
    // Greater than 0 also rules out row 0, the placeholder.
    for (const char* f : {"NOT", "AND", "OR", "NOR", "NAND", "XOR", "WAIT", "ARM", "DISARM", "ARMF", "ARMN", "SMS",
                          "PUSH", "PRINT", "=", "+", "-", "*", "/", "%"})
        EXPECT_GT(l.functions.indexOf(f), 0) << f;
    EXPECT_GT(l.relations.indexOf("__|"), 0);
    EXPECT_GT(l.relations.indexOf("--|"), 0);
    EXPECT_GT(l.conditionVars.indexOf("Zawsze"), 0);
    for (const char* a : {"I1", "I8", "O4", "M16", "L8", "aiv1", "aiv2", "tv", "hv", "Tk4", "tk1", "al"})
        EXPECT_GT(l.arguments.indexOf(a), 0) << a;
    const char* kinds[] = {"tond ", "tofd ", "pons ", "mtod ", "blnk ", "tonr "};
    ASSERT_EQ(l.timerKinds.size(), 7);
    // The order of the kinds counts, not just their presence: list row i + 1 must begin with
    // kinds[i].
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l.timerKinds.at(i + 1).substr(0, 5), kinds[i]);
    // Timer rows keep trigger and reset in one byte.
    EXPECT_LT(l.arguments.size(), 255);
}

TEST(WordLists, MissingFilesAreReportedAndLeaveEmptyLists)
{
    const WordListsLoad load = loadWordLists("/nonexistent-dir");
    EXPECT_EQ(load.failed.size(), 6u);
    EXPECT_EQ(load.lists.functions.size(), 1);
    // The joiners keep three entries with no file read.
    EXPECT_EQ(load.lists.joiners.size(), 3);
    const WordList parsed = WordList::parse("\xEF\xBB\xBF----\r\nI1  \r\n\r\nI2");
    EXPECT_EQ(parsed.words(), (std::vector<std::string>{"----", "I1", "I2"}));
}
