#include "settingsfile_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#ifdef __unix__
#include <fcntl.h>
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

bool writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    const auto tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    auto failWith = [&](const std::string& why) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        if (error)
            *error = why;
        return false;
    };
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return failWith(std::strerror(errno));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f)
            return failWith("write failed (disk full?)");
    }
#ifdef __unix__
    // Make the new contents durable before they replace the old file.
    if (int fd = ::open(tmp.c_str(), O_RDONLY); fd >= 0) {
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!synced)
            return failWith(std::strerror(errno));
    }
#endif
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        return failWith(ec.message());
    return true;
}

SettingsFileSave saveSettingsFile(Configuration& config, const std::filesystem::path& path, const ScrambleKey& key)
{
    SettingsFileSave r;
    if (config.StructsToDatabase() == 0) {
        r.messageId = "IDS_556";
        r.detail = "the image could not be built from the records";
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
        r.detail = "cannot read " + path.string() + ": " + error;
        return r;
    }
    return loadSettingsFile(config, std::span<const uint8_t>(*bytes), fileSize, connectedBoard, key);
}

} // namespace arvel
