// The communication thread against the module emulator: identification, loss and
// recovery, the restart, the port, and the same thread over bridge frames.
#include "linkwithmodule.h"

TEST_F(LinkWithModule, IdentifiesAndPollsTheStatus)
{
    auto o = options();
    // Board byte 3 is reported as board type 1 and selects BoardPlexa in the configuration.
    o.boardByte = 3;
    o.firmwareVersion = 42;
    o.moduleId = "PLX0000000000777";
    connect(o);
    const ModuleIdentity id = rec.get(&Recorder::identity);
    EXPECT_EQ(id.boardType, 1);
    EXPECT_EQ(id.firmwareVersion, 42);
    EXPECT_EQ(id.moduleId, "PLX0000000000777");
    EXPECT_EQ(id.text2, "PlexaLTE/PS emulator");  // a Plexa module names Plexa software
    EXPECT_FALSE(id.structTooNew);
    EXPECT_EQ(config->boardType, BoardPlexa);
    EXPECT_EQ(config->identityText(), "PLX0000000000777");
    EXPECT_GE(rec.count("IDS_558"), 1);

    // connect() already waited for the first status; reaching four shows that polling repeats by
    // itself, with no command queued.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 4; }));
    const StatusView v = rec.get(&Recorder::view);
    EXPECT_EQ(v.rows[0], tr("IDS_532"));
    EXPECT_EQ(v.rows[1], "Plus");
    EXPECT_EQ(v.signalLevel, 5);
    EXPECT_EQ(v.rows[5], tr("IDS_185") + ",LTE");
    EXPECT_NE(v.rows[10].find("-"), std::string::npos);  // the module clock runs
    EXPECT_TRUE(comm->connected());
}

// Both cases use one fixture, so each round has to take down its own link and emulator before the
// next connect() replaces them.
TEST_F(LinkWithModule, UnsupportedModulesEndTheConnectionNotTheProgram)
{
    struct Case {
        int byte;
        EndCode code;
        const char* text;
    } cases[] = {{1, EndCode::UnsupportedModule, "Nieobsługiwany sprzęt, proszę użyć programu ArvelGSMManager"},
                 {9, EndCode::UnrecognisedModule, "Nierozpoznane urządzenie"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        // Without this the second round would see the end reported in the first and pass its wait
        // at once.
        rec.ended = false;
        auto o = options();
        o.boardByte = c.byte;
        // No identification will be reported here, so waiting for one would just run into the time
        // limit.
        connect(o, false);
        ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }));
        EXPECT_EQ(rec.get(&Recorder::endCode), c.code);
        // Boxes pile up over the rounds; the last one belongs to this case.
        EXPECT_EQ(rec.get(&Recorder::boxes).back(), c.text);
        // The end is reported from the communication thread itself, so the thread may still be
        // running for a moment afterwards.
        EXPECT_TRUE(eventually([&] { return !comm->linkRunning(); }));
        comm->stopCommThread(true);
        comm.reset();
        sim->stop();
    }
}

TEST_F(LinkWithModule, IdentificationClearsTheImageAndKeepsTheReportedStructureVersion)
{
    // Versions held from before the connection go into the fresh header; the
    // reported ones reach bytes 5 and 9 only at the next InitDatabaseHeader.
    config->moduleFirmwareVersion = 11;
    config->moduleHardwareVersion = 12;
    // A marker in the image body that must be gone after the identification.
    config->image.data[100] = 0x5A;
    auto o = options();
    o.firmwareVersion = 42;
    o.hardwareVersion = 21;
    // A structure version given on purpose, so that the value found in the header can be traced to
    // the module's report.
    o.structVersion = 13;
    connect(o);
    EXPECT_EQ(config->image.structVersion, 13);
    EXPECT_EQ(config->image.firmwareVersion, 11);
    EXPECT_EQ(config->image.hardwareVersion, 12);
    EXPECT_EQ(config->image.data[100], 0);
    EXPECT_EQ(config->moduleFirmwareVersion, 42);
    EXPECT_EQ(config->moduleHardwareVersion, 21);
    config->InitDatabaseHeader();
    EXPECT_EQ(config->image.firmwareVersion, 42);
    EXPECT_EQ(config->image.hardwareVersion, 21);
}

// What is queued as soon as the module is identified (a job reads it at once) goes out: the
// queue is emptied before the identification is told, not after (a read queued in between was
// wiped, and the link only polled the status from then on).
TEST_F(LinkWithModule, ACommandQueuedOnIdentificationGoesOut)
{
    rec.onIdentified = [this] {
        if (comm)
            comm->queueCommand(CMD_READ_CONFIG);
    };
    connect(options());
    EXPECT_TRUE(waitFor("IDS_133"));
    rec.onIdentified = nullptr;
    EXPECT_EQ(sim->stats().reads, 1);
}

