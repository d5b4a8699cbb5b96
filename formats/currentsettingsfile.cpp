#include "currentsettingsfile.h"

#include "model/recordtext.h"

#include <memory>

namespace arvel {

namespace {

void append(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

} // namespace

bool CurrentSettingsFile::probe(std::span<const uint8_t> bytes, size_t fileSize) const
{
    return hasMagic(bytes) && byteAfterMagic(bytes) < 0x30 && fileSize >= TVK_EARLIER_FORMAT_LIMIT;
}

SettingsFileLoad CurrentSettingsFile::load(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                           std::optional<uint8_t> connectedBoard, const ScrambleKey& key) const
{
    SettingsFileLoad r;
    Reader in(bytes);
    in.skip(sizeof TVK_MAGIC);
    in.read(&r.boardType, 1);
    char identity[16];
    in.read(identity, sizeof identity);
    r.identity = fieldBytes(identity, sizeof identity);

    // A file shorter than its layout is damaged: reading on would take zeros for the
    // user list and the notes, and the next save would write them away.
    if (fileSize < TVK_FILE_SIZE)
        return refused(r, "IDS_141", endsEarly(fileSize, TVK_FILE_SIZE));
    // Bytes after the layout's end (a copy padded by a transfer) are not read; the caller
    // says that they were left out.
    r.ignoredBytes = fileSize > TVK_FILE_SIZE ? fileSize - TVK_FILE_SIZE : 0;
    if (connectedBoard && *connectedBoard != r.boardType)
        return refused(r, "IDS_141", Message("tvk.detail.board"));

    // Everything is staged in a copy and taken over only when the whole load succeeds.
    auto staged = std::make_unique<Configuration>(config);
    in.read(staged->image.bytes(), DB_IMAGE_SIZE);
    if (r.boardType == BoardPlexa)
        in.read(staged->plexaUsers.data(), TVK_USERLIST_SIZE);
    else
        in.skip(TVK_USERLIST_SIZE);
    int32_t count;
    in.read(&count, sizeof count);
    char notes[TVK_NOTES_SIZE];
    in.read(notes, sizeof notes);
    return takeImage(config, std::move(staged), std::move(r), count, notes, key, std::nullopt);
}

std::vector<uint8_t> CurrentSettingsFile::encode(const Configuration& config, const ScrambleKey& key) const
{
    std::vector<uint8_t> out;
    out.reserve(TVK_FILE_SIZE);
    append(out, TVK_MAGIC, sizeof TVK_MAGIC);
    out.push_back(config.boardType);
    append(out, config.identity.data(), config.identity.size());

    std::vector<uint8_t> image(config.image.bytes(), config.image.bytes() + DB_IMAGE_SIZE);
    ScrambleImage(image.data(), image.size(), key);
    append(out, image.data(), image.size());

    append(out, config.plexaUsers.data(), TVK_USERLIST_SIZE);
    const int32_t count = config.userCount;
    append(out, &count, sizeof count);

    char notes[TVK_NOTES_SIZE];
    putFieldBytes(notes, sizeof notes, utf8Cut(config.notes, TVK_NOTES_SIZE - 1), TVK_NOTES_SIZE - 1);
    append(out, notes, sizeof notes);
    return out;
}

} // namespace arvel
