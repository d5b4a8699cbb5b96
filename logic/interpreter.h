// The logic script interpreter: executes the script straight from its text
// while parsing it, with fixed tables sized for small scripts (100 globals,
// 16 functions, 10 locals, 16 nested calls). The built-ins read and write the
// simulator's state; the pace of a run is decided by a StepControl.
#pragma once

#include "model/records.h"
#include "logic/calendar.h"
#include "logic/scanner.h"
#include "logic/simstate.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arvel::logic {

class Interpreter;

// The step check between two statements of a function body, and the pauses
// of `wait`. Implementations decide the pace (sleeps and display refresh for
// the simulator, nothing but a budget for headless runs).
class StepControl {
public:
    virtual ~StepControl() = default;
    // Returns false to end the run (its budget is used up).
    virtual bool step(Interpreter& interpreter) = 0;
    // A pause of `ms` milliseconds inside `wait`; returns early once `stop` is set.
    virtual void pause(int ms, const std::atomic<bool>& stop) = 0;
};

struct RunResult {
    enum class End { Returned, Error, Stopped, BudgetUsedUp };
    End end = End::Returned;
    int errorIndex = -1;      // ScriptError when end == Error
    int errorLine = 0;        // 1-based
    std::string errorToken;   // the token at which the error was found
    uint64_t steps = 0;       // step checks made
    uint64_t statements = 0;  // statements executed in every block

    bool failed() const { return end == End::Error; }
};

class Interpreter {
public:
    static constexpr int kMaxGlobals = 100;
    static constexpr int kMaxFunctions = 16;
    static constexpr int kMaxLocals = 10;
    static constexpr int kMaxCalls = 16;
    static constexpr int kMaxArguments = 8;
    static constexpr int kMaxNesting = 256;   // blocks, parentheses and assignments inside each other

    Interpreter(SimulatorState& sim, StepControl& steps, const Clock& clock);

    // The calendar timers gbenv evaluates (all switched off until set).
    void setCalendarTimers(const TimrStruct& timr) { timr_ = timr; }
    // Ends the run after this many statements in all blocks (0: no limit), so
    // that loops nested inside loops, which make no step checks, still end.
    void setStatementLimit(uint64_t limit) { statementLimit_ = limit; }

    // Runs a script (at most 2047 characters are used; the text is copied).
    RunResult run(std::string_view script);

    // Asks a running run to end at its next statement boundary (any thread).
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>& stopFlag() const { return stop_; }

    // Display refresh: the script's globals l1..l8 and m1..m16 into the simulator state.
    void publishDisplay();
    // Value of a global of the current (or last) run.
    std::optional<int32_t> globalValue(std::string_view name) const;
    uint64_t statementsExecuted() const { return statements_; }
    // The return-value register, kept from run to run (0 at the start).
    int32_t returnRegister() const { return returnValue_; }
    void setReturnRegister(int32_t v) { returnValue_ = v; }
    uint64_t stepsMade() const { return steps_; }

private:
    struct Variable {
        uint64_t key = 0;
        int32_t value = 0;
        int8_t env = -1;
    };
    struct Function {
        uint64_t key = 0;
        size_t pos = 0;   // just after the "(" of its parameter list
    };
    enum class Builtin : uint8_t {
        Sms, Geti, Getai, Gett, Geto, Seto, Gbenv, Tond, Tofd, Pons, Mtod, Blnk, Tonr, Wait, ModuleOnly, None
    };

    bool running() const
    {
        return !sc_.failed() && !halted_ && !stop_.load(std::memory_order_relaxed);
    }
    bool stepCheck();
    bool continueBlock(bool stepMode);

    // scanning helpers
    void scan() { sc_.scan(); }
    const Token& tok() const { return sc_.token(); }
    bool expect(char c, int error);
    bool finishCall();

    // prescan and declarations
    void prescan();
    void declareGlobals();
    void declareLocals();
    void declareNames(Variable* table, int& count, int capacity, int tooManyError, bool global);

    // execution
    // Returns true when the block ended at "return" or "end" rather than at its "}".
    bool executeBlock(bool stepMode);
    void execIf();
    void execWhile();
    void execDo();
    void execFor();
    void skipBlock();
    void skipToClosingBrace(int depth);
    void callFunction(int index);

    // expressions
    void evalExp(int32_t& v);
    void exp0(int32_t& v);
    void exp1(int32_t& v);
    void exp2(int32_t& v);
    void exp3(int32_t& v);
    void exp4(int32_t& v);
    void exp5(int32_t& v);
    void exp6(int32_t& v);
    void exp7(int32_t& v);
    void atom(int32_t& v);

    // look-ups
    Builtin findBuiltin(uint64_t key) const;
    int findFunction(uint64_t key) const;
    Variable* findVariable(uint64_t key);
    const Variable* findGlobal(uint64_t key) const;

    // built-ins
    int32_t callBuiltin(Builtin b);
    bool oneArgument(int32_t& n);
    int32_t builtinSms();
    int32_t builtinTimer(TimerKind kind);
    int32_t builtinSeto();
    int32_t builtinGbenv();
    int32_t builtinWait();

    SimulatorState& sim_;
    StepControl& steps_ctl_;
    const Clock& clock_;
    TimrStruct timr_{};

    std::array<char, kScriptMax + 1> text_{};
    Scanner sc_;

    std::array<Variable, kMaxGlobals> globals_{};
    int globalCount_ = 0;
    std::array<Function, kMaxFunctions> functions_{};
    int functionCount_ = 0;
    std::array<Variable, kMaxLocals> locals_{};
    int localCount_ = 0;
    std::array<int, kMaxCalls> calls_{};
    int callDepth_ = 0;
    int32_t returnValue_ = 0;
    int nesting_ = 0;

    bool halted_ = false;    // the step control or the statement limit ended the run
    std::atomic<bool> stop_{false};
    uint64_t statementLimit_ = 0;
    uint64_t statements_ = 0;
    uint64_t steps_ = 0;
};

} // namespace arvel::logic
