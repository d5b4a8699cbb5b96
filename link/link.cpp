/*
 * Each call picks its transport afresh and holds that pointer to the end, so a switch of
 * remoteMode never splits one block.
 */
#include "link.h"

namespace arvel {

ByteTransport* Link::current() const
{
    return remoteMode ? bridge_ : usb_;
}

bool Link::linkPutByte(uint8_t b)
{
    ByteTransport* t = current();
    // With no transport, a write reports success in remote mode but failure in USB mode.
    if (!t)
        return remoteMode.load();  // no bridge client: nothing to do
    return t->putByte(b);
}

bool Link::linkPutBytes(const uint8_t* data, size_t length)
{
    ByteTransport* t = current();
    if (!t)
        return remoteMode.load();
    return t->putBytes(data, length);
}

int Link::linkGetByte(int timeoutMs)
{
    readTimedOut = false;
    ByteTransport* t = current();
    // A missing transport yields -1 at once, without waiting timeoutMs, and is flagged as a
    // timeout.
    const int b = t ? t->getByte(timeoutMs) : -1;
    if (b < 0)
        readTimedOut = true;
    return b;
}

void Link::linkDrain()
{
    if (ByteTransport* t = current())
        t->drain();
}

void Link::linkFlush()
{
    if (ByteTransport* t = current())
        t->flush();
}

} // namespace arvel
