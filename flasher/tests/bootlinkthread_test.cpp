// The link on its real receive thread while the user's thread builds commands.
#include "bootlinkthread.h"
#include "bootsim.h"
#include "fileio.h"
#include "flashtest.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace arvel::flash;
using namespace arvel::bootsim;
using namespace flashtest;

TEST(BootLinkThread, CommandsFromAnotherThreadNeverBreakAFrame)
{
    SystemClock clock;
    BootLink link(clock);
    SimTransport sim;
    link.setTransport(&sim);
    std::atomic<int> programmed{0};
    link.setEventSink([&](BootEvent e) {
        if (e.kind == BootEvent::Kind::Answer && e.code == 3)
            ++programmed;
    });
    const std::string firmware = flsh(dataRecords(pseudoRandom(16384, 1)), "=0000");
    ASSERT_TRUE(link.loadFile("a.flsh", firmware));
    BootLinkThread thread(link, clock);
    thread.start();
    link.sendCommand(BootCommand::Program, 3, 500);
    // What a user could do meanwhile: look at the progress, try another file, start again.
    for (int i = 0; i < 300; ++i) {
        link.progress();
        link.loadFile(i % 2 ? "b.flsh" : "a.flsh", firmware);
        if (i % 25 == 0)
            link.sendCommand(BootCommand::Program, 3, 500);
        if (i % 37 == 0)
            link.sendCommand(BootCommand::BootInfo, 1, 1000);
        clock.sleepMs(1);
    }
    link.sendCommand(BootCommand::RunApplication, 1, 10);
    thread.stop(true);
    EXPECT_FALSE(thread.running());
    EXPECT_TRUE(sim.device().applicationStarted()); // the stop let the armed frame go out

    const auto frames = sim.writtenFrames();
    ASSERT_GT(frames.size(), 100u) << frames.size();
    for (const auto& f : frames) {
        FrameReceiver rx(1024);
        ASSERT_TRUE(rx.feed(f)) << "a frame went out damaged";
        ASSERT_LE(f.size(), BootLink::kMaxFrame);
    }
}
