#include "flashfile.h"

#include "crc16.h"

#include "model/hexdigit.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace arvel::flash {
namespace {

// Decimal number as the product code line holds it: leading blanks, a sign, digits;
// anything else ends it. Out-of-range values are clamped.
std::int32_t parseDecimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > std::numeric_limits<std::int32_t>::max())
            v = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (negative)
        v = -v;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

std::string format(const char* fmt, int line, std::uint32_t value = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, line, value);
    return buf;
}

// Address of a data record in the device's virtual address space.
std::uint32_t recordAddress(const std::vector<std::uint8_t>& r, std::uint32_t segmentBase, std::uint32_t linearBase)
{
    return ((static_cast<std::uint32_t>(r[1]) << 8 | r[2]) + segmentBase + linearBase) | 0x80000000u;
}

} // namespace

FlashFile::FlashFile()
{
    record_.reserve(kProgramPiece / 2);
}

bool FlashFile::decodeRecord(std::string_view line, std::vector<std::uint8_t>& out)
{
    out.clear();
    bool ok = true;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
        const int hi = hexDigit(line[i]);
        const int lo = hexDigit(line[i + 1]);
        if (hi < 0 || lo < 0)
            ok = false;
        out.push_back(static_cast<std::uint8_t>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo)));
    }
    return ok;
}

void FlashFile::load(std::string path, std::string content)
{
    // Read as a text file: CR LF counts as one line break.
    std::string text;
    text.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;
        text.push_back(content[i]);
    }
    path_ = std::move(path);
    content_ = std::move(text);
    open_ = true;
    softwareVersion_ = "unknown";
    hasVersion_ = false;
    productCode_ = 1;
    hasExpectedCrc_ = false;
    recordCount_ = 0;
    problem_.clear();
    problemKind_ = Problem::None;
    problemLine_ = 0;
    problemAddress_ = 0;
    scan();
    checkDataPart();
    rewind();
}

void FlashFile::close()
{
    open_ = false;
    content_.clear();
    content_.shrink_to_fit();
    pos_ = 0;
    productCode_ = 1;
    hasExpectedCrc_ = false;
    recordsRead_ = 0;
    dataEnded_ = true;
}

std::optional<std::string_view> FlashFile::readPiece(std::size_t maxPiece, bool* complete)
{
    if (pos_ >= content_.size())
        return std::nullopt;
    const std::size_t limit = std::min(maxPiece, content_.size() - pos_);
    const std::string_view rest(content_.data() + pos_, limit);
    const std::size_t nl = rest.find('\n');
    std::string_view piece;
    bool whole;
    if (nl != std::string_view::npos) {
        piece = rest.substr(0, nl);
        pos_ += nl + 1;
        whole = true;
    } else {
        piece = rest;
        pos_ += limit;
        whole = pos_ >= content_.size(); // the last line may lack its line break
    }
    if (complete)
        *complete = whole;
    return piece;
}

void FlashFile::scan()
{
    pos_ = 0;
    lineCount_ = 0;
    bool complete = true;
    while (auto piece = readPiece(kScanPiece, &complete)) {
        ++lineCount_;
        if (!complete) {
            // A line of any kind past the read limit is refused whole: its tail must never
            // be taken for a line of its own (a marker hidden there would count).
            if (problem_.empty())
                refuse(Problem::LongLine, format("Zbyt długa linia %d pliku", lineCount_), lineCount_);
            while (!complete && readPiece(kScanPiece, &complete)) {
            }
            continue;
        }
        if (piece->empty())
            continue;
        if ((*piece)[0] == '?') {
            softwareVersion_ = std::string(piece->substr(1, 10));
            hasVersion_ = true;
        } else if ((*piece)[0] == '+') {
            productCode_ = parseDecimal(piece->substr(1));
        }
    }
}

bool FlashFile::parseCrcLine(std::string_view line)
{
    if (line.empty() || line[0] != '=')
        return false;
    unsigned value = 0;
    int digits = 0;
    for (std::size_t i = 1; i < line.size() && digits < 4; ++i, ++digits) {
        const int d = hexDigit(line[i]);
        if (d < 0)
            break;
        value = value << 4 | static_cast<unsigned>(d);
    }
    if (digits == 0)
        return false;
    expectedCrc_ = static_cast<std::uint16_t>(value);
    hasExpectedCrc_ = true;
    return true;
}

// Walks the data part the way the programming pass and the range computation will
// and records the first reason it must not be programmed.
void FlashFile::refuse(Problem kind, std::string text, int line, std::uint32_t address)
{
    problemKind_ = kind;
    problem_ = std::move(text);
    problemLine_ = line;
    problemAddress_ = address;
}

