#include "settingsfile_io.h"

#include "systemerror.h"
#include "translations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#ifdef __unix__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace arvel {

namespace {

#ifdef __unix__
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a file for reading only if it is a regular file: opened without blocking so
// that a FIFO cannot hold the program, then checked on the open descriptor itself.
int openRegularFile(const std::filesystem::path& path, struct stat& st, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemErrorText(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error)
            *error = S_ISDIR(st.st_mode) ? systemErrorText(EISDIR) : tr("file.notregular");
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Reads up to `limit` bytes; false on a read error.
bool readUpTo(int fd, size_t limit, std::vector<uint8_t>& out, std::string* error)
{
    out.clear();
    uint8_t buf[65536];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = systemErrorText(errno);
            return false;
        }
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return true;
}
#endif

} // namespace

std::optional<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, size_t maxBytes,
                                                   size_t& fileSize, std::string* error)
{
#ifdef __unix__
    struct stat st {};
    FdCloser f{openRegularFile(path, st, error)};
    if (f.fd < 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!readUpTo(f.fd, maxBytes, bytes, error))
        return std::nullopt;
    fileSize = std::max(static_cast<size_t>(st.st_size), bytes.size());
    return bytes;
#else
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = tr("file.notregular");
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    fileSize = static_cast<size_t>(std::filesystem::file_size(path, ec));
    std::vector<uint8_t> bytes(std::min<size_t>(fileSize, maxBytes));
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(f.gcount()));
    return bytes;
#endif
}

std::optional<std::vector<uint8_t>> readInputFile(const std::filesystem::path& path, size_t maxBytes,
                                                  std::string* error)
{
    size_t size = 0;
    // One byte past the limit tells a file that is too large even when its size is not
    // known in advance (files of /proc report 0).
    auto bytes = readFilePrefix(path, maxBytes + 1, size, error);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > maxBytes || size > maxBytes) {
        if (error)
            *error = tr("file.toolarge", {std::to_string(maxBytes)});
        return std::nullopt;
    }
    return bytes;
}

namespace {

#ifdef __unix__
// The file a path names in the end: symbolic links followed (a dangling link names the
// file it points to, which is then created). The link itself stays in place.
std::filesystem::path finalTarget(const std::filesystem::path& path, std::string* error)
{
    std::filesystem::path p = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(p, ec);
        if (ec || st.type() != std::filesystem::file_type::symlink)
            return p;
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) {
            if (error)
                *error = systemErrorText(ec);
            return {};
        }
        p = next.is_absolute() ? next : (p.has_parent_path() ? p.parent_path() : std::filesystem::path(".")) / next;
    }
    if (error)
        *error = systemErrorText(ELOOP);
    return {};
}

// The process's umask, read without changing it (umask() would, for every thread).
mode_t currentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    return 077;  // unknown: the safe side
}
#endif

} // namespace

bool writeFileReplacingWith(const std::filesystem::path& pathIn, const FileFiller& fill, std::string* error,
                            NewFileAccess access)
{
#ifdef __unix__
    const std::filesystem::path path = finalTarget(pathIn, error);
    if (path.empty())
        return false;
    // Only a regular file is ever replaced: a FIFO, a device or a directory at the path
    // would otherwise become a plain file (as root even /dev/null).
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        if (error)
            *error = tr("file.notregular");
        return false;
    }
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        // A fresh file of our own (never a link or a file someone placed there), readable
        // by nobody else while the content is written.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    auto failWith = [&](const std::string& why) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmp.c_str());
        if (error)
            *error = why;
        return false;
    };
    std::string why;
    if (!fill(tmp, fd, &why))
        return failWith(why.empty() ? tr("file.writefailed") : why);
    // The filler may have written through the path: the file must still be ours.
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return failWith(systemErrorText(errno));
    if (access == NewFileAccess::Private) {
        // The writer's alone: a secret never takes over the looser mode, or the other
        // owner, of the file it replaces.
        if (::fchmod(fd, 0600) != 0)
            return failWith(systemErrorText(errno));
    } else if (exists) {
        // The replacement keeps the protection of the file it replaces, and its owner
        // where allowed.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for an ordinary user giving a file away: the group may still be kept.
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return failWith(systemErrorText(errno));
    } else {
        if (::fchmod(fd, 0666 & ~currentUmask()) != 0)
            return failWith(systemErrorText(errno));
    }
    // Make the new contents durable before they replace the old file.
    if (::fsync(fd) != 0)
        return failWith(systemErrorText(errno));
    if (::close(fd) != 0) {
        fd = -1;
        return failWith(systemErrorText(errno));
    }
    fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return failWith(systemErrorText(errno));
    return true;
#else
    (void)access;
    const auto dir = pathIn.has_parent_path() ? pathIn.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    const auto tmp = dir / ("." + pathIn.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    std::string why;
    if (!fill(tmp, -1, &why)) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        if (error)
            *error = why;
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, pathIn, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        if (error)
            *error = tr("file.notreplaced");
        return false;
    }
    return true;
#endif
}

bool makePrivateFile(const std::filesystem::path& pathIn)
{
#ifdef __unix__
    const std::filesystem::path path = finalTarget(pathIn, nullptr);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
#else
    (void)pathIn;
    return true;
#endif
}

bool writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error,
                        NewFileAccess access)
{
    return writeFileReplacingWith(
        path,
        [&bytes](const std::filesystem::path& tmp, int fd, std::string* why) {
#ifdef __unix__
            (void)tmp;
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    *why = systemErrorText(errno);
                    return false;
                }
                done += static_cast<size_t>(n);
            }
            return true;
#else
            (void)fd;
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!f)
                *why = tr("file.writefailed");
            return static_cast<bool>(f);
#endif
        },
        error, access);
}

SettingsFileSave saveSettingsFile(Configuration& config, const std::filesystem::path& path, const ScrambleKey& key)
{
    SettingsFileSave r;
    if (config.StructsToDatabase() == 0) {
        r.messageId = "IDS_556";
        r.detail = tr("tvk.detail.build");
        return r;
    }
    const auto bytes = encodeSettingsFile(config, key);
    // A settings file holds the module's passwords.
    if (!writeFileReplacing(path, bytes, &r.detail, NewFileAccess::Private)) {
        r.messageId = "IDS_598";
        return r;
    }
    r.ok = true;
    r.bytesWritten = bytes.size();
    return r;
}

SettingsFileLoad loadSettingsFile(Configuration& config, const std::filesystem::path& path,
                                  std::optional<uint8_t> connectedBoard, const ScrambleKey& key)
{
    size_t fileSize = 0;
    std::string error;
    const auto bytes = readFilePrefix(path, TVK_FILE_SIZE, fileSize, &error);
    if (!bytes) {
        SettingsFileLoad r;
        r.messageId = "IDS_141";
        r.detailMessage = Message("tvk.detail.read", {Message::literal(path.string()), Message::literal(error)});
        r.detail = r.detailMessage.text();
        return r;
    }
    return loadSettingsFile(config, std::span<const uint8_t>(*bytes), fileSize, connectedBoard, key);
}

} // namespace arvel
