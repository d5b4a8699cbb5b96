// Firmware file ("flsh"): Intel HEX records followed by the marker lines
// '=' (expected CRC), '?' (software version) and '+' (product code).
// The whole file is held in memory from open to the next open, so a pass over
// it never depends on the file on disk staying the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::flash {

class FlashFile {
public:
    // The device's program flash as the image stands for it.
    static constexpr std::uint32_t kImageBase = 0x9D000000u;
    static constexpr std::uint32_t kImageSize = 0x500000u; // 5 MiB
    static constexpr std::uint32_t kBootFlashBase = 0x9FC00000u; // records from here on are not in the image
    // Longest piece of a line one read takes, line break included.
    static constexpr std::size_t kScanPiece = 254;
    static constexpr std::size_t kProgramPiece = 994;
    // Longest record one line can carry: (253 characters - ':') / 2.
    static constexpr std::size_t kMaxRecordBytes = 126;

    struct Range {
        bool valid = false; // false when the file has no data record inside the image
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        std::uint16_t crc = 0;
    };

    FlashFile();

    // Takes the whole file content and runs the open scan. productCode starts at 1,
    // softwareVersion at "unknown", the expected CRC is forgotten.
    void load(std::string path, std::string content);
    // Forgets the file (a failed or cancelled open).
    void close();
    bool isOpen() const { return open_; }

    bool rewind();
    // Next record of the data part, decoded; an empty span at its end. The span stays
    // valid until the next call. Once the data part has ended it stays ended until rewind.
    std::span<const std::uint8_t> nextRecord();
    Range computeRange();

    const std::string& path() const { return path_; }
    const std::string& softwareVersion() const { return softwareVersion_; }
    bool hasSoftwareVersion() const { return hasVersion_; }
    std::int32_t productCode() const { return productCode_; }
    std::uint16_t expectedCrc() const { return expectedCrc_; }
    bool hasExpectedCrc() const { return hasExpectedCrc_; }
    int lineCount() const { return lineCount_; }
    int recordsRead() const { return recordsRead_; }
    // Number of ':' lines in the data part.
    int recordCount() const { return recordCount_; }
    // Why the data part must not be programmed (damaged record, record outside the
    // image, no data, no CRC line); empty when it may be.
    const std::string& problem() const { return problem_; }
    // The same as a kind with its line and address (the records' own CRC for CrcMismatch),
    // for a program that says it in another language.
    enum class Problem { None, LongLine, DamagedRecord, OutsideImage, WrittenTwice, NoData, NoCrcLine, CrcMismatch };
    Problem problemKind() const { return problemKind_; }
    int problemLine() const { return problemLine_; }
    std::uint32_t problemAddress() const { return problemAddress_; }
    // The image of the last computeRange (0xFF where nothing was written).
    std::span<const std::uint8_t> image() const { return image_; }

    // Decodes the hexadecimal pairs after ':' up to the end of the line; a lone last
    // character is dropped. Returns false when a character is not a hexadecimal digit.
    static bool decodeRecord(std::string_view line, std::vector<std::uint8_t>& out);

private:
    // Reads the next piece of a line of at most maxPiece characters (line break included)
    // and returns it without its line break; nullopt at the end of the content.
    std::optional<std::string_view> readPiece(std::size_t maxPiece, bool* complete = nullptr);
    void scan();
    void checkDataPart();
    void refuse(Problem kind, std::string text, int line = 0, std::uint32_t address = 0);
    bool parseCrcLine(std::string_view line);

    std::string path_;
    std::string content_;
    std::size_t pos_ = 0;
    bool open_ = false;
    bool dataEnded_ = false;

    std::string softwareVersion_ = "unknown";
    bool hasVersion_ = false;
    std::int32_t productCode_ = 1;
    std::uint16_t expectedCrc_ = 0;
    bool hasExpectedCrc_ = false;
    int lineCount_ = 0;
    int recordsRead_ = 0;
    int recordCount_ = 0;
    std::string problem_;
    Problem problemKind_ = Problem::None;
    int problemLine_ = 0;
    std::uint32_t problemAddress_ = 0;

    std::vector<std::uint8_t> record_;
    std::vector<std::uint8_t> image_;
};

} // namespace arvel::flash
