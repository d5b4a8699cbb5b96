/*
 * Moves whole files, and settings files in particular, between disk and memory. Saving rebuilds
 * the image from the configuration's records, encodes it with the key and replaces the file on
 * disk. Loading reads a bounded prefix and passes it, with the file's reported size, to the
 * loadSettingsFile overload that works on bytes. Failures come back in the returned value, with a
 * reason for the user.
 */
#include "settingsfile_io.h"

#include "systemerror.h"
#include "translations.h"

namespace arvel {

std::optional<std::vector<uint8_t>> readInputFile(const FilePath& pathName, size_t maxBytes,
                                                  std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    size_t size = 0;
    // One byte past the limit tells a file that is too large even when its size is not
    // known in advance (files of /proc report 0).
    auto bytes = readFilePrefix(path, maxBytes + 1, size, error);
    if (!bytes)
        return std::nullopt;
    // With maxBytes 10, up to 11 bytes are requested: a file reporting size 0 but yielding 11 is
    // refused, one yielding exactly 10 passes.
    if (bytes->size() > maxBytes || size > maxBytes) {
        if (error)
            *error = tr("file.toolarge", {std::to_string(maxBytes)});
        return std::nullopt;
    }
    return bytes;
}

bool writeFileReplacing(const FilePath& pathName, const std::vector<uint8_t>& bytes, std::string* error,
                        NewFileAccess access)
{
    const std::filesystem::path& path = pathName.path;
    // The callback captures bytes by reference, so it must not outlive this call.
    return writeFileReplacingWith(
        path, [&bytes](const std::filesystem::path&, int fd, std::string* why) { return writeAllTo(fd, bytes, why); },
        error, access);
}

SettingsFileSave saveSettingsFile(Configuration& config, const FilePath& pathName, const ScrambleKey& key)
{
    const std::filesystem::path& path = pathName.path;
    SettingsFileSave r;
    // Must run before encoding, which takes its data from config; a zero result returns before the
    // file on disk is touched.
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

SettingsFileLoad loadSettingsFile(Configuration& config, const FilePath& pathName,
                                  std::optional<uint8_t> connectedBoard, const ScrambleKey& key)
{
    const std::filesystem::path& path = pathName.path;
    size_t fileSize = 0;
    std::string error;
    // No extra byte is requested here, so only fileSize can reveal a longer file.
    const auto bytes = readFilePrefix(path, TVK_FILE_SIZE, fileSize, &error);
    if (!bytes) {
        SettingsFileLoad r;
        r.messageId = "IDS_141";
        r.detailMessage = Message("tvk.detail.read", {Message::literal(utf8Name(path)), Message::literal(error)});
        r.detail = r.detailMessage.text();
        return r;
    }
    return loadSettingsFile(config, std::span<const uint8_t>(*bytes), fileSize, connectedBoard, key);
}

} // namespace arvel
