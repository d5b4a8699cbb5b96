#include "model/board.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(Board, EachBoardIsFoundByItsTypeItsWordAndItsIdentityByte)
{
    for (const int type : {BoardArvel, BoardPlexa}) {
        const Board& b = boardOf(type);
        EXPECT_EQ(b.type, type);
        EXPECT_EQ(knownBoard(type), &b);
        EXPECT_EQ(boardNamed(b.word), &b) << b.word;
        EXPECT_EQ(&boardOfWord(b.word), &b) << b.word;
        EXPECT_EQ(&boardWithIdentityByte(b.identityByte), &b) << int(b.identityByte);
    }
    EXPECT_NE(boardOf(BoardArvel).identityByte, boardOf(BoardPlexa).identityByte);
}

// What names no board: a board type or identity byte reads as the Arvel board (the records
// and the link have always read it so); a word, or a type asked as it is, names none.
TEST(Board, WhatNamesNoBoard)
{
    for (const int type : {2, 3, 255, -1}) {
        EXPECT_EQ(boardOf(type).type, BoardArvel) << type;
        EXPECT_EQ(knownBoard(type), nullptr) << type;
    }
    for (const int byte : {0, 1, 4, 255})
        EXPECT_EQ(boardWithIdentityByte(byte).type, BoardArvel) << byte;
    for (const char* word : {"", "Plexa", "1", "plexa "}) {
        EXPECT_EQ(boardNamed(word), nullptr) << word;
        EXPECT_EQ(boardOfWord(word).type, BoardArvel) << word;
    }
}