TEST_F(LinkWithModule, ModuleRestartReconnects)
{
    connect(options());
    run(CMD_MODULE_RESTART);
    ASSERT_TRUE(waitFor("IDS_603"));
    // Covers the time the module stays down, the search for the port and the new identification,
    // hence the longer limit.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    EXPECT_EQ(sim->stats().restarts, 1);
    EXPECT_TRUE(eventually([&] { return comm->connected(); }));
}

TEST_F(LinkWithModule, LineDroppedInTheMiddleOfAReadIsReportedAndRecovered)
{
    connect(options());
    // Taken after connecting, because identification itself clears the image.
    const auto before = std::vector<uint8_t>(config->image.bytes(), config->image.bytes() + DB_IMAGE_SIZE);
    // The line breaks after 5000 bytes, while the image is still coming in.
    sim->dropLineAfter(5000);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_582"));
    EXPECT_EQ(std::memcmp(config->image.bytes(), before.data(), DB_IMAGE_SIZE), 0);  // nothing half-read
    EXPECT_EQ(rec.get(&Recorder::configReads), 0);
    ASSERT_TRUE(waitFor("IDS_604"));
    // The port comes back: found again, opened again, module identified again.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    // Shows that the reconnected link is fully usable, not merely identified.
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
}

TEST_F(LinkWithModule, DamagedPacketsAreRepeated)
{
    connect(options());
    // The damage must stay invisible to the user: the read still ends with the normal message and
    // the image equals the one in the emulator.
    sim->corruptPackets(3);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    EXPECT_EQ(std::memcmp(config->image.bytes(), sim->image().data(), DB_IMAGE_SIZE), 0);
}

TEST_F(LinkWithModuleFast, SilentModuleIsLostAfterThreeFailedSends)
{
    connect(options());
    sim->setSilent(true);
    // The loss has to be reported once, not again for each further attempt that gets no answer.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::losses) == 1; }, 30000));
    ASSERT_TRUE(waitFor("IDS_604"));
    EXPECT_FALSE(comm->connected());
    EXPECT_TRUE(waitFor("IDS_571"));  // waiting for the module again
    // The emulator kept running all the time, so the link has to find the module again by itself
    // as soon as it answers.
    sim->setSilent(false);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
}

TEST_F(LinkWithModule, PortThatCannotOpenSaysWhy)
{
    Komunikacja k(rec, *config, clock);
    const OpenResult r = k.start((dir / "nothing").string());
    EXPECT_FALSE(r.ok);
    // The reason comes back in the result of start(), so the caller can show it, and no
    // communication thread is left running.
    EXPECT_EQ(r.messageId, "IDS_0");
    EXPECT_EQ(r.detail, (dir / "nothing").string() + " nie istnieje (moduł odłączony?)");
    EXPECT_FALSE(k.linkRunning());
}

// ---- remote mode: the same thread over bridge frames (in-memory pipe) ----

TEST(RemoteLink, ExchangesRunOverEncipheredFrames)
{
    setLanguage(LangPolish);
    SystemClock clock(100.0);
    // Declared before the emulator and the link, so it outlives both of their ends. There is no
    // fixture here to take things down in order.
    MemoryPipe pipe(clock);
    ModuleSimOptions o;
    o.clock = &clock;
    ModuleSimulator sim(o);
    // Both ends must be given the same key, or neither could read the frames of the other.
    const ScrambleKey key = ScrambleKey::fromText("0123456789abcdef", kDefaultScrambleIv);
    ASSERT_TRUE(sim.startOn(pipe.b(), true, key));
    Recorder rec;
    auto config = std::make_unique<Configuration>();
    config->NewConfiguration();
    Komunikacja comm(rec, *config, clock);
    ASSERT_TRUE(comm.startRemote(pipe.a(), key));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 1; }));
    EXPECT_GE(rec.count("IDS_583"), 1);
    EXPECT_TRUE(eventually([&] { return rec.count("IDS_584") >= 1; }));

    comm.clearQueue();
    comm.queueCommand(CMD_READ_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.count("IDS_133") == 1; }));
    EXPECT_EQ(std::memcmp(config->image.bytes(), sim.image().data(), DB_IMAGE_SIZE), 0);

    // Over the bridge the password gets no answer of its own: a refused read just fails.
    putFieldBytes(config->comm.commPassword, sizeof config->comm.commPassword, "999999", 6);
    comm.clearQueue();
    comm.queueCommand(CMD_READ_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.count("IDS_582") == 1; }));
    EXPECT_EQ(rec.count("IDS_580"), 0);

    // A restart over the bridge touches no serial port: the pause, then a fresh identification.
    const int before = rec.get(&Recorder::identifications);
    // The earlier identifications are counted first, so any higher number must come from after the
    // restart.
    comm.clearQueue();
    comm.queueCommand(CMD_MODULE_RESTART);
    ASSERT_TRUE(eventually([&] { return rec.count("IDS_603") == 1; }));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) > before; }));
    // A restart that was asked for must not be reported as a lost connection.
    EXPECT_EQ(rec.count("IDS_604"), 0);
    EXPECT_TRUE(comm.linkRunning());

    comm.clearQueue();
    comm.queueCommand(CMD_END_REMOTE);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::RemoteEnded);
    EXPECT_FALSE(comm.linkRunning());
    sim.stop();
}

