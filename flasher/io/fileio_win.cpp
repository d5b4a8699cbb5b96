#include "fileio.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include <windows.h>

namespace arvel::flash {

std::optional<std::string> readWholeFile(const std::string& pathUtf8, std::size_t maxBytes, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    const std::u8string u8(pathUtf8.begin(), pathUtf8.end());
    const std::filesystem::path path(u8);
    // Opened shared, so a file another program holds open still reads; a pipe or a
    // device (NUL, COM1) is refused before anything is read.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail("Nie można otworzyć pliku: błąd systemu " + std::to_string(::GetLastError()));
    struct Closer {
        HANDLE h;
        ~Closer() { ::CloseHandle(h); }
    } closer{h};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail("To nie jest zwykły plik");
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxBytes)
        return fail("Plik jest za duży");
    std::string content;
    content.reserve(static_cast<std::size_t>(size));
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buf, sizeof buf, &n, nullptr))
            return fail("Nie można odczytać pliku: błąd systemu " + std::to_string(::GetLastError()));
        if (n == 0)
            break;
        if (content.size() + n > maxBytes)
            return fail("Plik jest za duży");
        content.append(buf, n);
    }
    return content;
}

} // namespace arvel::flash
