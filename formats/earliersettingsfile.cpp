#include "earliersettingsfile.h"

#include "model/recordtext.h"

#include <memory>

namespace arvel {

bool EarlierSettingsFile::probe(std::span<const uint8_t> bytes, size_t fileSize) const
{
    return hasMagic(bytes) && (byteAfterMagic(bytes) >= 0x30 || fileSize < TVK_EARLIER_FORMAT_LIMIT);
}

SettingsFileLoad EarlierSettingsFile::load(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                           std::optional<uint8_t> connectedBoard, const ScrambleKey& key) const
{
    SettingsFileLoad r;
    r.earlierFormat = true;
    r.boardType = BoardArvel;
    Reader in(bytes);
    in.skip(sizeof TVK_MAGIC);
    char identity[16];
    in.read(identity, sizeof identity);
    r.identity = fieldBytes(identity, sizeof identity);
    // A small file that does not begin with an identity text may be a current one cut short.
    const bool identityFirst = static_cast<uint8_t>(identity[0]) >= 0x30;

    if (fileSize < TVK_EARLIER_FILE_SIZE)
        return refused(r, "IDS_141",
                       identityFirst ? endsEarly(fileSize, TVK_EARLIER_FILE_SIZE)
                                     : Message::counted("tvk.detail.shortany", static_cast<long long>(fileSize),
                                                        {number(fileSize), number(TVK_FILE_SIZE),
                                                         number(TVK_EARLIER_FILE_SIZE)}));
    // Told by its size alone, a file between the two layouts' sizes is either an earlier
    // one with bytes after it or a current one cut short: its image decides.
    std::optional<Message> unsoundImage;
    if (!identityFirst && fileSize > TVK_EARLIER_FILE_SIZE)
        unsoundImage = endsEarly(fileSize, TVK_FILE_SIZE);
    r.ignoredBytes = fileSize > TVK_EARLIER_FILE_SIZE ? fileSize - TVK_EARLIER_FILE_SIZE : 0;
    if (connectedBoard && *connectedBoard != r.boardType)
        return refused(r, "IDS_141", Message("tvk.detail.board"));

    auto staged = std::make_unique<Configuration>(config);
    in.read(staged->image.bytes(), DB_IMAGE_SIZE);
    int32_t count;
    in.read(&count, sizeof count);
    char notes[TVK_NOTES_SIZE];
    in.read(notes, sizeof notes);
    return takeImage(config, std::move(staged), std::move(r), count, notes, key, unsoundImage);
}

} // namespace arvel
