/*
 * Executes a script straight from its text, without building a compiled form. A first pass records
 * the globals and where each function starts; then main is called, and statements and expressions
 * are read token by token while they run. Loops and calls work by moving the scanner's position,
 * so the position and the current token are state shared by nearly every method here. Expression
 * levels start on their first token and end on the one after the operand, which evalExp puts back
 * for its caller. Errors go to the scanner, and callers test running() before they act on a
 * result.
 */
#include "logic/interpreter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace arvel::logic {

namespace {

// The id is cast to Builtin by findBuiltin, so these numbers must stay in step with that enum.
struct BuiltinName {
    const char* name;
    uint8_t id;
};

// Names are matched in lower case. The module's own calls are known here only
// to be refused: the simulator cannot carry them out.
constexpr BuiltinName kBuiltinNames[] = {
    {"sms", 0}, {"geti", 1}, {"getai", 2}, {"gett", 3}, {"geto", 4}, {"seto", 5}, {"gbenv", 6},
    {"tond", 7}, {"tofd", 8}, {"pons", 9}, {"mtod", 10}, {"blnk", 11}, {"tonr", 12}, {"wait", 13},
    {"geth", 14}, {"push", 14}, {"arm", 14}, {"disarm", 14}, {"armf", 14}, {"armn", 14}, {"print", 14},
};
constexpr size_t kBuiltinCount = sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]);

// Keys of the names looked up by the interpreter itself, computed once so that lookups compare
// integers. Index 0 of l and m belongs to "l1" and "m1".
struct BuiltinKeys {
    std::array<uint64_t, kBuiltinCount> keys{};
    uint64_t main = 0;
    std::array<uint64_t, kLValues> l{};
    std::array<uint64_t, kMarkers> m{};
    BuiltinKeys()
    {
        for (size_t i = 0; i < kBuiltinCount; ++i)
            keys[i] = nameKey(kBuiltinNames[i].name);
        main = nameKey("main");
        for (int i = 0; i < kLValues; ++i)
            l[static_cast<size_t>(i)] = nameKey("l" + std::to_string(i + 1));
        for (int i = 0; i < kMarkers; ++i)
            m[static_cast<size_t>(i)] = nameKey("m" + std::to_string(i + 1));
    }
};
const BuiltinKeys& builtinKeys()
{
    static const BuiltinKeys k;
    return k;
}

// Signed overflow is undefined in C++, so the sums are done unsigned and wrap: 2147483647 + 1
// gives -2147483648.
inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Keeps the recursion of nested blocks and expressions within a fixed depth.
struct NestingGuard {
    // The destructor lowers the depth on every way out, including the return that follows a
    // refused level.
    int& depth;
    explicit NestingGuard(int& d) : depth(d) { ++depth; }
    ~NestingGuard() { --depth; }
};

} // namespace

Interpreter::Interpreter(SimulatorState& sim, StepControl& steps, const Clock& clock)
    : sim_(sim), steps_ctl_(steps), clock_(clock)
{
    for (auto& t : timr_.timers)
        t.mode = 5;
}

// ---------------------------------------------------------------- run

