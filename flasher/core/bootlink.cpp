/*
 * Runs the command and answer exchange with the bootloader as a small state machine. sendCommand
 * builds a frame and arms its transmissions; repeated calls of pass() read, match the answer,
 * write or repeat the frame, and post events. An answered Program block builds the next one
 * directly, without the caller. The dialog's thread and the receive thread share the frame, retry
 * state and file under mutex_, which the methods ending in Locked expect to be held already.
 */
#include "bootlink.h"

#include <array>

namespace arvel::flash {
namespace {

// The position in the table is the product index, so order matters: Dunvel has to stay at 20 and
// Lumora at 21.
constexpr std::array<const char*, 22> kProductTable = {
    "Nieznany", "KimbraGSM", "Halvik-RN", "Senkora", "Ossra", "ArvelGSM2", "PlexaGSM2", "ArvelLTE",
    "PlexaLTE", "", "", "", "", "", "", "", "", "", "", "", "Dunvel", "Lumora",
};

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

std::string productName(int productIndex)
{
    if (productIndex >= 0 && productIndex < static_cast<int>(kProductTable.size()))
        return kProductTable[static_cast<std::size_t>(productIndex)];
    return "Nieznany (" + std::to_string(productIndex) + ")";
}

bool knownProduct(int productIndex)
{
    return productIndex > 0 && productIndex < static_cast<int>(kProductTable.size()) &&
           *kProductTable[static_cast<std::size_t>(productIndex)] != '\0';
}

BootLink::BootLink(Clock& clock)
    : clock_(clock)
{
    txFrame_.reserve(kMaxFrame);
    payload_.reserve(kMaxFrame);
}

void BootLink::setTransport(BootTransport* transport)
{
    std::lock_guard lock(mutex_);
    transport_ = transport;
    deviceLost_ = false;
}

void BootLink::setEventSink(EventSink sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void BootLink::reset()
{
    std::lock_guard lock(mutex_);
    txState_ = TxState::Ready;
    retriesLeft_ = maxRetries_ = 0;
    noAnswer_ = false;
    deviceLost_ = false;
    rewindBeforeProgram_ = true;
    carry_.clear();
    receiver_.reset();
    deviceProductIndex_ = -1;
    lastCommand_ = 0;
}

bool BootLink::sendCommand(BootCommand code, unsigned transmissions, unsigned delayMs)
{
    std::lock_guard lock(mutex_);
    return buildLocked(code, transmissions, delayMs);
}

bool BootLink::buildProgramLocked(std::vector<std::uint8_t>& payload)
{
    if (rewindBeforeProgram_) {
        if (!file_.rewind())
            return false;
        carry_.clear();
    }
    // Worst case of the frame: SOH, the escaped payload, two CRC bytes both escaped, EOT.
    std::size_t wire = 2 + escapedSize(payload) + 4;
    int records = 0;
    while (records < kMaxRecordsPerBlock) {
        std::vector<std::uint8_t> fromCarry;
        std::span<const std::uint8_t> record;
        if (!carry_.empty()) {
            // The record is a span, so its bytes move into a local that outlives it; carry_ is
            // then empty and free for a later record of this block.
            fromCarry.swap(carry_);
            record = fromCarry;
        } else {
            record = file_.nextRecord();
        }
        if (record.empty())
            break;
        const std::size_t size = escapedSize(record);
        // With only the command byte in the payload, wire starts at 2 + 1 + 4 = 7, which leaves
        // 993 escaped bytes for records.
        if (wire + size > kMaxFrame) {
            // Long records: what does not fit goes first into the next block.
            carry_.assign(record.begin(), record.end());
            break;
        }
        payload.insert(payload.end(), record.begin(), record.end());
        wire += size;
        ++records;
    }
    // False when nothing was added; handleFrameLocked takes that as the end of the chain.
    return records > 0;
}

bool BootLink::buildLocked(BootCommand code, unsigned transmissions, unsigned delayMs)
{
    const auto c = static_cast<std::uint8_t>(code);
    if (c < 1 || c > 5)
        return false;
    std::vector<std::uint8_t>& payload = payload_;
    payload.clear();
    payload.push_back(c);
    switch (code) {
    case BootCommand::Program:
        if (!buildProgramLocked(payload))
            return false;
        break;
    case BootCommand::ReadCrc: {
        const FlashFile::Range range = file_.computeRange();
        if (!range.valid)
            return false;
        putLe32(payload, range.start);
        putLe32(payload, range.length);
        payload.push_back(static_cast<std::uint8_t>(range.crc & 0xFF));
        payload.push_back(static_cast<std::uint8_t>(range.crc >> 8));
        break;
    }
    case BootCommand::RunApplication:
        // Overrides the caller's values: this command is sent once, and its silence is not
        // reported because pass() raises NoAnswer for codes 1 to 4.
        transmissions = 1;
        delayMs = 10;
        break;
    default:
        break;
    }
    txFrame_.clear();
    encodeFrame(payload, txFrame_);
    lastCommand_ = c;
    // Zero counts as one, because pass() transmits only while retriesLeft_ is above zero.
    maxRetries_ = retriesLeft_ = transmissions == 0 ? 1 : transmissions;
    retryDelay_ = delayMs;
    // A new command supersedes one still outstanding: it goes out on the next pass.
    txState_ = TxState::Ready;
    noAnswer_ = false;
    return true;
}

bool BootLink::writeLocked(std::vector<BootEvent>& events)
{
    if (!transport_ || deviceLost_)
        return false;
    if (transport_->write(txFrame_))
        return true;
    deviceLost_ = true;
    retriesLeft_ = 0;
    txState_ = TxState::Ready;
    events.push_back({BootEvent::Kind::DeviceLost, lastCommand_, {}});
    return false;
}

void BootLink::handleFrameLocked(std::span<const std::uint8_t> payload, std::vector<BootEvent>& events)
{
    const std::uint8_t code = payload[0];
    // Only the answer to the command being waited for counts; anything else (a late
    // answer to a command that was replaced) is dropped like a damaged frame.
    if (txState_ != TxState::Waiting || code != lastCommand_)
        return;
    txState_ = TxState::Ready;
    retriesLeft_ = 0;
    switch (code) {
    case 1:
        // The index is the fourth payload byte; a shorter answer gives -1.
        deviceProductIndex_ = payload.size() > 3 ? payload[3] : -1;
        [[fallthrough]];
    case 2:
    case 4:
        events.push_back({BootEvent::Kind::Answer, code, {payload.begin() + 1, payload.end()}});
        break;
    case 3:
        // Cleared for this call so that the next block continues in the file, then set again so
        // that a later Program command starts from the first record. With 25 short records the
        // blocks hold 11, 11 and 3; the next build fails and the final Answer is posted. Each new
        // block gets the full number of transmissions.
        rewindBeforeProgram_ = false;
        if (!buildLocked(BootCommand::Program, maxRetries_, retryDelay_))
            events.push_back({BootEvent::Kind::Answer, code, {}}); // all blocks programmed
        rewindBeforeProgram_ = true;
        break;
    default:
        break;
    }
}

void BootLink::pass()
{
    BootTransport* transport;
    {
        // The pointer is copied so that read() can wait without the lock; sendCommand and
        // progress() stay usable meanwhile.
        std::lock_guard lock(mutex_);
        transport = deviceLost_ ? nullptr : transport_;
    }
    std::array<std::uint8_t, kReadChunk> buffer;
    const int n = transport ? transport->read(buffer) : 0;

    std::vector<BootEvent> events;
    {
        std::lock_guard lock(mutex_);
        if (n < 0) {
            if (!deviceLost_) {
                deviceLost_ = true;
                retriesLeft_ = 0;
                txState_ = TxState::Ready;
                events.push_back({BootEvent::Kind::DeviceLost, lastCommand_, {}});
            }
        } else {
            if (n > 0 && receiver_.feed({buffer.data(), static_cast<std::size_t>(n)})) {
                handleFrameLocked(receiver_.payload(), events);
            } else if (noAnswer_) {
                // The flag was set by an earlier pass; it is reported only when this pass
                // completes no frame.
                noAnswer_ = false;
                if (lastCommand_ >= 1 && lastCommand_ <= 4)
                    events.push_back({BootEvent::Kind::NoAnswer, lastCommand_, {}});
            }
            const std::uint64_t now = clock_.nowMs();
            // Runs after reception, so a block built by handleFrameLocked is written in the same
            // pass.
            if (txState_ == TxState::Ready && retriesLeft_ > 0) {
                if (writeLocked(events)) {
                    txState_ = TxState::Waiting;
                    --retriesLeft_;
                    deadline_ = now + retryDelay_;
                }
            } else if (txState_ == TxState::Waiting && now >= deadline_) {
                // With 3 transmissions and a delay of 500 ms, frames go out at about 0, 500 and
                // 1000 ms; at 1500 ms none is left and noAnswer_ is set.
                if (retriesLeft_ > 0) {
                    if (writeLocked(events)) {
                        --retriesLeft_;
                        deadline_ = now + retryDelay_;
                    }
                } else {
                    noAnswer_ = true;
                    txState_ = TxState::Ready;
                }
            }
        }
    }
    post(events);
}

void BootLink::post(std::vector<BootEvent>& events)
{
    if (events.empty())
        return;
    // The sink is copied and called without the lock, since mutex_ is not recursive and a sink
    // that calls back into the link would deadlock.
    EventSink sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (!sink)
        return;
    for (auto& e : events)
        sink(std::move(e));
}

BootLink::Progress BootLink::progress() const
{
    std::lock_guard lock(mutex_);
    // Program reports records read against lines in the file; other commands report transmissions
    // used, so 3 allowed and 1 left gives 2 of 3.
    if (lastCommand_ == static_cast<std::uint8_t>(BootCommand::Program))
        return {file_.recordsRead(), file_.lineCount()};
    return {static_cast<int>(maxRetries_ - retriesLeft_), static_cast<int>(maxRetries_)};
}

int BootLink::deviceProductIndex() const
{
    std::lock_guard lock(mutex_);
    return deviceProductIndex_;
}

bool BootLink::outstanding() const
{
    std::lock_guard lock(mutex_);
    // After the last transmission retriesLeft_ is 0 while the answer is still awaited, so the
    // state is tested too.
    return retriesLeft_ > 0 || txState_ == TxState::Waiting;
}

bool BootLink::transmitPending() const
{
    std::lock_guard lock(mutex_);
    return txState_ == TxState::Ready && retriesLeft_ > 0 && !deviceLost_ && transport_;
}

bool BootLink::loadFile(std::string path, std::string content)
{
    // Parsed outside the lock: the receive thread keeps running meanwhile.
    FlashFile fresh;
    fresh.load(std::move(path), std::move(content));
    std::lock_guard lock(mutex_);
    const bool busy = (retriesLeft_ > 0 || txState_ == TxState::Waiting) &&
                      (lastCommand_ == static_cast<std::uint8_t>(BootCommand::Program) ||
                       lastCommand_ == static_cast<std::uint8_t>(BootCommand::ReadCrc));
    if (busy)
        return false;
    file_ = std::move(fresh);
    // A carried record belongs to the old file and must not enter a block of the new one.
    carry_.clear();
    return true;
}

void BootLink::closeFile()
{
    std::lock_guard lock(mutex_);
    file_.close();
    carry_.clear();
}

std::vector<std::uint8_t> BootLink::transmitFrame() const
{
    std::lock_guard lock(mutex_);
    return txFrame_;
}

} // namespace arvel::flash
