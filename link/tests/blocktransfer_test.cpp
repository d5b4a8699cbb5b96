// XMODEM-CRC and bridge block transfers over the in-memory pipe. A scripted
// peer is the bytes put into the pipe beforehand; the fake clock makes every
// time-out instant.
#include "link/blocktransfer.h"
#include "link/pipe.h"

#include "model/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>

using namespace arvel;

namespace {

// Gives v[i] = seed + 7i modulo 256, so seed 1 starts 1, 8, 15. The sequence repeats only after
// 256 bytes, so neighbouring 64-byte or 128-byte packets carry different data.
std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// One XMODEM packet as a sender puts it on the line.
std::vector<uint8_t> packet(uint8_t header, uint8_t number, std::vector<uint8_t> data)
{
    // Three bytes go before the data and two after it, so a 64-byte packet takes 69 bytes on the
    // line. The tests below use 69 as a frame length.
    std::vector<uint8_t> p(3 + data.size());
    p[0] = header;
    p[1] = number;
    p[2] = static_cast<uint8_t>(~number);
    std::copy(data.begin(), data.end(), p.begin() + 3);
    // The CRC covers the data only, not header or number, and goes out high byte first. Bridge
    // frames carry theirs low byte first.
    const uint16_t crc = DatabaseCrc(data.data(), data.size());
    p.push_back(static_cast<uint8_t>(crc >> 8));
    p.push_back(static_cast<uint8_t>(crc));
    return p;
}

// The left operand is taken by value and extended, so chains such as packet + packet + EOT leave
// their operands unchanged.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> repeat(uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); }

// Link on end a of a pipe; the test plays end b.
struct PipeFixture : ::testing::Test {
    // Members are built in declaration order, and pipe and link are both constructed from clock,
    // so clock has to stay first.
    FakeClock clock;
    MemoryPipe pipe{clock};
    Link link{clock};
    PipeFixture() { link.setUsbTransport(&pipe.a()); }
    // The flag true selects end a: here the bytes the link wrote, and in inject() and
    // scriptReplies() the bytes it will read.
    std::vector<uint8_t> sent() const { return pipe.written(true); }
};

using XmodemSend = PipeFixture;
using XmodemReceive = PipeFixture;
using BridgeBlocks = PipeFixture;

} // namespace

