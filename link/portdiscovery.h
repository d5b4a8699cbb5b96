// Finding the module's port: the first USB CDC-ACM modem port (ttyACM* bound to
// the cdc_acm driver), in a stable order; an explicit port wins.
#pragma once

#include <string>
#include <vector>

namespace arvel {

struct DiscoveryRoots {
    std::string sysClassTty = "/sys/class/tty";
    std::string dev = "/dev";
};

// Device paths of the ttyACM ports bound to cdc_acm, sorted by port number.
std::vector<std::string> listModulePorts(const DiscoveryRoots& roots = {});

struct PortChoice {
    bool found = false;
    std::string device;   // the path to open
    std::string detail;   // why nothing was found, or what is wrong with the found port (permission)
};

// The explicit port when given (found when it exists), otherwise the first module port.
PortChoice findModulePort(const std::string& explicitPort, const DiscoveryRoots& roots = {});

} // namespace arvel
