// Finding the module's port: the first USB CDC-ACM modem port (on Linux ttyACM* bound
// to the cdc_acm driver, by number; on Windows the first port of the usbser driver in
// the registry's list of serial ports); an explicit port wins.
#pragma once

#include <string>
#include <vector>

namespace arvel {

// Where the ports are listed: Linux's sysfs and device folders; Windows's registry key
// (under HKEY_LOCAL_MACHINE, or HKEY_CURRENT_USER when it starts with "HKCU\").
struct DiscoveryRoots {
    std::string sysClassTty = "/sys/class/tty";
    std::string dev = "/dev";
    std::string serialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
};

// Device paths of the module ports: on Linux the ttyACM ports bound to cdc_acm, sorted by
// port number; on Windows "\\.\COMn" of the usbser ports, in the registry's order.
std::vector<std::string> listModulePorts(const DiscoveryRoots& roots = {});

struct PortChoice {
    bool found = false;
    std::string device;   // the path to open
    std::string detail;   // why nothing was found, or what is wrong with the found port (permission)
};

// The explicit port when given (found when it exists), otherwise the first module port.
PortChoice findModulePort(const std::string& explicitPort, const DiscoveryRoots& roots = {});

} // namespace arvel
