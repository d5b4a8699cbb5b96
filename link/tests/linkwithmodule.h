// The whole link over a real pseudo-terminal: the communication thread against
// the module emulator, with the emulator's faults. Both run on a faster clock
// so that the link's seconds pass in tenths.
#pragma once

#include "link/komunikacja.h"
#include "link/pipe.h"

#include "emulator/modulesim/modulesim.h"

#include "model/configuration.h"
#include "model/image.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "tests/support/linkrecorder.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

using namespace arvel;
using namespace arvel::sim;
using Recorder = arvel::testing::LinkRecorder;
using arvel::testing::LinkRecorder;
using arvel::testing::eventually;
namespace fs = std::filesystem;

// Fixture for tests of the whole link. SetUp() gives a fresh default configuration and a temporary
// directory; connect() then starts the emulator first, since the link needs the path that start()
// returns. After that a test queues commands with run() and watches their effect in rec, which the
// link reports to, or in sim. The work goes on in other threads, so results are polled for and not
// read straight away.
class LinkWithModule : public ::testing::Test {
protected:
    explicit LinkWithModule(double speed = 5.0) : clock(speed) {}

    void SetUp() override
    {
        if (!arvel::testing::havePseudoTerminals())
            GTEST_SKIP() << arvel::testing::kNoPseudoTerminals;
        setLanguage(LangPolish);
        dir = arvel::testing::makeTempDir("arvel-module");
        config->NewConfiguration();
    }
    void TearDown() override
    {
        if (HasFailure()) {
            std::string all;
            for (const auto& t : rec.get(&Recorder::messages))
                all += t + " | ";
            std::fprintf(stderr, "messages: %s\n", all.c_str());
        }
        // TearDown() runs even when SetUp() skipped the test, so comm and sim may still be null.
        // The link is stopped and destroyed before the emulator, so that it never runs against a
        // far end that has gone.
        if (comm)
            comm->stopCommThread(true);
        comm.reset();
        if (sim)
            sim->stop();
        fs::remove_all(dir);
    }

    ModuleSimOptions options()
    {
        ModuleSimOptions o;
        // The emulator gets the same clock as the link, so both scale alike: at speed 5.0 the 2000
        // ms of restart take about 400 ms of real time.
        o.clock = &clock;
        o.linkPath = (dir / "module").string();
        o.restartDownMs = 2000;
        return o;
    }

    // Starts the emulator and the link and waits for the identification.
    void connect(ModuleSimOptions o, bool waitIdentified = true)
    {
        // A failed ASSERT leaves connect() only and not the test that called it.
        sim = std::make_unique<ModuleSimulator>(o);
        const std::string path = sim->start();
        ASSERT_FALSE(path.empty()) << sim->error();
        comm = std::make_unique<Komunikacja>(rec, *config, clock);
        comm->setExplicitPort(path);
        const OpenResult r = comm->start(path);
        ASSERT_TRUE(r.ok) << r.detail;
        if (waitIdentified) {
            // Waits for the first status as well as the identification, so a test's commands start
            // on a link that is already reporting.
            ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 1; }));
            ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 1; }));
        }
    }

    void run(int code, int arg = 0)
    {
        // Whatever is still queued is dropped first. Wait for the outcome of one run() before the
        // next, or the earlier command may be lost.
        comm->clearQueue();
        comm->queueCommand(code, arg);
    }

    // Counts every arrival of the message recorded so far, so a test that expects the same message
    // again must ask for times = 2. The limit is in real milliseconds, not those of the faster
    // clock.
    bool waitFor(const std::string& id, int times = 1, int realMs = 15000)
    {
        return eventually([&] { return rec.count(id) >= times; }, realMs);
    }

    // Connected to a module that holds another configuration than ours (input 3 named
    // "Drzwi wejściowe" there, "Okno" here); its image.
    std::vector<uint8_t> moduleHoldsAnotherConfiguration()
    {
        auto theirs = std::make_unique<Configuration>();
        theirs->NewConfiguration();
        putUtf8(theirs->input.inputs[2].name, "Drzwi wejściowe");
        // The image is built from the structures here, so the name must be set before this call
        // and the bytes copied after it.
        theirs->StructsToDatabase();
        connect(options());
        const std::vector<uint8_t> image(theirs->image.bytes(), theirs->image.bytes() + DB_IMAGE_SIZE);
        sim->setImage(image);
        putUtf8(config->input.inputs[2].name, "Okno");
        return image;
    }

    // Members are destroyed in reverse order. comm works with rec, *config and clock, and sim
    // holds a pointer to clock, so these must stay declared above them.
    SystemClock clock;
    fs::path dir;
    Recorder rec;
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
    std::unique_ptr<ModuleSimulator> sim;
    std::unique_ptr<Komunikacja> comm;
};

class LinkWithModuleFast : public LinkWithModule {
protected:
    LinkWithModuleFast() : LinkWithModule(20.0) {}
};
