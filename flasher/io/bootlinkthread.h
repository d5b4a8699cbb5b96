// The receive thread of the bootloader link: one pass every millisecond.
#pragma once

#include "bootlink.h"

#include <atomic>
#include <thread>

namespace arvel::flash {

class SystemClock final : public Clock {
public:
    std::uint64_t nowMs() override;
    void sleepMs(unsigned ms) override;
};

class BootLinkThread {
public:
    BootLinkThread(BootLink& link, Clock& clock);
    ~BootLinkThread();

    // Starts the thread unless it runs already.
    void start();
    // Asks the thread to end. With sendArmed a frame armed but not yet written still goes
    // out (the disconnect's RunApplication); the thread is given at most 1000 ms for it.
    void stop(bool sendArmed = false);
    bool running() const { return thread_.joinable(); }

private:
    void run();

    BootLink& link_;
    Clock& clock_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> sendArmed_{false};
};

} // namespace arvel::flash
