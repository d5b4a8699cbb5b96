/*
 * Runs one remote connection on its own thread: instruction, countdown, repeated handshakes, then
 * either the hand-over or a closing report. stop_ carries the request to end, and execute() and
 * pause() look at it between steps. On a hand-over the client's connection stays open for the
 * communication task; otherwise the thread disconnects the client before it reports finished().
 */
#include "operatorthread.h"

#include "translation/translations.h"

#include <algorithm>

namespace arvel {

OperatorThread::OperatorThread(TCPBridgeClient& client, OperatorObserver& observer, Clock& clock)
    : client_(client), observer_(observer), clock_(clock)
{
}

OperatorThread::~OperatorThread()
{
    terminate();
    join();
}

void OperatorThread::start(const OperatorParams& params)
{
    // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
    // first.
    join();
    stop_ = false;
    running_ = true;
    attemptsMade_ = 0;
    thread_ = std::thread([this, params] { execute(params); });
}

void OperatorThread::terminate()
{
    stop_ = true;
    // stop_ is already set here, so execute() sees the request as soon as the cut-off handshake
    // returns.
    if (running_)
        client_.interrupt();
}

void OperatorThread::join()
{
    // A call from the worker itself, such as out of an observer callback, would otherwise wait for
    // itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool OperatorThread::pause(int64_t ms)
{
    const int64_t end = clock_.nowMs() + ms;
    for (;;) {
        if (stop_)
            return false;
        const int64_t left = end - clock_.nowMs();
        if (left <= 0)
            return true;
        // Short naps keep terminate() prompt: a pause of 250 ms sleeps 100, 100 and 50.
        clock_.sleepMs(std::min<int64_t>(left, 100));
    }
}

void OperatorThread::addProgress(int n)
{
    if (progress_)
        *progress_ += n;
}

void OperatorThread::execute(OperatorParams p)
{
    auto say = [this](const std::string& id, const std::string& text) { observer_.showMessage(id, text); };
    // The user knows the password: the instruction shows it masked.
    say("IDS_101", tr("IDS_101") + std::string(p.userPassword.size(), '*') + " connect");
    observer_.progressOn();

    for (int i = 0; i < p.waitSeconds && !stop_; ++i) {
        addProgress(1);
        pause(1000);
    }

    bool gaveUp = false;
    bool broke = false;
    const std::string deviceType = bridgeDeviceType(p.boardType);
    for (int n = 1; n <= p.attempts && !stop_; ++n) {
        attemptsMade_ = n;
        const int r = client_.bridgeConnect(p.host, p.port, p.moduleId, deviceType);
        if (stop_)
            break;
        if (r == BRIDGE_OK) {
            client_.socket().drain();
            say("IDS_104", tr("IDS_104"));
            observer_.runCommTask();
            observer_.progressOff();
            pause(100);
            running_ = false;
            return;
        }
        if (r == BRIDGE_FAILED) {
            say("IDS_109", tr("IDS_109"));
            broke = true;
            break;
        }
        say("IDS_105", tr("remote.attempt", {bridgeResultText(r), std::to_string(n), std::to_string(p.attempts)}));
        // A refused handshake leaves the connection open; the next attempt starts afresh.
        client_.bridgeDisconnect();
        // With the default parameters this thread adds 19 during the wait and 40 times 2 here, 99
        // in all when no attempt succeeds.
        addProgress(2);
        pause(2000);
        if (n == p.attempts)
            gaveUp = true;
    }
    if ((gaveUp || broke) && !stop_) {
        say("IDS_524", tr("IDS_524"));
        observer_.beep(Beep::Error);
        pause(2000);
    }
    client_.bridgeDisconnect();
    observer_.progressOff();
    running_ = false;
    observer_.finished();
    say("IDS_525", tr("IDS_525"));
}

} // namespace arvel
