#include "moduleport.h"

#include "link.h"
#include "portdiscovery.h"
#include "serialport.h"

namespace arvel {

ModulePort::ModulePort(Link& link) : link_(link) {}

ModulePort::~ModulePort()
{
    destroy();
}

void ModulePort::setExplicitPort(const std::string& port)
{
    std::lock_guard<std::mutex> g(m_);
    explicitPort_ = port;
}

void ModulePort::discover()
{
    if (link_.remoteMode)
        return;
    std::string explicitPort;
    {
        std::lock_guard<std::mutex> g(m_);
        explicitPort = explicitPort_;
    }
    const PortChoice c = findModulePort(explicitPort);
    {
        std::lock_guard<std::mutex> g(m_);
        name_ = c.device;
        detail_ = c.detail;
    }
    link_.portFound = c.found;
}

std::string ModulePort::name() const
{
    std::lock_guard<std::mutex> g(m_);
    return name_;
}

void ModulePort::setName(const std::string& port)
{
    std::lock_guard<std::mutex> g(m_);
    name_ = port;
}

std::string ModulePort::detail() const
{
    std::lock_guard<std::mutex> g(m_);
    return detail_;
}

std::string ModulePort::openName() const
{
    return commPort_ ? commPort_->portName() : name();
}

bool ModulePort::open(const std::string& port, std::string* detail)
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

void ModulePort::destroy()
{
    link_.setUsbTransport(nullptr);
    serial_.reset();
    commPort_.reset();  // the destructor closes and swallows errors
}

} // namespace arvel
