/*
 * Runs the link on its own thread, one pass per loop with a short sleep between, until stop asks
 * it to end; time comes through Clock, so the loop does not depend on the real one.
 */
#include "bootlinkthread.h"

#include <chrono>

namespace arvel::flash {

std::uint64_t SystemClock::nowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so time limits hold.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleepMs(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

BootLinkThread::BootLinkThread(BootLink& link, Clock& clock)
    : link_(link)
    , clock_(clock)
{
}

BootLinkThread::~BootLinkThread()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    stop();
}

void BootLinkThread::start()
{
    if (thread_.joinable())
        return;
    stopRequested_ = false;
    thread_ = std::thread([this] { run(); });
}

void BootLinkThread::stop(bool sendArmed)
{
    if (!thread_.joinable())
        return;
    // Stored before the request, so the loop does not act on the stop with an older value.
    sendArmed_ = sendArmed;
    stopRequested_ = true;
    // Each pass is bounded by the transport's read time-out (100 ms), so the join
    // below follows the thread's own 1000 ms limit closely.
    thread_.join();
}

void BootLinkThread::run()
{
    bool stopping = false;
    std::uint64_t stopAt = 0;
    for (;;) {
        if (stopRequested_) {
            const std::uint64_t now = clock_.nowMs();
            if (!stopping) {
                stopping = true;
                stopAt = now + 1000;
            }
            if (!sendArmed_ || !link_.transmitPending() || now >= stopAt)
                break;
        }
        link_.pass();
        clock_.sleepMs(1);
    }
}

} // namespace arvel::flash
