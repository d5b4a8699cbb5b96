/*
 * Joins the settings file format to the disk. Saving packs the records into the image, encodes it
 * and replaces the file; loading reads a bounded prefix and passes it to the overload that decodes
 * bytes. Failures come back in the result as a message id with a detail.
 */
#include "settingsfile_io.h"

#include "fileio.h"
#include "translation/systemerror.h"
#include "translation/translations.h"

namespace arvel {

SettingsFileSave saveSettingsFile(Configuration& config, const FilePath& pathName, const ScrambleKey& key)
{
    const std::filesystem::path& path = pathName.path;
    SettingsFileSave r;
    // This has to come before encoding, and a failure returns before the disk is touched, so an
    // existing file keeps its content.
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
    // At most TVK_FILE_SIZE bytes are kept, while fileSize still receives the full length for the
    // decoder.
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
