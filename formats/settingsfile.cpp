#include "settingsfile.h"

#include "currentsettingsfile.h"
#include "earliersettingsfile.h"

#include <array>

namespace arvel {

std::vector<uint8_t> encodeSettingsFile(const Configuration& config, const ScrambleKey& key)
{
    return CurrentSettingsFile().encode(config, key);
}

Message ignoredBytesMessage(const SettingsFileLoad& load)
{
    if (load.ignoredBytes == 0)
        return {};
    const size_t whole = load.earlierFormat ? TVK_EARLIER_FILE_SIZE : TVK_FILE_SIZE;
    return Message::counted("tvk.ignored", static_cast<long long>(load.ignoredBytes),
                            {Message::literal(std::to_string(whole))});
}

std::span<const SettingsFileFormat* const> settingsFileFormats()
{
    static const CurrentSettingsFile current;
    static const EarlierSettingsFile earlier;
    static const std::array<const SettingsFileFormat*, 2> formats = {&current, &earlier};
    return formats;
}

SettingsFileLoad loadSettingsFile(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                  std::optional<uint8_t> connectedBoard, const ScrambleKey& key)
{
    for (const SettingsFileFormat* format : settingsFileFormats())
        if (format->probe(bytes, fileSize))
            return format->load(config, bytes, fileSize, connectedBoard, key);
    // No layout claims a file without the magic.
    SettingsFileLoad r;
    r.messageId = "IDS_538";
    r.detailMessage = Message("tvk.detail.magic");
    r.detail = r.detailMessage.text();
    return r;
}

} // namespace arvel
