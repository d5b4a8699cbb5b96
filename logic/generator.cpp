/*
 * Builds the script as text in two main parts, the initial block and the loop body, and only then
 * derives everything that depends on which names those parts contain. Generator turns each table
 * row into one statement and searches finished text for assigned outputs, names to declare and
 * values to read. generateScript calls it in that order and finally puts declarations, previous
 * states and refresh blocks in front of the code that needs them. Problems go into one shared
 * issue list while text generation continues. argumentText and argumentCode convert between stored
 * cell codes and the words or numbers of a cell.
 */
#include "logic/generator.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <charconv>

namespace arvel::logic {

namespace {

constexpr char CR = '\r';

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Ordering for the declaration list; only ASCII letters are folded.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The characters of a word after its first, at most three ("O1" -> "1").
std::string digitsOf(std::string_view w) { return std::string(w.substr(1, 3)); }

// Whether `text` assigns to `name` somewhere: `name=` that is not `name==` and
// not the tail of a longer name.
bool assigns(std::string_view text, std::string_view name)
{
    // The search resumes one character after each hit, so a rejected hit does not hide a later
    // assignment: in "O1==1;O1=0;" the first "O1" is refused and the second accepted.
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        // The character right after the name must be "=", which also keeps "O1" from matching
        // inside "O10=1". A "=" that ends the text counts as an assignment.
        if (after < text.size() && text[after] == '=' && (after + 1 >= text.size() || text[after + 1] != '=') &&
            (at == 0 || !(isAsciiLetter(text[at - 1]) || isDigit(text[at - 1]))))
            return true;
    }
    return false;
}

// Arguments alone do not make a row: with neither target nor function it is skipped by
// generateScript.
bool hasRow(const LogicFunctionRow& r) { return r.target != 0 || r.function != 0; }

// Keeps references to the tables, the word lists and the caller's issue list, so all three must
// outlive it. The list is the only thing its methods change.
class Generator {
public:
    Generator(const LogBinStruct& bin, const WordLists& lists, std::vector<GenerateIssue>& issues)
        : bin_(bin), L_(lists), issues_(issues)
    {
    }

    // Used where names and constants are both allowed; unlike nameOf below it records no issue.
    std::string text(int16_t code) const { return argumentText(code, L_.arguments); }