RunResult Interpreter::run(std::string_view script)
{
    // Text beyond kScriptMax is dropped, and strlen below also ends the script at its first zero
    // byte.
    const size_t len = std::min(script.size(), static_cast<size_t>(kScriptMax));
    std::memcpy(text_.data(), script.data(), len);
    text_[len] = '\0';
    sc_.reset(text_.data(), std::strlen(text_.data()));

    // Resetting the counts is enough to empty the tables, since lookups never go past them.
    globalCount_ = 0;
    functionCount_ = 0;
    localCount_ = 0;
    callDepth_ = 0;
    // The return-value register is not cleared: a function that ends without
    // "return" gives the last value returned, also by an earlier run.
    nesting_ = 0;
    halted_ = false;
    statements_ = 0;
    steps_ = 0;

    prescan();
    if (running()) {
        const int main = findFunction(builtinKeys().main);
        if (main < 0) {
            sc_.report(ErrFunctionUndefined, 0);
        } else {
            // The recorded position lies just after "(", so one back puts the scanner on the "("
            // that callFunction expects. The same parentheses are thus read first as arguments and
            // then as parameters, so main has to be written with empty ones.
            sc_.setPos(functions_[static_cast<size_t>(main)].pos - 1);
            callFunction(main);
        }
    }

    RunResult r;
    r.steps = steps_;
    r.statements = statements_;
    // The order decides which cause is named: an error comes before a requested stop, and a stop
    // before a used-up budget.
    if (sc_.failed()) {
        r.end = RunResult::End::Error;
        r.errorIndex = sc_.error();
        r.errorLine = sc_.lineOf(sc_.errorPos());
        // The token found where the check failed, for the message.
        Scanner probe;
        // A scanner of its own reads the token again, so the error and position held by sc_ stay
        // as they are.
        probe.reset(text_.data(), sc_.length());
        probe.setPos(sc_.errorPos());
        probe.scan();
        r.errorToken = probe.failed() ? std::string(1, text_[sc_.errorPos()]) : std::string(probe.token().view());
        // Operator tokens hold a code instead of printable characters, so the code picks the
        // spelling: 5 becomes "==".
        if (!r.errorToken.empty() && static_cast<unsigned char>(r.errorToken[0]) <= OpOr &&
            probe.token().kind == TokenKind::Delimiter) {
            static const char* const ops[] = {"", "<", "<=", ">", ">=", "==", "!=", "&&", "||"};
            r.errorToken = ops[static_cast<unsigned char>(r.errorToken[0])];
        }
    } else if (stop_.load(std::memory_order_relaxed)) {
        r.end = RunResult::End::Stopped;
    } else if (halted_) {
        r.end = RunResult::End::BudgetUsedUp;
    }
    return r;
}

bool Interpreter::stepCheck()
{
    if (!running())
        return false;
    // A refused step is not counted, so steps_ holds the steps that were let through. running() is
    // asked again afterwards because a stop may arrive during the step.
    if (!steps_ctl_.step(*this)) {
        halted_ = true;
        return false;
    }
    ++steps_;
    return running();
}

// ---------------------------------------------------------------- helpers

bool Interpreter::expect(char c, int error)
{
    scan();
    if (tok().is(c))
        return true;
    sc_.report(error);
    return false;
}

// The end of a built-in's argument list: ")" and the ";" that follows, put back.
bool Interpreter::finishCall()
{
    if (!expect(')', ErrParenthesesExpected))
        return false;
    if (!expect(';', ErrSemicolonExpected))
        return false;
    // The caller scans the ";" again as the token that ends the expression. A built-in therefore
    // has to come last in its statement: "x = geti(1);" passes, while "x = geti(1) + 1;" is an
    // error.
    sc_.putBack();
    return true;
}

Interpreter::Builtin Interpreter::findBuiltin(uint64_t key) const
{
    if (key == 0)
        return Builtin::None;
    const auto& keys = builtinKeys().keys;
    for (size_t i = 0; i < kBuiltinCount; ++i)
        if (keys[i] == key)
            return static_cast<Builtin>(kBuiltinNames[i].id);
    return Builtin::None;
}

int Interpreter::findFunction(uint64_t key) const
{
    if (key == 0)
        return -1;
    // With two functions of the same name, the first one in the text is found.
    for (int i = 0; i < functionCount_; ++i)
        if (functions_[static_cast<size_t>(i)].key == key)
            return i;
    return -1;
}

Interpreter::Variable* Interpreter::findVariable(uint64_t key)
{
    // Key 0 marks an argument that has no parameter name yet, so it must not match anything.
    if (key == 0)
        return nullptr;
    // The search covers the locals of the current call, newest first, and then the globals. A
    // local hides a global of the same name, and the caller's locals cannot be reached.
    const int base = callDepth_ > 0 ? calls_[static_cast<size_t>(callDepth_ - 1)] : 0;
    for (int i = localCount_ - 1; i >= base; --i)
        if (locals_[static_cast<size_t>(i)].key == key)
            return &locals_[static_cast<size_t>(i)];
    for (int i = 0; i < globalCount_; ++i)
        if (globals_[static_cast<size_t>(i)].key == key)
            return &globals_[static_cast<size_t>(i)];
    return nullptr;
}

const Interpreter::Variable* Interpreter::findGlobal(uint64_t key) const
{
    if (key == 0)
        return nullptr;
    for (int i = 0; i < globalCount_; ++i)
        if (globals_[static_cast<size_t>(i)].key == key)
            return &globals_[static_cast<size_t>(i)];
    return nullptr;
}

