#include "portdiscovery.h"

#include "translation/translations.h"
#include "platform/widetext.h"

#include <windows.h>

namespace arvel {

namespace {

constexpr const char* kDevicePrefix = "\\\\.\\";

// "\\.\COM12" for "COM12": port numbers above 9 open only by the device path.
std::string devicePath(const std::string& name)
{
    return name.rfind(kDevicePrefix, 0) == 0 ? name : kDevicePrefix + name;
}

} // namespace

std::vector<std::string> listModulePorts(const DiscoveryRoots& roots)
{
    std::vector<std::string> out;
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string path = roots.serialCommKey;
    if (path.rfind("HKCU\\", 0) == 0) {
        root = HKEY_CURRENT_USER;
        path.erase(0, 5);
    }
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, widen(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[256];
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                        &dataBytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            continue;
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        // The value names the driver's device ("\Device\USBSER000"), its data the port ("COM7").
        if (narrow(name).find("USBSER") != std::string::npos && data[0] != L'\0')
            out.push_back(devicePath(narrow(data)));
    }
    ::RegCloseKey(key);
    return out;
}

PortChoice findModulePort(const std::string& explicitPort, const DiscoveryRoots& roots)
{
    PortChoice c;
    if (!explicitPort.empty()) {
        // A port named by the user exists when its device opens, or is only held by another
        // program (asking for no access at all does not take the port).
        std::string name = explicitPort;
        if (name.rfind(kDevicePrefix, 0) == 0)
            name.erase(0, 4);
        const HANDLE h = ::CreateFileW(widen(devicePath(name)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        const DWORD e = h == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) {
            c.detail = tr("port.missing", {explicitPort});
        } else {
            c.found = true;
            c.device = devicePath(name);
        }
        return c;
    }
    const auto ports = listModulePorts(roots);
    if (ports.empty()) {
        c.detail = tr("win.port.none");
        return c;
    }
    c.found = true;
    c.device = ports.front();
    return c;
}

} // namespace arvel
