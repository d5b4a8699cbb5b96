// The module's serial port as the communication thread holds it: named explicitly or
// found by discovery, opened at 115200 8N1 as the link's USB transport, and closed
// again for a restart, a recovery or the end of the connection.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace arvel {

class Link;
class SerialTransport;
class TCommPort;

class ModulePort {
public:
    explicit ModulePort(Link& link);
    ~ModulePort();
    ModulePort(const ModulePort&) = delete;
    ModulePort& operator=(const ModulePort&) = delete;

    // An explicit port (setting PORT, option --port) wins over discovery.
    void setExplicitPort(const std::string& port);
    // One discovery pass: sets the link's portFound and the name and detail below
    // (nothing while the link runs over the bridge).
    void discover();
    // Port discovery's switch (the UI's 1000 ms timer runs while it is on).
    bool discoveryOn() const { return discoveryOn_; }
    void setDiscoveryOn(bool on) { discoveryOn_ = on; }

    // The port found last, or opened by a start.
    std::string name() const;
    void setName(const std::string& port);
    // Why no port was found, for the status bar.
    std::string detail() const;
    // The port open now, else the one found last.
    std::string openName() const;

    // Opens `port` and makes it the link's USB transport; false with the reason in `detail`.
    bool open(const std::string& port, std::string* detail);
    // Takes the transport from the link and closes the port (its errors are swallowed).
    void destroy();

private:
    Link& link_;
    std::atomic<bool> discoveryOn_{true};
    mutable std::mutex m_;
    std::string explicitPort_;
    std::string name_;
    std::string detail_;
    std::unique_ptr<TCommPort> commPort_;
    std::unique_ptr<SerialTransport> serial_;
};

} // namespace arvel