std::optional<int32_t> Interpreter::globalValue(std::string_view name) const
{
    // Keys are built from lower-case names, so the name is lowered first.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (const Variable* v = findGlobal(nameKey(lower)))
        return v->value;
    return std::nullopt;
}

void Interpreter::publishDisplay()
{
    // Names not declared as globals stay empty, which the display can tell from 0. A local called
    // "l1" does not count.
    std::array<std::optional<int32_t>, kLValues> l{};
    std::array<std::optional<bool>, kMarkers> m{};
    const auto& k = builtinKeys();
    for (size_t i = 0; i < l.size(); ++i)
        if (const Variable* v = findGlobal(k.l[i]))
            l[i] = v->value;
    for (size_t i = 0; i < m.size(); ++i)
        if (const Variable* v = findGlobal(k.m[i]))
            m[i] = v->value != 0;
    sim_.setDisplay(l, m);
}

// ---------------------------------------------------------------- prescan

void Interpreter::prescan()
{
    // Only the top level is examined: an opening brace sets depth, and the next turn skips the
    // whole body. The position is restored at the end, whether or not an error was found.
    const size_t start = sc_.pos();
    int depth = 0;
    while (running()) {
        if (depth > 0) {
            skipToClosingBrace(depth);
            depth = 0;
        }
        if (!running())
            break;
        scan();
        const Token& t = tok();
        if (t.kind == TokenKind::Finished)
            break;
        if (t.isKeyword(KwInt) || t.isKeyword(KwChar)) {
            // declareNames reads the type word itself, so it is put back.
            sc_.putBack();
            declareGlobals();
        } else if (t.kind == TokenKind::Identifier) {
            // These values are copied because the next scan replaces the current token.
            const uint64_t key = t.key;
            const size_t nameAt = sc_.tokenStart();
            const bool tooLong = t.len > kNameMax;
            scan();
            if (tok().is('(')) {
                if (tooLong) {
                    sc_.report(ErrNameTooLong, nameAt);
                    break;
                }
                if (functionCount_ >= kMaxFunctions) {
                    sc_.report(ErrTooManyFunctions, nameAt);
                    break;
                }
                // In a script starting with "main(" the stored position is 5, the character after
                // the parenthesis.
                functions_[static_cast<size_t>(functionCount_++)] = Function{key, sc_.pos()};
                // The parameter list is passed over here; otherwise its "int" would be taken for a
                // global declaration.
                while (!tok().is(')') && tok().kind != TokenKind::Finished)
                    scan();
            } else {
                sc_.putBack();
            }
        } else if (t.kind == TokenKind::Block && t.text[0] == '{') {
            depth = 1;
        }
    }
    sc_.setPos(start);
}

void Interpreter::declareGlobals()
{
    declareNames(globals_.data(), globalCount_, kMaxGlobals, ErrTooManyGlobals, true);
}

void Interpreter::declareLocals()
{
    declareNames(locals_.data(), localCount_, kMaxLocals, ErrTooManyLocals, false);
}

// "int a, b, c;": each name goes into `table` with the value 0; globals may be
// bound to an environment flag.
void Interpreter::declareNames(Variable* table, int& count, int capacity, int tooManyError, bool global)
{
    scan();  // "int" or "char"
    do {
        scan();
        if (tok().kind != TokenKind::Identifier) {
            sc_.report(ErrSyntax);
            return;
        }
        if (tok().len > kNameMax) {
            sc_.report(ErrNameTooLong);
            return;
        }
        if (count >= capacity) {
            sc_.report(tooManyError);
            return;
        }
        // An env of -1 means no flag is bound. Repeated names are not refused: the first global
        // but the newest local is found. Locals are released when the call ends, not the block, so
        // a declaration in a loop body takes a new slot, starting at 0, on each turn.
        table[count++] = Variable{tok().key, 0, global ? static_cast<int8_t>(envFlagIndex(tok().view())) : int8_t(-1)};
        scan();
    } while (tok().is(','));
    if (!tok().is(';'))
        sc_.report(ErrSemicolonExpected);
}

// ---------------------------------------------------------------- statements

