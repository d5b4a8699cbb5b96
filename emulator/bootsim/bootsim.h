// Emulated bootloader of an Arvel/Plexa module: speaks the framed protocol in
// 64-byte HID reports, keeps a 5 MiB program flash at 0x9D000000, and can be told to
// misbehave (stay silent, damage its answers, lose reports, report another product).
#pragma once

#include "bootlink.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace arvel::bootsim {

struct BootSimOptions {
    int productIndex = 7;
    std::uint8_t versionMajor = 1;
    std::uint8_t versionMinor = 2;
    bool noAnswer = false;               // answers nothing at all
    std::set<std::uint8_t> silentCommands; // command codes it does not answer
    int badCrcAnswers = 0;               // that many answers go out with a damaged CRC
    int dropEveryNthReport = 0;          // every n-th report from the host is lost (0: none)
    bool unplugOnRun = false;            // leaves the USB bus when the application starts
    bool weakFlash = false;              // a programmed cell does not keep its value: verification fails

    // Parses a fault name as the programs take it: "none", "noanswer", "badcrc",
    // "drop", "silent-erase", "silent-program", "silent-crc", "weak-flash". False when unknown.
    bool applyFault(const std::string& name);
};

class BootSimDevice {
public:
    static constexpr std::uint32_t kFlashBase = 0x9D000000u;
    static constexpr std::uint32_t kFlashSize = 0x500000u;

    explicit BootSimDevice(BootSimOptions options = {});

    // One report from the host (64 data bytes, without the report id); answer reports
    // (64 bytes each) are appended to answers.
    void receiveReport(std::span<const std::uint8_t> report, std::vector<std::vector<std::uint8_t>>& answers);

    const std::vector<std::uint8_t>& flash() const { return flash_; }
    bool applicationStarted() const { return running_; }
    int eraseCount() const { return eraseCount_; }
    int programBlocks() const { return programBlocks_; }
    int rejectedRecords() const { return rejectedRecords_; }
    int droppedReports() const { return droppedReports_; }
    const BootSimOptions& options() const { return options_; }
    BootSimOptions& options() { return options_; }

private:
    void handleFrame(std::span<const std::uint8_t> payload, std::vector<std::vector<std::uint8_t>>& answers);
    void answer(std::vector<std::uint8_t> payload, std::vector<std::vector<std::uint8_t>>& answers);
    void program(std::span<const std::uint8_t> records);

    BootSimOptions options_;
    arvel::flash::FrameReceiver receiver_{1024};
    std::vector<std::uint8_t> flash_;
    std::uint32_t linearBase_ = 0;
    std::uint32_t segmentBase_ = 0;
    // The last Program block and the address bases before it: a block sent again
    // because its answer was lost is written with the same bases.
    std::vector<std::uint8_t> lastBlock_;
    std::uint32_t lastLinearBase_ = 0;
    std::uint32_t lastSegmentBase_ = 0;
    bool running_ = false;
    int eraseCount_ = 0;
    int programBlocks_ = 0;
    int rejectedRecords_ = 0;
    int droppedReports_ = 0;
    long reportsSeen_ = 0;
};

// The emulated device behind the transport interface, in-process. Thread-safe for one
// reader/writer thread plus a controlling thread (unplug, inspection after stop).
class SimTransport final : public arvel::flash::BootTransport {
public:
    explicit SimTransport(BootSimOptions options = {});

    bool write(std::span<const std::uint8_t> frame) override;
    int read(std::span<std::uint8_t> buffer) override;

    // The device leaves the bus: reads and writes fail from now on.
    void unplug() { unplugged_ = true; }
    bool unplugged() const { return unplugged_; }
    // Every frame written, for tests.
    std::vector<std::vector<std::uint8_t>> writtenFrames() const;
    BootSimDevice& device() { return device_; }

private:
    mutable std::mutex mutex_;
    BootSimDevice device_;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::vector<std::vector<std::uint8_t>> written_;
    std::atomic<bool> unplugged_{false};
};

} // namespace arvel::bootsim
