// The logic wizard's model: the grids of the logic page as cells (the rule on
// screen, the initial values, the timer grid, the rule list), the operations
// that move them to and from the configuration records, and generation.
// The window binds its grids to these cells.
#pragma once

#include "model/configuration.h"
#include "logic/generator.h"
#include "logic/wordlists.h"

#include <array>
#include <string>
#include <vector>

namespace arvel::logic {

struct ConditionRowCells {
    std::string variable{kEmptyWord};
    std::string relation{kEmptyWord};
    std::string value{kEmptyWord};
    std::string joiner{kEmptyWord};
};

struct FunctionRowCells {
    std::string target{kEmptyWord};
    std::string function{kEmptyWord};
    std::array<std::string, 8> args{std::string(kEmptyWord), std::string(kEmptyWord), std::string(kEmptyWord),
                                    std::string(kEmptyWord), std::string(kEmptyWord), std::string(kEmptyWord),
                                    std::string(kEmptyWord), std::string(kEmptyWord)};
    // The text slot the row's free text lives in (0 = none); it moves with the row.
    uint8_t textSlot = 0;
};

enum class WizardGrid { Rules, Conditions, Then, Else, Init, Timers };

// Outcome of an operation: ok, or the translation id of the message to show
// (with a detail that names the cell when there is one).
struct WizardStatus {
    bool ok = true;
    std::string messageId;
    std::string detail;
};

// Outcome of a generation: the script, and what the page should show.
struct GenerationOutcome {
    GeneratedScript script;
    bool stored = false;       // copied into LogTxtStruct
    WizardStatus status;       // IDS_813 too long, IDS_679 incomplete, or a refused row
};

class LogicWizard {
public:
    static constexpr int kMaxRules = 10;
    static constexpr int kMaxConditionRows = 4;
    static constexpr int kMaxThenRows = 8;
    static constexpr int kMaxElseRows = 4;
    static constexpr int kMaxInitRows = 4;
    static constexpr int kMaxTimerRows = 10;
    static constexpr int kMaxTextSlots = 9;
    static constexpr int kSlotChars = 30;
    static constexpr int kRuleNameChars = 20;
    static constexpr int kEditorLineChars = 255;

    explicit LogicWizard(WordLists lists);

    const WordLists& lists() const { return lists_; }

    // ---- the grids ----
    std::vector<std::string> ruleNames;          // `logiclist`, one per rule
    int currentRule = 0;                         // 0-based rule on screen
    std::vector<ConditionRowCells> conditions;   // `Stringwarunek`
    std::vector<FunctionRowCells> thenRows;      // `StringFunkcja`
    std::vector<FunctionRowCells> elseRows;      // `logicelse`
    std::vector<FunctionRowCells> initRows;      // `initgrid`
    std::vector<TimerRowCells> timerRows;        // `ltimersgrid`
    int method = 0;                              // `scriptcreationmethod`: 0 wizard, 1 text editor
    std::vector<std::string> editorLines;        // `programview`, UTF-8

    // ---- operations of the page ----
    // New configuration: clears the rules and timer rows, resets the counts, shows rule 1.
    void initLogic(LogBinStruct& bin);
    // Configuration -> page. A timer row with indexes outside the lists stops the
    // timer grid's filling with IDS_815.
    WizardStatus showLogic(const Configuration& config);
    // Page -> configuration (generating the script with method 0).
    WizardStatus storeLogic(Configuration& config);
    // The button "Wygeneruj skrypt z kreatora": store the shown rule, generate,
    // store the script when it is usable, and show it in the editor.
    GenerationOutcome generate(Configuration& config);

    // Stores the rule on screen and the initial values into the record. Stops
    // with IDS_791 when a free text needs a tenth text slot.
    WizardStatus storeRule(LogBinStruct& bin);
    void showRule(const LogBinStruct& bin, int rule);
    // Stores the rule on screen, then shows another.
    WizardStatus selectRule(LogBinStruct& bin, int rule);
    // Insert a rule below `rule` (fewer than 10), delete `rule` (at least 2).
    bool insertRule(LogBinStruct& bin, int rule);
    bool deleteRule(LogBinStruct& bin, int rule);
    // "+" and "-" of a data grid: insert an empty row below `row` while the grid
    // is below its limit; delete `row`, or empty it when it is the only one.
    bool insertRow(WizardGrid grid, int row);
    bool deleteRow(WizardGrid grid, int row);

    // The editor's lines as the module stores them (code page, CR line ends,
    // 2047 characters at most; *cut is set when the text had to be cut).
    std::string editorScript(bool* cut = nullptr) const;
    // Puts a script into LogTxtStruct (emptied first; at most 2047 characters).
    static void putScript(LogTxtStruct& txt, std::string_view script);

    // The label above the rule grids: "3. name".
    std::string ruleLabel() const;
    // `codesizelabel` for a script of `length` bytes.
    static std::string sizeLabel(size_t length);

private:
    FunctionRowCells showFunctionRow(const LogBinStruct& bin, const LogicFunctionRow& row) const;
    WizardStatus storeFunctionRow(LogBinStruct& bin, FunctionRowCells& cells, LogicFunctionRow& row,
                                  const char* place, int rowNo);
    void storeTimerGrid(LogBinStruct& bin) const;
    GenerationOutcome generateInto(Configuration& config);

    WordLists lists_;
};

// Splits a stored script into editor lines (at carriage returns).
std::vector<std::string> scriptLines(std::string_view script);
// Joins editor lines into a script as the module stores it: each line cut to
// 255 characters and ended by a carriage return, at most 2047 characters in
// all. Sets *cut when the text had to be cut.
std::string joinScriptLines(const std::vector<std::string>& lines, bool* cut = nullptr);

} // namespace arvel::logic