bool Interpreter::executeBlock(bool stepMode)
{
    // Runs one statement, or a whole block if the first token is "{". The result is true when it
    // stopped at "return" or "end", and false otherwise. Step checks are made when stepMode is
    // set, which callFunction does for a function's body.
    NestingGuard guard(nesting_);
    if (nesting_ > kMaxNesting) {
        sc_.report(ErrNestingTooDeep);
        return false;
    }
    bool block = false;
    do {
        scan();
        const Token& t = tok();
        switch (t.kind) {
        case TokenKind::Identifier: {
            ++statements_;
            // evalExp scans its own first token, so the name is put back.
            sc_.putBack();
            int32_t v = 0;
            evalExp(v);
            if (running() && !tok().is(';'))
                sc_.report(ErrSemicolonExpected);
            break;
        }
        case TokenKind::Block:
            if (t.text[0] == '{')
                block = true;
            else
                return false;
            break;
        case TokenKind::Keyword:
            ++statements_;
            switch (t.code) {
            case KwInt:
            case KwChar:
                sc_.putBack();
                declareLocals();
                break;
            case KwReturn: {
                int32_t v = 0;
                evalExp(v);
                if (running())
                    returnValue_ = v;
                // Nested blocks unwind through their braces. In "if (x) { return 1; } y = 2;" the
                // inner block stops after the 1; the enclosing block then reads the ";" and the
                // inner "}", which ends it too, so y is not set.
                return true;
            }
            case KwIf:
                execIf();
                break;
            case KwElse:
                // An "else" reaches this point after its "if" branch was taken, because execIf
                // consumes it itself in the other case. The branch is therefore skipped.
                skipBlock();
                break;
            case KwWhile:
                execWhile();
                break;
            case KwDo:
                execDo();
                break;
            case KwFor:
                execFor();
                break;
            case KwEnd:
                return true;
            default:
                break;
            }
            break;
        default:
            break;  // ";", numbers and stray delimiters are passed over
        }
    } while (block && continueBlock(stepMode));
    return false;
}

bool Interpreter::continueBlock(bool stepMode)
{
    if (tok().kind == TokenKind::Finished || !running())
        return false;
    // Counting covers all nesting levels, and the test falls between two statements of a block:
    // with a limit of 1000 the run halts once 1000 have been counted.
    if (statementLimit_ != 0 && statements_ >= statementLimit_) {
        halted_ = true;
        return false;
    }
    return !stepMode || stepCheck();
}

void Interpreter::execIf()
{
    int32_t cond = 0;
    evalExp(cond);
    if (!running())
        return;
    if (cond) {
        executeBlock(false);
        return;
    }
    // The untaken branch has to be in braces, as skipBlock accepts nothing else. One token is then
    // read ahead, and put back unless it is "else".
    skipBlock();
    if (!running())
        return;
    scan();
    if (tok().isKeyword(KwElse))
        executeBlock(false);
    else
        sc_.putBack();
}

void Interpreter::execWhile()
{
    // The current token is still "while", so this is where the keyword starts. Directly in a
    // function body, "while (i < 3)" with i going up from 0 is read four times and so makes four
    // step checks.
    const size_t top = sc_.tokenStart();
    int32_t cond = 0;
    evalExp(cond);
    if (!running())
        return;
    if (cond) {
        executeBlock(false);
        // The enclosing block reads the loop again: one turn per statement.
        if (running())
            sc_.setPos(top);
    } else {
        skipBlock();
    }
}

void Interpreter::execDo()
{
    const size_t top = sc_.tokenStart();
    // A body left at "return" or "end" is not followed by its "while" yet: the
    // enclosing block reads on from there, as after any nested block.
    if (executeBlock(false) || !running())
        return;
    scan();
    if (!tok().isKeyword(KwWhile)) {
        sc_.report(ErrWhileExpected);
        return;
    }
    int32_t cond = 0;
    evalExp(cond);
    if (running() && cond)
        sc_.setPos(top);
}

