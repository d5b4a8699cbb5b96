/*
 * Translates between a start-screen tile's stored bytes and the settings its property page edits.
 * tilePage turns a widget type into a page, and decodeTile and encodeTile both branch on that
 * page, so the two switches must agree on which of the four bytes holds which setting. storeTile
 * writes a tile's place, type and name but not its parameter bytes, which encodeTile fills in a
 * separate call. Nothing here keeps state between calls.
 */
#include "tiles.h"

#include "model/recordtext.h"

#include <algorithm>
#include <cstddef>

namespace arvel::screens {

TilePage tilePage(int type)
{
    switch (type) {
    case 0: return TilePage::None;
    case 1: return TilePage::Arm;
    case 2: return TilePage::Disarm;
    case 4: return TilePage::OutList;
    case 5: return TilePage::Input;
    case 6: return TilePage::InputList;
    case 11: return TilePage::Analog;
    case 12: return TilePage::AnalogThresholds;
    case 27: return TilePage::SetGroupOuts;
    case 28: return TilePage::UnsetOuts;
    default: break;
    }
    if ((type >= 13 && type <= 26) || (type >= 35 && type <= 59))
        return TilePage::Outs;
    // Types 3, 7–10 and 29–34 end here, as does any number below 0 or above 59.
    return TilePage::Empty;
}

const char* tilePageName(TilePage page)
{
    switch (page) {
    case TilePage::None: return "pusta";
    case TilePage::Arm: return "armpage";
    case TilePage::Disarm: return "disarmpage";
    case TilePage::OutList: return "outlist";
    case TilePage::Input: return "inputconfig";
    case TilePage::InputList: return "inputslist";
    case TilePage::Analog: return "analogpage";
    case TilePage::AnalogThresholds: return "analogThresholds";
    case TilePage::Outs: return "outs";
    case TilePage::SetGroupOuts: return "setgroupouts";
    case TilePage::UnsetOuts: return "unsetouts";
    // Shares its name with None, so a name cannot be mapped back to one page.
    case TilePage::Empty: return "pusta";
    }
    return "pusta";
}

namespace {

// Inverse of bitMask for N up to 8. With N = 4 the mask 0x15 gives {true, false, true, false}: bit
// 4 is dropped, and encoding the result stores 0x05.
template <size_t N>
std::array<bool, N> bitsOf(uint8_t mask)
{
    std::array<bool, N> a{};
    for (size_t k = 0; k < N; ++k)
        a[k] = (mask >> k) & 1u;
    return a;
}

// A stored number outside its control's range shows as the range's nearest end.
int within(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

// Decoding takes any nonzero byte as true, so a stored 7 comes back as 1 once its page is encoded.
uint8_t flag(bool b)
{
    return b ? 1 : 0;
}

} // namespace

TileSettings decodeTile(int type, const uint8_t (&p)[4])
{
    TileSettings s;
    switch (tilePage(type)) {
    case TilePage::Arm:
    case TilePage::Disarm:
        s.codeRequired = p[0] != 0;
        break;
    case TilePage::OutList:
        s.outputs = bitsOf<4>(p[0]);
        break;
    case TilePage::Input:
        // A stored 0 reads as input 1 and a stored 200 as input 8.
        s.inputNumber = within(p[0], 1, 8);
        s.pressBlocks = p[1] != 0;
        break;
    case TilePage::InputList:
        s.inputs = bitsOf<8>(p[0]);
        break;
    case TilePage::Analog:
        s.analogIndex = within(p[0], 0, 1);
        break;
    case TilePage::AnalogThresholds:
        s.thresholdI7 = p[0] != 0;
        s.thresholdI8 = p[1] != 0;
        break;
    case TilePage::Outs:
        s.outputNumber = within(p[0], 1, 4);
        s.codeRequired = p[1] != 0;
        s.showInput = p[2] != 0;
        // Unlike the output number, 0 is a legal value here and is kept.
        s.shownInput = within(p[3], 0, 8);
        break;
    case TilePage::SetGroupOuts:
    case TilePage::UnsetOuts:
        s.codeRequired = p[0] != 0;
        // The code flag takes the first byte on the group pages, so the output mask sits in the
        // second; the output list page has it in the first.
        s.outputs = bitsOf<4>(p[1]);
        break;
    case TilePage::None:
    case TilePage::Empty:
        break;
    }
    return s;
}

void encodeTile(int type, const TileSettings& s, uint8_t (&p)[4])
{
    switch (tilePage(type)) {
    case TilePage::Arm:
    case TilePage::Disarm:
        p[0] = flag(s.codeRequired);
        break;
    case TilePage::OutList:
        p[0] = bitMask(s.outputs);
        break;
    case TilePage::Input:
        // Clamping must come before the cast: 257 is stored as 8, while a bare cast would wrap it
        // to 1.
        p[0] = static_cast<uint8_t>(within(s.inputNumber, 1, 8));
        p[1] = flag(s.pressBlocks);
        break;
    case TilePage::InputList:
        p[0] = bitMask(s.inputs);
        break;
    case TilePage::Analog:
        p[0] = static_cast<uint8_t>(within(s.analogIndex, 0, 1));
        break;
    case TilePage::AnalogThresholds:
        p[0] = flag(s.thresholdI7);
        p[1] = flag(s.thresholdI8);
        break;
    case TilePage::Outs:
        p[0] = static_cast<uint8_t>(within(s.outputNumber, 1, 4));
        p[1] = flag(s.codeRequired);
        p[2] = flag(s.showInput);
        p[3] = static_cast<uint8_t>(within(s.shownInput, 0, 8));
        break;
    case TilePage::SetGroupOuts:
    case TilePage::UnsetOuts:
        p[0] = flag(s.codeRequired);
        p[1] = bitMask(s.outputs);
        break;
    // Nothing is written, so a tile changed to one of these types keeps the parameter bytes of its
    // former type.
    case TilePage::None:
    case TilePage::Empty:
        break;
    }
}

// The pointer starts from the whole tile because the read length exceeds the name length.
// ScreenTile must therefore have at least kTileNameReadBytes bytes from the start of `name` to its
// end.
std::string tileName(const ScreenTile& tile)
{
    // Read on into the unused bytes behind the field, as the module's application does.
    return fieldBytes(reinterpret_cast<const char*>(&tile) + offsetof(ScreenTile, name), kTileNameReadBytes);
}

void setTileName(ScreenTile& tile, const std::string& utf8)
{
    putUtf8(tile.name, utf8, kTileNameBytes);
}

// Tiles are counted row by row from 0: index 7 is column 1, row 2.
int tileColumn(int index)
{
    return index % kTileColumns;
}

int tileRow(int index)
{
    return index / kTileColumns;
}

void storeTile(ScreenTile& tile, int index, int type, const std::string& utf8Name)
{
    tile.column = static_cast<uint8_t>(tileColumn(index));
    tile.row = static_cast<uint8_t>(tileRow(index));
    // A type outside 0–59 is stored as the nearest end, so the cast cannot wrap it into another
    // valid type.
    tile.type = static_cast<uint8_t>(std::clamp(type, 0, kWidgetTypeCount - 1));
    tile.zero = 0;
    // A name nobody changed keeps its bytes (one read beyond the field among them).
    if (utf8Name != tileName(tile))
        setTileName(tile, utf8Name);
}

} // namespace arvel::screens
