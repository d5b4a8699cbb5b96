// Reading and writing settings files on disk.
#pragma once

#include "settingsfile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arvel {

// Reads at most `maxBytes` bytes of a file; `fileSize` receives its whole size.
// Returns nullopt (with a readable reason in `error`) when it cannot be read.
std::optional<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, size_t maxBytes,
                                                   size_t& fileSize, std::string* error = nullptr);

// Writes a file so that a crash or a full disk never leaves the previous file
// damaged: the bytes go to a temporary file beside it, which then replaces it.
// A symbolic link is followed and its target replaced; a path that exists and is
// not a regular file is refused; the replaced file's mode (and owner where allowed)
// is kept.
bool writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                        std::string* error = nullptr);

struct SettingsFileSave {
    bool ok = false;
    std::string messageId;  // IDS_556 image not built, IDS_598 file not written
    std::string detail;
    size_t bytesWritten = 0;
};

// Builds the image from the records and writes the settings file.
SettingsFileSave saveSettingsFile(Configuration& config, const std::filesystem::path& path,
                                  const ScrambleKey& key = defaultSettingsFileKey());

// Reads a settings file from disk into the configuration.
SettingsFileLoad loadSettingsFile(Configuration& config, const std::filesystem::path& path,
                                  std::optional<uint8_t> connectedBoard = std::nullopt,
                                  const ScrambleKey& key = defaultSettingsFileKey());

} // namespace arvel