void Interpreter::execFor()
{
    if (!expect('(', ErrParenthesesExpected))
        return;
    int32_t v = 0;
    evalExp(v);
    if (!running() || !expect(';', ErrSemicolonExpected))
        return;
    // The text has the order condition, increment, body, but the increment runs after the body, so
    // both positions are kept and jumped to. An empty condition evaluates to 0, so "for (;;)"
    // makes no turn.
    const size_t condPos = sc_.pos();
    for (;;) {
        sc_.setPos(condPos);
        int32_t cond = 0;
        evalExp(cond);
        if (!running() || !expect(';', ErrSemicolonExpected))
            return;
        const size_t incPos = sc_.pos();
        // The depth starts at 1 for the loop's own "(". In "i = f(2))" it goes to 2, back to 1,
        // and reaches 0 at the last parenthesis, just before the body.
        int depth = 1;
        while (depth > 0) {
            scan();
            if (tok().kind == TokenKind::Finished) {
                sc_.report(ErrParenthesesExpected);
                return;
            }
            if (tok().is('('))
                ++depth;
            else if (tok().is(')'))
                --depth;
        }
        if (!cond) {
            skipBlock();
            return;
        }
        executeBlock(false);
        // The loop turns inside this method, without going through the enclosing block, so it
        // makes no step check of its own and must count and test the limit itself.
        ++statements_;
        if (!running())
            return;
        if (statementLimit_ != 0 && statements_ >= statementLimit_) {
            halted_ = true;
            return;
        }
        sc_.setPos(incPos);
        evalExp(v);
        if (!running())
            return;
    }
}

void Interpreter::skipBlock()
{
    scan();
    if (!(tok().kind == TokenKind::Block && tok().text[0] == '{')) {
        sc_.report(ErrSyntax);
        return;
    }
    skipToClosingBrace(1);
}

// Reads on until `depth` open braces are closed; the end of the text first is an error.
void Interpreter::skipToClosingBrace(int depth)
{
    while (depth > 0) {
        scan();
        if (tok().kind == TokenKind::Finished) {
            sc_.report(ErrUnbalancedBraces);
            return;
        }
        if (tok().kind == TokenKind::Block)
            depth += tok().text[0] == '{' ? 1 : -1;
    }
}

void Interpreter::callFunction(int index)
{
    // Everything above this mark belongs to the call and is dropped when it returns. Arguments are
    // evaluated before the new call is entered, so their names still refer to the caller's
    // variables.
    const int base = localCount_;
    if (!expect('(', ErrParenthesesExpected))
        return;
    int32_t args[kMaxArguments] = {};
    int count = 0;
    // The loop body runs at least once, and an empty expression gives 0, so "f()" passes one
    // argument with the value 0.
    do {
        int32_t v = 0;
        evalExp(v);
        if (!running())
            return;
        if (count == kMaxArguments) {
            sc_.report(ErrTooManyArguments);
            return;
        }
        args[count++] = v;
        scan();
    } while (tok().is(','));
    if (!tok().is(')')) {
        sc_.report(ErrParenthesesExpected);
        return;
    }
    if (localCount_ + count > kMaxLocals) {
        sc_.report(ErrTooManyLocals);
        return;
    }
    // Arguments go on the local stack in reverse order: the first one on top.
    for (int i = count - 1; i >= 0; --i)
        locals_[static_cast<size_t>(localCount_++)] = Variable{0, args[i], -1};
    if (callDepth_ >= kMaxCalls) {
        sc_.report(ErrNestedCalls);
        localCount_ = base;
        return;
    }
    // From here on findVariable sees only records from base upward as locals.
    calls_[static_cast<size_t>(callDepth_++)] = base;

    const size_t back = sc_.pos();
    sc_.setPos(functions_[static_cast<size_t>(index)].pos);
    // Parameters take their names from the top down. For f(7, 8) with base 3, slot 3 holds 8 and
    // slot 4 holds 7; the first parameter names slot 4 and so gets 7.
    int slot = localCount_ - 1;
    do {
        scan();
        if (tok().is(')'))
            break;
        if (!(tok().isKeyword(KwInt) || tok().isKeyword(KwChar))) {
            sc_.report(ErrTypeExpected);
            break;
        }
        scan();
        if (tok().kind != TokenKind::Identifier) {
            sc_.report(ErrSyntax);
            break;
        }
        if (tok().len > kNameMax) {
            sc_.report(ErrNameTooLong);
            break;
        }
        if (slot < base) {
            // More parameters than arguments: there is no record to name.
            sc_.report(ErrArgumentMissing);
            break;
        }
        locals_[static_cast<size_t>(slot--)].key = tok().key;
        scan();
    } while (tok().is(','));
    if (running() && !tok().is(')'))
        sc_.report(ErrParenthesesExpected);
    // The scanner stands just behind the parameter list, so the next block is the function's body.
    if (running())
        executeBlock(true);

    // Reading goes on after the caller's ")", wherever the body stopped.
    sc_.setPos(back);
    if (callDepth_ == 0) {
        sc_.report(ErrReturnWithoutCall);
        return;
    }
    localCount_ = calls_[static_cast<size_t>(--callDepth_)];
}