void FlashFile::checkDataPart()
{
    if (!problem_.empty())
        return;
    pos_ = 0;
    int lineNo = 0;
    int dataRecords = 0;
    std::uint32_t segmentBase = 0, linearBase = 0;
    bool complete = false;
    // Bytes of the image some record already wrote: a second record for the same address
    // would leave the device with whichever block it happened to program last.
    std::vector<bool> written(kImageSize, false);
    while (auto piece = readPiece(kScanPiece, &complete)) {
        ++lineNo;
        if (piece->empty() || (*piece)[0] != ':') {
            parseCrcLine(*piece);
            break;
        }
        if (!complete) {
            refuse(Problem::LongLine, format("Zbyt długa linia %d pliku", lineNo), lineNo);
            return;
        }
        // An odd number of digits leaves half a byte: the record is damaged.
        if (!decodeRecord(*piece, record_) || (piece->size() - 1) % 2 != 0) {
            refuse(Problem::DamagedRecord, format("Uszkodzony rekord w linii %d pliku", lineNo), lineNo);
            return;
        }
        if (record_.empty())
            break; // a line with no byte ends the data part
        unsigned sum = 0;
        for (auto b : record_)
            sum += b;
        if (record_.size() < 5 || record_[0] + 5u != record_.size() || (sum & 0xFF) != 0) {
            refuse(Problem::DamagedRecord, format("Uszkodzony rekord w linii %d pliku", lineNo), lineNo);
            return;
        }
        ++recordCount_;
        const std::uint8_t type = record_[3];
        if (type == 0x00) {
            const std::uint32_t address = recordAddress(record_, segmentBase, linearBase);
            if (address >= kBootFlashBase)
                continue;
            if (address < kImageBase || address - kImageBase + record_[0] > kImageSize) {
                refuse(Problem::OutsideImage,
                       format("Rekord poza pamięcią programu urządzenia: linia %d, adres 0x%08X", lineNo, address), lineNo,
                       address);
                return;
            }
            for (std::uint32_t i = 0; i < record_[0]; ++i) {
                if (written[address - kImageBase + i]) {
                    refuse(Problem::WrittenTwice,
                           format("Rekord w linii %d zapisuje ponownie adres 0x%08X", lineNo, address + i), lineNo,
                           address + i);
                    return;
                }
                written[address - kImageBase + i] = true;
            }
            ++dataRecords;
        } else if (type == 0x02 || type == 0x04) {
            if (record_[0] < 2) {
                refuse(Problem::DamagedRecord, format("Uszkodzony rekord w linii %d pliku", lineNo), lineNo);
                return;
            }
            const std::uint32_t value = static_cast<std::uint32_t>(record_[4]) << 8 | record_[5];
            segmentBase = type == 0x02 ? value << 8 : 0;
            linearBase = type == 0x04 ? value << 16 : 0;
        } else {
            segmentBase = linearBase = 0;
        }
    }
    if (dataRecords == 0) {
        refuse(Problem::NoData, "Plik nie zawiera danych do zaprogramowania");
        return;
    }
    if (!hasExpectedCrc_) {
        refuse(Problem::NoCrcLine, "Brak linii z CRC (=) za rekordami pliku");
        return;
    }
    // The device will report the CRC of exactly this range; a file whose own records do
    // not give its '=' value could never verify, so it is refused before any erase.
    const Range range = computeRange();
    if (range.valid && range.crc != expectedCrc_) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "CRC rekordów pliku %04X nie zgadza się z CRC w linii = (%04X)", range.crc,
                      expectedCrc_);
        refuse(Problem::CrcMismatch, buf, 0, range.crc);
    }
}

bool FlashFile::rewind()
{
    if (!open_)
        return false;
    pos_ = 0;
    recordsRead_ = 0;
    dataEnded_ = false;
    return true;
}

std::span<const std::uint8_t> FlashFile::nextRecord()
{
    if (!open_ || dataEnded_)
        return {};
    auto piece = readPiece(kProgramPiece);
    if (!piece || piece->empty() || (*piece)[0] != ':') {
        if (piece)
            parseCrcLine(*piece);
        dataEnded_ = true;
        return {};
    }
    decodeRecord(*piece, record_);
    if (record_.empty()) {
        dataEnded_ = true;
        return {};
    }
    ++recordsRead_;
    return record_;
}

FlashFile::Range FlashFile::computeRange()
{
    // Four bytes of 0xFF past the end: the length below may reach up to three bytes
    // beyond the last written address.
    image_.assign(kImageSize + 4, 0xFF);
    Range range;
    if (!open_)
        return range;
    pos_ = 0;
    std::uint32_t maxAddress = 0, minAddress = 0xFFFFFFFFu;
    std::uint32_t segmentBase = 0, linearBase = 0;
    while (auto piece = readPiece(kScanPiece)) {
        if (piece->empty() || (*piece)[0] != ':') {
            parseCrcLine(*piece);
            break;
        }
        decodeRecord(*piece, record_);
        if (record_.empty())
            break;
        const std::uint8_t type = record_.size() > 3 ? record_[3] : 0xFF;
        if (type == 0x00) {
            const std::uint32_t address = recordAddress(record_, segmentBase, linearBase);
            const std::size_t count = std::min<std::size_t>(record_[0], record_.size() - 4);
            if (address >= kBootFlashBase)
                continue;
            // Never written outside the image; the file checks refuse such files.
            if (address < kImageBase || address - kImageBase + count > kImageSize)
                continue;
            std::copy_n(record_.begin() + 4, count, image_.begin() + (address - kImageBase));
            maxAddress = std::max(maxAddress, static_cast<std::uint32_t>(address + count));
            minAddress = std::min(minAddress, address);
        } else if ((type == 0x02 || type == 0x04) && record_.size() >= 6) {
            const std::uint32_t value = static_cast<std::uint32_t>(record_[4]) << 8 | record_[5];
            segmentBase = type == 0x02 ? value << 8 : 0;
            linearBase = type == 0x04 ? value << 16 : 0;
        } else {
            segmentBase = linearBase = 0;
        }
    }
    if (minAddress == 0xFFFFFFFFu) {
        image_.resize(kImageSize);
        return range;
    }
    range.valid = true;
    range.start = minAddress & ~3u;
    range.length = (maxAddress - range.start) + (maxAddress & 3u);
    range.crc = crc16(image_.data() + (range.start - kImageBase), range.length);
    image_.resize(kImageSize);
    return range;
}

} // namespace arvel::flash
