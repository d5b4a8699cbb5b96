/*
 * Keeps one constant entry per board and finds it by type, word or identity byte. The lookups that
 * return a reference fall back to the Arvel entry; those that return a pointer give null, so a
 * caller can tell an unknown board.
 */
#include "board.h"

namespace arvel {

namespace {

constexpr Board kBoards[] = {
    {BoardArvel, "ArvelLTE/PS", "ArvelLTE", "arvel", 2, 8, false, false, true, false, {13, 4, 0}},
    {BoardPlexa, "PlexaLTE/PS", "PlexaLTE", "plexa", 3, 3, true, true, false, true, {32, 0, 0}},
};
// The type is used as the table index, so a reordered row must not compile.
static_assert(kBoards[BoardArvel].type == BoardArvel && kBoards[BoardPlexa].type == BoardPlexa);

} // namespace

const Board& boardOf(int type)
{
    return kBoards[type == BoardPlexa ? BoardPlexa : BoardArvel];
}

const Board* knownBoard(int type)
{
    return type == BoardArvel || type == BoardPlexa ? &kBoards[type] : nullptr;
}

const Board* boardNamed(std::string_view word)
{
    for (const Board& b : kBoards)
        if (word == b.word)
            return &b;
    return nullptr;
}

const Board& boardOfWord(std::string_view word)
{
    const Board* b = boardNamed(word);
    return b ? *b : kBoards[BoardArvel];
}

const Board& boardWithIdentityByte(int byte)
{
    for (const Board& b : kBoards)
        if (byte == b.identityByte)
            return b;
    return kBoards[BoardArvel];
}

} // namespace arvel