// packet() and the expected frames call DatabaseCrc themselves, so they would agree with a wrong
// routine. This fixed value is the independent check: 0x31C3 belongs to polynomial 0x1021 with
// start value 0.
TEST(Crc, XmodemCheckValue)
{
    const char* text = "123456789";
    EXPECT_EQ(DatabaseCrc(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
}

// Sizes decide the packet kind once for the whole block; a block that fills
// its last packet exactly is followed by a packet of one 0x1A and zeros.
TEST_F(XmodemSend, PacketLayoutFollowsTheTotalLength)
{
    struct Case {
        size_t length;
        uint8_t header;
        size_t size;
        // Equals length / size + 1 in integer division: 1000 / 128 + 1 = 8, and 128 / 128 + 1 = 2
        // because an exactly filled block gets the extra packet.
        int packets;
    } cases[] = {
        {1, xm::P64, 64, 1},      {64, xm::P64, 64, 2},      {65, xm::SOH, 128, 1},   {128, xm::SOH, 128, 2},
        {1000, xm::SOH, 128, 8},  {1024, xm::STX, 1024, 2},  {12400, xm::STX, 1024, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Each case gets its own clock, pipe and link, so the bytes compared at the end come from
        // that case alone.
        FakeClock clk;
        MemoryPipe p{clk};
        Link l{clk};
        l.setUsbTransport(&p.a());
        p.inject(true, {'C'});
        // One ACK for each packet and one more for the closing EOT.
        p.scriptReplies(true, std::vector<std::vector<uint8_t>>(static_cast<size_t>(c.packets) + 1, {xm::ACK}));
        const auto data = pattern(c.length);
        // The result counts whole packets, padding included: 1 byte returns 64 and 1000 bytes
        // return 1024.
        ASSERT_EQ(xmodemSendBlock(l, data.data(), data.size()), static_cast<int>(c.size * static_cast<size_t>(c.packets)));

        std::vector<uint8_t> expected;
        for (int i = 0; i < c.packets; ++i) {
            std::vector<uint8_t> d(c.size, 0);
            const size_t from = static_cast<size_t>(i) * c.size;
            // k is the number of real bytes in packet i. For length 64 the second packet has from
            // = 64, so k = 0 and the pad byte lands at d[0]. The inner min keeps the unsigned
            // subtraction from wrapping.
            const size_t k = std::min(c.size, c.length - std::min(c.length, from));
            std::copy_n(data.begin() + static_cast<long>(from), k, d.begin());
            if (k < c.size)
                d[k] = xm::PAD;
            // Packet numbers start at 1, not 0.
            expected = expected + packet(c.header, static_cast<uint8_t>(i + 1), d);
        }
        expected.push_back(xm::EOT);
        EXPECT_EQ(p.written(true), expected);
    }
}

TEST_F(XmodemSend, OneByteCommandIsOne64BytePacket)
{
    pipe.inject(true, {'C'});
    pipe.scriptReplies(true, {{xm::ACK}, {xm::ACK}});
    const uint8_t code = 36;
    ASSERT_EQ(xmodemSendBlock(link, &code, 1), 64);
    std::vector<uint8_t> data(64, 0);
    data[0] = 36;
    // The pad byte and the header 0x19 below are written as literals. The layout test uses the xm
    // constants on both sides, so a changed constant would be noticed here and not there.
    data[1] = 0x1A;
    EXPECT_EQ(sent(), packet(0x19, 1, data) + std::vector<uint8_t>{xm::EOT});
}

TEST_F(XmodemSend, NakResendsTheSameFrameAndFourFailuresCancel)
{
    const auto data = pattern(10);
    pipe.inject(true, {'C'});
    // Both the NAK and the unknown byte 'x' cause a resend. The first ACK accepts the third copy
    // and the second ACK answers EOT.
    pipe.scriptReplies(true, {{xm::NAK}, {'x'}, {xm::ACK}, {xm::ACK}});
    ASSERT_EQ(xmodemSendBlock(link, data.data(), data.size()), 64);
    const auto out = sent();
    // Three copies of the 69-byte frame and one EOT, 208 bytes in all.
    ASSERT_EQ(out.size(), 3 * 69u + 1);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 69, out.begin() + 69));
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 69, out.begin() + 138));

    FakeClock clk;
    MemoryPipe p{clk};
    Link l{clk};
    l.setUsbTransport(&p.a());
    p.inject(true, {'C'});
    p.scriptReplies(true, {{xm::NAK}, {xm::NAK}, {xm::NAK}});  // the fourth send gets no answer at all
    EXPECT_EQ(xmodemSendBlock(l, data.data(), data.size()), XM_NOT_ACKED);
    const auto w = p.written(true);
    // Four frames and three CAN. No EOT is sent for a block that was given up.
    ASSERT_EQ(w.size(), 4 * 69u + 3);
    EXPECT_EQ(std::vector<uint8_t>(w.end() - 3, w.end()), repeat(xm::CAN, 3));
}

TEST_F(XmodemSend, StartFailures)
{
    const auto data = pattern(10);
    // The receiver cancels before the start: answered with ACK.
    pipe.inject(true, {xm::CAN, xm::CAN});
    // Two CAN bytes are queued, and the single ACK checked next shows that no packet follows them.
    EXPECT_EQ(xmodemSendBlock(link, data.data(), data.size()), XM_CANCELLED);
    EXPECT_EQ(sent(), std::vector<uint8_t>{xm::ACK});

    // Nobody asks: sixteen waits of 400, then three CAN.
    FakeClock clk;
    MemoryPipe p{clk};
    Link l{clk};
    l.setUsbTransport(&p.a());
    EXPECT_EQ(xmodemSendBlock(l, data.data(), data.size()), XM_NO_SYNC);
    // 6400 ms pass on the fake clock only. The sender writes nothing while it waits, so the three
    // CAN are its whole output.
    EXPECT_EQ(clk.nowMs(), 16 * 400);
    EXPECT_EQ(p.written(true), repeat(xm::CAN, 3));
}

TEST_F(XmodemSend, UnacknowledgedEndReportsFailureAndWriteFailureStops)
{
    const auto data = pattern(10);
    pipe.inject(true, {'C'});
    // The only reply is used up by the data packet, which leaves every EOT unanswered.
    pipe.scriptReplies(true, {{xm::ACK}});
    EXPECT_EQ(xmodemSendBlock(link, data.data(), data.size()), XM_NO_EOT_ACK);
    const auto out = sent();
    // Counting starts behind the 69-byte frame, so a byte inside the packet that happens to equal
    // EOT is not counted. EOT is tried ten times.
    EXPECT_EQ(std::count(out.begin() + 69, out.end(), xm::EOT), 10);

    FakeClock clk;
    MemoryPipe p{clk};
    Link l{clk};
    l.setUsbTransport(&p.a());
    p.inject(true, {'C'});
    p.failWrites(true, true);
    // Failing writes end in the same code as a packet that is refused four times.
    EXPECT_EQ(xmodemSendBlock(l, data.data(), data.size()), XM_NOT_ACKED);
}

