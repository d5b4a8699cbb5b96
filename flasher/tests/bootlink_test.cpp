// The bootloader link against the emulated bootloader, on a clock the test turns.
#include "bootlink.h"
#include "bootsim.h"
#include "crc16.h"
#include "flashtest.h"

#include <gtest/gtest.h>

using namespace arvel::flash;
using namespace arvel::bootsim;
using namespace flashtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Notes the clock at every frame written, then hands it to the emulator.
class TimedTransport final : public BootTransport {
public:
    TimedTransport(FakeClock& clock, BootSimOptions options)
        : clock_(clock)
        , sim(std::move(options))
    {
    }
    bool write(std::span<const std::uint8_t> frame) override
    {
        writes.push_back({clock_.now, Bytes(frame.begin(), frame.end())});
        return sim.write(frame);
    }
    int read(std::span<std::uint8_t> buffer) override { return sim.read(buffer); }

    struct Write {
        std::uint64_t at;
        Bytes frame;
    };
    std::vector<Write> writes;
    FakeClock& clock_;
    SimTransport sim;
};

struct LinkRig {
    explicit LinkRig(BootSimOptions options = {})
        : transport(clock, std::move(options))
    {
        link.setTransport(&transport);
        link.setEventSink([this](BootEvent e) {
            e.data.push_back(0); // the copy is ours to change
            events.push_back({clock.now, std::move(e)});
        });
    }
    // Passes of the receive thread, one per millisecond, until an event or the limit.
    void run(std::uint64_t ms, bool untilEvent = true)
    {
        const std::size_t before = events.size();
        for (std::uint64_t i = 0; i < ms; ++i) {
            link.pass();
            if (untilEvent && events.size() > before)
                return;
            clock.now += 1;
        }
    }
    struct Timed {
        std::uint64_t at;
        BootEvent event;
    };
    FakeClock clock;
    TimedTransport transport;
    BootLink link{clock};
    std::vector<Timed> events;
};

// Records of each Program frame written, counted by walking their byte counts.
std::vector<int> recordsPerBlock(const std::vector<TimedTransport::Write>& writes)
{
    std::vector<int> blocks;
    for (const auto& w : writes) {
        FrameReceiver rx(1024);
        if (!rx.feed(w.frame) || rx.payload()[0] != 3)
            continue;
        const auto p = rx.payload().subspan(1);
        int n = 0;
        for (std::size_t i = 0; i < p.size(); i += p[i] + 5u)
            ++n;
        blocks.push_back(n);
    }
    return blocks;
}

} // namespace

TEST(BootLink, UnansweredEraseIsSentThreeTimesThenReported)
{
    BootSimOptions silent;
    silent.silentCommands = {2};
    LinkRig rig(silent);
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::Erase, 3, 5000));
    rig.run(20000);
    ASSERT_EQ(rig.transport.writes.size(), 3u);
    EXPECT_EQ(rig.transport.writes[0].at, 0u);
    EXPECT_EQ(rig.transport.writes[1].at, 5000u);
    EXPECT_EQ(rig.transport.writes[2].at, 10000u);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event.kind, BootEvent::Kind::NoAnswer);
    EXPECT_EQ(rig.events[0].event.code, 2);
    EXPECT_GE(rig.events[0].at, 15000u);
    EXPECT_LE(rig.events[0].at, 15001u);
    EXPECT_EQ(rig.transport.writes[0].frame, (Bytes{0x01, 0x02, 0x42, 0x20, 0x04}));
}

TEST(BootLink, RunApplicationGoesOutOnceAndIsNeverReported)
{
    BootSimOptions silent;
    silent.noAnswer = true;
    LinkRig rig(silent);
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::RunApplication, 30, 1000));
    rig.run(3000, false);
    ASSERT_EQ(rig.transport.writes.size(), 1u);
    EXPECT_EQ(rig.transport.writes[0].frame, (Bytes{0x01, 0x05, 0xA5, 0x50, 0x04}));
    EXPECT_TRUE(rig.events.empty());
    EXPECT_FALSE(rig.link.sendCommand(static_cast<BootCommand>(6), 1, 10));
    EXPECT_FALSE(rig.link.sendCommand(static_cast<BootCommand>(0), 1, 10));
}

TEST(BootLink, DamagedAnswerIsDroppedAndTheCommandRepeated)
{
    BootSimOptions damaged;
    damaged.badCrcAnswers = 1;
    damaged.productIndex = 8;
    LinkRig rig(damaged);
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::BootInfo, 30, 1000));
    rig.run(5000);
    ASSERT_EQ(rig.transport.writes.size(), 2u);
    EXPECT_EQ(rig.transport.writes[1].at, 1000u);
    ASSERT_EQ(rig.events.size(), 1u);
    const BootEvent& e = rig.events[0].event;
    EXPECT_EQ(e.kind, BootEvent::Kind::Answer);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.data, (Bytes{1, 2, 8, 0}));
    EXPECT_EQ(rig.link.deviceProductIndex(), 8);
    EXPECT_EQ(productName(8), "PlexaLTE");
    EXPECT_EQ(productName(30), "Nieznany (30)");
}

