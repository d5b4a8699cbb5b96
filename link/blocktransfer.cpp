/*
 * Moves one block of bytes over the link in one of two forms and builds the four-byte
 * acknowledgement on top of them. sendBlock and receiveBlock choose by link.remoteMode: XMODEM
 * packets with a reply to each, or a single enciphered frame with its length in front and a CRC
 * behind. In both forms the receiver speaks first with START, and a sender holds its data back
 * until then. The XMODEM functions build and collect packets in the shared link.packet, so a link
 * can carry one such transfer at a time. Progress is reported through link.transferProgress.
 */
#include "blocktransfer.h"

#include "model/image.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace arvel {

using namespace xm;

namespace {

constexpr int kSyncTimeout = 400;
// Used for the bytes inside a packet, for the reply to a packet and for the second CAN.
constexpr int kByteTimeout = 200;
constexpr int kBridgeTimeout = 2000;

// The receiving side acts on two CAN bytes in a row, so three still leave a pair if the first or
// the last is lost.
void sendCancel(Link& link)
{
    const uint8_t cans[3] = {CAN, CAN, CAN};
    link.linkPutBytes(cans, 3);
}

int percent(size_t done, size_t total)
{
    // An empty total counts as finished, which also avoids a division by zero. The result is
    // rounded down: 128 of 1000 gives 12.
    return total ? static_cast<int>(done * 100 / total) : 100;
}

} // namespace

// Asks for packets with START, checks and acknowledges them, and returns the byte count at EOT.
// Data beyond the capacity is acknowledged but dropped: a four-byte block arrives in a 64-byte
// packet and returns 4. After an error dest may already hold part of the block.
int xmodemReceiveBlock(Link& link, uint8_t* dest, size_t capacity, const ReceiveOptions& options)
{
    uint8_t trychar = START;
    uint8_t expected = 1;
    size_t n = 0;
    // A new packet leaves the budget at 4 and a repeated one takes 1 from it, so the fourth repeat
    // in a row ends the transfer.
    int budget = 4;
    bool crcMode = false;
    uint8_t* pkt = link.packet.data();

    for (;;) {
        // Synchronisation: wait for a packet header, EOT or CAN.
        size_t size = 0;
        for (int attempt = 0; attempt < options.syncAttempts && size == 0; ++attempt) {
            if (trychar)
                link.linkPutByte(trychar);
            if (link.portFault)
                return XM_CANCELLED;
            const int x = link.linkGetByte(options.syncTimeoutMs);
            // Silence uses up an attempt, and so does a byte that is no known header.
            if (x < 0)
                continue;
            if (x == SOH) {
                size = 128;
            } else if (x == STX) {
                size = 1024;
            } else if (x == P64) {
                size = 64;
            } else if (x == EOT) {
                link.transferProgress = 100;
                link.linkDrain();
                link.linkPutByte(ACK);
                return static_cast<int>(n);
            } else if (x == CAN) {
                // A single CAN may be line noise, so it takes a second one directly after it to
                // cancel.
                if (link.linkGetByte(kByteTimeout) == CAN) {
                    link.linkDrain();
                    link.linkPutByte(ACK);
                    return XM_CANCELLED;
                }
            }
            if (size)
                pkt[0] = static_cast<uint8_t>(x);
        }
        if (size == 0) {
            link.linkDrain();
            if (options.cancelOnSyncFailure)
                sendCancel(link);
            return XM_NO_SYNC;
        }
        // The first header answers the START, which asked for CRC packets. From here on no START
        // is sent, because the ACK or NAK after a packet already invites the next one.
        if (trychar == START) {
            crcMode = true;
            trychar = 0;
        }

        // Packet number, its complement, the data and the check bytes.
        const size_t rest = size + 3 + (crcMode ? 1 : 0);
        bool timedOut = false;
        // For a 128-byte packet with a CRC, rest is 132: the number, its complement, 128 data
        // bytes and two check bytes.
        for (size_t i = 0; i < rest; ++i) {
            const int b = link.linkGetByte(kByteTimeout);
            if (link.portFault)
                return XM_CANCELLED;
            if (b < 0) {
                timedOut = true;
                break;
            }
            pkt[1 + i] = static_cast<uint8_t>(b);
        }
        if (timedOut) {
            // Drained before the NAK, so that remains of the broken packet are not taken for the
            // header of its repeat.
            link.linkDrain();
            link.linkPutByte(NAK);
            continue;
        }

        const uint8_t number = pkt[1];
        const uint8_t* data = pkt + 3;
        // The previous number is accepted as well: the sender repeats a packet when our ACK was
        // lost. The casts keep the comparison in eight bits, so after 255 comes 0, and the number
        // before 0 is 255.
        bool good = number == static_cast<uint8_t>(~pkt[2]) &&
                    (number == expected || number == static_cast<uint8_t>(expected - 1));
        if (good) {
            if (crcMode) {
                // The high byte comes first here, unlike in the bridge frame.
                const uint16_t want = static_cast<uint16_t>(pkt[3 + size] << 8 | pkt[4 + size]);
                good = DatabaseCrc(data, size) == want;
            } else {
                uint8_t sum = 0;
                for (size_t i = 0; i < size; ++i)
                    sum = static_cast<uint8_t>(sum + data[i]);
                good = sum == pkt[3 + size];
            }
        }
        if (!good) {
            link.linkDrain();
            link.linkPutByte(NAK);
            continue;
        }

        // A repeated packet skips this part, so its data is not stored twice, yet it is
        // acknowledged below to let the sender go on.
        if (number == expected) {
            const size_t room = capacity > n ? capacity - n : 0;
            const size_t take = std::min(size, room);
            if (take)
                std::memcpy(dest + n, data, take);
            n += take;
            link.transferProgress = percent(n, capacity);
            ++expected;
            budget = 5;
        }
        if (--budget < 1) {
            link.linkDrain();
            sendCancel(link);
            return XM_DUPLICATES;
        }
        link.linkPutByte(ACK);
    }
}

