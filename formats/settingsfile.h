// The settings file (".tvk"): magic, board type, identity text, the scrambled
// image, the Plexa user list, the user count and the notes, or in its earlier layout
// the same without the board type and the user list (settingsfileformat.h: the two
// layouts side by side). The codec works on bytes; storage/settingsfile_io.h reads and
// writes real files.
#pragma once

#include "settingsfileformat.h"

#include "translation/message.h"

#include "model/configuration.h"
#include "scramble.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace arvel {

// Bytes of a current-format file for the configuration as it stands: the image
// must have been built (StructsToDatabase) and the user list taken from its page.
std::vector<uint8_t> encodeSettingsFile(const Configuration& config, const ScrambleKey& key = defaultSettingsFileKey());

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

// Every layout a settings file may have; a load takes the one that claims the file.
std::span<const SettingsFileFormat* const> settingsFileFormats();

} // namespace arvel
