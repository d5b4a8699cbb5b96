// The script generator: turns the wizard's tables (LogBinStruct and the timer
// grid) into the script text the module runs.
#pragma once

#include "model/records.h"
#include "logic/wordlists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arvel::logic {

constexpr int kMaxScriptLength = 2047;

// Argument codes of a cell: 0 empty, 1-999 an argument-list index, value+1000
// for a constant >= 0 and value-1000 for a negative one.
constexpr int kMinConstant = -31768;
constexpr int kMaxConstant = 31767;

// Text of an argument code ("" for 0; "----" for an index outside the list).
std::string argumentText(int16_t code, const WordList& arguments);

struct CellCode {
    enum class Kind { Empty, Name, Constant, FreeText, OutOfRange };
    Kind kind = Kind::Empty;
    int16_t code = 0;
};
// What a typed cell stores: a list word gives its index; an empty cell counts
// as "0"; a whole number its constant code; anything else is a free text
// (code 0). Numbers beyond the code's range are OutOfRange.
CellCode argumentCode(std::string_view cell, const WordList& arguments);

// One row of the timer grid as its cells show it.
struct TimerRowCells {
    std::string kind{kEmptyWord};
    std::string trigger{kEmptyWord};
    std::string reset{kEmptyWord};
    std::string result{kEmptyWord};
    std::string time{kEmptyWord};
};

// A row the generator refuses to write.
struct GenerateIssue {
    enum class Kind {
        NameExpected,   // a number where the template takes names only
        ZawszeNotFirst, // "Zawsze" below a used condition row
    };
    Kind kind;
    enum class Grid { Init, Conditions, Then, Else } grid;
    int rule = 0;        // 1-based, 0 for the initial values
    int row = 0;         // 1-based
    std::string function;
    std::string value;
};
// The message for an issue, in the active language.
std::string describe(const GenerateIssue& issue);

struct GeneratedScript {
    std::string text;                   // the script, lines ended by CR
    std::vector<GenerateIssue> issues;  // non-empty: the script must not be used

    bool tooLong() const { return text.size() > static_cast<size_t>(kMaxScriptLength); }
    // A cell left empty shows "----" in the script.
    bool incomplete() const { return text.find(kEmptyWord) != std::string::npos; }
};

// Generates the script of rules 1..ruleRows with the timer grid's rows.
GeneratedScript generateScript(const LogBinStruct& bin, const WordLists& lists,
                               const std::vector<TimerRowCells>& timerGrid, int ruleRows);

} // namespace arvel::logic
