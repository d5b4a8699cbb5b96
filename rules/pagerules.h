// Editing rules of the main window's pages that are plain data: how a cell's text
// becomes a record field and back. The widgets only show and collect; everything
// that decides a value lives here so that it can be checked without a screen.
#pragma once

#include "fieldtext.h"
#include "model/records.h"
#include "formats/usercsv.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

// ---- notifications -------------------------------------------------------

// What the notification editor shows for one NotifyStruct.
struct NotifyValues {
    std::array<std::array<bool, 8>, 3> recipients{};  // rows "Sms do:", "Dzwoń do:", "E-mail do:"
    std::string text;                                 // UTF-8 as shown
    std::string tcpCode;
    std::string audio;                                // comma-separated codes as shown
    bool flash = false;
    bool attachState = false;
    bool push = false;
    int pushClass = 0;
};

NotifyValues NotifyToValues(const NotifyStruct& n);
// Writes the shown values into `n`: the send flags are rebuilt from scratch, the
// text gets the Polish letter replacement, the audio codes the code filter.
void ValuesToNotify(const NotifyValues& v, NotifyStruct& n);

// Bit n of a bit set from tick n.
template <size_t N>
uint32_t bitsFromTicks(const std::array<bool, N>& ticks)
{
    uint32_t v = 0;
    for (size_t i = 0; i < N; ++i)
        if (ticks[i])
            v |= 1u << i;
    return v;
}

// ---- inputs and outputs ---------------------------------------------------

// "I3. Brama" / "O1. Syrena".
std::string inputListLine(int index, std::string_view name);
std::string outputListLine(int index, std::string_view name);
// "3. Brama" for the label over the grid.
std::string numberedName(int index, std::string_view name);
// Violation text that follows an input's name: "Brama (3)", Polish letters replaced.
std::string violationTextFor(int index, std::string_view name);

// Input delay spin range by unit: 0 ms (100..1000000 step 100), 1 s (1..10000 step 1).
struct SpinRange {
    int min;
    int max;
    int step;
};
SpinRange delayRange(int delayUnit);

// The input settings copied by "copy to clipboard": list cells keep their index,
// -1 when the cell showed no entry of its list (pasted as "????"). Whether the
// user may block the input is a permission of each input and is not copied.
struct InputClipboard {
    std::string name;
    int polarity = -1;
    int type = -1;
    int delayUnit = 0;
    uint32_t delayTime = 0;
    uint16_t blockMinutes = 0;
    NotifyStruct onViolation{};
    NotifyStruct onRestore{};
};

// ---- timers ---------------------------------------------------------------

// Columns of a timer's grid: 0 "Lp", 1 "Stan", 2 "Rok", 3 "Miesiąc", 4 "Dzień", 5 "Czas",
// 6 "Dzień tyg.". Whether the user may edit a column in a mode (the others stay empty).
bool timerColumnEditable(int mode, int column);

// ---- SMS centres ----------------------------------------------------------

struct SmsCenter {
    std::string number;
    std::string name;  // UTF-8
};
// Parses "data/smscenter.txt" (8-bit text, fields ended by '#').
std::vector<SmsCenter> parseSmsCenters(std::string_view fileBytes);
// Entry whose number equals `number`; 0 for an empty number; nullopt when no line holds it.
std::optional<int> smsCenterIndexFor(const std::vector<SmsCenter>& centers, std::string_view number);

// ---- Plexa user list as CSV -----------------------------------------------

// One grid row of the Plexa list: name, phone, group, key fob text.
struct PlexaRow {
    std::string name;
    std::string phone;
    std::string group;
    std::string keyFob;
};
// Comma-separated rows "Nr,name,phone,group,keyfob" (quoted when needed), read back by readUserCsv.
std::string plexaRowsToCsv(const std::vector<PlexaRow>& rows);
// Translation identifiers of why a row or a whole file is refused ("IDS_CSV_PHONE", …).
const char* userCsvFaultTextId(UserCsvFault fault);
const char* csvErrorTextId(CsvError error);
// A checked row of an imported file as the grid shows it (key fob as six digits).
PlexaRow plexaRowFromCsv(const UserCsvRow& row);

// Table entries <-> grid rows.
PlexaRow plexaRowFromUser(const PlexaUser& u);
void plexaUserFromRow(const PlexaRow& row, PlexaUser& u);

} // namespace arvel
