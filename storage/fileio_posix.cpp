// Files on Linux: regular files read without blocking, replaced through a temporary
// file and rename(2), with modes and owners kept.
#include "fileio.h"

#include "translation/systemerror.h"
#include "translation/translations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arvel {

namespace {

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

} // namespace

std::optional<std::vector<uint8_t>> readFilePrefix(const FilePath& pathName, size_t maxBytes,
                                                   size_t& fileSize, std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    struct stat st {};
    FdCloser f{openRegularFile(path, st, error)};
    if (f.fd < 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!readUpTo(f.fd, maxBytes, bytes, error))
        return std::nullopt;
    fileSize = std::max(static_cast<size_t>(st.st_size), bytes.size());
    return bytes;
}

bool writeFileReplacingWith(const FilePath& pathInName, const FileFiller& fill, std::string* error,
                            NewFileAccess access)
{
    const std::filesystem::path& pathIn = pathInName.path;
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
}

bool makePrivateFile(const FilePath& pathName)
{
    const std::filesystem::path path = finalTarget(pathName.path, nullptr);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

bool createPrivateFile(const FilePath& pathName, std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool writeAllTo(int fd, const std::vector<uint8_t>& bytes, std::string* why)
{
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
}

} // namespace arvel
