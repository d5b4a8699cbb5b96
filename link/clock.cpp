/*
 * Turns clock milliseconds into real waits and back, scaled by speed_ in SystemClock, while
 * FakeClock just adds to a counter under its own mutex and lets no real time pass.
 */
#include "clock.h"

#include <chrono>
#include <thread>

namespace arvel {

namespace {
using steady = std::chrono::steady_clock;
const steady::time_point kEpoch = steady::now();
} // namespace

// A speed of zero would break the divisions below, so zero and less become 1.0.
SystemClock::SystemClock(double speed) : speed_(speed > 0 ? speed : 1.0) {}

int64_t SystemClock::nowMs()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - kEpoch).count();
    return static_cast<int64_t>(static_cast<double>(us) * speed_ / 1000.0);
}

int64_t SystemClock::realMs(int64_t ms)
{
    if (ms <= 0)
        return 0;
    const auto r = static_cast<int64_t>(static_cast<double>(ms) / speed_);
    // At speed 10, 5 ms would round down to 0 and turn an OS wait into a mere poll, so 1 is the
    // least.
    return r > 0 ? r : 1;
}

void SystemClock::sleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(ms) * 1000.0 / speed_)));
}

bool SystemClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                          const std::function<bool()>& pred)
{
    const auto real = std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(ms > 0 ? ms : 0) * 1000.0 / speed_));
    return cv.wait_for(lock, real, pred);
}

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

int64_t FakeClock::nowMs()
{
    std::lock_guard<std::mutex> g(m_);
    return now_;
}

void FakeClock::sleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    std::lock_guard<std::mutex> g(m_);
    now_ += ms;
    slept_ += ms;
}

void FakeClock::advance(int64_t ms)
{
    std::lock_guard<std::mutex> g(m_);
    // Leaves slept_ alone, so waits do not count in totalSlept().
    now_ += ms;
}

int64_t FakeClock::totalSlept() const
{
    std::lock_guard<std::mutex> g(m_);
    return slept_;
}

bool FakeClock::waitFor(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t ms,
                        const std::function<bool()>& pred)
{
    if (pred())
        return true;
    // advance() has released m_ again before pred runs, so pred may read this clock without a
    // deadlock.
    if (ms > 0)
        advance(ms);
    return pred();
}

} // namespace arvel
