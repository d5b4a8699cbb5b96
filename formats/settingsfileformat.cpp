#include "settingsfileformat.h"

#include "model/recordtext.h"

#include <algorithm>
#include <cstring>

namespace arvel {

void SettingsFileFormat::Reader::read(void* out, size_t n)
{
    std::memset(out, 0, n);
    if (pos_ < bytes_.size())
        std::memcpy(out, bytes_.data() + pos_, std::min(n, bytes_.size() - pos_));
    pos_ += n;
}

bool SettingsFileFormat::hasMagic(std::span<const uint8_t> bytes)
{
    uint8_t magic[sizeof TVK_MAGIC];
    Reader(bytes).read(magic, sizeof magic);
    return std::memcmp(magic, TVK_MAGIC, sizeof TVK_MAGIC) == 0;
}

uint8_t SettingsFileFormat::byteAfterMagic(std::span<const uint8_t> bytes)
{
    return bytes.size() > sizeof TVK_MAGIC ? bytes[sizeof TVK_MAGIC] : 0;
}

SettingsFileLoad SettingsFileFormat::refused(SettingsFileLoad r, const char* id, Message detail)
{
    r.ok = false;
    r.messageId = id;
    r.detail = detail.text();
    r.detailMessage = std::move(detail);
    return r;
}

Message SettingsFileFormat::number(size_t n)
{
    return Message::literal(std::to_string(n));
}

Message SettingsFileFormat::endsEarly(size_t fileSize, size_t expected)
{
    return Message("tvk.detail.short", {number(fileSize), number(expected)});
}

SettingsFileLoad SettingsFileFormat::takeImage(Configuration& config, std::unique_ptr<Configuration> staged,
                                               SettingsFileLoad r, int32_t userCount,
                                               const char (&notes)[TVK_NOTES_SIZE], const ScrambleKey& key,
                                               const std::optional<Message>& unsoundImage)
{
    ScrambleImage(staged->image.bytes(), DB_IMAGE_SIZE, key);
    r.fileImage.assign(staged->image.bytes(), staged->image.bytes() + DB_IMAGE_SIZE);

    const DatabaseImage& img = staged->image;
    r.imageSize = img.imageSize;
    r.structVersion = img.structVersion;
    r.firmwareVersion = img.firmwareVersion;
    r.hardwareVersion = img.hardwareVersion;

    const size_t crcLength = img.imageSize >= 4 && img.imageSize <= DB_IMAGE_SIZE ? img.imageSize - 4 : 0;
    const bool imageSound = img.imageSize <= DB_IMAGE_SIZE && DatabaseCrc(img.bytes(), crcLength) == img.crc;
    if (unsoundImage && !imageSound)
        return refused(r, "IDS_141", *unsoundImage);
    if (img.imageSize > DB_IMAGE_SIZE)
        return refused(r, "IDS_141", Message("tvk.detail.decode"));
    if (!imageSound)
        return refused(r, "IDS_6", Message("tvk.detail.crc"));
    if (img.structVersion > DB_STRUCT_VERSION)
        return refused(r, "IDS_292", Message("tvk.detail.newer"));

    staged->boardType = r.boardType;
    staged->setIdentityText(r.identity);
    staged->userCount = std::clamp<int32_t>(userCount, 0, PLEXA_MAX_USERS);
    staged->notes = fieldBytes(notes, sizeof notes);

    if (!staged->DatabaseToStructs())
        return refused(r, "IDS_141", Message("tvk.detail.label"));
    staged->InitDatabaseHeader();

    config = *staged;
    r.ok = true;
    return r;
}

} // namespace arvel
