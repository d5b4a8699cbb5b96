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

// Reading a firmware file: only a regular file is read, and a FIFO is refused at once
// instead of blocking until somebody writes into it.
TEST(FileIo, OnlyRegularFilesAreRead)
{
    const std::string dir = arvel::testing::makeTempDir("flasher-io").string();
    const std::string regular = dir + "/a.flsh";
    const std::string fifo = dir + "/fifo.flsh";
    {
        FILE* f = std::fopen(regular.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(":00000001FF\n", f);
        std::fclose(f);
    }
    // What Windows has in place of a FIFO that never ends: a device.
    const std::string notRegular = arvel::testing::makeFifo(fifo) ? fifo : "NUL";
    std::string why;
    auto content = arvel::flash::readWholeFile(regular, 1024, &why);
    ASSERT_TRUE(content.has_value()) << why;
    EXPECT_EQ(*content, ":00000001FF\n");
    EXPECT_FALSE(arvel::flash::readWholeFile(notRegular, 1024, &why).has_value());
    EXPECT_NE(why.find("zwykły plik"), std::string::npos) << why;
    EXPECT_FALSE(arvel::flash::readWholeFile(dir, 1024, &why).has_value());
    EXPECT_FALSE(arvel::flash::readWholeFile(regular, 4, &why).has_value()) << "larger than allowed";
    EXPECT_FALSE(arvel::flash::readWholeFile(dir + "/missing", 1024, &why).has_value());
    std::remove(regular.c_str());
    std::remove(fifo.c_str());
    std::filesystem::remove(dir);
}
