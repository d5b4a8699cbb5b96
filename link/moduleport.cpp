#include "komunikacja.h"

#include "portdiscovery.h"
#include "serialport.h"

namespace arvel {

// ---------------------------------------------------------------------------
// Port and discovery

void Komunikacja::setExplicitPort(const std::string& port)
{
    std::lock_guard<std::mutex> g(portMutex_);
    explicitPort_ = port;
}

void Komunikacja::discoverPort()
{
    if (link_.remoteMode)
        return;
    std::string explicitPort;
    {
        std::lock_guard<std::mutex> g(portMutex_);
        explicitPort = explicitPort_;
    }
    const PortChoice c = findModulePort(explicitPort);
    {
        std::lock_guard<std::mutex> g(portMutex_);
        portName_ = c.device;
        portDetail_ = c.detail;
    }
    link_.portFound = c.found;
}

void Komunikacja::setDiscoveryOn(bool on)
{
    discoveryOn_ = on;
}

std::string Komunikacja::portName() const
{
    std::lock_guard<std::mutex> g(portMutex_);
    return portName_;
}

std::string Komunikacja::portDetail() const
{
    std::lock_guard<std::mutex> g(portMutex_);
    return portDetail_;
}

bool Komunikacja::openPort(const std::string& port, std::string* detail)
{
    auto p = std::make_unique<TCommPort>();
    try {
        p->SetPortName(port);
        p->SetBaudRate(115200);
        p->Open();
    } catch (const ECommError& e) {
        if (detail)
            *detail = describeOpenError(port, e.osError());
        return false;
    }
    link_.setUsbTransport(nullptr);
    serial_ = std::make_unique<SerialTransport>(*p, link_);
    commPort_ = std::move(p);
    link_.setUsbTransport(serial_.get());
    return true;
}

void Komunikacja::destroyPort()
{
    link_.setUsbTransport(nullptr);
    serial_.reset();
    commPort_.reset();  // the destructor closes and swallows errors
}

} // namespace arvel
