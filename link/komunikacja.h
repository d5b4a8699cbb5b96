// The communication thread: owns the conversation with one module for a whole
// connection, over the serial port or the bridge. The user interface queues
// command codes; the thread identifies the module, runs one command at a time
// with its exchange, polls the status in between, and reports through a
// CommObserver whose calls block until the user interface has handled them.
// The pieces it runs are ideas of their own: the command queue, the port, frame
// building and the exchanges by family (link/exchanges/); this class holds them
// together, runs the thread's life and is what the window and arvelctl use.
#pragma once

#include "commandqueue.h"
#include "commands.h"
#include "commobserver.h"
#include "framebuilder.h"
#include "link.h"
#include "linkbuffers.h"
#include "moduleport.h"
#include "status.h"
#include "exchanges/configtransfer.h"
#include "exchanges/datareading.h"
#include "exchanges/exchangecontext.h"
#include "exchanges/servicecommands.h"
#include "exchanges/statusexchange.h"

#include "model/image.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace arvel {

class Configuration;

struct OpenResult {
    bool ok = false;
    std::string messageId;  // IDS_0 on failure
    std::string detail;     // why the port did not open (permission, busy, missing)
};

class Komunikacja {
public:
    static constexpr int kQueueCapacity = CommandQueue::kCapacity;

    // `config` is the configuration this link reads and writes, for as long as it lives:
    // each link its own, so that links can run side by side.
    Komunikacja(CommObserver& observer, Configuration& config, Clock& clock = systemClock());
    ~Komunikacja();
    Komunikacja(const Komunikacja&) = delete;
    Komunikacja& operator=(const Komunikacja&) = delete;

    // ---- starting and stopping ----
    // The USB open action: opens `port` (a device path such as /dev/ttyACM0) at
    // 115200 8N1 and starts the thread. Does nothing (ok) when a thread runs.
    OpenResult start(const std::string& port);
    // Starts the thread over an already connected bridge transport (remote
    // mode) with the link key. Does nothing when a thread runs.
    bool startRemote(ByteTransport& bridge, const ScrambleKey& linkKey);
    // The USB close action: clear the queue, queue CMD_MODULE_RESTART, wait 1 s,
    // stop the thread and destroy the port.
    void close();
    // Terminate request and a bounded wait (10 x 1000 ms) on linkRunning;
    // destroyPort: destroy the serial port afterwards.
    void stopCommThread(bool destroyPort);
    // Called by stopCommThread and close while they wait; a Qt front end
    // processes its events here so that blocking observer calls get served.
    std::function<void(int ms)> waitHook;
    // Source of the clock frame's time (the local clock when empty).
    std::function<ClockReading()> clockSource;

    // ---- command queue ----
    // Appends a command; false when the queue is full, which the observer is told (on
    // the thread that queued). A status request is added only when none is waiting:
    // one polls as well as many, and more would crowd the user's commands out.
    bool queueCommand(int code, int arg = 0) { return queue_.push(code, arg); }
    int takeCommand(int& arg) { return queue_.take(arg); }
    void clearQueue() { queue_.clear(); }
    int queueLength() const { return queue_.length(); }
    // How many commands taken from the queue were dropped because their frame could not
    // be sent (status requests aside), and the code of the last of them.
    int commandsDropped() const { return commandsDropped_; }
    int lastDroppedCommand() const { return lastDropped_; }

    // ---- state ----
    bool linkRunning() const { return linkRunning_; }
    bool connected() const { return connected_; }
    int transferProgress() const { return link_.transferProgress; }
    bool remoteMode() const { return link_.remoteMode; }
    bool fullWriteRequired() const { return transfer_.fullWriteRequired(); }
    // Whether this connection knows what the module holds (read from it or written to
    // it since identification), and a copy of it.
    bool moduleImageKnown() const { return transfer_.moduleImageKnown(); }
    std::unique_ptr<DatabaseImage> moduleImage() const { return transfer_.moduleImage(); }
    // Length of the difference list of the last module write (0: the whole image went).
    int lastWriteDiffLength() const { return transfer_.lastWriteDiffLength(); }
    Link& link() { return link_; }
    LinkBuffers& buffers() { return buffers_; }
    // Sets a text of the frames that carry one (before queuing the command); the thread
    // takes a copy of all of them under the same lock when it builds a frame.
    void setCommandText(std::string CommandTexts::*field, std::string value) { frames_.setText(field, std::move(value)); }
    CommandTexts commandTexts() const { return frames_.texts(); }
    Configuration& configuration() { return config_; }

    // ---- port discovery ----
    // An explicit port (setting PORT, option --port) wins over discovery.
    void setExplicitPort(const std::string& port) { port_.setExplicitPort(port); }
    // One discovery pass (the UI's 1000 ms timer calls it while discoveryOn()).
    void discoverPort() { port_.discover(); }
    bool discoveryOn() const { return port_.discoveryOn(); }
    void setDiscoveryOn(bool on) { port_.setDiscoveryOn(on); }
    std::string portName() const { return port_.name(); }
    bool portFound() const { return link_.portFound; }
    std::string portDetail() const { return port_.detail(); }  // why no port was found, for the status bar

private:
    void execute();
    int identifyModule();  // 1 identified, 0 no answer, -1 older generation, -2 unrecognised
    // Builds and sends the frame of a command: the code of the frame that went (a module
    // write may go as CMD_WRITE_CONFIG_DIFF), or 0 when it did not, which counts as an error.
    int sendCommand(int code, int arg);
    void runExchange(int code);
    void exchangeModuleRestart();
    void lose();
    void recoverPort();
    void switchDiscovery(bool on);

    CommObserver& observer_;
    Configuration& config_;
    Link link_;
    LinkBuffers buffers_;
    CommandQueue queue_{observer_};
    std::atomic<bool> stop_{false};
    ExchangeContext ctx_{link_, observer_, config_, buffers_, queue_, stop_};
    ConfigTransfer transfer_{ctx_};
    StatusExchange status_{ctx_};
    ServiceCommands service_{ctx_};
    DataReading data_{ctx_};
    FrameBuilder frames_{ctx_, transfer_, clockSource};
    ModulePort port_{link_};
    std::array<uint8_t, kMaxCommandFrame + 1> frame_{};

    std::thread thread_;
    std::atomic<bool> linkRunning_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> commandsDropped_{0}, lastDropped_{0};
    int identifyFailures_ = 0;
};

} // namespace arvel
