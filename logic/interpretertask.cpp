/*
 * Runs a script on a worker thread of its own. Starting first joins the previous run's threads,
 * then builds a fresh interpreter that inherits the old return register; the worker, with a ticker
 * thread beside it if a sleeper was given, publishes the final display and stores the result.
 * Stopping and waiting both end in the same join.
 */
#include "logic/interpretertask.h"

namespace arvel::logic {

InterpreterTask::InterpreterTask(SimulatorState& sim, const Clock& clock, StepControl& steps)
    : sim_(sim), clock_(clock), steps_(steps)
{
}

InterpreterTask::~InterpreterTask() { stop(); }

bool InterpreterTask::start(std::string_view script, const TimrStruct& calendar, Finished finished,
                            uint64_t statementLimit)
{
    // A new run from the finished callback of the last one would wait for its own thread.
    if (active_.load() || std::this_thread::get_id() == thread_.get_id())
        return false;
    // The last run's threads may have ended yet still be joinable, and assigning over a joinable
    // std::thread terminates the program.
    join();
    script_.assign(script.substr(0, kScriptMax));
    if (interpreter_)
        returnRegister_ = interpreter_->returnRegister();
    interpreter_ = std::make_unique<Interpreter>(sim_, steps_, clock_);
    interpreter_->setReturnRegister(returnRegister_);
    interpreter_->setCalendarTimers(calendar);
    interpreter_->setStatementLimit(statementLimit);
    sim_.beginSimulation();
    // Set before the worker exists; otherwise a very short run could clear it first and leave the
    // task marked active.
    active_.store(true);
    tickerStop_.store(false);
    if (tickSleeper_) {
        ticker_ = std::thread([this] {
            while (!tickerStop_.load()) {
                tickSleeper_->sleepMs(100);
                if (tickerStop_.load())
                    break;
                sim_.tick();
            }
        });
    }
    thread_ = std::thread([this, finished = std::move(finished)] {
        RunResult r = interpreter_->run(script_);
        interpreter_->publishDisplay();
        sim_.refreshOutputLamps();
        tickerStop_.store(true);
        // Stored before active_ drops, so a caller that polls until false finds the result
        // complete.
        result_ = r;
        active_.store(false);
        if (finished)
            finished(r);
    });
    return true;
}

void InterpreterTask::stop()
{
    requestStop();
    join();
}

void InterpreterTask::requestStop()
{
    if (interpreter_)
        interpreter_->requestStop();
}

RunResult InterpreterTask::wait()
{
    join();
    return result_;
}

void InterpreterTask::join()
{
    if (thread_.joinable())
        thread_.join();
    tickerStop_.store(true);
    if (ticker_.joinable())
        ticker_.join();
}

} // namespace arvel::logic
