#include "komunikacja.h"

#include <algorithm>

namespace arvel {

// ---------------------------------------------------------------------------
// Command queue

bool Komunikacja::queueCommand(int code, int arg)
{
    {
        std::lock_guard<std::mutex> g(queueMutex_);
        if (code == CMD_STATUS &&
            std::any_of(queue_.begin(), queue_.end(), [](const auto& e) { return e.first == CMD_STATUS; }))
            return true;
        if (queue_.size() < static_cast<size_t>(kQueueCapacity)) {
            queue_.emplace_back(code, arg);
            queueLength_ = static_cast<int>(queue_.size());
            return true;
        }
    }
    // Told outside the lock: the observer may hand the message to another thread. A status
    // request that finds no room is not missed: the next command queues it again.
    if (code != CMD_STATUS) {
        say("IDS_QUEUE_FULL");
        observer_.beep(Beep::Error);
    }
    return false;
}

int Komunikacja::takeCommand(int& arg)
{
    std::lock_guard<std::mutex> g(queueMutex_);
    if (queue_.empty()) {
        arg = 0;
        return 0;
    }
    const auto [code, a] = queue_.front();
    queue_.pop_front();
    queueLength_ = static_cast<int>(queue_.size());
    arg = a;
    return code;
}

void Komunikacja::clearQueue()
{
    std::lock_guard<std::mutex> g(queueMutex_);
    queue_.clear();
    queueLength_ = 0;
}

int Komunikacja::queueLength() const
{
    return queueLength_;
}

} // namespace arvel
