// Bootloader conversation: builds the five commands, transmits them through a
// transport with repetitions paced by an injected clock, receives the answers and
// chains the Program blocks. pass() is one pass of the receive thread; the thread
// itself lives with the I/O adapters (BootLinkThread).
#pragma once

#include "bootframe.h"
#include "flashfile.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace arvel::flash {

enum class BootCommand : std::uint8_t {
    BootInfo = 1,
    Erase = 2,
    Program = 3,
    ReadCrc = 4,
    RunApplication = 5,
};

// Byte stream to and from the bootloader.
class BootTransport {
public:
    virtual ~BootTransport() = default;
    // Sends a whole frame; false when the device is gone.
    virtual bool write(std::span<const std::uint8_t> frame) = 0;
    // Reads what has arrived (the HID transport: one 64-byte report, or nothing after
    // 100 ms). Returns the byte count, 0 when nothing came, -1 when the device is gone.
    virtual int read(std::span<std::uint8_t> buffer) = 0;
};

// Millisecond tick and sleep; tests run the link on a clock of their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t nowMs() = 0;
    virtual void sleepMs(unsigned ms) = 0;
};

// What the receive thread hands to the dialog. Always a copy: the next frame may
// already be arriving while the dialog handles this one.
struct BootEvent {
    enum class Kind { Answer, NoAnswer, DeviceLost };
    Kind kind = Kind::Answer;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> data; // answer bytes after the command code
};

// Names of the products by the index the bootloader reports.
std::string productName(int productIndex);
// Whether the table names the product (the others are "Nieznany").
bool knownProduct(int productIndex);

class BootLink {
public:
    static constexpr std::size_t kMaxFrame = 1000;
    static constexpr int kMaxRecordsPerBlock = 11;
    static constexpr std::size_t kReadChunk = 245;

    using EventSink = std::function<void(BootEvent)>;

    explicit BootLink(Clock& clock);

    // Set while the receive thread is not running.
    void setTransport(BootTransport* transport);
    void setEventSink(EventSink sink);

    // Builds the frame for a command and arms its repetitions; the receive thread
    // transmits it. A command built while another is outstanding replaces it (the
    // old one is no longer waited for, and a late answer to it is ignored).
    // False for a code outside 1..5, for Program when no record is left, and for
    // ReadCrc when the file gives no range; then nothing is armed.
    bool sendCommand(BootCommand code, unsigned transmissions, unsigned delayMs);

    // One pass of the receive thread: receive, then transmit or retransmit.
    void pass();

    struct Progress {
        int position = 0;
        int range = 0;
    };
    Progress progress() const;

    int deviceProductIndex() const;
    // True while a command waits for its first or a further transmission or for its answer.
    bool outstanding() const;
    // A frame is armed but not yet written (so a stop should let one more pass run).
    bool transmitPending() const;
    // Forgets any armed command and the receiver state (a new connection).
    void reset();

    // The file being programmed. Loading a new one is refused while a Program or
    // ReadCrc command is outstanding, so a block in flight never mixes two files.
    bool loadFile(std::string path, std::string content);
    void closeFile();
    // Runs f on the file under the link's lock.
    template <class F>
    auto withFile(F&& f) const
    {
        std::lock_guard lock(mutex_);
        return f(static_cast<const FlashFile&>(file_));
    }

    // Last frame built, for tests and diagnostics.
    std::vector<std::uint8_t> transmitFrame() const;

private:
    enum class TxState { Ready, Waiting };

    bool buildLocked(BootCommand code, unsigned transmissions, unsigned delayMs);
    bool buildProgramLocked(std::vector<std::uint8_t>& payload);
    void handleFrameLocked(std::span<const std::uint8_t> payload, std::vector<BootEvent>& events);
    bool writeLocked(std::vector<BootEvent>& events);
    void post(std::vector<BootEvent>& events);

    // One lock serialises the dialog's thread (sendCommand, loadFile) with the receive
    // thread (transmission, reception, the Program chain): a frame is built and written
    // only while holding it, so it is never sent half rebuilt, and the file cannot be
    // swapped while a block is being taken from it. The lock is not held while the
    // transport waits for input, nor while events are handed out.
    mutable std::mutex mutex_;
    Clock& clock_;
    BootTransport* transport_ = nullptr;
    EventSink sink_;
    FlashFile file_;

    std::vector<std::uint8_t> txFrame_;
    std::uint8_t lastCommand_ = 0;
    unsigned retriesLeft_ = 0;
    unsigned maxRetries_ = 0;
    unsigned retryDelay_ = 0;
    TxState txState_ = TxState::Ready;
    std::uint64_t deadline_ = 0;
    bool noAnswer_ = false;
    bool rewindBeforeProgram_ = true;
    bool deviceLost_ = false;
    std::vector<std::uint8_t> carry_; // record read for a block it did not fit in
    int deviceProductIndex_ = -1;

    FrameReceiver receiver_{253};
    std::vector<std::uint8_t> payload_;
};

} // namespace arvel::flash
