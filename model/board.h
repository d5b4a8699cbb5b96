// What each board has where the two differ: one entry per board, read wherever a page, a
// list, a name or a limit depends on the board (the window's pages, the lists of fields,
// the report, arvelctl and the emulators), instead of asking which board it is.
#pragma once

#include "configuration.h"

#include <cstdint>
#include <string_view>

namespace arvel {

struct Board {
    uint8_t type;           // BoardType: as the settings file and the window keep it
    const char* name;       // "ArvelLTE/PS": the pages, the report and arvelctl name the board so
    const char* family;     // "ArvelLTE": the module's label on the online page
    const char* word;       // "arvel": the command lines' and the sites registry's word
    uint8_t identityByte;   // the board byte of the module's identity answer
    // Entries of the users' record the telephone page edits: eight telephones, or three
    // e-mail rows whose telephones are the service numbers.
    int userEntries;
    // A list of up to PLEXA_MAX_USERS users (name, telephone, group, key fob): kept in the
    // settings file and read from and written to the module apart from the configuration.
    bool userList;
    // Notifications go to the groups a-h (not to the telephones 1-8); the groups are armed
    // and the echo goes to one of them.
    bool groups;
    bool emailViaBridge;    // e-mail sent through the bridge service
    bool temperatureLog;    // the page of the measurement log
    // Tile 9 of a new configuration's start screen: the Plexa board has its own tile, the
    // Arvel board switches output 4.
    struct {
        uint8_t type, param1, param2;
    } defaultTile9;
};

// The entry of a board type; every value but BoardPlexa is the Arvel board, as the
// records have always been read.
const Board& boardOf(int type);
// The entry of a board type, or null when `type` is none (the sites registry's -1: not known).
const Board* knownBoard(int type);
// The board a word names ("arvel", "plexa"), or null.
const Board* boardNamed(std::string_view word);
// The same, the Arvel board for any other word (an option left out, say).
const Board& boardOfWord(std::string_view word);
// The board whose identity answer carries `byte`; any other byte is the Arvel board's.
const Board& boardWithIdentityByte(int byte);

} // namespace arvel
