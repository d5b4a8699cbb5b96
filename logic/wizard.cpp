/*
 * Moves the logic page between its text cells and the configuration record, and generates the
 * script from them. Only one rule is held as cells at a time; the others live in the record, so
 * selecting, inserting or deleting a rule first stores the shown one and then loads another.
 * Storing turns words into list indexes and showing turns them back. Rule names and timer rows
 * stay whole in the wizard and reach the record in storeLogic. Generation reads the rules from the
 * record, so storeRule has to run before it.
 */
#include "logic/wizard.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace arvel::logic {

namespace {

std::string trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Folds an unknown word into index 0, the placeholder row, so a misspelt cell is stored as empty
// instead of failing.
int indexOrZero(const WordList& list, std::string_view word)
{
    const int i = list.indexOf(trimmed(word));
    return i > 0 ? i : 0;
}

// Accepts a number only if it fills the whole trimmed text: "12" gives 12, but "12s" gives 0
// because parsing stops before the end. Empty and overflowing input also give 0.
int32_t toIntOrZero(std::string_view s)
{
    const std::string t = trimmed(s);
    int32_t v = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // from_chars takes a minus sign but no plus, so a leading plus is skipped by hand.
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e ? v : 0;
}

void resetRule(LogicRule& r)
{
    std::memset(&r, 0, sizeof r);
    // A grid shows at least one row, so an empty rule counts one row of each kind, not zero.
    r.condCount = r.thenCount = r.elseCount = 1;
}

} // namespace

// Each grid starts with one empty row because insertInto needs an existing row to insert below; a
// grid with no rows could never grow.
LogicWizard::LogicWizard(WordLists lists) : lists_(std::move(lists))
{
    ruleNames.assign(1, {});
    conditions.assign(1, {});
    thenRows.assign(1, {});
    elseRows.assign(1, {});
    initRows.assign(1, {});
    timerRows.assign(1, {});
}

// ---------------------------------------------------------------- rules

FunctionRowCells LogicWizard::showFunctionRow(const LogBinStruct& bin, const LogicFunctionRow& row) const
{
    FunctionRowCells c;
    c.target = lists_.results.at(row.target);
    c.function = lists_.functions.at(row.function);
    for (int i = 0; i < 8; ++i) {
        const std::string t = argumentText(row.args[i], lists_.arguments);
        c.args[static_cast<size_t>(i)] = t.empty() ? std::string(kEmptyWord) : t;
    }
    // Slots are numbered from 1, and 0 means the row has no free text, so the slot number is used
    // directly as the array index.
    if (row.textSlot >= 1 && row.textSlot <= kMaxTextSlots) {
        c.textSlot = row.textSlot;
        // The free text shows in the first argument cell that holds no code.
        for (int i = 0; i < 8; ++i) {
            // The record keeps the slot number but not the cell the text was typed in. With codes
            // 5, 0, 0 the text shows in the second cell.
            if (row.args[i] == 0) {
                c.args[static_cast<size_t>(i)] = fieldAnsi(bin.textSlots[row.textSlot]);
                break;
            }
        }
    }
    return c;
}

