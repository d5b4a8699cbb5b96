// The worker of a remote connection: tells the user which SMS makes the module
// dial the bridge, waits while it does, then tries the handshake with the
// module's ID until the bridge pairs the two, and hands the connection over to
// the communication thread. Its reports never wait for the user interface, so
// the window can stop it at any time.
#pragma once

#include "bridgeclient.h"

#include "link/clock.h"
#include "link/commobserver.h"

#include <atomic>
#include <string>
#include <thread>

namespace arvel {

class OperatorObserver {
public:
    virtual ~OperatorObserver() = default;
    // Status bar and pop-up; `id` is the IDS_ key, `text` is final.
    virtual void showMessage(const std::string& id, const std::string& text) { (void)id; (void)text; }
    virtual void beep(Beep kind) { (void)kind; }
    // Progress bar on (green) and off.
    virtual void progressOn() {}
    virtual void progressOff() {}
    // The bridge accepted the module: start the communication thread in remote mode
    // over the client's connection. Called on the operator thread.
    virtual void runCommTask() {}
    // Last call of a connection that did not come about: the USB connect button
    // comes back and the remote-connect button shows its idle image.
    virtual void finished() {}
};

struct OperatorParams {
    std::string host;
    uint16_t port = kBridgeModulePort;
    BridgeId moduleId{};
    std::string userPassword;   // shown masked in the instruction
    int boardType = 0;
    int waitSeconds = 19;       // while the module dials in
    int attempts = 40;
};

class OperatorThread {
public:
    OperatorThread(TCPBridgeClient& client, OperatorObserver& observer, Clock& clock = systemClock());
    ~OperatorThread();
    OperatorThread(const OperatorThread&) = delete;
    OperatorThread& operator=(const OperatorThread&) = delete;

    // `progress` is the link's transfer progress the bar shows (may be null).
    void setProgress(std::atomic<int>* progress) { progress_ = progress; }

    // Starts the thread (a previous one must have ended); sets running().
    void start(const OperatorParams& params);
    // Asks the thread to end; a handshake under way is cut short.
    void terminate();
    // operatorRunning: set at the start, cleared when the thread ends (or hands over).
    bool running() const { return running_; }
    // Waits for the thread's end (call after terminate() or once running() is false).
    void join();
    // The handshake attempts made by the last run.
    int attemptsMade() const { return attemptsMade_; }

private:
    void execute(OperatorParams p);
    bool pause(int64_t ms);  // false when asked to terminate meanwhile
    void addProgress(int n);

    TCPBridgeClient& client_;
    OperatorObserver& observer_;
    Clock& clock_;
    std::atomic<int>* progress_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> attemptsMade_{0};
};

} // namespace arvel
