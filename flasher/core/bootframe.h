// Frames of the bootloader protocol: SOH, the payload and its CRC (low byte first)
// with 0x01, 0x04 and 0x10 escaped by 0x10, EOT. Both directions use the same form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arvel::flash {

inline constexpr std::uint8_t kSoh = 0x01;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kDle = 0x10;

inline bool needsEscape(std::uint8_t b)
{
    return b == kSoh || b == kEot || b == kDle;
}

// Number of bytes the given bytes take on the wire once escaped.
std::size_t escapedSize(std::span<const std::uint8_t> bytes);

// Appends the whole frame for the payload (CRC computed here) to out.
void encodeFrame(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> payload);

// Receiver state machine. The escape state and a partly received frame carry over
// from one feed to the next; a frame whose CRC does not match is ignored; an index
// that reaches the capacity starts again at 0 (the overlong frame is lost).
class FrameReceiver {
public:
    explicit FrameReceiver(std::size_t capacity = 253);

    // Feeds received bytes until a frame is complete; returns true then, and the
    // remaining bytes of this feed are dropped.
    bool feed(std::span<const std::uint8_t> bytes);
    // Payload of the completed frame, without its CRC. Valid until the next feed.
    std::span<const std::uint8_t> payload() const;
    void reset();

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t index_ = 0;
    std::size_t frameLength_ = 0;
    bool escape_ = false;
};

// One HID output report: report id 0, then 64 bytes of the frame, the tail of the last
// report filled with 0xFF.
inline constexpr std::size_t kReportData = 64;
using HidReport = std::array<std::uint8_t, kReportData + 1>;
std::vector<HidReport> splitIntoReports(std::span<const std::uint8_t> frame);

} // namespace arvel::flash