// Writes one row of cells into the record. The cells are not const because a newly assigned text
// slot is written back to them. An out-of-range number ends the work at once, with the earlier
// cells of the row already stored; place and rowNo only serve to name the cell in the message.
WizardStatus LogicWizard::storeFunctionRow(LogBinStruct& bin, FunctionRowCells& cells, LogicFunctionRow& row,
                                           const char* place, int rowNo)
{
    row.target = static_cast<uint8_t>(indexOrZero(lists_.results, cells.target));
    row.function = static_cast<uint8_t>(indexOrZero(lists_.functions, cells.function));
    row.textSlot = cells.textSlot <= kMaxTextSlots ? cells.textSlot : 0;
    std::string freeText;
    bool hasFreeText = false;
    for (int i = 0; i < 8; ++i) {
        const std::string cell = trimmed(cells.args[static_cast<size_t>(i)]);
        const CellCode code = argumentCode(cell, lists_.arguments);
        if (code.kind == CellCode::Kind::OutOfRange)
            return {false, "IDS_LOGIC_NUMBER_RANGE", std::string(place) + " " + std::to_string(rowNo) + ": " + cell};
        row.args[i] = code.code;
        if (code.kind == CellCode::Kind::FreeText) {
            // A row has a single slot, so when several cells hold free text the last one wins. The
            // untrimmed cell is taken, which keeps its outer spaces.
            freeText = cells.args[static_cast<size_t>(i)];
            hasFreeText = true;
        }
    }
    if (hasFreeText) {
        // A row that already owns a slot overwrites its text there, so storing the same row again
        // uses up no further slot.
        if (row.textSlot == 0) {
            // The counter holds the last slot given out. At 8 the row gets slot 9; at 9 the next
            // new text is refused.
            if (bin.textSlotCounter >= kMaxTextSlots)
                return {false, "IDS_791", {}};
            row.textSlot = ++bin.textSlotCounter;
            cells.textSlot = row.textSlot;  // the row keeps its slot from now on
        }
        putAnsi(bin.textSlots[row.textSlot], freeText, kSlotChars);
    }
    return {};
}

// Stores the shown rule and, with it, the initial values, which belong to the whole record. The
// first refused cell ends the work, and what was stored before it stays in the record. A current
// rule outside the table counts as success with nothing stored.
WizardStatus LogicWizard::storeRule(LogBinStruct& bin)
{
    if (currentRule < 0 || currentRule >= kMaxRules)
        return {};
    LogicRule& r = bin.rules[currentRule];
    r.condCount = static_cast<uint8_t>(std::clamp<size_t>(conditions.size(), 1, kMaxConditionRows));
    for (int i = 0; i < kMaxConditionRows; ++i) {
        // Condition rows beyond the grid are zeroed so that nothing of a deleted row stays behind
        // in the record.
        if (i >= static_cast<int>(conditions.size())) {
            r.condVar[i] = r.condRelation[i] = r.condJoiner[i] = 0;
            r.condValue[i] = 0;
            continue;
        }
        const ConditionRowCells& c = conditions[static_cast<size_t>(i)];
        r.condVar[i] = static_cast<uint8_t>(indexOrZero(lists_.conditionVars, c.variable));
        r.condRelation[i] = static_cast<uint8_t>(indexOrZero(lists_.relations, c.relation));
        r.condJoiner[i] = static_cast<uint8_t>(indexOrZero(lists_.joiners, c.joiner));
        const std::string value = trimmed(c.value);
        const CellCode code = argumentCode(value, lists_.arguments);
        if (code.kind == CellCode::Kind::OutOfRange)
            return {false, "IDS_LOGIC_NUMBER_RANGE", value};
        r.condValue[i] = code.code;
    }
    r.thenCount = static_cast<uint8_t>(std::clamp<size_t>(thenRows.size(), 1, kMaxThenRows));
    // Rows past the count are left as they are; showRule reads only as many as the count says.
    for (size_t i = 0; i < thenRows.size() && i < kMaxThenRows; ++i)
        if (WizardStatus s = storeFunctionRow(bin, thenRows[i], r.thenRows[i], "then", static_cast<int>(i) + 1); !s.ok)
            return s;
    r.elseCount = static_cast<uint8_t>(std::clamp<size_t>(elseRows.size(), 1, kMaxElseRows));
    for (size_t i = 0; i < elseRows.size() && i < kMaxElseRows; ++i)
        if (WizardStatus s = storeFunctionRow(bin, elseRows[i], r.elseRows[i], "else", static_cast<int>(i) + 1); !s.ok)
            return s;
    bin.initRowCount = static_cast<uint8_t>(std::clamp<size_t>(initRows.size(), 1, kMaxInitRows));
    for (size_t i = 0; i < initRows.size() && i < kMaxInitRows; ++i)
        if (WizardStatus s = storeFunctionRow(bin, initRows[i], bin.initRows[i], "init", static_cast<int>(i) + 1); !s.ok)
            return s;
    return {};
}