TEST(RemoteLink, NinthFailedIdentificationEndsTheConnection)
{
    setLanguage(LangPolish);
    SystemClock clock(400.0);
    // With the other end unused, each identification attempt runs into its timeout.
    MemoryPipe pipe(clock);  // nobody answers on the other end
    Recorder rec;
    auto config = std::make_unique<Configuration>();
    Komunikacja comm(rec, *config, clock);
    ASSERT_TRUE(comm.startRemote(pipe.a(), ScrambleKey{}));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }, 30000));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::RemoteSyncFailed);
    // The try number is part of the wording, not of the id, so the texts are searched here and not
    // the messages.
    const auto texts = rec.get(&Recorder::texts);
    std::vector<std::string> tries;
    for (const auto& t : texts)
        if (t.rfind(tr("IDS_569"), 0) == 0)
            tries.push_back(t.substr(tr("IDS_569").size()));
    EXPECT_EQ(tries, (std::vector<std::string>{"1/8)", "2/8)", "3/8)", "4/8)", "5/8)", "6/8)", "7/8)", "8/8)"}));
    // The eight numbered tries are followed by one final message; the ninth failure gets no number
    // of its own.
    EXPECT_EQ(rec.count("IDS_568"), 1);
}

// ---- links side by side: one process, each link with its own module, configuration and observer ----

namespace {

// One link and its emulated module: on a pseudo-terminal as over USB, or on bridge frames
// under its own link key.
struct LinkEnd {
    LinkEnd(std::string id, int board, std::string input, bool overBridge, std::string linkKey)
        : moduleId(std::move(id)), boardByte(board), inputName(std::move(input)), bridge(overBridge),
          key(std::move(linkKey))
    {
    }

    std::string moduleId;
    int boardByte;
    std::string inputName;  // input 3 in the module's configuration
    bool bridge;
    std::string key;         // the link key over the bridge

    LinkRecorder rec;
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
    std::unique_ptr<MemoryPipe> pipe;
    std::unique_ptr<ModuleSimulator> sim;
    std::unique_ptr<Komunikacja> comm;
    std::vector<uint8_t> image;  // what the module holds at the start

    void start(Clock& clock, const fs::path& dir)
    {
        auto theirs = std::make_unique<Configuration>();
        theirs->NewConfiguration();
        theirs->InitDatabaseHeader();
        putUtf8(theirs->input.inputs[2].name, inputName);
        theirs->StructsToDatabase();
        image.assign(theirs->image.bytes(), theirs->image.bytes() + DB_IMAGE_SIZE);

        ModuleSimOptions o;
        o.clock = &clock;
        o.boardByte = boardByte;
        o.moduleId = moduleId;
        o.linkPath = (dir / moduleId).string();
        sim = std::make_unique<ModuleSimulator>(o);
        config->NewConfiguration();
        comm = std::make_unique<Komunikacja>(rec, *config, clock);
        const ScrambleKey linkKey = ScrambleKey::fromText(key, kDefaultScrambleIv);
        if (bridge) {
            pipe = std::make_unique<MemoryPipe>(clock);
            ASSERT_TRUE(sim->startOn(pipe->b(), true, linkKey));
            sim->setImage(image);
            ASSERT_TRUE(comm->startRemote(pipe->a(), linkKey));
        } else {
            const std::string path = sim->start();
            ASSERT_FALSE(path.empty()) << sim->error();
            sim->setImage(image);
            comm->setExplicitPort(path);
            const OpenResult r = comm->start(path);
            ASSERT_TRUE(r.ok) << r.detail;
        }
    }
    void run(int code)
    {
        comm->clearQueue();
        comm->queueCommand(code);
    }
    void stop()
    {
        if (comm)
            comm->stopCommThread(true);
        comm.reset();
        if (sim)
            sim->stop();
    }
};

} // namespace