TEST_F(XmodemSend, PortFaultAbortsAtOnce)
{
    link.portFault = true;
    // A complete successful dialogue is queued, so the fault flag alone accounts for the cancelled
    // result.
    pipe.inject(true, {'C', xm::ACK, xm::ACK});
    const auto data = pattern(10);
    EXPECT_EQ(xmodemSendBlock(link, data.data(), data.size()), XM_CANCELLED);
}

TEST_F(XmodemReceive, RepeatedPacketIsStoredOnceAndAcknowledgedTwice)
{
    // Different seeds make the two blocks distinguishable. If the repeat were stored too, d2 would
    // not start at offset 128.
    const auto d1 = pattern(128, 1), d2 = pattern(128, 50);
    pipe.inject(true, packet(xm::SOH, 1, d1) + packet(xm::SOH, 1, d1) + packet(xm::SOH, 2, d2) + std::vector<uint8_t>{xm::EOT});
    std::vector<uint8_t> dest(300, 0xEE);
    ASSERT_EQ(xmodemReceiveBlock(link, dest.data(), 300), 256);
    EXPECT_TRUE(std::equal(d1.begin(), d1.end(), dest.begin()));
    EXPECT_TRUE(std::equal(d2.begin(), d2.end(), dest.begin() + 128));
    // One 'C' to start, then ACK for packet 1, its repeat, packet 2 and EOT.
    EXPECT_EQ(sent(), (std::vector<uint8_t>{'C', xm::ACK, xm::ACK, xm::ACK, xm::ACK}));
    // Progress ends at 100 although only 256 of the 300 bytes of room were filled.
    EXPECT_EQ(link.transferProgress, 100);
}

TEST_F(XmodemReceive, CapacitySmallerThanThePacketKeepsWhatFits)
{
    const auto d = pattern(128);
    pipe.inject(true, packet(xm::SOH, 1, d) + std::vector<uint8_t>{xm::EOT});
    // One byte more than the capacity passed on: dest[100] is a guard that must keep 0xEE when a
    // 128-byte packet meets room for 100.
    std::vector<uint8_t> dest(101, 0xEE);
    ASSERT_EQ(xmodemReceiveBlock(link, dest.data(), 100), 100);
    EXPECT_TRUE(std::equal(d.begin(), d.begin() + 100, dest.begin()));
    EXPECT_EQ(dest[100], 0xEE);
}

TEST(XmodemReceiveDamage, BadPacketsAndCutPacketsAreRefusedWithNak)
{
    const auto d = pattern(64);
    auto badCrc = packet(xm::P64, 1, d);
    // Index 10 lies in the data, which starts at index 3, so the transmitted CRC no longer
    // matches.
    badCrc[10] ^= 1;
    auto badComplement = packet(xm::P64, 1, d);
    badComplement[2] = 0;
    // CRC and complement are valid here. Only the number is wrong, as the first packet must be 1.
    const auto wrongNumber = packet(xm::P64, 3, d);
    const auto full = packet(xm::P64, 1, d);
    // Header, number, complement and 17 of the 64 data bytes.
    const std::vector<uint8_t> cutShort(full.begin(), full.begin() + 20);
    for (const auto& bad : {badCrc, badComplement, wrongNumber, cutShort}) {
        // Alone on the line: refused with NAK (input drained), then nothing more
        // comes, the sixteen attempts run out and the receiver cancels.
        FakeClock clk;
        MemoryPipe p{clk};
        Link l{clk};
        l.setUsbTransport(&p.a());
        p.inject(true, bad);
        std::vector<uint8_t> dest(64, 0xEE);
        EXPECT_EQ(xmodemReceiveBlock(l, dest.data(), 64), XM_NO_SYNC);
        // 'C' appears once only: after the NAK the remaining attempts wait without asking again.
        EXPECT_EQ(p.written(true), (std::vector<uint8_t>{'C', xm::NAK} + repeat(xm::CAN, 3)));
        EXPECT_EQ(dest, repeat(0xEE, 64));
    }
}