// Replaces the condition, then, else and initial value cells with those of the record. Edits not
// yet stored are lost, so callers that must keep them run storeRule first.
void LogicWizard::showRule(const LogBinStruct& bin, int rule)
{
    currentRule = std::clamp(rule, 0, kMaxRules - 1);
    const LogicRule& r = bin.rules[currentRule];
    // The count comes from the record and is forced into 1 to 4: a stored 0 still gives one row,
    // and a larger value cannot read past the arrays.
    conditions.assign(static_cast<size_t>(std::clamp<int>(r.condCount, 1, kMaxConditionRows)), {});
    for (size_t i = 0; i < conditions.size(); ++i) {
        ConditionRowCells& c = conditions[i];
        c.variable = lists_.conditionVars.at(r.condVar[i]);
        c.relation = lists_.relations.at(r.condRelation[i]);
        const std::string v = argumentText(r.condValue[i], lists_.arguments);
        c.value = v.empty() ? std::string(kEmptyWord) : v;
        c.joiner = lists_.joiners.at(r.condJoiner[i]);
    }
    thenRows.clear();
    for (int i = 0; i < std::clamp<int>(r.thenCount, 1, kMaxThenRows); ++i)
        thenRows.push_back(showFunctionRow(bin, r.thenRows[i]));
    elseRows.clear();
    for (int i = 0; i < std::clamp<int>(r.elseCount, 1, kMaxElseRows); ++i)
        elseRows.push_back(showFunctionRow(bin, r.elseRows[i]));
    initRows.clear();
    for (int i = 0; i < std::clamp<int>(bin.initRowCount, 1, kMaxInitRows); ++i)
        initRows.push_back(showFunctionRow(bin, bin.initRows[i]));
}

// A refused cell leaves the current rule on screen, so the user can correct it before moving on.
// An index without a rule is ignored and reported as ok.
WizardStatus LogicWizard::selectRule(LogBinStruct& bin, int rule)
{
    if (rule < 0 || rule >= static_cast<int>(ruleNames.size()))
        return {};
    WizardStatus s = storeRule(bin);
    if (!s.ok)
        return s;
    showRule(bin, rule);
    return {};
}

bool LogicWizard::insertRule(LogBinStruct& bin, int rule)
{
    const int count = static_cast<int>(ruleNames.size());
    if (count >= kMaxRules || rule < 0 || rule >= count)
        return false;
    // The shown cells go into the record before the rules shift, while currentRule still points at
    // their place.
    storeRule(bin);
    // Runs from the end downwards so that each rule is copied before its place is overwritten.
    // With rule 0, places 1 to 8 move to 2 to 9 and place 1 becomes free; the old place 9 is
    // unused because there are fewer than ten rules.
    for (int i = kMaxRules - 1; i > rule + 1; --i)
        bin.rules[i] = bin.rules[i - 1];
    resetRule(bin.rules[rule + 1]);
    // The names are kept outside the record's rules and must shift in step with them.
    ruleNames.insert(ruleNames.begin() + rule + 1, std::string());
    showRule(bin, rule + 1);
    return true;
}

bool LogicWizard::deleteRule(LogBinStruct& bin, int rule)
{
    const int count = static_cast<int>(ruleNames.size());
    if (count < 2 || rule < 0 || rule >= count)
        return false;
    storeRule(bin);
    // Runs upwards, the reverse of insertRule, so each place takes its successor before that one
    // is overwritten.
    for (int i = rule; i < kMaxRules - 1; ++i)
        bin.rules[i] = bin.rules[i + 1];
    // After the shift the last two places hold the same rule, so the last one is emptied.
    resetRule(bin.rules[kMaxRules - 1]);
    ruleNames.erase(ruleNames.begin() + rule);
    // count was taken before the erase, so the last valid index is now count - 2. Deleting index 2
    // of three rules shows index 1.
    showRule(bin, std::min(rule, count - 2));
    return true;
}

