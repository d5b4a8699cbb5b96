// Files on Windows: only disk files are read; a file is replaced through a temporary file
// beside it, renamed over it (MoveFileEx) as rename(2) does on Linux. A target that another
// program holds open stays as it was, and the reason says so.
#include "fileio.h"

#include "translation/systemerror.h"
#include "translation/translations.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace arvel {

namespace {

struct HandleCloser {
    HANDLE h;
    ~HandleCloser()
    {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};

bool failWith(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Another program has the file open (Windows refuses a rename over it then, with "access
// denied"): an open that shares nothing is refused as a sharing violation.
bool heldOpenElsewhere(const std::filesystem::path& path)
{
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return false;
}

} // namespace

std::optional<std::vector<uint8_t>> readFilePrefix(const FilePath& pathName, size_t maxBytes,
                                                   size_t& fileSize, std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        failWith(error, systemErrorText(EISDIR));
        return std::nullopt;
    }
    // Others may go on reading and writing it: a file an editor holds open still reads.
    HandleCloser f{::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) {
        failWith(error, windowsErrorText(::GetLastError()));
        return std::nullopt;
    }
    // A pipe, a console or a device (NUL, COM1) is never a settings file.
    if (::GetFileType(f.h) != FILE_TYPE_DISK) {
        failWith(error, tr("file.notregular"));
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(f.h, &size);
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    while (bytes.size() < maxBytes) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof buf, maxBytes - bytes.size()));
        if (!::ReadFile(f.h, buf, want, &got, nullptr)) {
            failWith(error, windowsErrorText(::GetLastError()));
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + got);
    }
    fileSize = std::max(static_cast<size_t>(size.QuadPart), bytes.size());
    return bytes;
}

bool writeFileReplacingWith(const FilePath& pathName, const FileFiller& fill, std::string* error,
                            NewFileAccess)
{
    const std::filesystem::path& path = pathName.path;
    // Files under the user's profile are the user's alone by the folder's protection, so a
    // private file needs nothing more than a shared one.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failWith(error, tr("file.notregular"));
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    std::filesystem::path tmp;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD lastError = 0;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = dir / (L"." + path.filename().wstring() + L".tmp" + std::to_wstring(rd() % 1000000));
        // Shared, so that a writer that opens the path itself (a library) can.
        h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        lastError = ::GetLastError();
        if (h == INVALID_HANDLE_VALUE && lastError != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return failWith(error, windowsErrorText(lastError));
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    auto abandon = [&](const std::string& why) {
        if (fd >= 0)
            ::_close(fd);
        ::DeleteFileW(tmp.c_str());
        return failWith(error, why);
    };
    if (fd < 0) {
        ::CloseHandle(h);
        return abandon(systemErrorText(errno));
    }
    std::string why;
    if (!fill(tmp, fd, &why))
        return abandon(why.empty() ? tr("file.writefailed") : why);
    // Durable before it replaces the old file.
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))))
        return abandon(windowsErrorText(::GetLastError()));
    ::_close(fd);
    fd = -1;
    // ReplaceFile would keep more of the old file (its streams and its own protection), but
    // where it fails it may leave a file of its own beside the target.
    if (!::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD e = ::GetLastError();
        if (exists && (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) && heldOpenElsewhere(path))
            e = ERROR_SHARING_VIOLATION;
        return abandon(windowsErrorText(e));
    }
    return true;
}

bool makePrivateFile(const FilePath& pathName)
{
    // The user's folders keep their files to the user; only the path's kind is checked.
    std::error_code ec;
    const auto st = std::filesystem::status(pathName.path, ec);
    return !std::filesystem::exists(st) || std::filesystem::is_regular_file(st);
}

bool createPrivateFile(const FilePath& pathName, std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    // The user's folders are the user's alone; a new file takes their protection.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        return e == ERROR_FILE_EXISTS || failWith(error, windowsErrorText(e));
    }
    ::CloseHandle(h);
    return true;
}

bool writeAllTo(int fd, const std::vector<uint8_t>& bytes, std::string* why)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const int n = ::_write(fd, bytes.data() + done, static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1 << 30)));
        if (n < 0) {
            *why = systemErrorText(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace arvel
