// A layout of the settings file behind one interface: it says whether a file is of its
// kind and reads it. The earlier layout (EarlierSettingsFile) and the current one
// (CurrentSettingsFile) stand side by side; loadSettingsFile (settingsfile.h) asks each in
// turn, and a save always writes the current one. Here too what a load gives and the sizes
// the layouts share.
#pragma once

#include "translation/message.h"

#include "model/configuration.h"
#include "scramble.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace arvel {

constexpr size_t TVK_FILE_SIZE = 88422;
constexpr size_t TVK_USERLIST_SIZE = 67996;
constexpr size_t TVK_NOTES_SIZE = 8000;
constexpr size_t TVK_EARLIER_FORMAT_LIMIT = 80000;  // smaller files are the earlier format
constexpr size_t TVK_EARLIER_FILE_SIZE = 20425;     // magic, identity, image, user count, notes
constexpr char TVK_MAGIC[5] = {'A', 'r', 'v', 'e', 'l'};

struct SettingsFileLoad {
    bool ok = false;
    // Translation identifier of the failure: IDS_538 wrong magic, IDS_141 read
    // error (size, board mismatch, missing label), IDS_6 checksum, IDS_292 newer structure.
    std::string messageId;
    std::string detail;            // what exactly is wrong, in the active language
    Message detailMessage;         // the same as a message, for showing it in another language later
    bool earlierFormat = false;
    // Bytes after the end of the file's format (a copy padded by a transfer): not read,
    // counted so that the user can be told.
    size_t ignoredBytes = 0;
    uint8_t boardType = 0;
    std::string identity;
    // Header of the file's image, for showing its versions.
    uint32_t imageSize = 0;
    uint8_t structVersion = 0;
    uint8_t firmwareVersion = 0;
    uint8_t hardwareVersion = 0;
    // The file's image as stored (unscrambled, with the file's own directory),
    // once it has been read; empty when the load stopped before it.
    std::vector<uint8_t> fileImage;
};

class SettingsFileFormat {
public:
    virtual ~SettingsFileFormat() = default;

    // Whether a file of `fileSize` bytes that begins with `bytes` is of this layout. No two
    // layouts claim the same file; a file that none claims is no settings file.
    virtual bool probe(std::span<const uint8_t> bytes, size_t fileSize) const = 0;
    // Reads such a file into `config`, as loadSettingsFile describes.
    virtual SettingsFileLoad load(Configuration& config, std::span<const uint8_t> bytes, size_t fileSize,
                                  std::optional<uint8_t> connectedBoard, const ScrambleKey& key) const = 0;

protected:
    // Reads fields in order from the file's bytes; what lies past the end reads as zero,
    // as a short file leaves the unread part of the buffers untouched.
    class Reader {
    public:
        explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
        void read(void* out, size_t n);
        void skip(size_t n) { pos_ += n; }

    private:
        std::span<const uint8_t> bytes_;
        size_t pos_ = 0;
    };

    // Both layouts begin with the magic; the byte after it tells them apart (zero when missing).
    static bool hasMagic(std::span<const uint8_t> bytes);
    static uint8_t byteAfterMagic(std::span<const uint8_t> bytes);

    static SettingsFileLoad refused(SettingsFileLoad r, const char* id, Message detail);
    // "the file ends after n bytes; a settings file has m".
    static Message endsEarly(size_t fileSize, size_t expected);
    static Message number(size_t n);

    // What both layouts do once `staged` (a copy of the configuration) holds the file's
    // image: the image is unscrambled and checked, the records are taken from it with the
    // user count and the notes, and only then is `config` replaced. `unsoundImage` is what
    // an image that fails its check says of the file where that is not a checksum error.
    static SettingsFileLoad takeImage(Configuration& config, std::unique_ptr<Configuration> staged,
                                      SettingsFileLoad r, int32_t userCount, const char (&notes)[TVK_NOTES_SIZE],
                                      const ScrambleKey& key, const std::optional<Message>& unsoundImage);
};

} // namespace arvel