namespace {
// Adds an empty row below the given one. Fails when the grid is full or the row does not exist.
template <typename Row>
bool insertInto(std::vector<Row>& rows, int row, size_t limit)
{
    if (rows.size() >= limit || row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    rows.insert(rows.begin() + row + 1, Row{});
    return true;
}
template <typename Row>
bool deleteFrom(std::vector<Row>& rows, int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    // The only row is emptied instead of removed, which keeps the grid at one row or more.
    if (rows.size() == 1)
        rows[0] = Row{};
    else
        rows.erase(rows.begin() + row);
    return true;
}
} // namespace

bool LogicWizard::insertRow(WizardGrid grid, int row)
{
    switch (grid) {
    case WizardGrid::Rules: return false;  // rules need the record: insertRule
    case WizardGrid::Conditions: return insertInto(conditions, row, kMaxConditionRows);
    case WizardGrid::Then: return insertInto(thenRows, row, kMaxThenRows);
    case WizardGrid::Else: return insertInto(elseRows, row, kMaxElseRows);
    case WizardGrid::Init: return insertInto(initRows, row, kMaxInitRows);
    case WizardGrid::Timers: return insertInto(timerRows, row, kMaxTimerRows);
    }
    return false;
}

bool LogicWizard::deleteRow(WizardGrid grid, int row)
{
    switch (grid) {
    case WizardGrid::Rules: return false;
    case WizardGrid::Conditions: return deleteFrom(conditions, row);
    case WizardGrid::Then: return deleteFrom(thenRows, row);  // the row's text slot goes with it
    case WizardGrid::Else: return deleteFrom(elseRows, row);
    case WizardGrid::Init: return deleteFrom(initRows, row);
    case WizardGrid::Timers: return deleteFrom(timerRows, row);
    }
    return false;
}

// The number shown is 1-based: index 0 with the name "abc" gives "1.abc". An index past the name
// list gives an empty name.
std::string LogicWizard::ruleLabel() const
{
    const std::string name =
        currentRule < static_cast<int>(ruleNames.size()) ? ruleNames[static_cast<size_t>(currentRule)] : std::string();
    return std::to_string(currentRule + 1) + "." + name;
}

std::string LogicWizard::sizeLabel(size_t length)
{
    // The length is made signed before subtracting, so a script of 2100 bytes shows -52 left and
    // not a huge unsigned number.
    return tr("IDS_683") + std::to_string(length) + tr("IDS_684") +
           std::to_string(2048 - static_cast<int64_t>(length)) + tr("IDS_242");
}

// ---------------------------------------------------------------- page operations

void LogicWizard::initLogic(LogBinStruct& bin)
{
    for (auto& r : bin.rules)
        resetRule(r);
    std::memset(bin.timerRows, 0, sizeof bin.timerRows);
    bin.timerRowCount = 1;
    bin.initRowCount = 1;
    // The stored count is 0 although the page shows one rule; showLogic raises it to 1 when
    // reading.
    bin.ruleCount = 0;
    // Makes all nine text slots available again.
    bin.textSlotCounter = 0;
    ruleNames.assign(1, {});
    timerRows.assign(1, {});
    showRule(bin, 0);
}

WizardStatus LogicWizard::showLogic(const Configuration& config)
{
    const LogBinStruct& bin = config.logBin;
    method = config.opt.scriptMethod == 1 ? 1 : 0;
    const int rules = std::clamp<int32_t>(bin.ruleCount, 1, kMaxRules);
    ruleNames.clear();
    for (int i = 0; i < rules; ++i)
        ruleNames.push_back(fieldAnsi(bin.ruleNames[i]));
    // Keeps the rule on screen if the loaded configuration has it, otherwise falls back to its
    // last rule.
    showRule(bin, std::min(currentRule, rules - 1));
    editorLines = scriptLines(ansiToUtf8(fieldBytes(config.logTxt.text)));

    WizardStatus status;
    timerRows.clear();
    const int timers = std::clamp<int>(bin.timerRowCount, 1, kMaxTimerRows);
    for (int i = 0; i < timers; ++i) {
        const LogicTimerRow& t = bin.timerRows[i];
        // Kind and result are signed, so a negative index passes this test and is shown as the
        // placeholder further down.
        const bool outside = t.kind >= lists_.timerKinds.size() || t.result >= lists_.results.size() ||
                             t.trigger >= lists_.arguments.size() || t.reset >= lists_.arguments.size();
        if (outside) {
            // The rows before the bad one stay in the grid. If the third row is bad, two rows are
            // shown and the detail is "3".
            status = {false, "IDS_815", std::to_string(i + 1)};
            break;
        }
        TimerRowCells c;
        c.kind = t.kind < 0 ? std::string(kEmptyWord) : std::string(lists_.timerKinds.at(t.kind));
        c.trigger = lists_.arguments.at(t.trigger);
        c.reset = lists_.arguments.at(t.reset);
        c.result = t.result < 0 ? std::string(kEmptyWord) : std::string(lists_.results.at(t.result));
        c.time = std::to_string(t.time);
        timerRows.push_back(std::move(c));
    }
    // Happens when the very first row is bad; the grid still needs one row.
    if (timerRows.empty())
        timerRows.assign(1, {});
    return status;
}

void LogicWizard::storeTimerGrid(LogBinStruct& bin) const
{
    // Clears the whole table first, so rows beyond the grid are left as zeros.
    std::memset(bin.timerRows, 0, sizeof bin.timerRows);
    const size_t n = std::min<size_t>(timerRows.size(), kMaxTimerRows);
    for (size_t i = 0; i < n; ++i) {
        const TimerRowCells& c = timerRows[i];
        LogicTimerRow& t = bin.timerRows[i];
        // Indexes are stored as indexOf returns them, without the fallback to 0 of indexOrZero.
        // Kind and result can therefore be negative, which showLogic allows for.
        t.kind = static_cast<int8_t>(lists_.timerKinds.indexOf(trimmed(c.kind)));
        t.trigger = static_cast<uint8_t>(lists_.arguments.indexOf(trimmed(c.trigger)));
        t.reset = static_cast<uint8_t>(lists_.arguments.indexOf(trimmed(c.reset)));
        t.result = static_cast<int8_t>(lists_.results.indexOf(trimmed(c.result)));
        t.time = toIntOrZero(c.time);
    }
    bin.timerRowCount = static_cast<uint8_t>(std::max<size_t>(n, 1));
}

// Generates from the rules in the record and the timer cells in the wizard, and stores the text if
// it fits. Both generate and storeLogic call it after storeRule.
GenerationOutcome LogicWizard::generateInto(Configuration& config)
{
    GenerationOutcome out;
    // The old script is cleared before generating, so a refused or overlong result leaves an empty
    // script and not an outdated one.
    std::memset(config.logTxt.text, 0, sizeof config.logTxt.text);
    // The simulation tick counts down as many timers as the grid has rows.
    config.logBin.timerRowCount =
        static_cast<uint8_t>(std::clamp<size_t>(timerRows.size(), 1, static_cast<size_t>(kMaxTimerRows)));
    out.script = generateScript(config.logBin, lists_, timerRows, static_cast<int>(ruleNames.size()));
    if (!out.script.issues.empty()) {
        // Only the first issue is reported, and nothing is stored.
        out.status = {false, "IDS_LOGIC_REFUSED", describe(out.script.issues.front())};
        return out;
    }
    if (out.script.tooLong()) {
        // Storing the page and the Generate button show the same note.
        editorLines = {tr("IDS_813")};
        out.status = {false, "IDS_813", {}};
    } else {
        // No terminator is copied; the zeros written at the start end the text.
        std::memcpy(config.logTxt.text, out.script.text.data(), out.script.text.size());
        out.stored = true;
    }
    // An incomplete script is still stored and only reported. The too-long message takes
    // precedence when both apply.
    if (out.script.incomplete() && out.status.ok)
        out.status = {false, "IDS_679", {}};
    return out;
}

GenerationOutcome LogicWizard::generate(Configuration& config)
{
    // A refused cell returns before generateInto, so the stored script stays untouched.
    if (WizardStatus s = storeRule(config.logBin); !s.ok) {
        GenerationOutcome out;
        out.status = s;
        return out;
    }
    GenerationOutcome out = generateInto(config);
    // The editor takes over only a complete, stored script; otherwise it keeps its lines, or shows
    // the note that generateInto put there.
    if (out.stored && !out.script.incomplete())
        editorLines = scriptLines(ansiToUtf8(out.script.text));
    return out;
}

WizardStatus LogicWizard::storeLogic(Configuration& config)
{
    config.opt.scriptMethod = static_cast<uint8_t>(method == 1 ? 1 : 0);
    // With the text editor as the source, only the script is stored; rules, names and timer rows
    // in the record are left alone.
    if (method == 1) {
        bool cut = false;
        putScript(config.logTxt, editorScript(&cut));
        if (cut) {
            const std::string note = tr("IDS_813");
            // The note is added only if it is not already the last line, so repeated storing does
            // not pile it up.
            if (editorLines.empty() || editorLines.back() != note)
                editorLines.push_back(note);
            return {false, "IDS_813", {}};
        }
        return {};
    }
    LogBinStruct& bin = config.logBin;
    // Comes first so that a refused cell returns before timer rows, names and the script change.
    if (WizardStatus s = storeRule(bin); !s.ok)
        return s;
    storeTimerGrid(bin);
    // All ten names are written; those past the list become empty, which removes the names of
    // deleted rules.
    for (int i = 0; i < kMaxRules; ++i)
        putAnsi(bin.ruleNames[i], i < static_cast<int>(ruleNames.size()) ? ruleNames[static_cast<size_t>(i)] : "",
                kRuleNameChars);
    bin.ruleCount = static_cast<int32_t>(ruleNames.size());
    GenerationOutcome out = generateInto(config);
    if (out.script.issues.empty() && out.script.incomplete())
        editorLines.push_back(tr("IDS_810"));
    return out.status;
}

// ---------------------------------------------------------------- script text

std::string LogicWizard::editorScript(bool* cut) const
{
    std::vector<std::string> ansi;
    ansi.reserve(editorLines.size());
    // Each line is converted before joining so that the length limits count code page bytes, not
    // UTF-8 bytes, where a single letter can take several.
    for (const std::string& l : editorLines)
        ansi.push_back(utf8ToAnsi(l));
    return joinScriptLines(ansi, cut);
}

void LogicWizard::putScript(LogTxtStruct& txt, std::string_view script)
{
    std::memset(txt.text, 0, sizeof txt.text);
    // Copies at most one byte less than the buffer, so the last byte stays zero and ends the text.
    std::memcpy(txt.text, script.data(), std::min(script.size(), sizeof txt.text - 1));
}

std::vector<std::string> scriptLines(std::string_view script)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\r', at);
        if (end == std::string_view::npos)
            end = script.size();
        lines.emplace_back(script.substr(at, end - at));
        // Steps over the carriage return. "a\rb\r" gives two lines, with no empty one after the
        // closing return, while "a\r\rb" keeps the empty line in the middle.
        at = end + 1;
    }
    return lines;
}

std::string joinScriptLines(const std::vector<std::string>& lines, bool* cut)
{
    std::string text;
    bool wasCut = false;
    for (const std::string& l : lines) {
        std::string_view line = l;
        // Line ends of any kind inside a line (a file from elsewhere) are not part of it.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        // Shortening a line to 255 characters does not set the cut flag; only the limit on the
        // whole text does.
        text.append(line.substr(0, LogicWizard::kEditorLineChars));
        text += '\r';
    }
    if (text.size() > static_cast<size_t>(kMaxScriptLength)) {
        // The cut ignores line borders: 2050 characters become 2047, so the last line loses its
        // end and its carriage return.
        text.resize(kMaxScriptLength);
        wasCut = true;
    }
    // The flag is optional, but when given it is written in both cases, so the caller need not
    // preset it.
    if (cut)
        *cut = wasCut;
    return text;
}

} // namespace arvel::logic
