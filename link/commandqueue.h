// The command queue between the user interface and the communication thread: up to
// ten commands (a code and its one-byte argument), first in first out, under one lock.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace arvel {

class CommObserver;

class CommandQueue {
public:
    static constexpr int kCapacity = 10;

    // `observer` hears of a command the full queue refused.
    explicit CommandQueue(CommObserver& observer) : observer_(observer) {}

    // Appends a command; false when the queue is full, which the observer is told (on
    // the thread that queued). A status request is added only when none is waiting:
    // one polls as well as many, and more would crowd the user's commands out.
    bool push(int code, int arg = 0);
    // Removes the first command and gives its code (0, with arg 0, when there is none).
    int take(int& arg);
    void clear();
    // A command of `code` is waiting.
    bool waiting(int code) const;
    // The number of commands waiting, read without the lock.
    int length() const { return length_; }

private:
    CommObserver& observer_;
    mutable std::mutex m_;
    std::deque<std::pair<int, int>> queue_;
    std::atomic<int> length_{0};
};

} // namespace arvel
