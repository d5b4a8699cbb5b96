#include "testplatform.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace arvel::testing {

bool havePseudoTerminals() { return false; }

bool makeFifo(const std::filesystem::path&) { return false; }

std::optional<unsigned> fileMode(const std::filesystem::path&) { return std::nullopt; }

// Whether a read-only file is written all the same (wine run by Linux's root is): probed.
void useTestHome(const char* dir)
{
    // The settings file follows %APPDATA%; what the programs keep stays in the test run's
    // own wine prefix, which is the build's alone.
    ::_putenv_s("APPDATA", (std::string(dir) + "\\config").c_str());
}

bool runningAsAdministrator()
{
    const std::filesystem::path probe = makeTempDir("arvel-probe") / "read-only";
    HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool written = h != INVALID_HANDLE_VALUE;
    if (written)
        ::CloseHandle(h);
    ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ec;
    std::filesystem::remove_all(probe.parent_path(), ec);
    return written;
}

} // namespace arvel::testing
