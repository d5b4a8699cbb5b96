#include "settingsfile_io.h"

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

std::optional<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, size_t maxBytes,
                                                   size_t& fileSize, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = ec ? ec.message() : std::string(std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    fileSize = static_cast<size_t>(size);
    std::vector<uint8_t> bytes(std::min<size_t>(fileSize, maxBytes));
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(f.gcount()));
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
                *error = ec.message();
            return {};
        }
        p = next.is_absolute() ? next : (p.has_parent_path() ? p.parent_path() : std::filesystem::path(".")) / next;
    }
    if (error)
        *error = "too many levels of symbolic links";
    return {};
}
#endif

} // namespace

bool writeFileReplacing(const std::filesystem::path& pathIn, const std::vector<uint8_t>& bytes, std::string* error)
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
            *error = "not a regular file";
        return false;
    }
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        // A fresh file of our own: never a link or a file someone placed there.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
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
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failWith(errno == ENOSPC ? "write failed (disk full)" : std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
    if (exists) {
        // The replacement keeps the protection of the file it replaces (a settings file
        // made readable only by its owner holds passwords), and its owner where allowed.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return failWith(std::strerror(errno));
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for an ordinary user giving a file away: the group may still be kept.
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    // Make the new contents durable before they replace the old file.
    if (::fsync(fd) != 0)
        return failWith(std::strerror(errno));
    if (::close(fd) != 0) {
        fd = -1;
        return failWith(std::strerror(errno));
    }
    fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return failWith(std::strerror(errno));
    return true;
#else
    const auto dir = pathIn.has_parent_path() ? pathIn.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    const auto tmp = dir / ("." + pathIn.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            if (error)
                *error = "write failed (disk full?)";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, pathIn, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        if (error)
            *error = "cannot replace the file";
        return false;
    }
    return true;
#endif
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
    if (!writeFileReplacing(path, bytes, &r.detail)) {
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
        r.detail = tr("tvk.detail.read", {path.string(), error});
        return r;
    }
    return loadSettingsFile(config, std::span<const uint8_t>(*bytes), fileSize, connectedBoard, key);
}

} // namespace arvel