// ---------------------------------------------------------------- expressions

void Interpreter::evalExp(int32_t& v)
{
    // Reads from the next token onward. On return the token behind the expression is current and
    // will also be scanned again, so callers may either test it or scan for it. Nothing before a
    // ";" counts as 0.
    v = 0;
    scan();
    const Token& t = tok();
    if (t.kind == TokenKind::Finished || (t.kind == TokenKind::Delimiter && t.len == 0)) {
        sc_.report(ErrNoExpression);
        return;
    }
    if (!t.is(';'))
        exp0(v);
    sc_.putBack();
}

void Interpreter::exp0(int32_t& v)
{
    if (tok().kind == TokenKind::Identifier) {
        if (Variable* target = findVariable(tok().key)) {
            // One token of lookahead tells an assignment from a use. Putting it back moves only
            // the position, so the name and its start are restored by hand.
            const Token saved = tok();
            const size_t savedStart = sc_.tokenStart();
            scan();
            if (tok().is('=')) {
                NestingGuard guard(nesting_);
                if (nesting_ > kMaxNesting) {
                    sc_.report(ErrNestingTooDeep);
                    return;
                }
                scan();
                // The recursion makes assignment group from the right: "a = b = 3" sets b first
                // and then a. After an error the target keeps its old value.
                exp0(v);
                if (running())
                    target->value = v;
                return;
            }
            sc_.putBack();
            sc_.token() = saved;
            sc_.setTokenStart(savedStart);
        }
    }
    exp1(v);
}

void Interpreter::exp1(int32_t& v)
{
    exp2(v);
    // "&&" and "||" share one level and group from the left, so "1 || 0 && 0" is 0, where C gives
    // 1. The right side is evaluated even when the left one decides, so calls in it still take
    // effect.
    while (tok().isOp(OpAnd) || tok().isOp(OpOr)) {
        const bool isAnd = tok().code == OpAnd;
        scan();
        int32_t r = 0;
        exp2(r);
        v = isAnd ? (v && r) : (v || r);
    }
}

void Interpreter::exp2(int32_t& v)
{
    exp3(v);
    // These three also share one level: "1 | 2 & 2" is (1 | 2) & 2, which is 2.
    while (tok().is('&') || tok().is('|') || tok().is('^')) {
        const char op = tok().text[0];
        scan();
        int32_t r = 0;
        exp3(r);
        v = op == '&' ? (v & r) : op == '|' ? (v | r) : (v ^ r);
    }
}

void Interpreter::exp3(int32_t& v)
{
    exp4(v);
    for (;;) {
        const Token& t = tok();
        // The range test needs the comparison codes from OpLt to OpNe to stay consecutive. A chain
        // compares the previous 0 or 1, so "3 > 2 > 1" is 0.
        if (t.kind != TokenKind::Delimiter || t.code < OpLt || t.code > OpNe)
            break;
        const uint8_t op = t.code;
        scan();
        int32_t r = 0;
        exp4(r);
        switch (op) {
        case OpLt: v = v < r; break;
        case OpLe: v = v <= r; break;
        case OpGt: v = v > r; break;
        case OpGe: v = v >= r; break;
        case OpEq: v = v == r; break;
        default: v = v != r; break;
        }
    }
}

void Interpreter::exp4(int32_t& v)
{
    exp5(v);
    while (tok().is('+') || tok().is('-')) {
        const char op = tok().text[0];
        scan();
        int32_t r = 0;
        exp5(r);
        v = op == '+' ? wrapAdd(v, r) : wrapSub(v, r);
    }
}

