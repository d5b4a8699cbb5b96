#include "portdiscovery.h"

#include "translation/translations.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace arvel {

namespace fs = std::filesystem;

namespace {

int acmNumber(const std::string& name)
{
    try {
        return std::stoi(name.substr(6));
    } catch (...) {
        return -1;
    }
}

std::string permissionDetail(const std::string& device)
{
    if (::access(device.c_str(), R_OK | W_OK) == 0)
        return {};
    return tr("port.nopermission", {device});
}

} // namespace

std::vector<std::string> listModulePorts(const DiscoveryRoots& roots)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(roots.sysClassTty, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyACM", 0) != 0 || acmNumber(name) < 0)
            continue;
        std::error_code e2;
        const fs::path driver = fs::read_symlink(it->path() / "device" / "driver", e2);
        if (e2 || driver.filename() != "cdc_acm")
            continue;
        found.emplace_back(acmNumber(name), (fs::path(roots.dev) / name).string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

PortChoice findModulePort(const std::string& explicitPort, const DiscoveryRoots& roots)
{
    PortChoice c;
    if (!explicitPort.empty()) {
        std::error_code ec;
        if (fs::exists(explicitPort, ec)) {
            c.found = true;
            c.device = explicitPort;
            c.detail = permissionDetail(explicitPort);
        } else {
            c.detail = tr("port.missing", {explicitPort});
        }
        return c;
    }
    const auto ports = listModulePorts(roots);
    if (ports.empty()) {
        c.detail = tr("port.none");
        return c;
    }
    c.found = true;
    c.device = ports.front();
    c.detail = permissionDetail(c.device);
    return c;
}

} // namespace arvel