TEST_F(XmodemReceive, CancelAndGivingUp)
{
    pipe.inject(true, {xm::CAN, xm::CAN});
    std::vector<uint8_t> dest(64);
    EXPECT_EQ(xmodemReceiveBlock(link, dest.data(), 64), XM_CANCELLED);
    EXPECT_EQ(sent(), (std::vector<uint8_t>{'C', xm::ACK}));

    FakeClock clk;
    MemoryPipe p{clk};
    Link l{clk};
    l.setUsbTransport(&p.a());
    EXPECT_EQ(xmodemReceiveBlock(l, dest.data(), 64), XM_NO_SYNC);
    // With a silent line, each of the sixteen attempts sends its own 'C', unlike the case after a
    // refused packet.
    EXPECT_EQ(p.written(true), repeat('C', 16) + repeat(xm::CAN, 3));
    EXPECT_EQ(clk.nowMs(), 16 * 400);
}

TEST_F(XmodemReceive, TooManyRepeatsCancel)
{
    const auto d = pattern(64);
    std::vector<uint8_t> script = packet(xm::P64, 1, d);
    // Four repeats follow the stored packet. A single repeat is still accepted, as the test with
    // two packets shows.
    for (int i = 0; i < 4; ++i)
        script = script + packet(xm::P64, 1, d);
    pipe.inject(true, script);
    std::vector<uint8_t> dest(64);
    EXPECT_EQ(xmodemReceiveBlock(link, dest.data(), 64), XM_DUPLICATES);
    const auto w = sent();
    EXPECT_EQ(std::vector<uint8_t>(w.end() - 3, w.end()), repeat(xm::CAN, 3));
}

// Our sender against our receiver, in two threads, for the sizes that matter.
TEST(XmodemRoundTrip, EverySizeArrivesIntact)
{
    // The sizes sit on and around the packet sizes 64, 128 and 1024, where the packet kind changes
    // or the extra padding packet appears.
    for (size_t length : {1u, 4u, 63u, 64u, 65u, 127u, 128u, 129u, 1023u, 1024u, 1025u, 12400u, 65534u}) {
        SCOPED_TRACE(length);
        // Two threads need real time: on the fake clock a wait could run out before the other side
        // had a chance to answer.
        MemoryPipe pipe{systemClock()};
        Link tx, rx;
        tx.setUsbTransport(&pipe.a());
        rx.setUsbTransport(&pipe.b());
        const auto data = pattern(length, static_cast<uint8_t>(length));
        std::vector<uint8_t> dest(length + 1024, 0);
        int received = 0;
        std::thread receiver([&] { received = receiveBlock(rx, dest.data(), length); });
        const int sentBytes = sendBlock(tx, data.data(), data.size());
        receiver.join();
        // The sender reports padded bytes, such as 128 for a length of 65, while the receiver
        // reports no more than the room it was given.
        EXPECT_GE(sentBytes, static_cast<int>(length));
        ASSERT_EQ(received, static_cast<int>(length));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), dest.begin()));
    }
}

TEST(WaitAck, ValueOrMinusOneAfterTheTime)
{
    FakeClock clock;
    MemoryPipe pipe{clock};
    Link link{clock};
    link.setUsbTransport(&pipe.a());
    EXPECT_EQ(waitAck(link, 10), -1);
    // The second argument of waitAck is in seconds: 10 means at least 10000 ms.
    EXPECT_GE(clock.nowMs(), 10000);

    MemoryPipe pipe2{systemClock()};
    Link a, b;
    a.setUsbTransport(&pipe2.a());
    b.setUsbTransport(&pipe2.b());
    std::thread module([&] { sendAck(b, 2); });
    EXPECT_EQ(waitAck(a, 10), 2);
    module.join();
}

// ---- bridge frames ----

namespace {
// A fast real clock that also adds up the pauses asked of it.
struct PauseCounter : SystemClock {
    PauseCounter() : SystemClock(100.0) {}
    void sleepMs(int64_t ms) override
    {
        // Counts the pause as requested, before the base class sleeps, so the total does not
        // depend on the clock's speed.
        slept += ms;
        SystemClock::sleepMs(ms);
    }
    // Atomic because the sending and receiving threads share this clock. The total therefore holds
    // the pauses of both sides.
    std::atomic<int64_t> slept{0};
};
} // namespace

