#include "serialport.h"

#include "link.h"

#include <algorithm>

namespace arvel {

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
            if (port_.Buffered() > 0 || port_.InputCount() > 0)
                return port_.GetByte();
            const int64_t left = end - clock.nowMs();
            if (left <= 0)
                return -1;
            // Sleep in short steps so that a lost port or a cleared portFound is noticed soon.
            const int64_t step = std::min<int64_t>(left, 100);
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
        port_.FlushOutput();
        port_.DiscardInput(port_.InputCount());
    } catch (const ECommError& e) {
        fault(e);
    }
}

} // namespace arvel
