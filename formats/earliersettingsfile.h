// The settings file's earlier layout (TVK_EARLIER_FILE_SIZE bytes), from before the Plexa
// board: magic, identity text, the scrambled image, the user count and the notes; no board
// type (an Arvel board) and no user list. It is read, never written.
#pragma once

#include "settingsfileformat.h"

namespace arvel {

class EarlierSettingsFile final : public SettingsFileFormat {
public:
    // The magic, and a file smaller than TVK_EARLIER_FORMAT_LIMIT or one whose identity
    // text (a printable character, '0' or above) follows the magic where the current layout
    // has its board type.
    bool probe(std::span<const uint8_t> bytes, size_t fileSize) const override;
    SettingsFileLoad load(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                          std::optional<uint8_t> connectedBoard, const ScrambleKey& key) const override;
};

} // namespace arvel