// Waits for the receiver's request, sends packets of one size and ends with EOT. The result counts
// whole packets: 4 bytes return 64.
int xmodemSendBlock(Link& link, const uint8_t* src, size_t length)
{
    bool crcMode = true;
    bool started = false;
    for (int attempt = 0; attempt < 16 && !started; ++attempt) {
        const int x = link.linkGetByte(kSyncTimeout);
        if (link.portFault)
            return XM_CANCELLED;
        if (x == START) {
            // A receiver that has waited may have sent several START bytes; they must not be read
            // as the reply to the first packet.
            link.linkDrain();
            crcMode = true;
            started = true;
        } else if (x == NAK) {
            link.linkDrain();
            crcMode = false;
            started = true;
        } else if (x == CAN) {
            if (link.linkGetByte(kByteTimeout) == CAN) {
                link.linkPutByte(ACK);
                link.linkDrain();
                return XM_CANCELLED;
            }
        }
    }
    if (!started) {
        sendCancel(link);
        link.linkDrain();
        return XM_NO_SYNC;
    }

    // The packet size follows from the total length, once for the whole block.
    size_t size;
    uint8_t header;
    // The last packet keeps this size too: 1100 bytes go out as two packets of 1024.
    if (length >= 1024) {
        size = 1024;
        header = STX;
    } else if (length <= 64) {
        size = 64;
        header = P64;
    } else {
        size = 128;
        header = SOH;
    }

    uint8_t* pkt = link.packet.data();
    uint8_t number = 1;
    size_t sent = 0;
    for (;;) {
        // Signed, because sent grows by whole packets and may pass length. The loop ends below
        // zero and not at zero, so a length that fills its packets exactly gets one more with no
        // data: 64 bytes go out as two packets. An empty block is one such packet.
        const long k = std::min<long>(static_cast<long>(size), static_cast<long>(length) - static_cast<long>(sent));
        if (k < 0)
            break;
        pkt[0] = header;
        pkt[1] = number;
        pkt[2] = static_cast<uint8_t>(~number);
        uint8_t* data = pkt + 3;
        std::memset(data, 0, size);
        if (k > 0)
            std::memcpy(data, src + sent, static_cast<size_t>(k));
        // One PAD marks the end of the data; the bytes after it stay zero.
        if (static_cast<size_t>(k) < size)
            data[k] = PAD;
        size_t frameLength = 3 + size;
        if (crcMode) {
            const uint16_t crc = DatabaseCrc(data, size);
            pkt[frameLength++] = static_cast<uint8_t>(crc >> 8);
            pkt[frameLength++] = static_cast<uint8_t>(crc);
        } else {
            uint8_t sum = 0;
            for (size_t i = 0; i < size; ++i)
                sum = static_cast<uint8_t>(sum + data[i]);
            pkt[frameLength++] = sum;
        }

        // A NAK, a lone CAN, any other byte or silence all lead to the same packet being sent
        // again, four times at most.
        for (int sends = 1;; ++sends) {
            if (!link.linkPutBytes(pkt, frameLength))
                return XM_NOT_ACKED;
            if (link.portFault)
                return XM_CANCELLED;
            const int x = link.linkGetByte(kByteTimeout);
            if (x == ACK) {
                sent += size;
                ++number;
                link.transferProgress = percent(sent, length);
                break;
            }
            if (x == CAN && link.linkGetByte(kByteTimeout) == CAN) {
                link.linkPutByte(ACK);
                link.linkDrain();
                return XM_CANCELLED;
            }
            if (link.portFault)
                return XM_CANCELLED;
            if (sends >= 4) {
                sendCancel(link);
                link.linkDrain();
                return XM_NOT_ACKED;
            }
        }
    }

    bool acked = false;
    // The EOT is repeated up to ten times, since either it or its ACK may be lost.
    for (int i = 0; i < 10 && !acked; ++i) {
        link.linkPutByte(EOT);
        const int x = link.linkGetByte(kSyncTimeout);
        if (link.portFault)
            return XM_CANCELLED;
        acked = x == ACK;
    }
    if (link.drainAfterSend)
        link.linkDrain();
    return acked ? static_cast<int>(sent) : XM_NO_EOT_ACK;
}