void Interpreter::exp5(int32_t& v)
{
    exp6(v);
    while (tok().is('*') || tok().is('/') || tok().is('%')) {
        const char op = tok().text[0];
        scan();
        int32_t r = 0;
        exp6(r);
        if (op == '*') {
            v = wrapMul(v, r);
        } else if (r == 0) {
            // After an earlier error the divisor may be 0 just because it was not read; the first
            // error must stay the reported one.
            if (running())
                sc_.report(ErrDivisionByZero);
            v = 0;
        } else if (v == INT32_MIN && r == -1) {
            // This quotient does not fit in 32 bits and would be undefined in C++, so it wraps to
            // INT32_MIN with a remainder of 0.
            v = op == '/' ? INT32_MIN : 0;
        } else {
            v = op == '/' ? v / r : v % r;
        }
    }
}

void Interpreter::exp6(int32_t& v)
{
    // At most one sign is taken here, so a second one needs parentheses, as in -(-5).
    char op = 0;
    const Token& t = tok();
    if (t.is('+') || t.is('-') || t.is('!') || t.is('~')) {
        op = t.text[0];
        scan();
    }
    exp7(v);
    switch (op) {
    case '-': v = wrapSub(0, v); break;
    case '!': v = !v; break;
    case '~': v = ~v; break;
    default: break;
    }
}

void Interpreter::exp7(int32_t& v)
{
    if (tok().is('(')) {
        NestingGuard guard(nesting_);
        if (nesting_ > kMaxNesting) {
            sc_.report(ErrNestingTooDeep);
            return;
        }
        scan();
        // Parentheses start again at the assignment level, so "(a = 2) + 1" is allowed and gives
        // 3.
        exp0(v);
        if (!tok().is(')')) {
            sc_.report(ErrParenthesesExpected);
            return;
        }
        scan();
    } else {
        atom(v);
    }
}

void Interpreter::atom(int32_t& v)
{
    v = 0;
    const Token& t = tok();
    switch (t.kind) {
    case TokenKind::Identifier: {
        // Built-ins are tried first, then functions, then variables, so a function hides a
        // variable of the same name when it is read.
        const Builtin b = findBuiltin(t.key);
        if (b != Builtin::None) {
            v = callBuiltin(b);
        } else if (const int f = findFunction(t.key); f >= 0) {
            callFunction(f);
            v = returnValue_;
        } else if (const Variable* var = findVariable(t.key)) {
            v = var->value;
        } else {
            sc_.report(ErrNotVariable);
            return;
        }
        scan();
        return;
    }
    case TokenKind::Number:
        v = t.number;
        scan();
        return;
    case TokenKind::Delimiter:
        if (t.is('\'')) {
            // The character is read raw from the text: 'A' gives 65, and the unsigned cast keeps
            // bytes above 127 positive. There are no escapes; the closing quote must follow at
            // once.
            const char c = sc_.peek();
            if (c == '\0' || sc_.peek(1) != '\'') {
                sc_.report(ErrClosingQuoteExpected);
                return;
            }
            v = static_cast<unsigned char>(c);
            sc_.setPos(sc_.pos() + 2);
            scan();
            return;
        }
        if (t.is(')'))
            return;  // an empty expression
        sc_.report(t.len == 0 ? ErrNoExpression : ErrSyntax);
        return;
    case TokenKind::Finished:
        sc_.report(ErrNoExpression);
        return;
    default:
        sc_.report(ErrSyntax);
        return;
    }
}

// ---------------------------------------------------------------- built-ins

int32_t Interpreter::callBuiltin(Builtin b)
{
    // Each built-in reads its own argument list. If that fails, the error is reported and the
    // value is 0.
    switch (b) {
    case Builtin::Sms:
        return builtinSms();
    case Builtin::Geti: {
        int32_t n = 0;
        return oneArgument(n) ? sim_.input(n) : 0;
    }
    case Builtin::Getai: {
        int32_t n = 0;
        // Any number other than 1 or 2 gives 0 without an error; row 3 is what gett reads,
        // whatever its argument.
        return oneArgument(n) && (n == 1 || n == 2) ? sim_.analog(n) : 0;
    }
    case Builtin::Gett: {
        int32_t n = 0;
        return oneArgument(n) ? sim_.analog(3) : 0;
    }
    case Builtin::Geto: {
        int32_t n = 0;
        return oneArgument(n) ? sim_.readOutputBox(n) : 0;
    }
    case Builtin::Seto:
        return builtinSeto();
    case Builtin::Gbenv:
        return builtinGbenv();
    case Builtin::Tond: return builtinTimer(TimerKind::Tond);
    case Builtin::Tofd: return builtinTimer(TimerKind::Tofd);
    case Builtin::Pons: return builtinTimer(TimerKind::Pons);
    case Builtin::Mtod: return builtinTimer(TimerKind::Mtod);
    case Builtin::Blnk: return builtinTimer(TimerKind::Blnk);
    case Builtin::Tonr: return builtinTimer(TimerKind::Tonr);
    case Builtin::Wait:
        return builtinWait();
    case Builtin::ModuleOnly:
    case Builtin::None:
        break;
    }
    sc_.report(ErrNotVariable);
    return 0;
}

