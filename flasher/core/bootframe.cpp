/*
 * Turns payloads into escaped frames, frames into HID reports, and received bytes back into
 * payloads. A frame from encodeFrame can be cut up by splitIntoReports; for reception, feed
 * gathers bytes across calls and payload() is read after it returns true.
 */
#include "bootframe.h"

#include "crc16.h"

#include <algorithm>

namespace arvel::flash {

std::size_t escapedSize(std::span<const std::uint8_t> bytes)
{
    std::size_t n = bytes.size();
    for (auto b : bytes)
        n += needsEscape(b) ? 1 : 0;
    return n;
}

void encodeFrame(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out)
{
    // The CRC covers the bytes before escaping and is itself escaped below.
    const std::uint16_t crc = crc16(payload);
    const std::uint8_t tail[2] = {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
    out.push_back(kSoh);
    auto put = [&out](std::uint8_t b) {
        if (needsEscape(b))
            out.push_back(kDle);
        out.push_back(b);
    };
    for (auto b : payload)
        put(b);
    put(tail[0]);
    put(tail[1]);
    out.push_back(kEot);
}

std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> out;
    // Room for the worst case with every byte escaped: 2 + 2 * (1 + 2) = 8 for one payload byte.
    out.reserve(2 + 2 * (payload.size() + 2));
    encodeFrame(payload, out);
    return out;
}

FrameReceiver::FrameReceiver(std::size_t capacity)
    : buffer_(capacity)
{
}

void FrameReceiver::reset()
{
    index_ = 0;
    frameLength_ = 0;
    escape_ = false;
}

std::span<const std::uint8_t> FrameReceiver::payload() const
{
    return {buffer_.data(), frameLength_};
}

bool FrameReceiver::feed(std::span<const std::uint8_t> bytes)
{
    frameLength_ = 0;
    for (auto b : bytes) {
        if (index_ >= buffer_.size())
            index_ = 0;
        // An escaped byte is data whatever its value, so it bypasses the switch.
        if (escape_) {
            buffer_[index_++] = b;
            escape_ = false;
            continue;
        }
        switch (b) {
        case kSoh:
            index_ = 0;
            break;
        case kDle:
            escape_ = true;
            break;
        case kEot:
            // Two CRC bytes and at least one payload byte are needed, so a completed payload is
            // never empty.
            if (index_ > 2) {
                const std::uint16_t got = static_cast<std::uint16_t>(buffer_[index_ - 2] | buffer_[index_ - 1] << 8);
                if (got == crc16(buffer_.data(), index_ - 2)) {
                    frameLength_ = index_ - 2;
                    index_ = 0;
                    return true;
                }
            }
            break;
        default:
            buffer_[index_++] = b;
            break;
        }
    }
    return false;
}

std::vector<HidReport> splitIntoReports(std::span<const std::uint8_t> frame)
{
    std::vector<HidReport> reports;
    // A frame of 130 bytes gives three reports with 64, 64 and 2 frame bytes; the last keeps 62
    // bytes of 0xFF.
    for (std::size_t off = 0; off < frame.size(); off += kReportData) {
        HidReport r;
        r.fill(0xFF);
        r[0] = 0;
        const std::size_t n = std::min(kReportData, frame.size() - off);
        std::copy_n(frame.begin() + off, n, r.begin() + 1);
        reports.push_back(r);
    }
    return reports;
}

} // namespace arvel::flash