int bridgeSendBlock(Link& link, const uint8_t* data, size_t length)
{
    // The frame has two bytes for the length.
    if (length > 65535)
        return BR_SEND_FAILED;
    link.linkDrain();
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt)
        started = link.linkGetByte(kBridgeTimeout) == START;
    if (!started)
        return BR_SEND_FAILED;

    // The caller's bytes stay plain: the copy is enciphered.
    std::vector<uint8_t> copy(data, data + length);
    // The CRC below is taken after this step, over the bytes as they travel; the receiver
    // therefore checks it before deciphering.
    ScrambleImage(copy.data(), copy.size(), link.linkKey);

    // The receiver sends its START bytes in fours, so more of them may have come in since the one
    // that was read.
    link.linkDrain();
    const uint8_t head[3] = {BRIDGE_START, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    if (!link.linkPutBytes(head, 3))
        return BR_SEND_FAILED;
    // Pause after the bytes with index 256, 512, 768, … so the bridge keeps up.
    size_t i = 0;
    while (i < length) {
        // The first piece ends after index 256 and so has 257 bytes; the next ones have 256. A
        // block of 300 bytes goes as 257, a pause, then 43.
        const size_t next = std::min(length, (i / 256 + 1) * 256 + 1);
        if (!link.linkPutBytes(copy.data() + i, next - i))
            return BR_SEND_FAILED;
        i = next;
        link.transferProgress = percent(i - 1, length);
        if ((i - 1) % 256 == 0 && i - 1 > 0) {
            link.linkFlush();
            link.clock().sleepMs(250);
        }
    }
    const uint16_t crc = DatabaseCrc(copy.data(), copy.size());
    const uint8_t tail[2] = {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)};
    if (!link.linkPutBytes(tail, 2))
        return BR_SEND_FAILED;
    link.linkFlush();
    link.clock().sleepMs(500);
    // No reply is read after the frame, so the length means that the link took the bytes, not that
    // the receiver accepted them.
    return static_cast<int>(length);
}