TEST(BootLink, ProgramChainSendsBlocksOfElevenRecords)
{
    // 23 records: the linear address, 21 data records, the end record.
    const Bytes bin = pseudoRandom(21 * 16, 5);
    LinkRig rig;
    rig.link.loadFile("a.flsh", flsh(dataRecords(bin), "=0000"));
    rig.link.sendCommand(BootCommand::Erase, 3, 5000);
    rig.run(100);
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::Program, 3, 500));
    rig.events.clear();
    rig.run(100);
    EXPECT_EQ(recordsPerBlock(rig.transport.writes), (std::vector<int>{11, 11, 1}));
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event.code, 3);
    const auto& flash = rig.transport.sim.device().flash();
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), flash.begin()));
    const auto p = rig.link.progress();
    EXPECT_EQ(p.position, 23);
    EXPECT_EQ(p.range, rig.link.withFile([](const FlashFile& f) { return f.lineCount(); }));
}

TEST(BootLink, LongRecordsAreSplitOverBlocksThatFitTheFrame)
{
    // 121 data bytes per record of 0x10 bytes: every byte escaped, 11 would never fit.
    const Bytes bin(121 * 30, 0x10);
    LinkRig rig;
    rig.link.loadFile("b.flsh", flsh(dataRecords(bin, 121), "=0000"));
    rig.link.sendCommand(BootCommand::Program, 3, 500);
    rig.run(200);
    const auto blocks = recordsPerBlock(rig.transport.writes);
    int total = 0;
    for (int n : blocks)
        total += n;
    EXPECT_EQ(total, 32);
    EXPECT_GT(blocks.size(), 3u);
    for (const auto& w : rig.transport.writes)
        EXPECT_LE(w.frame.size(), BootLink::kMaxFrame);
    const auto& flash = rig.transport.sim.device().flash();
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), flash.begin()));
    EXPECT_EQ(rig.transport.sim.device().rejectedRecords(), 0);
}

TEST(BootLink, ReadCrcCarriesTheRangeOfTheFile)
{
    LinkRig rig;
    rig.link.loadFile("c.flsh", flsh({linear(0x1D00), hexRecord(0, 0, Bytes(16, 1)), hexRecord(0, 0x10, {1, 2, 3}),
                                      eofRecord()}, "=0000"));
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::ReadCrc, 3, 5000));
    FrameReceiver rx;
    ASSERT_TRUE(rx.feed(rig.link.transmitFrame()));
    const auto p = rx.payload();
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 9), (Bytes{0x04, 0x00, 0x00, 0x00, 0x9D, 0x16, 0x00, 0x00, 0x00}));
    Bytes image(22, 0xFF);
    std::fill_n(image.begin(), 16, 1);
    image[16] = 1;
    image[17] = 2;
    image[18] = 3;
    EXPECT_EQ(p[9] | p[10] << 8, crc16(image));

    LinkRig empty;
    empty.link.loadFile("d.flsh", flsh({linear(0x1D00), eofRecord()}, "=0000"));
    EXPECT_FALSE(empty.link.sendCommand(BootCommand::ReadCrc, 3, 5000));
    EXPECT_FALSE(empty.link.outstanding());
}

TEST(BootLink, NewCommandSupersedesOutstandingOneAndItsLateAnswer)
{
    LinkRig rig;
    rig.link.sendCommand(BootCommand::BootInfo, 30, 1000);
    rig.link.pass(); // BootInfo out; the emulator's answer waits to be read
    ASSERT_TRUE(rig.link.sendCommand(BootCommand::Erase, 3, 5000));
    rig.run(100);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event.code, 2);
    EXPECT_EQ(rig.link.deviceProductIndex(), -1);
}

TEST(BootLink, FileCannotBeSwappedWhileBlocksAreOutstanding)
{
    BootSimOptions silent;
    silent.silentCommands = {3};
    LinkRig rig(silent);
    const Bytes bin = pseudoRandom(64, 9);
    ASSERT_TRUE(rig.link.loadFile("first.flsh", flsh(dataRecords(bin), "=0000")));
    rig.link.sendCommand(BootCommand::Program, 3, 500);
    rig.run(10, false);
    EXPECT_FALSE(rig.link.loadFile("second.flsh", flsh(dataRecords(Bytes(64, 0)), "=0000")));
    EXPECT_EQ(rig.link.withFile([](const FlashFile& f) { return f.path(); }), "first.flsh");
    rig.run(2000);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event.kind, BootEvent::Kind::NoAnswer);
    EXPECT_TRUE(rig.link.loadFile("second.flsh", flsh(dataRecords(Bytes(64, 0)), "=0000")));
}

TEST(BootLink, PulledCableIsReportedOnce)
{
    LinkRig rig;
    rig.link.sendCommand(BootCommand::BootInfo, 30, 1000);
    rig.transport.sim.unplug();
    rig.run(50, false);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event.kind, BootEvent::Kind::DeviceLost);
}
