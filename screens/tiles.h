// The tiles of the mobile application's start screen: which property page each
// widget type has, how a page's settings are kept in the tile's four parameter
// bytes, the type names and where a tile sits in the 3 × 4 layout. Plain C++.
#pragma once

#include "model/records.h"

#include <array>
#include <cstdint>
#include <string>

namespace arvel::screens {

constexpr int kTileCount = 12;
constexpr int kWidgetTypeCount = 60;
constexpr int kTileNameBytes = 20;   // UTF-8, cut between whole characters
constexpr int kTileNameReadBytes = 30;  // a stored name is read up to here (into the unused bytes)
constexpr int kTileColumns = 3;

// Property page of a widget type (editor numbering).
enum class TilePage {
    None,              // type 0: empty tile
    Arm,               // armpage
    Disarm,            // disarmpage
    OutList,           // outlist
    Input,             // inputconfig
    InputList,         // inputslist
    Analog,            // analogpage
    AnalogThresholds,  // analogThresholds
    Outs,              // outs: output switch
    SetGroupOuts,      // setgroupouts
    UnsetOuts,         // unsetouts
    Empty,             // pusta: a widget without parameters
};

TilePage tilePage(int type);
// Object name of the page control's page for a property page.
const char* tilePageName(TilePage page);

// Everything the property pages edit, decoded from and encoded into p1–p4. Fields a
// page does not show keep their defaults and are not stored.
struct TileSettings {
    bool codeRequired = false;        // arm, disarm, output switch, group pages
    std::array<bool, 4> outputs{};    // output list, group pages: outputs 1–4
    std::array<bool, 8> inputs{};     // input list: inputs 1–8
    int inputNumber = 1;              // input page: 1–8
    bool pressBlocks = false;         // input page: pressing blocks the input
    int analogIndex = 0;              // analog page: 0 = AI1, 1 = AI2
    bool thresholdI7 = false;         // analog thresholds: I7/AI1
    bool thresholdI8 = false;         // analog thresholds: I8/AI2
    int outputNumber = 1;             // output switch: 1–4
    bool showInput = false;           // output switch: show an input's state instead
    int shownInput = 0;               // output switch: that input, 0–8
};

TileSettings decodeTile(int type, const uint8_t (&params)[4]);
// Writes the parameters the type's page owns; the others stay as they are.
void encodeTile(int type, const TileSettings& s, uint8_t (&params)[4]);

// Bit k set for each ticked item k.
template <size_t N>
uint8_t bitMask(const std::array<bool, N>& items)
{
    uint8_t m = 0;
    for (size_t k = 0; k < N; ++k)
        if (items[k])
            m = static_cast<uint8_t>(m | (1u << k));
    return m;
}

// The tile's name as stored (UTF-8) and the rule that stores one.
std::string tileName(const ScreenTile& tile);
void setTileName(ScreenTile& tile, const std::string& utf8);

// Column and row of tile i in the layout of the tile list.
int tileColumn(int index);
int tileRow(int index);

// "Zatwierdź" for one tile: type, place in the layout, byte 3 cleared, name.
void storeTile(ScreenTile& tile, int index, int type, const std::string& utf8Name);

} // namespace arvel::screens
