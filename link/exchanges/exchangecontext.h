// What the communication thread shares with the exchanges it runs: the link and its
// buffers, the configuration, the observer, the command queue, and the thread's own
// pauses (cut short by a stop request), messages and count of communication errors.
// One per thread: nothing of it is shared with another link.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace arvel {

class CommObserver;
class CommandQueue;
class Configuration;
class Link;
struct LinkBuffers;

struct ExchangeContext {
    ExchangeContext(Link& link, CommObserver& observer, Configuration& config, LinkBuffers& buffers,
                    CommandQueue& queue, const std::atomic<bool>& stop)
        : link(link), observer(observer), config(config), buffers(buffers), queue(queue), stop_(stop)
    {
    }

    Link& link;
    CommObserver& observer;
    Configuration& config;
    LinkBuffers& buffers;
    CommandQueue& queue;

    // Failures since the last command frame that went out: frames not sent, status
    // answers that did not come.
    int errorCount = 0;
    // Builds and sends the frame of a command as the thread does (a frame that does not go
    // out counts as an error): the code of the frame that went, or 0. Set by the thread.
    std::function<int(int code, int arg)> sendCommand;

    // The message of a table text, and one whose text is made already.
    void say(const std::string& id);
    void sayText(const std::string& id, const std::string& text);
    // Pauses `ms` of the link's clock; a stop request ends the pause at once.
    void sleep(int ms);
    bool stopRequested() const { return stop_; }
    // The end of an exchange that made the user interface busy: progress bar off, normal
    // cursor, activity bar idle.
    void done();
    // Waits `seconds` for the module's acknowledgement: 1 says `okId` with the information
    // beep; anything else says `failId` (when given) and, when asked, gives the error beep.
    void ackOutcome(int seconds, const char* okId, const char* failId, bool errorBeepOnFail);

private:
    const std::atomic<bool>& stop_;
};

} // namespace arvel