    // Writes one row as a statement ended by ";" and CR. A refused argument adds an issue but the
    // statement is still completed, so one run can collect the issues of many rows. `rule` and
    // `rowNo` serve only to locate an issue.
    std::string rowStatement(const LogicFunctionRow& row, GenerateIssue::Grid grid, int rule, int rowNo)
    {
        const std::string T = row.target ? std::string(L_.results.at(row.target)) : std::string();
        // Where the template assigns to the target, a missing one is a cell left empty.
        const std::string target = T.empty() ? std::string(kEmptyWord) : T;
        const std::string F(L_.functions.at(row.function));
        const int16_t* A = row.args;

        // Codes outside 1-999 are constants here, because the callers filter out 0 first. The
        // constant is recorded as an issue and still returned as text.
        auto nameOf = [&](int16_t code) -> std::string {
            if (code >= 1 && code <= 999)
                return std::string(L_.arguments.at(code));
            issues_.push_back(GenerateIssue{GenerateIssue::Kind::NameExpected, grid, rule, rowNo, F, text(code)});
            return text(code);
        };
        // Empty slots are skipped wherever they stand, so no operator is left dangling: I1, an
        // empty slot and I2 with "&" give "I1&I2". With all eight empty the result is "----",
        // which makes the script incomplete().
        auto join = [&](std::string_view op) {
            std::string s;
            for (int i = 0; i < 8; ++i) {
                if (A[i] == 0)
                    continue;
                if (!s.empty())
                    s += op;
                s += nameOf(A[i]);
            }
            return s.empty() ? std::string(kEmptyWord) : s;
        };
        auto orGap = [](std::string s) { return s.empty() ? std::string(kEmptyWord) : s; };
        // The target is written before the function. Before a named call that would fuse
        // with it into one name ("O1WAIT"), so the call's result is assigned to it instead.
        const bool namedCall = !F.empty() && (isAsciiLetter(F[0]) || isDigit(F[0]));
        const std::string callPrefix = T.empty() ? std::string() : namedCall ? T + "=" : T;

        // The two row kinds know partly different functions: then-rows and initial
        // values take WAIT/ARM/DISARM with one argument, SMS/PUSH with a text and
        // the arithmetic operators; else-rows take WAIT/ARMF/ARMN/DISARM with one
        // argument and PRINT/PUSH/SMS with a text. Everything else is a call with
        // the names of all its arguments.
        const bool elseRow = grid == GenerateIssue::Grid::Else;
        // The comparison is exact, so a function word in another case falls through to the general
        // call at the end.
        auto oneOf = [&F](std::initializer_list<const char*> words) {
            return std::any_of(words.begin(), words.end(), [&F](const char* w) { return F == w; });
        };
        const bool singleArgument =
            elseRow ? oneOf({"WAIT", "ARMF", "ARMN", "DISARM"}) : oneOf({"WAIT", "ARM", "DISARM"});
        const bool withText = elseRow ? oneOf({"PRINT", "PUSH", "SMS"}) : oneOf({"SMS", "PUSH"});
        const bool arithmetic = !elseRow && oneOf({"+", "-", "*", "/", "%"});

        std::string s;
        if (F == "NOT") {
            // Only the first argument is read; when it is empty the statement is the target alone.
            s = A[0] == 0 ? target : target + "=!" + nameOf(A[0]);
        } else if (F == "AND") {
            s = target + "=" + join("&");
        } else if (F == "OR") {
            s = target + "=" + join("|");
        } else if (F == "NOR") {
            // The parentheses make "!" apply to the whole joined expression, as in "O1=!(I1|I2)".
            s = target + "=!(" + join("|") + ")";
        } else if (F == "NAND") {
            s = target + "=!(" + join("&") + ")";
        } else if (F == "XOR") {
            s = target + "=" + join("^");
        } else if (F == "=") {
            // A constant is allowed here, so the cell goes through text(): code 1005 gives "O1=5".
            s = A[0] == 0 ? target : target + "=" + text(A[0]);
        } else if (singleArgument) {
            // Later arguments are ignored, and an empty first one leaves empty parentheses.
            s = callPrefix + F + "(" + text(A[0]) + ")";
        } else if (withText) {
            // Without a free text the first argument is the message: a name or a number
            // the user chose is sent rather than dropped.
            std::string first;
            // A slot number of 1-9 takes precedence over the first argument, which is then not
            // written at all.
            if (row.textSlot >= 1 && row.textSlot <= 9)
                first = "\"" + fieldBytes(bin_.textSlots[row.textSlot]) + "\"";
            else
                first = text(A[0]);
            const std::string a2 = text(A[1]);
            // The placeholder keeps the second argument in second position. Without it "SMS(,x)"
            // would be written, and incomplete() would not notice the gap.
            if (first.empty() && !a2.empty())
                first = kEmptyWord;
            s = callPrefix + F + "(" + first + (a2.empty() ? "" : "," + a2) + ")";
        } else if (arithmetic) {
            // The target is also the left operand, so target O1, "+" and code 1005 give "O1=O1+5".
            // An empty operand becomes "----".
            s = target + "=" + target + F + orGap(text(A[0]));
        } else {
            std::string names;
            // Gaps between arguments are closed up, so the position of a name in the call may
            // differ from its column in the row.
            for (int i = 0; i < 8; ++i) {
                if (A[i] == 0)
                    continue;
                if (!names.empty())
                    names += ",";
                names += nameOf(A[i]);
            }
            // A free text has no name either: refused rather than silently left out.
            if (row.textSlot >= 1 && row.textSlot <= 9)
                issues_.push_back(GenerateIssue{GenerateIssue::Kind::NameExpected, grid, rule, rowNo, F,
                                                "\"" + fieldBytes(bin_.textSlots[row.textSlot]) + "\""});
            s = callPrefix + F + "(" + names + ")";
        }
        return s + ";" + CR;
    }

