// Time behind an interface, so that time-outs, retries and pauses of the link
// can run against a fake clock in tests and against a faster clock in the
// end-to-end tests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace arvel {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds of this clock.
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int64_t ms) = 0;
    // Waits on `cv` (with `lock` held) until `pred` holds or `ms` of this clock
    // have passed. Returns pred().
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                         const std::function<bool()>& pred) = 0;
    // Real milliseconds that `ms` of this clock take (for waits inside the OS, such as poll()).
    virtual int64_t realMs(int64_t ms) { return ms; }
};

// The steady clock. A speed above 1 makes every wait and pause shorter by that
// factor (nowMs() runs faster by the same factor).
class SystemClock : public Clock {
public:
    explicit SystemClock(double speed = 1.0);
    int64_t nowMs() override;
    void sleepMs(int64_t ms) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                 const std::function<bool()>& pred) override;
    int64_t realMs(int64_t ms) override;
    double speed() const { return speed_; }

private:
    double speed_;
};

// The program's real clock.
Clock& systemClock();

// A clock that only moves when something sleeps or waits on it: a wait whose
// condition does not hold advances the time by the whole wait at once.
class FakeClock : public Clock {
public:
    int64_t nowMs() override;
    void sleepMs(int64_t ms) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                 const std::function<bool()>& pred) override;
    int64_t realMs(int64_t) override { return 0; }
    void advance(int64_t ms);
    int64_t totalSlept() const;

private:
    mutable std::mutex m_;
    int64_t now_ = 0;
    int64_t slept_ = 0;
};

} // namespace arvel
