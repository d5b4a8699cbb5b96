// Reading and writing settings files on disk.
#pragma once

#include "filepath.h"
#include "formats/settingsfile.h"

#include <optional>
#include <string>

namespace arvel {

struct SettingsFileSave {
    bool ok = false;
    std::string messageId;  // IDS_556 image not built, IDS_598 file not written
    std::string detail;
    size_t bytesWritten = 0;
};

// Builds the image from the records and writes the settings file.
SettingsFileSave saveSettingsFile(Configuration& config, const FilePath& path,
                                  const ScrambleKey& key = defaultSettingsFileKey());

// Reads a settings file from disk into the configuration.
SettingsFileLoad loadSettingsFile(Configuration& config, const FilePath& path,
                                  std::optional<uint8_t> connectedBoard = std::nullopt,
                                  const ScrambleKey& key = defaultSettingsFileKey());

} // namespace arvel