    // Refresh block over the declared names for a text.
    std::string refresh(const std::vector<std::string>& decl, std::string_view text) const
    {
        // `decl` covers the whole script while `text` is just the part that follows this block, so
        // the tests below decide which declared names are read here.
        std::string r;
        // Recognises previous-state names such as "I1p" and "I10p". They must not be refreshed
        // here: reading the current level into them would wipe out the difference an edge
        // condition looks for.
        auto thirdOrFourthIsP = [](const std::string& n) {
            return (n.size() > 2 && n[2] == 'p') || (n.size() > 3 && n[3] == 'p');
        };
        // The digits directly after the first letter, so "I12" gives "12".
        auto number = [](const std::string& n) {
            size_t e = 1;
            while (e < n.size() && isDigit(n[e]))
                ++e;
            return n.substr(1, e - 1);
        };
        // The name must touch the operator on one side or the other; a mere mention, such as an
        // argument of a call, does not count.
        auto inComparison = [&](const std::string& n) {
            static const char* const ops[] = {"==", ">", "<", ">=", "=<", "!="};
            for (const char* op : ops)
                if (contains(text, n + op) || contains(text, op + n))
                    return true;
            return false;
        };
        for (const std::string& n : decl) {
            const bool digitAfter = n.size() > 1 && isDigit(n[1]);
            // An input is read only if `text` mentions it.
            if (contains(text, n) && n[0] == 'I' && digitAfter && !thirdOrFourthIsP(n))
                r += n + "=geti(" + number(n) + ");" + CR;
            // An output is read whenever it is declared, even if `text` does not use it. An output
            // used only in the loop is therefore also read before the initial block. The search in
            // `r` prevents a second identical line.
            if (n[0] == 'O' && digitAfter && !thirdOrFourthIsP(n) && !contains(r, n + "=geto("))
                r += n + "=geto(" + number(n) + ");" + CR;
            // These names are read only when compared, and the spelling must match exactly.
            if (inComparison(n)) {
                if (n == "aiv1")
                    r += n + "=getai(1);" + CR;
                else if (n == "aiv2")
                    r += n + "=getai(2);" + CR;
                else if (n == "tv")
                    r += n + "=gett(1);" + CR;
                else if (n == "hv")
                    r += n + "=geth(1);" + CR;
            }
        }
        // A second pass, so these reads come after all the others. The rest of the name becomes
        // the argument: "Tk2" gives "Tk2=gett(2);".
        for (const std::string& n : decl)
            if (contains(text, n) && n.rfind("Tk", 0) == 0)
                r += n + "=gett(" + n.substr(2) + ");" + CR;
        return r;
    }

    // Splits the text into words that start with a letter and keeps those found in the argument
    // list, so function names and keywords stay out unless they are list words too.
    std::vector<std::string> declarations(std::string_view text) const
    {
        std::vector<std::string> names;
        auto known = [&](const std::string& n) {
            // Sizes are compared first because std::equal reads as many characters from `n` as `d`
            // has. Names differing only in case count as one, and the spelling met first is kept.
            for (const std::string& d : names)
                if (d.size() == n.size() && std::equal(d.begin(), d.end(), n.begin(), [](char a, char b) {
                        return lowerAscii(a) == lowerAscii(b);
                    }))
                    return true;
            return false;
        };
        size_t i = 0;
        while (i < text.size()) {
            // A word cannot start with a digit, so constants are passed over here.
            if (!isAsciiLetter(text[i])) {
                ++i;
                continue;
            }
            size_t e = i + 1;
            while (e < text.size() && (isAsciiLetter(text[e]) || isDigit(text[e])))
                ++e;
            const std::string id(text.substr(i, e - i));
            i = e;
            // A word ending in "p" is looked up without that letter: "I1p" is declared because
            // "I1" is in the list. Index 0 is not accepted as a match.
            const bool endsInP = id.back() == 'p';
            const bool joins = endsInP ? L_.arguments.indexOfIgnoringCase(id.substr(0, id.size() - 1)) > 0
                                       : L_.arguments.indexOfIgnoringCase(id) > 0;
            if (joins && !known(id))
                names.push_back(id);
        }
        // Sorting makes the declaration order independent of where the names first appear.
        std::sort(names.begin(), names.end(), lessIgnoringCase);
        return names;
    }

    // Walks the word list rather than the text, so several assignments to the same output lead to
    // one write: "O2=1;" and a later "O2=0;" give a single "seto(2,O2);".
    std::string outputWrites(std::string_view text) const
    {
        std::string s;
        for (const std::string& w : L_.arguments.words())
            if (!w.empty() && w[0] == 'O' && assigns(text, w))
                s += "seto(" + digitsOf(w) + "," + w + ");" + CR;
        return s;
    }

    const LogBinStruct& bin_;
    const WordLists& L_;
    std::vector<GenerateIssue>& issues_;
};

} // namespace

// Reverses the coding done by argumentCode for names and constants.
std::string argumentText(int16_t code, const WordList& arguments)
{
    if (code == 0)
        return {};
    if (code >= 1 && code <= 999)
        return std::string(arguments.at(code));
    // What remains is a constant shifted away from the index range: 1005 gives "5", 1000 gives "0"
    // and -1005 gives "-5".
    return std::to_string(code >= 1000 ? code - 1000 : code + 1000);
}