bool Interpreter::oneArgument(int32_t& n)
{
    if (!expect('(', ErrParenthesesExpected))
        return false;
    evalExp(n);
    // True means that the complete "(n);" was read, so callers have no effect on a malformed call.
    return running() && finishCall();
}

int32_t Interpreter::builtinSms()
{
    if (!expect('(', ErrParenthesesExpected))
        return 0;
    scan();
    // Two forms are accepted: sms("T=", 5) gives "T=5", and sms(5) gives "5". The message is
    // stored after the closing ")" and ";" have been checked.
    std::string line;
    if (tok().kind == TokenKind::String) {
        line.assign(tok().text, tok().len);
        scan();
        if (tok().is(',')) {
            int32_t v = 0;
            evalExp(v);
            if (!running())
                return 0;
            line += std::to_string(v);
            scan();
        }
    } else {
        sc_.putBack();
        int32_t v = 0;
        evalExp(v);
        if (!running())
            return 0;
        line = std::to_string(v);
        scan();
    }
    if (!tok().is(')')) {
        sc_.report(ErrParenthesesExpected);
        return 0;
    }
    if (!expect(';', ErrSemicolonExpected))
        return 0;
    sc_.putBack();
    sim_.setSms(std::move(line));
    return 0;
}

int32_t Interpreter::builtinTimer(TimerKind kind)
{
    if (!expect('(', ErrParenthesesExpected))
        return 0;
    int32_t a[4] = {};
    for (int i = 0; i < 4; ++i) {
        evalExp(a[i]);
        if (!running())
            return 0;
        // The first three arguments are each followed by a comma; the fourth is followed by the
        // ")" that finishCall checks.
        if (i < 3 && !expect(',', ErrQuoteExpected))
            return 0;
    }
    if (!finishCall())
        return 0;
    return sim_.runTimer(kind, a[0], a[1], a[2], a[3], secondOfDay(clock_.now()));
}

int32_t Interpreter::builtinSeto()
{
    if (!expect('(', ErrParenthesesExpected))
        return 0;
    int32_t n = 0, value = 0;
    evalExp(n);
    if (!running() || !expect(',', ErrQuoteExpected))
        return 0;
    evalExp(value);
    if (!running() || !finishCall())
        return 0;
    // Both arguments and the end of the call are checked before the output changes.
    sim_.setOutput(n, value);
    return 0;
}

int32_t Interpreter::builtinGbenv()
{
    if (!expect('(', ErrParenthesesExpected) || !finishCall())
        return 0;
    const LocalDateTime now = clock_.now();
    std::array<uint8_t, 4> calendar{};
    for (size_t i = 0; i < calendar.size(); ++i)
        calendar[i] = calendarTimerState(timr_.timers[i], now);
    const auto flags = sim_.refreshFlags(calendar);
    // Globals named after a flag are updated here and nowhere else, so until gbenv runs they hold
    // 0 or what the script assigned. A value the script gave them is overwritten.
    for (int i = 0; i < globalCount_; ++i) {
        Variable& g = globals_[static_cast<size_t>(i)];
        if (g.env >= 0 && g.env < kEnvFlags)
            g.value = flags[static_cast<size_t>(g.env)];
    }
    return 0;
}

int32_t Interpreter::builtinWait()
{
    int32_t n = 0;
    if (!oneArgument(n))
        return 0;
    // The wait is split into ten equal parts with a step check after each, so it can end early and
    // uses ten steps of the budget. Integer division drops the rest: 25 gives ten pauses of 2, and
    // anything below 10 gives pauses of 0.
    const int slice = n > 0 ? n / 10 : 0;
    for (int i = 0; i < 10; ++i) {
        steps_ctl_.pause(slice, stop_);
        if (!stepCheck())
            break;
    }
    return 0;
}

} // namespace arvel::logic