TEST(BridgeRoundTrip, PayloadIsEncipheredOnTheLineAndPlainAtBothEnds)
{
    PauseCounter clock;
    MemoryPipe pipe{clock};
    Link tx{clock}, rx{clock};
    tx.remoteMode = rx.remoteMode = true;
    tx.linkKey = rx.linkKey = ScrambleKey::fromText("a1b2c3d4e5f60718", kDefaultScrambleIv);
    tx.setBridgeTransport(&pipe.a());
    rx.setBridgeTransport(&pipe.b());
    const auto data = pattern(1000);
    const auto original = data;
    std::vector<uint8_t> dest(2000);
    int received = 0;
    std::thread receiver([&] { received = receiveBlock(rx, dest.data(), dest.size()); });
    // Bridge blocks are not padded, so the result is exactly the payload length.
    EXPECT_EQ(sendBlock(tx, data.data(), data.size()), 1000);
    receiver.join();
    ASSERT_EQ(received, 1000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), dest.begin()));
    EXPECT_EQ(data, original);  // the caller's bytes stay plain

    const auto line = pipe.written(true);
    // 'S', two length bytes, the payload and two CRC bytes make 1005.
    ASSERT_EQ(line.size(), 3u + 1000 + 2);
    EXPECT_EQ(line[0], 'S');
    // The length goes low byte first: 1000 is 0xE8, 0x03, and 232 | 3 << 8 gives 1000 again.
    EXPECT_EQ(line[1] | line[2] << 8, 1000);
    EXPECT_FALSE(std::equal(data.begin(), data.end(), line.begin() + 3));
    // Taken over the bytes as they travel, so the CRC belongs to the enciphered payload and can be
    // checked before deciphering.
    const uint16_t crc = DatabaseCrc(line.data() + 3, 1000);
    EXPECT_EQ(line[1003], crc & 0xFF);
    EXPECT_EQ(line[1004], crc >> 8);
    // Pauses after the bytes with index 256, 512 and 768, and after the block.
    EXPECT_EQ(clock.slept, 3 * 250 + 500);
}

TEST_F(BridgeBlocks, DamagedFrameIsRejectedUndeciphered)
{
    link.remoteMode = true;
    link.linkKey = ScrambleKey::fromText("0123456789abcdef", kDefaultScrambleIv);
    link.setBridgeTransport(&pipe.a());
    const auto payload = pattern(40);
    const uint16_t crc = DatabaseCrc(payload.data(), payload.size());
    std::vector<uint8_t> frame{'S', 40, 0};
    // The CRC is low byte first, with one bit of its high byte flipped. The payload itself is
    // intact.
    frame = frame + payload + std::vector<uint8_t>{static_cast<uint8_t>(crc), static_cast<uint8_t>((crc >> 8) ^ 1)};
    pipe.scriptReplies(true, {frame});
    std::vector<uint8_t> dest(64);
    EXPECT_EQ(receiveBlock(link, dest.data(), dest.size()), BR_BAD_DATA);
    // The line bytes are in dest unchanged. Had the receiver deciphered them before rejecting the
    // frame, they would differ from payload.
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), dest.begin()));
    // Nothing beyond the start requests is sent, so a bad bridge frame draws no NAK.
    EXPECT_EQ(sent(), repeat('C', 4));
}

TEST_F(BridgeBlocks, ReceiveFailures)
{
    link.remoteMode = true;
    link.setBridgeTransport(&pipe.a());
    std::vector<uint8_t> dest(16);
    EXPECT_EQ(receiveBlock(link, dest.data(), dest.size()), BR_NO_START);
    EXPECT_EQ(sent(), repeat('C', 16));

    // Length 17 against room for 16, one byte too many.
    pipe.scriptReplies(true, {{'S', 17, 0}});
    EXPECT_EQ(receiveBlock(link, dest.data(), dest.size()), BR_BAD_LENGTH);  // longer than the room
    pipe.scriptReplies(true, {{'S', 4}});
    EXPECT_EQ(receiveBlock(link, dest.data(), dest.size()), BR_BAD_LENGTH);  // length cut short
    pipe.scriptReplies(true, {{'S', 4, 0, 1, 2}});
    // The earlier receptions have already moved the fake clock, so only the difference is
    // measured.
    const int64_t before = clock.nowMs();
    EXPECT_EQ(receiveBlock(link, dest.data(), dest.size()), BR_BAD_DATA);    // data stops: nine time-outs
    EXPECT_EQ(clock.nowMs() - before, 9 * 2000);
}

TEST_F(BridgeBlocks, SendNeedsTheStartRequest)
{
    link.remoteMode = true;
    link.setBridgeTransport(&pipe.a());
    const auto data = pattern(10);
    // None of these is the 'C' with which receiveBlock asks for a block, so sendBlock must not put
    // a frame on the line.
    pipe.inject(true, {'x', 'y', 'z'});
    EXPECT_EQ(sendBlock(link, data.data(), data.size()), BR_SEND_FAILED);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(clock.nowMs(), 4 * 2000);  // stale input is drained first: four time-outs
}
