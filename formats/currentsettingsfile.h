// The settings file's current layout (TVK_FILE_SIZE bytes): magic, board type, identity
// text, the scrambled image, the Plexa user list, the user count and the notes.
#pragma once

#include "settingsfileformat.h"

namespace arvel {

class CurrentSettingsFile final : public SettingsFileFormat {
public:
    // The magic, a board type (below '0') in the byte after it, and at least
    // TVK_EARLIER_FORMAT_LIMIT bytes.
    bool probe(std::span<const uint8_t> bytes, size_t fileSize) const override;
    SettingsFileLoad load(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                          std::optional<uint8_t> connectedBoard, const ScrambleKey& key) const override;
    // The bytes of a file of this layout (see encodeSettingsFile).
    std::vector<uint8_t> encode(const Configuration& config, const ScrambleKey& key) const;
};

} // namespace arvel
