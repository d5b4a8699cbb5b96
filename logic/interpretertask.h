// InterpreterTask: runs one script on a thread of its own, as the simulator
// does ("Uruchom symulację" / "Zakończ symulację"). At most one run at a time;
// the 100 ms simulation tick can run beside it on a second thread.
#pragma once

#include "logic/interpreter.h"
#include "logic/stepcontrol.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace arvel::logic {

class InterpreterTask {
public:
    using Finished = std::function<void(const RunResult&)>;

    InterpreterTask(SimulatorState& sim, const Clock& clock, StepControl& steps);
    ~InterpreterTask();
    InterpreterTask(const InterpreterTask&) = delete;
    InterpreterTask& operator=(const InterpreterTask&) = delete;

    // Runs the 100 ms tick on a thread of its own while a run is active (the
    // window uses its own timer instead).
    void enableOwnTick(Sleeper& sleeper) { tickSleeper_ = &sleeper; }

    // StartRun: copies the script (2048 bytes at most) and starts the run; the
    // timer states and the elapsed-time counter start from zero. Does nothing
    // and returns false while a run is active. `finished` is called on the
    // task's thread when the run ends.
    bool start(std::string_view script, const TimrStruct& calendar, Finished finished = {},
               uint64_t statementLimit = 0);
    // StopRun: asks the run to end at its next statement and waits for it.
    void stop();
    // Asks the run to end at its next statement without waiting (a window
    // that keeps serving its events meanwhile polls active()).
    void requestStop();
    // Waits for the run to end by itself and returns its result.
    RunResult wait();
    bool active() const { return active_.load(); }

private:
    void join();

    SimulatorState& sim_;
    const Clock& clock_;
    StepControl& steps_;
    Sleeper* tickSleeper_ = nullptr;
    std::unique_ptr<Interpreter> interpreter_;
    std::thread thread_;
    std::thread ticker_;
    std::atomic<bool> active_{false};
    std::atomic<bool> tickerStop_{false};
    RunResult result_;
    std::string script_;
    int32_t returnRegister_ = 0;  // handed from each run's interpreter to the next
};

} // namespace arvel::logic