// The order of the tests matters: the list is searched before the cell is read as a number, so a
// list word made of digits is stored as a name.
CellCode argumentCode(std::string_view cell, const WordList& arguments)
{
    if (cell == kEmptyWord)
        return {CellCode::Kind::Empty, 0};
    const int index = arguments.indexOf(cell);
    if (index > 0 && index <= 999)
        return {CellCode::Kind::Name, static_cast<int16_t>(index)};
    std::string_view number = cell.empty() ? std::string_view("0") : cell;
    std::string_view digits = number;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    // One sign may precede the digits. A sign alone, a decimal point or a space makes the cell
    // free text.
    const bool whole = !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
    if (!whole)
        return {CellCode::Kind::FreeText, 0};
    // std::from_chars accepts a leading minus but not a plus.
    if (number[0] == '+')
        number.remove_prefix(1);
    long long v = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    // The error code catches numbers too long for long long. The limits keep the shifted code
    // within int16_t: 31767 becomes 32767 and -31768 becomes -32768.
    if (res.ec != std::errc() || v < kMinConstant || v > kMaxConstant)
        return {CellCode::Kind::OutOfRange, 0};
    // Zero is shifted upwards to 1000, which keeps it distinct from code 0, the empty cell.
    return {CellCode::Kind::Constant, static_cast<int16_t>(v >= 0 ? v + 1000 : v - 1000)};
}

std::string describe(const GenerateIssue& issue)
{
    // Replaces %1, %2 and so on by the values in order, at every occurrence. The search continues
    // behind the inserted value, so a value that contains its own mark cannot cause an endless
    // loop.
    auto fill = [](std::string s, std::initializer_list<std::string> values) {
        int n = 1;
        for (const std::string& v : values) {
            const std::string mark = "%" + std::to_string(n++);
            for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + v.size()))
                s.replace(at, mark.size(), v);
        }
        return s;
    };
    std::string place;
    switch (issue.grid) {
    case GenerateIssue::Grid::Init: place = tr("IDS_LOGIC_PLACE_INIT"); break;
    case GenerateIssue::Grid::Conditions: place = fill(tr("IDS_LOGIC_PLACE_IF"), {std::to_string(issue.rule)}); break;
    case GenerateIssue::Grid::Then: place = fill(tr("IDS_LOGIC_PLACE_THEN"), {std::to_string(issue.rule)}); break;
    case GenerateIssue::Grid::Else: place = fill(tr("IDS_LOGIC_PLACE_ELSE"), {std::to_string(issue.rule)}); break;
    }
    // This message needs only place and row; the one below also names the function and the refused
    // value.
    if (issue.kind == GenerateIssue::Kind::ZawszeNotFirst)
        return fill(tr("IDS_LOGIC_ZAWSZE_FIRST"), {place, std::to_string(issue.row)});
    return fill(tr("IDS_LOGIC_NAMES_ONLY"), {place, std::to_string(issue.row), issue.function, issue.value});
}

