// The settings file (".tvk"): magic, board type, identity text, the scrambled
// image, the Plexa user list, the user count and the notes. The codec works on
// bytes; settingsfile_io.h reads and writes real files.
#pragma once

#include "translation/message.h"

#include "model/configuration.h"
#include "scramble.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace arvel {

constexpr size_t TVK_FILE_SIZE = 88422;
constexpr size_t TVK_USERLIST_SIZE = 67996;
constexpr size_t TVK_NOTES_SIZE = 8000;
constexpr size_t TVK_EARLIER_FORMAT_LIMIT = 80000;  // smaller files are the earlier format
constexpr size_t TVK_EARLIER_FILE_SIZE = 20425;     // magic, identity, image, user count, notes
constexpr char TVK_MAGIC[5] = {'A', 'r', 'v', 'e', 'l'};

// Bytes of a current-format file for the configuration as it stands: the image
// must have been built (StructsToDatabase) and the user list taken from its page.
std::vector<uint8_t> encodeSettingsFile(const Configuration& config, const ScrambleKey& key = defaultSettingsFileKey());

struct SettingsFileLoad {
    bool ok = false;
    // Translation identifier of the failure: IDS_538 wrong magic, IDS_141 read
    // error (size, board mismatch, missing label), IDS_6 checksum, IDS_292 newer structure.
    std::string messageId;
    std::string detail;            // what exactly is wrong, in the active language
    Message detailMessage;         // the same as a message, for showing it in another language later
    bool earlierFormat = false;
    // Bytes after the end of the file's format (a copy padded by a transfer): not read,
    // counted so that the user can be told.
    size_t ignoredBytes = 0;
    uint8_t boardType = 0;
    std::string identity;
    // Header of the file's image, for showing its versions.
    uint32_t imageSize = 0;
    uint8_t structVersion = 0;
    uint8_t firmwareVersion = 0;
    uint8_t hardwareVersion = 0;
    // The file's image as stored (unscrambled, with the file's own directory),
    // once it has been read; empty when the load stopped before it.
    std::vector<uint8_t> fileImage;
};

// What a load that left bytes after the format's end out says about them, in the active
// language (empty when it left none out).
Message ignoredBytesMessage(const SettingsFileLoad& load);

// Loads file bytes into `config`. `fileSize` is the size of the whole file (the
// bytes given may be only its first TVK_FILE_SIZE bytes). `connectedBoard` is the
// board type of an open module connection, if any. On failure nothing of the
// configuration changes.
SettingsFileLoad loadSettingsFile(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                  std::optional<uint8_t> connectedBoard = std::nullopt,
                                  const ScrambleKey& key = defaultSettingsFileKey());

} // namespace arvel
