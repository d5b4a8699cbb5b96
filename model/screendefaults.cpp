/*
 * Sets up the start screen of a new configuration and gives the widget types their names. Both
 * functions use editor numbering: one writes a type and two parameters into each of the twelve
 * tiles, the other turns a type into a translation key or a fixed text. They share no state.
 */
#include "screendefaults.h"

#include "configuration.h"

#include <cstring>

namespace arvel {

void ScreenDefaults(ScreenStruct& screen, uint8_t boardType)
{
    struct Tile {
        uint8_t type, p1, p2;
    };
    // Tile 9 differs: the Plexa board has its own tile, the Arvel board switches output 4.
    const Tile tiles[12] = {{20, 1, 1}, {6, 255, 1}, {30, 0, 0}, {45, 2, 0}, {7, 0, 0},  {10, 0, 0},
                            {15, 3, 0}, {3, 0, 0},   {8, 0, 0},  boardType == BoardPlexa ? Tile{32, 0, 0} : Tile{13, 4, 0},
                            {9, 0, 0},  {31, 0, 0}};
    // Must come before the loop: it also zeroes the tile names and the numbering flag, which the
    // loop does not write.
    std::memset(static_cast<void*>(&screen), 0, sizeof screen);
    for (int i = 0; i < 12; ++i) {
        screen.tiles[i].type = tiles[i].type;
        screen.tiles[i].params[0] = tiles[i].p1;
        screen.tiles[i].params[1] = tiles[i].p2;
    }
}

WidgetTypeName widgetTypeName(int type)
{
    static const char* const kFirst[12] = {"IDS_81",  "IDS_140", "IDS_146", "IDS_228", "IDS_151", "IDS_00",
                                           "IDS_154", "IDS_11",  "IDS_158", "IDS_160", "IDS_161", "IDS_164"};
    static const char* const kGroup[5] = {"IDS_22", "IDS_33", "IDS_44", "IDS_55", "IDS_66a"};
    if (type >= 0 && type <= 11)
        return {kFirst[type], {}};
    if (type == 12)
        return {"Twinscreen.IDS_3", {}};
    // These five types index their own table from zero: type 30 gives kGroup[3], "IDS_55".
    if (type >= 27 && type <= 31)
        return {kGroup[type - 27], {}};
    if (type == 32)
        return {{}, "PlexaLTE"};
    if (type == 33)
        return {"Twinscreen.IDS_1", {}};
    if (type == 34)
        return {"Twinscreen.IDS_2", {}};
    // 13–26 and 35–59 switch an output; their pictures tell them apart, the name is the same.
    if ((type >= 13 && type <= 26) || (type >= 35 && type <= 59))
        return {"IDS_149", {}};
    // Negative types and those from 60 up have neither key nor text.
    return {};
}

} // namespace arvel
