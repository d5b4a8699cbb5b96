/*
 * Plays the bootloader's side of a flash update in memory. SimTransport::write cuts a frame into
 * reports and passes them to BootSimDevice, whose receiver joins them into a payload; handleFrame
 * then runs the command given by the first payload byte. An answer is framed, cut into reports
 * again and queued in pending_, from which read hands out one report per call. The device works
 * inside write, so its answers are waiting when write returns.
 */
#include "bootsim.h"

#include "crc16.h"

#include <algorithm>

namespace arvel::bootsim {

using arvel::flash::kReportData;

bool BootSimOptions::applyFault(const std::string& name)
{
    // "none" leaves the options alone; it does not take back a fault set by an earlier call, and
    // several faults can be combined.
    if (name == "none")
        return true;
    if (name == "noanswer")
        noAnswer = true;
    else if (name == "badcrc")
        badCrcAnswers = 2;
    else if (name == "drop")
        dropEveryNthReport = 31; // more than the reports of the longest frame
    else if (name == "silent-erase")
        silentCommands.insert(2);
    else if (name == "silent-program")
        silentCommands.insert(3);
    else if (name == "silent-crc")
        silentCommands.insert(4);
    else if (name == "weak-flash")
        weakFlash = true;
    else
        return false;
    return true;
}

BootSimDevice::BootSimDevice(BootSimOptions options)
    : options_(std::move(options))
    , flash_(kFlashSize, 0xFF)
{
}

void BootSimDevice::receiveReport(std::span<const std::uint8_t> report,
                                  std::vector<std::vector<std::uint8_t>>& answers)
{
    // Counts over the life of the device, not per frame: with dropEveryNthReport at 31, reports
    // 31, 62 and 93 are lost.
    ++reportsSeen_;
    if (options_.dropEveryNthReport > 0 && reportsSeen_ % options_.dropEveryNthReport == 0) {
        ++droppedReports_;
        return;
    }
    if (receiver_.feed(report.first(std::min(report.size(), kReportData))))
        handleFrame(receiver_.payload(), answers);
}

void BootSimDevice::answer(std::vector<std::uint8_t> payload, std::vector<std::vector<std::uint8_t>>& answers)
{
    // Taken over the payload before escaping. When it is damaged below, the frame around it stays
    // well-formed, so only the CRC comparison can notice.
    std::uint16_t crc = arvel::flash::crc16(payload);
    if (options_.badCrcAnswers > 0) {
        --options_.badCrcAnswers;
        crc ^= 0x5A5A;
    }
    // The CRC goes in low byte first and before the escaping loop, because its bytes can equal a
    // framing byte too.
    payload.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(crc >> 8));
    std::vector<std::uint8_t> frame{arvel::flash::kSoh};
    for (auto b : payload) {
        if (arvel::flash::needsEscape(b))
            frame.push_back(arvel::flash::kDle);
        frame.push_back(b);
    }
    frame.push_back(arvel::flash::kEot);
    for (std::size_t off = 0; off < frame.size(); off += kReportData) {
        // The last report is filled up with 0xFF to its full size.
        std::vector<std::uint8_t> report(kReportData, 0xFF);
        std::copy_n(frame.begin() + off, std::min(kReportData, frame.size() - off), report.begin());
        answers.push_back(std::move(report));
    }
}

void BootSimDevice::program(std::span<const std::uint8_t> records)
{
    std::size_t i = 0;
    while (i < records.size()) {
        // A record is a binary Intel HEX line: length, two address bytes, type, data, checksum.
        // That is five bytes besides the data, so 16 data bytes make 21.
        const std::size_t length = records[i] + 5u;
        if (i + length > records.size()) {
            ++rejectedRecords_;
            return;
        }
        const auto r = records.subspan(i, length);
        i += length;
        const std::uint32_t value = static_cast<std::uint32_t>(r[1]) << 8 | r[2];
        switch (r[3]) {
        case 0x00: {
            // Setting the top bit turns a physical address into the one the flash is kept under:
            // an upper half of 0x1D00 gives 0x1D000000 and then 0x9D000000, the first flash byte.
            const std::uint32_t address = (value + segmentBase_ + linearBase_) | 0x80000000u;
            if (address >= 0x9FC00000u)
                break; // boot flash and configuration words are not ours to write
            // The lower bound is tested first, so the subtraction cannot wrap. A record reaching
            // past the end is refused whole, and the records after it are still written.
            if (address < kFlashBase || address - kFlashBase + r[0] > kFlashSize) {
                ++rejectedRecords_;
                break;
            }
            // Flash programming only clears bits: a block written without an erase shows.
            for (std::size_t k = 0; k < r[0]; ++k)
                flash_[address - kFlashBase + k] &= r[4 + k];
            break;
        }
        case 0x02:
        case 0x04: {
            // Setting one base clears the other. A record with fewer than two data bytes sets the
            // base to 0.
            const std::uint32_t base = r[0] >= 2 ? (static_cast<std::uint32_t>(r[4]) << 8 | r[5]) : 0;
            segmentBase_ = r[3] == 0x02 ? base << 8 : 0;
            linearBase_ = r[3] == 0x04 ? base << 16 : 0;
            break;
        }
        // Other types, such as the end record 0x01, put both bases back to 0.
        default:
            segmentBase_ = linearBase_ = 0;
            break;
        }
    }
}