// Two links at once against two modules (an Arvel and a Plexa, each holding its own
// configuration): both read at the same time, then one writes while the other polls.
// Each module sees only its own link's frames, each configuration gets only its own
// module's image, and each observer hears only its own link.
TEST(LinksSideBySide, EachLinkKeepsToItsOwnModuleConfigurationAndObserver)
{
    struct Case {
        const char* name;
        bool firstOverBridge, secondOverBridge;
        double speed;
    } cases[] = {
        {"USB and USB", false, false, 5.0},
        {"USB and bridge", false, true, 5.0},
        {"bridge and bridge", true, true, 20.0},
    };
    setLanguage(LangPolish);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if ((!c.firstOverBridge || !c.secondOverBridge) && !arvel::testing::havePseudoTerminals()) {
            std::printf("%s: %s\n", c.name, arvel::testing::kNoPseudoTerminals);
            continue;
        }
        SystemClock clock(c.speed);
        const fs::path dir = arvel::testing::makeTempDir("arvel-side-by-side");
        LinkEnd a("ARVSIDE000000001", 2, "Brama A", c.firstOverBridge, "0123456789abcdef");
        LinkEnd b("PLXSIDE000000002", 3, "Brama B", c.secondOverBridge, "fedcba9876543210");
        a.start(clock, dir);
        b.start(clock, dir);
        ASSERT_TRUE(eventually([&] { return a.rec.get(&LinkRecorder::statuses) >= 1; }));
        ASSERT_TRUE(eventually([&] { return b.rec.get(&LinkRecorder::statuses) >= 1; }));
        EXPECT_EQ(a.rec.get(&LinkRecorder::identity).moduleId, a.moduleId);
        EXPECT_EQ(b.rec.get(&LinkRecorder::identity).moduleId, b.moduleId);
        EXPECT_EQ(a.config->boardType, BoardArvel);
        EXPECT_EQ(b.config->boardType, BoardPlexa);

        // Both configurations read at once.
        a.run(CMD_READ_CONFIG);
        b.run(CMD_READ_CONFIG);
        ASSERT_TRUE(eventually([&] { return a.rec.count("IDS_133") == 1 && b.rec.count("IDS_133") == 1; }));
        for (LinkEnd* e : {&a, &b}) {
            SCOPED_TRACE(e->moduleId);
            EXPECT_EQ(std::vector<uint8_t>(e->config->image.bytes(), e->config->image.bytes() + DB_IMAGE_SIZE), e->image);
            EXPECT_EQ(fieldUtf8(e->config->input.inputs[2].name), e->inputName);
            EXPECT_EQ(e->rec.get(&LinkRecorder::configReads), 1);
            EXPECT_EQ(e->sim->stats().reads, 1);
        }

        // The first writes one changed setting while its module takes its time; the
        // second polls all the while and writes nothing.
        int secondPollsAtWriteStart = -1, secondPollsAtWriteEnd = -1;
        a.rec.onMessage = [&](const std::string& id) {
            if (id == "IDS_572")
                secondPollsAtWriteStart = b.rec.get(&LinkRecorder::statuses);
            else if (id == "IDS_573")
                secondPollsAtWriteEnd = b.rec.get(&LinkRecorder::statuses);
        };
        putUtf8(a.config->input.inputs[2].name, "Brama A2");
        a.sim->setSlowMs(3000);
        a.run(CMD_WRITE_CONFIG);
        ASSERT_TRUE(eventually([&] { return a.rec.count("IDS_573") == 1; }));
        a.sim->setSlowMs(0);
        {
            std::lock_guard<std::mutex> g(a.rec.m);
            EXPECT_GE(secondPollsAtWriteEnd - secondPollsAtWriteStart, 2);
            a.rec.onMessage = nullptr;
        }
        EXPECT_EQ(a.sim->stats().diffWrites, 1);
        EXPECT_EQ(a.sim->image(), std::vector<uint8_t>(a.config->image.bytes(), a.config->image.bytes() + DB_IMAGE_SIZE));
        EXPECT_EQ(b.sim->stats().diffWrites + b.sim->stats().wholeWrites, 0);
        EXPECT_EQ(b.sim->image(), b.image);
        EXPECT_EQ(fieldUtf8(b.config->input.inputs[2].name), "Brama B");
        EXPECT_EQ(b.rec.count("IDS_572"), 0);
        EXPECT_EQ(b.rec.count("IDS_573"), 0);
        for (LinkEnd* e : {&a, &b}) {
            SCOPED_TRACE(e->moduleId);
            EXPECT_EQ(e->rec.get(&LinkRecorder::identifications), 1);
            EXPECT_EQ(e->rec.get(&LinkRecorder::losses), 0);
            EXPECT_TRUE(e->rec.get(&LinkRecorder::boxes).empty());
            EXPECT_EQ(e->rec.get(&LinkRecorder::errorBeeps), 0);
            // Every command the module heard is one its own link sent: an identification,
            // status requests, one read, and the first module's one write.
            const ModuleSimStats s = e->sim->stats();
            EXPECT_EQ(s.identifies, 1);
            EXPECT_EQ(s.commands - s.statusRequests - s.identifies, e == &a ? 2 : 1);
        }
        a.stop();
        b.stop();
        fs::remove_all(dir);
    }
}