// Always returns a text, even when issues were found, so the caller must look at `issues` before
// using it.
GeneratedScript generateScript(const LogBinStruct& bin, const WordLists& lists,
                               const std::vector<TimerRowCells>& timerGrid, int ruleRows)
{
    GeneratedScript out;
    Generator g(bin, lists, out.issues);
    using Grid = GenerateIssue::Grid;

    // 1. Initial block.
    std::string S;
    // The stored count is forced into the table's bounds; a count of 0 still examines the first
    // row.
    const int initRows = std::clamp<int>(bin.initRowCount, 1, 4);
    for (int i = 0; i < initRows; ++i)
        if (hasRow(bin.initRows[i]))
            S += g.rowStatement(bin.initRows[i], Grid::Init, 0, i + 1);
    // The writes are computed from the finished statements before being appended, so S is not
    // changed while it is searched.
    S += g.outputWrites(S);

    // 2. Loop body: the rules.
    std::string B;
    // Assignments that copy current values to previous ones. They are collected over all rules and
    // written after them, so each rule in a pass compares with the same previous state.
    std::vector<std::string> edges;
    const int rules = std::clamp(ruleRows, 0, 10);
    for (int r = 0; r < rules; ++r) {
        const LogicRule& rule = bin.rules[r];
        std::string cond;
        bool used = false;
        bool unconditional = false;
        // A row's joiner links it to the next used row. Remembering it lets empty rows be skipped:
        // with "i" in row 1 and row 2 empty, row 3 is attached with "&&".
        uint8_t lastJoiner = 0;
        const int condRows = std::clamp<int>(rule.condCount, 1, 4);
        for (int i = 0; i < condRows; ++i) {
            if (rule.condVar[i] == 0)
                continue;
            const std::string V(lists.conditionVars.at(rule.condVar[i]));
            // Makes the rule's then-rows run on every pass; condition rows below it are not read.
            // If conditions were already collected, the issue is recorded and their text is
            // dropped.
            if (V == "Zawsze") {
                if (used)
                    out.issues.push_back(GenerateIssue{GenerateIssue::Kind::ZawszeNotFirst, Grid::Conditions, r + 1,
                                                       i + 1, V, {}});
                unconditional = true;
                break;
            }
            if (!used) {
                cond += "if(";
            } else {
                const std::string_view j = lists.joiners.at(lastJoiner);
                // Any other joiner becomes "----", so the script counts as incomplete.
                cond += j == "i" ? "&&" : j == "lub" ? "||" : std::string(kEmptyWord);
            }
            const std::string P(lists.relations.at(rule.condRelation[i]));
            // Rising edge: for I1 the condition is "(I1p==0&&I1==1)" and "I1p=I1" is queued for
            // the end of the loop. The next branch is the falling edge. Neither uses the row's
            // value cell.
            if (P == "__|") {
                cond += "(" + V + "p==0&&" + V + "==1)";
                edges.push_back(V + "p=" + V);
            } else if (P == "--|") {
                cond += "(" + V + "p==1&&" + V + "==0)";
                edges.push_back(V + "p=" + V);
            } else {
                const std::string value = g.text(rule.condValue[i]);
                cond += V + P + (value.empty() ? std::string(kEmptyWord) : value);
            }
            used = true;
            lastJoiner = rule.condJoiner[i];
        }
        // A rule whose condition rows are all empty produces nothing, even if its then-rows are
        // filled.
        if (!unconditional && !used)
            continue;
        if (!unconditional)
            B += cond + "){" + CR;
        const int thenRows = std::clamp<int>(rule.thenCount, 1, 8);
        for (int i = 0; i < thenRows; ++i)
            if (hasRow(rule.thenRows[i]))
                B += g.rowStatement(rule.thenRows[i], Grid::Then, r + 1, i + 1);
        // An unconditional rule has opened no "if", so it gets no closing brace and its else-rows
        // are not used.
        if (!unconditional) {
            // The first else-row decides whether there is an else branch; if it is empty, later
            // ones are not written.
            if (hasRow(rule.elseRows[0])) {
                B += std::string("} else {") + CR;
                const int elseRows = std::clamp<int>(rule.elseCount, 1, 4);
                for (int i = 0; i < elseRows; ++i)
                    if (hasRow(rule.elseRows[i]))
                        B += g.rowStatement(rule.elseRows[i], Grid::Else, r + 1, i + 1);
            }
            B += std::string("};") + CR;
        }
    }

    // 3. Timers.
    int k = 0;
    for (const TimerRowCells& row : timerGrid) {
        // The timer function is the part of the kind cell before its first space; a cell without a
        // space, such as the default "----", is skipped.
        const size_t space = row.kind.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string kind = row.kind.substr(0, space);
        if (kind.empty() || kind == kEmptyWord)
            continue;
        // `k` advances only for rows that are written, so timer numbers run from 0 without gaps.
        // Other empty cells appear as "----".
        B += row.result + "=" + kind + "(" + std::to_string(k++) + "," + row.trigger + "," + row.reset + "," +
             row.time + ");" + CR;
    }

    // 4. Edge updates.
    if (!edges.empty()) {
        // Sorting puts equal updates side by side, as std::unique requires; an input used by
        // several edge conditions is then updated once.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (const std::string& e : edges)
            B += e + ";";
        B += CR;
    }

    // 5. Output writes. 6. Closing the loop and main.
    B += g.outputWrites(B);
    B += std::string("};") + CR + "};" + CR;

    // 7. Declarations: every list name the initial block or the loop uses.
    const std::vector<std::string> decl = g.declarations(S + B);
    std::string H;
    for (const std::string& n : decl)
        H += "int " + n + ";" + CR;

    // 8. Header: previous states.
    H += std::string("main(){") + CR;
    // Gives each previous state used in the loop a starting value, so the first pass has something
    // to compare with. Inputs and outputs are read by a call; other names copy their current
    // variable.
    for (const std::string& w : lists.arguments.words()) {
        if (w.empty() || w == kEmptyWord || !contains(B, w + "p"))
            continue;
        if (w[0] == 'I')
            H += w + "p=geti(" + digitsOf(w) + ");" + CR;
        else if (w[0] == 'O')
            H += w + "p=geto(" + digitsOf(w) + ");" + CR;
        else if (!isDigit(w[0]))
            H += w + "p=" + w + ";";
    }

    // 9./10. Refresh blocks and the loop header, placed where the loop begins.
    out.text = H + g.refresh(decl, S) + S + "while(1){" + CR + "gbenv();" + CR + g.refresh(decl, B) + B;
    // The length is not limited here; tooLong() reports a script over the maximum.
    return out;
}

} // namespace arvel::logic