void BootSimDevice::handleFrame(std::span<const std::uint8_t> payload,
                                std::vector<std::vector<std::uint8_t>>& answers)
{
    // A silenced command is not carried out either: with 2 silenced, the flash keeps its contents
    // and eraseCount_ stays.
    if (payload.empty() || options_.noAnswer || options_.silentCommands.count(payload[0]))
        return;
    switch (payload[0]) {
    case 1:
        answer({1, options_.versionMajor, options_.versionMinor, static_cast<std::uint8_t>(options_.productIndex)},
               answers);
        break;
    case 2:
        std::fill(flash_.begin(), flash_.end(), 0xFF);
        linearBase_ = segmentBase_ = 0;
        // Without this, a first block equal to the last one before the erase would pass for a
        // repeat and bring the old bases back.
        lastBlock_.clear();
        ++eraseCount_;
        answer({2}, answers);
        break;
    case 3: {
        const auto records = payload.subspan(1);
        // A block can change the bases while it is written. If it ends with a new upper address,
        // writing it again from there would put its first records in the wrong place, so a repeat
        // starts from the saved bases.
        if (lastBlock_.size() == records.size() && std::equal(records.begin(), records.end(), lastBlock_.begin())) {
            linearBase_ = lastLinearBase_;
            segmentBase_ = lastSegmentBase_;
        } else {
            lastBlock_.assign(records.begin(), records.end());
            lastLinearBase_ = linearBase_;
            lastSegmentBase_ = segmentBase_;
        }
        program(records);
        ++programBlocks_;
        answer({3}, answers);
        break;
    }
    case 4: {
        // The command byte, four bytes of start, four of length and two more that are not read
        // here.
        if (payload.size() < 11)
            return;
        auto le32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(payload[at]) | payload[at + 1] << 8 | payload[at + 2] << 16 |
                   static_cast<std::uint32_t>(payload[at + 3]) << 24;
        };
        const std::uint32_t start = le32(1);
        const std::uint32_t length = le32(5);
        // A weak cell reads back wrong: the first byte of the range.
        if (options_.weakFlash && start >= kFlashBase && start - kFlashBase < kFlashSize)
            flash_[start - kFlashBase] ^= 0x01;
        // Bytes outside the flash read as erased.
        std::uint16_t crc = 0;
        // The part inside the flash is summed in one call, the rest byte by byte. For 32 bytes
        // starting 16 before the end, k becomes 16 and the loop adds 16 times 0xFF.
        std::uint32_t k = 0;
        if (start >= kFlashBase && start - kFlashBase < kFlashSize) {
            k = std::min(length, kFlashSize - (start - kFlashBase));
            crc = arvel::flash::crc16(flash_.data() + (start - kFlashBase), k);
        }
        for (; k < length; ++k) {
            const std::uint32_t a = start + k;
            const std::uint8_t b = (a >= kFlashBase && a - kFlashBase < kFlashSize) ? flash_[a - kFlashBase] : 0xFF;
            crc = arvel::flash::crc16(&b, 1, crc);
        }
        answer({4, static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)}, answers);
        break;
    }
    case 5:
        // Starting the application sends no answer; the host sees only what follows, such as the
        // device leaving the bus.
        running_ = true;
        break;
    default:
        break;
    }
}

SimTransport::SimTransport(BootSimOptions options)
    : device_(std::move(options))
{
}

bool SimTransport::write(std::span<const std::uint8_t> frame)
{
    if (unplugged_)
        return false;
    std::lock_guard lock(mutex_);
    // The record stops growing at 100000 frames; the device still gets the later ones.
    if (written_.size() < 100000)
        written_.emplace_back(frame.begin(), frame.end());
    std::vector<std::vector<std::uint8_t>> answers;
    // The first byte of each report is the report id, which the device does not take.
    for (const auto& report : arvel::flash::splitIntoReports(frame))
        device_.receiveReport(std::span<const std::uint8_t>(report).subspan(1), answers);
    for (auto& a : answers)
        pending_.push_back(std::move(a));
    // The write that starts the application still succeeds; the calls after it fail.
    if (device_.options().unplugOnRun && device_.applicationStarted())
        unplugged_ = true;
    return true;
}

int SimTransport::read(std::span<std::uint8_t> buffer)
{
    if (unplugged_)
        return -1;
    std::lock_guard lock(mutex_);
    // Returns 0 at once when nothing is waiting, without blocking; -1 is kept for a device that is
    // gone.
    if (pending_.empty())
        return 0;
    const auto report = std::move(pending_.front());
    pending_.pop_front();
    // A buffer shorter than the report gets its front part; the rest is lost, as the report has
    // already left the queue.
    const std::size_t n = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

std::vector<std::vector<std::uint8_t>> SimTransport::writtenFrames() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

} // namespace arvel::bootsim
