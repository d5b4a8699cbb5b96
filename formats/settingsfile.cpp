#include "settingsfile.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace arvel {

namespace {

// Reads fields in order from the file's bytes; what lies past the end reads as zero,
// as a short file leaves the unread part of the buffers untouched.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    void read(void* out, size_t n)
    {
        std::memset(out, 0, n);
        if (pos_ < bytes_.size())
            std::memcpy(out, bytes_.data() + pos_, std::min(n, bytes_.size() - pos_));
        pos_ += n;
    }
    void skip(size_t n) { pos_ += n; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

void append(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

SettingsFileLoad fail(SettingsFileLoad r, const char* id, Message detail)
{
    r.ok = false;
    r.messageId = id;
    r.detail = detail.text();
    r.detailMessage = std::move(detail);
    return r;
}

Message number(size_t n)
{
    return Message::literal(std::to_string(n));
}

} // namespace

std::vector<uint8_t> encodeSettingsFile(const Configuration& config, const ScrambleKey& key)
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

Message ignoredBytesMessage(const SettingsFileLoad& load)
{
    if (load.ignoredBytes == 0)
        return {};
    const size_t whole = load.earlierFormat ? TVK_EARLIER_FILE_SIZE : TVK_FILE_SIZE;
    return Message::counted("tvk.ignored", static_cast<long long>(load.ignoredBytes), {number(whole)});
}

SettingsFileLoad loadSettingsFile(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                  std::optional<uint8_t> connectedBoard, const ScrambleKey& key)
{
    SettingsFileLoad r;
    Reader in(bytes);

    uint8_t magic[5];
    in.read(magic, sizeof magic);
    if (std::memcmp(magic, TVK_MAGIC, sizeof TVK_MAGIC) != 0)
        return fail(r, "IDS_538", Message("tvk.detail.magic"));

    // Everything is staged in a copy and taken over only when the whole load succeeds.
    auto staged = std::make_unique<Configuration>(config);

    uint8_t first;
    in.read(&first, 1);
    char identity[16];
    if (first >= 0x30 || fileSize < TVK_EARLIER_FORMAT_LIMIT) {
        r.earlierFormat = true;
        r.boardType = BoardArvel;
        identity[0] = static_cast<char>(first);
        in.read(identity + 1, 15);
    } else {
        r.boardType = first;
        in.read(identity, 16);
    }
    r.identity = fieldBytes(identity, sizeof identity);

    // A file shorter than its format is damaged: reading on would take zeros for the
    // user list and the notes, and the next save would write them away.
    const auto endsEarly = [fileSize](size_t expected) {
        return Message("tvk.detail.short", {number(fileSize), number(expected)});
    };
    if (!r.earlierFormat && fileSize < TVK_FILE_SIZE)
        return fail(r, "IDS_141", endsEarly(TVK_FILE_SIZE));
    if (r.earlierFormat && fileSize < TVK_EARLIER_FILE_SIZE)
        return fail(r, "IDS_141",
                    first >= 0x30 ? endsEarly(TVK_EARLIER_FILE_SIZE)
                                  : Message::counted("tvk.detail.shortany", static_cast<long long>(fileSize),
                                                     {number(fileSize), number(TVK_FILE_SIZE),
                                                      number(TVK_EARLIER_FILE_SIZE)}));
    // Told by its size alone, a file between the two formats' sizes is either an earlier
    // one with bytes after it or a current one cut short: its image decides below.
    const bool cutOrPadded = r.earlierFormat && first < 0x30 && fileSize > TVK_EARLIER_FILE_SIZE;

    // Bytes after the format's end (a copy padded by a transfer) are not read; the caller
    // says that they were left out.
    const size_t whole = r.earlierFormat ? TVK_EARLIER_FILE_SIZE : TVK_FILE_SIZE;
    r.ignoredBytes = fileSize > whole ? fileSize - whole : 0;

    if (connectedBoard && *connectedBoard != r.boardType)
        return fail(r, "IDS_141", Message("tvk.detail.board"));

    in.read(staged->image.bytes(), DB_IMAGE_SIZE);
    if (!r.earlierFormat) {
        if (r.boardType == BoardPlexa)
            in.read(staged->plexaUsers.data(), TVK_USERLIST_SIZE);
        else
            in.skip(TVK_USERLIST_SIZE);
    }
    int32_t count;
    in.read(&count, sizeof count);
    char notes[TVK_NOTES_SIZE];
    in.read(notes, sizeof notes);
    ScrambleImage(staged->image.bytes(), DB_IMAGE_SIZE, key);
    r.fileImage.assign(staged->image.bytes(), staged->image.bytes() + DB_IMAGE_SIZE);

    const DatabaseImage& img = staged->image;
    r.imageSize = img.imageSize;
    r.structVersion = img.structVersion;
    r.firmwareVersion = img.firmwareVersion;
    r.hardwareVersion = img.hardwareVersion;

    const size_t crcLength = img.imageSize >= 4 && img.imageSize <= DB_IMAGE_SIZE ? img.imageSize - 4 : 0;
    const bool imageSound = img.imageSize <= DB_IMAGE_SIZE && DatabaseCrc(img.bytes(), crcLength) == img.crc;
    if (cutOrPadded && !imageSound)
        return fail(r, "IDS_141", endsEarly(TVK_FILE_SIZE));
    if (img.imageSize > DB_IMAGE_SIZE)
        return fail(r, "IDS_141", Message("tvk.detail.decode"));
    if (!imageSound)
        return fail(r, "IDS_6", Message("tvk.detail.crc"));
    if (img.structVersion > DB_STRUCT_VERSION)
        return fail(r, "IDS_292", Message("tvk.detail.newer"));

    staged->boardType = r.boardType;
    staged->setIdentityText(r.identity);
    staged->userCount = std::clamp<int32_t>(count, 0, PLEXA_MAX_USERS);
    staged->notes = fieldBytes(notes, sizeof notes);

    if (!staged->DatabaseToStructs())
        return fail(r, "IDS_141", Message("tvk.detail.label"));
    staged->InitDatabaseHeader();

    config = *staged;
    r.ok = true;
    return r;
}

} // namespace arvel
