#include "serialport.h"

#include "link.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace arvel {

// ---- the port's operations on the bytes its platform's side (serialport_posix.cpp,
// serialport_win.cpp) has taken from the driver ----

int64_t TCommPort::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TCommPort::TCommPort() = default;

bool TCommPort::makeRoom()
{
    if (head_ == tail_)
        head_ = tail_ = 0;
    if (tail_ == kBufferSize) {
        std::memmove(buf_, buf_ + head_, tail_ - head_);
        tail_ -= head_;
        head_ = 0;
    }
    return tail_ < kBufferSize;
}

// An exception leaving a destructor would end the program, so a failed close is swallowed here.
TCommPort::~TCommPort()
{
    try {
        Close();
    } catch (const ECommError&) {
    }
}

void TCommPort::SetPortName(const std::string& name)
{
    if (isOpen())
        throw ECommError(ECommError::PortIsOpen, 0);
    portName_ = name;
}

// While the port is closed the rate is stored unchecked, and an unsupported one shows up only when
// Open throws SetStateFailed. While it is open, a refusal puts back the old rate in both baud_ and
// the device, and the first error is passed on even if restoring fails too.
void TCommPort::SetBaudRate(uint32_t rate)
{
    const uint32_t old = baud_;
    baud_ = rate;
    if (!isOpen())
        return;
    try {
        applyLineSettings(rate);
    } catch (const ECommError&) {
        baud_ = old;
        try {
            applyLineSettings(old);
        } catch (const ECommError&) {
        }
        throw;
    }
}

void TCommPort::PutByte(uint8_t b)
{
    PutBytes(&b, 1);
}

bool TCommPort::WaitInput(int64_t realMs)
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    if (head_ != tail_)
        return true;
    return fillBuffer(true, realMs) > 0;
}

uint8_t TCommPort::GetByte()
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    if (head_ == tail_ && fillBuffer(true, kReadIntervalMs) == 0)
        return 0;
    return buf_[head_++];
}

// The read time-outs of a block read: 100 ms per byte plus 15 ms, 250 ms between bytes.
size_t TCommPort::ReadBlock(uint8_t* buffer, size_t length)
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    const int64_t end = nowMs() + 15 + 100 * static_cast<int64_t>(length);
    size_t n = 0;
    while (n < length) {
        if (head_ == tail_) {
            const int64_t left = std::min<int64_t>(end - nowMs(), kReadIntervalMs);
            if (left <= 0 || fillBuffer(true, left) == 0)
                break;
        }
        const size_t take = std::min(length - n, tail_ - head_);
        std::memcpy(buffer + n, buf_ + head_, take);
        head_ += take;
        n += take;
    }
    buffer[n] = 0;
    return n;
}

// Refills from the device without waiting, so a count larger than the input at hand ends quietly
// once nothing is left.
void TCommPort::DiscardInput(size_t count)
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    while (count > 0) {
        if (head_ == tail_ && fillBuffer(false, 0) == 0)
            break;
        const size_t take = std::min(count, tail_ - head_);
        head_ += take;
        count -= take;
    }
}

// ---- the link's transport ----

SerialTransport::SerialTransport(TCommPort& port, Link& link) : port_(port), link_(link) {}

void SerialTransport::fault(const ECommError& e)
{
    lastError_ = e.code();
    link_.portFault = true;
}

bool SerialTransport::putByte(uint8_t b)
{
    return putBytes(&b, 1);
}

bool SerialTransport::putBytes(const uint8_t* data, size_t length)
{
    if (link_.portFault)
        return false;
    try {
        // portFound is not tested here; on a closed port PutBytes throws NotOpen, which becomes a
        // port fault like other errors.
        port_.PutBytes(data, length);
        return true;
    } catch (const ECommError& e) {
        fault(e);
        return false;
    }
}

int SerialTransport::getByte(int timeoutMs)
{
    if (link_.portFault)
        return -1;
    Clock& clock = link_.clock();
    const int64_t end = clock.nowMs() + timeoutMs;
    try {
        while (link_.portFound && !link_.portFault) {
            // Input is tested before the deadline, so a timeout of 0 still returns a byte that is
            // waiting. The test also keeps GetByte from being called on an empty port, where its 0
            // would pass for data.
            if (port_.Buffered() > 0 || port_.InputCount() > 0)
                return port_.GetByte();
            const int64_t left = end - clock.nowMs();
            if (left <= 0)
                return -1;
            // Sleep in short steps so that a lost port or a cleared portFound is noticed soon.
            const int64_t step = std::min<int64_t>(left, 100);
            // The deadline runs on the link's clock, while WaitInput needs real time. When the
            // step is worth no real time, the clock itself is asked to sleep. A timeout of 250 ms
            // is waited in steps of 100, 100 and 50.
            const int64_t real = clock.realMs(step);
            if (real > 0)
                port_.WaitInput(real);
            else
                clock.sleepMs(step);
        }
    } catch (const ECommError& e) {
        fault(e);
    }
    return -1;
}

void SerialTransport::drain()
{
    if (link_.portFault || !link_.portFound)
        return;
    try {
        // Output goes first, so input that arrives while it is being sent is discarded too. The
        // count is taken once, so steady input cannot keep the call running.
        port_.FlushOutput();
        port_.DiscardInput(port_.InputCount());
    } catch (const ECommError& e) {
        fault(e);
    }
}

} // namespace arvel