// Checks the length before it stores anything: a frame larger than dest is refused, not cut as in
// the XMODEM form.
int bridgeReceiveBlock(Link& link, uint8_t* dest, size_t capacity)
{
    link.linkDrain();
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
        const uint8_t cs[4] = {START, START, START, START};
        link.linkPutBytes(cs, 4);
        link.linkFlush();
        started = link.linkGetByte(kBridgeTimeout) == BRIDGE_START;
    }
    if (!started)
        return BR_NO_START;

    const int lo = link.linkGetByte(kBridgeTimeout);
    const int hi = link.linkGetByte(kBridgeTimeout);
    if (lo < 0 || hi < 0)
        return BR_BAD_LENGTH;
    // Low byte first: 0x10 and then 0x01 make 272.
    const size_t length = static_cast<size_t>(lo | hi << 8);
    if (length > capacity)
        return BR_BAD_LENGTH;

    int timeouts = 0;
    for (size_t i = 0; i < length;) {
        const int b = link.linkGetByte(kBridgeTimeout);
        if (b < 0) {
            // The count is for the whole block and is not reset by a byte that arrives; the ninth
            // time-out ends the transfer.
            if (++timeouts >= 9)
                return BR_BAD_DATA;
            continue;
        }
        dest[i++] = static_cast<uint8_t>(b);
        link.transferProgress = length > 1 ? percent(i - 1, length - 1) : 100;
    }
    const int c0 = link.linkGetByte(kBridgeTimeout);
    const int c1 = link.linkGetByte(kBridgeTimeout);
    if (c0 < 0 || c1 < 0 || DatabaseCrc(dest, length) != static_cast<uint16_t>(c0 | c1 << 8))
        return BR_BAD_DATA;
    // The same call with the same key as in bridgeSendBlock restores the bytes in place. After a
    // CRC error dest is left enciphered.
    ScrambleImage(dest, length, link.linkKey);
    return static_cast<int>(length);
}

// The results differ in meaning: XMODEM counts the padding and the bridge does not, so a caller
// should test for a positive value rather than for length.
int sendBlock(Link& link, const uint8_t* data, size_t length)
{
    return link.remoteMode ? bridgeSendBlock(link, data, length) : xmodemSendBlock(link, data, length);
}

int receiveBlock(Link& link, uint8_t* dest, size_t capacity, const ReceiveOptions& options)
{
    // The options apply to XMODEM; the bridge form has its own fixed time-outs.
    return link.remoteMode ? bridgeReceiveBlock(link, dest, capacity) : xmodemReceiveBlock(link, dest, capacity, options);
}

// The time is checked between receives, so the wait can run past the limit. On a silent USB link
// one receive takes 16 times 400 ms, or 6.4 s; with a limit of 10 s the second one ends at 12.8 s
// and -1 follows.
int waitAck(Link& link, int seconds)
{
    const int64_t start = link.clock().nowMs();
    for (;;) {
        uint8_t value[4] = {};
        if (receiveBlock(link, value, sizeof value) == 4) {
            int32_t v;
            std::memcpy(&v, value, 4);
            return v;
        }
        // A lost or abandoned link gives no acknowledgement: no need to wait it out.
        if (link.portFault || link.clock().nowMs() - start >= static_cast<int64_t>(seconds) * 1000)
            return -1;
        // Keeps the loop from spinning when a receive fails at once.
        link.clock().sleepMs(1);
    }
}

int sendAck(Link& link, int32_t value)
{
    uint8_t bytes[4];
    // Copied in the byte order of the host, as waitAck reads it back.
    std::memcpy(bytes, &value, 4);
    return sendBlock(link, bytes, 4);
}

} // namespace arvel
