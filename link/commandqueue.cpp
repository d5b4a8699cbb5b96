#include "commandqueue.h"

#include "commands.h"
#include "commobserver.h"

#include "translation/translations.h"

#include <algorithm>

namespace arvel {

bool CommandQueue::push(int code, int arg)
{
    {
        std::lock_guard<std::mutex> g(m_);
        if (code == CMD_STATUS &&
            std::any_of(queue_.begin(), queue_.end(), [](const auto& e) { return e.first == CMD_STATUS; }))
            return true;
        if (queue_.size() < static_cast<size_t>(kCapacity)) {
            queue_.emplace_back(code, arg);
            length_ = static_cast<int>(queue_.size());
            return true;
        }
    }
    // Told outside the lock: the observer may hand the message to another thread. A status
    // request that finds no room is not missed: the next command queues it again.
    if (code != CMD_STATUS) {
        observer_.showMessage("IDS_QUEUE_FULL", tr("IDS_QUEUE_FULL"));
        observer_.beep(Beep::Error);
    }
    return false;
}

int CommandQueue::take(int& arg)
{
    std::lock_guard<std::mutex> g(m_);
    if (queue_.empty()) {
        arg = 0;
        return 0;
    }
    const auto [code, a] = queue_.front();
    queue_.pop_front();
    length_ = static_cast<int>(queue_.size());
    arg = a;
    return code;
}

bool CommandQueue::waiting(int code) const
{
    std::lock_guard<std::mutex> g(m_);
    return std::any_of(queue_.begin(), queue_.end(), [code](const auto& e) { return e.first == code; });
}

void CommandQueue::clear()
{
    std::lock_guard<std::mutex> g(m_);
    queue_.clear();
    length_ = 0;
}

} // namespace arvel
