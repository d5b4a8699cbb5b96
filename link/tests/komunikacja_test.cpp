// The whole link over a real pseudo-terminal: the communication thread against
// the module emulator, with the emulator's faults. Both run on a faster clock
// so that the link's seconds pass in tenths.
#include "link/komunikacja.h"
#include "link/pipe.h"

#include "emulator/modulesim/modulesim.h"

#include "model/configuration.h"
#include "model/image.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace arvel;
using namespace arvel::sim;
namespace fs = std::filesystem;

namespace {

// Records what the thread reports, for the test thread to look at.
class Recorder : public CommObserver {
public:
    void showMessage(const std::string& id, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        messages.push_back(id.empty() ? text : id);
        texts.push_back(text);
        if (clock && id == "IDS_145")
            readLogMs = clock->nowMs();
    }
    void progressWindow(bool visible, int percent) override
    {
        std::lock_guard<std::mutex> g(m);
        if (clock && visible && percent == 100)
            lastProgressMs = clock->nowMs();
    }
    void errorBox(const std::string&, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        boxes.push_back(text);
    }
    void identified(const ModuleIdentity& id) override
    {
        std::lock_guard<std::mutex> g(m);
        identity = id;
        ++identifications;
    }
    void connectionLost() override
    {
        std::lock_guard<std::mutex> g(m);
        ++losses;
    }
    void statusUpdated(StatusRecord& record, const StatusView& v, const std::string& net) override
    {
        std::lock_guard<std::mutex> g(m);
        ++statuses;
        view = v;
        status = record;
        if (!net.empty())
            netLines.push_back(net);
    }
    void netMonitorLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> g(m);
        netLines.push_back(line);
    }
    void configurationRead() override
    {
        std::lock_guard<std::mutex> g(m);
        ++configReads;
    }
    bool askWriteUnchanged() override
    {
        std::lock_guard<std::mutex> g(m);
        ++questions;
        return answerUnchanged;
    }
    WriteConfirm confirmWrite(const Configuration& config, const DatabaseImage& held) override
    {
        std::lock_guard<std::mutex> g(m);
        confirmed.emplace_back(held.bytes(), held.bytes() + DB_IMAGE_SIZE);
        confirmedNew.emplace_back(config.image.bytes(), config.image.bytes() + DB_IMAGE_SIZE);
        return confirmAnswer;
    }
    bool backupModuleImage(const DatabaseImage* held, int purpose) override
    {
        std::lock_guard<std::mutex> g(m);
        backups.push_back(held ? std::vector<uint8_t>(held->bytes(), held->bytes() + DB_IMAGE_SIZE)
                               : std::vector<uint8_t>());
        backupPurposes.push_back(purpose);
        return backupAnswer;
    }
    void configurationReadAside(const DatabaseImage* held) override
    {
        std::lock_guard<std::mutex> g(m);
        readsAside.push_back(held ? std::vector<uint8_t>(held->bytes(), held->bytes() + DB_IMAGE_SIZE)
                                  : std::vector<uint8_t>());
    }
    void eventsRead(int count) override
    {
        std::lock_guard<std::mutex> g(m);
        events = count;
    }
    void logsRead(int count) override
    {
        std::lock_guard<std::mutex> g(m);
        logs = count;
    }
    void userListRead() override
    {
        std::lock_guard<std::mutex> g(m);
        ++userLists;
    }
    void virtualSmsReply(const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        smsReplies.push_back(text);
    }
    void connectionEnded(EndCode code) override
    {
        std::lock_guard<std::mutex> g(m);
        ended = true;
        endCode = code;
    }

    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> g(m);
        return static_cast<int>(std::count(messages.begin(), messages.end(), id));
    }
    template <typename T>
    T get(T Recorder::*field)
    {
        std::lock_guard<std::mutex> g(m);
        return this->*field;
    }

    std::mutex m;
    std::vector<std::string> messages, texts, boxes, netLines, smsReplies;
    ModuleIdentity identity;
    StatusView view;
    StatusRecord status{};
    int identifications = 0, losses = 0, statuses = 0, configReads = 0, questions = 0, events = -1, logs = -1,
        userLists = 0;
    bool answerUnchanged = false;
    std::vector<std::vector<uint8_t>> confirmed, confirmedNew, backups, readsAside;
    std::vector<int> backupPurposes;
    WriteConfirm confirmAnswer = WriteConfirm::NothingToShow;
    bool backupAnswer = true;
    bool ended = false;
    EndCode endCode = EndCode::Stopped;
    Clock* clock = nullptr;  // when set: the times of the log read's last page and its end
    int64_t lastProgressMs = -1, readLogMs = -1;
};

bool eventually(const std::function<bool()>& pred, int realMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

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
        o.clock = &clock;
        o.linkPath = (dir / "module").string();
        o.restartDownMs = 2000;
        return o;
    }

    // Starts the emulator and the link and waits for the identification.
    void connect(ModuleSimOptions o, bool waitIdentified = true)
    {
        sim = std::make_unique<ModuleSimulator>(o);
        const std::string path = sim->start();
        ASSERT_FALSE(path.empty()) << sim->error();
        comm = std::make_unique<Komunikacja>(rec, *config, clock);
        comm->setExplicitPort(path);
        const OpenResult r = comm->start(path);
        ASSERT_TRUE(r.ok) << r.detail;
        if (waitIdentified) {
            ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 1; }));
            ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 1; }));
        }
    }

    void run(int code, int arg = 0)
    {
        comm->clearQueue();
        comm->queueCommand(code, arg);
    }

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
        theirs->StructsToDatabase();
        connect(options());
        const std::vector<uint8_t> image(theirs->image.bytes(), theirs->image.bytes() + DB_IMAGE_SIZE);
        sim->setImage(image);
        putUtf8(config->input.inputs[2].name, "Okno");
        return image;
    }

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

} // namespace

TEST_F(LinkWithModule, IdentifiesAndPollsTheStatus)
{
    auto o = options();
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

    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 4; }));
    const StatusView v = rec.get(&Recorder::view);
    EXPECT_EQ(v.rows[0], tr("IDS_532"));
    EXPECT_EQ(v.rows[1], "Plus");
    EXPECT_EQ(v.signalLevel, 5);
    EXPECT_EQ(v.rows[5], tr("IDS_185") + ",LTE");
    EXPECT_NE(v.rows[10].find("-"), std::string::npos);  // the module clock runs
    EXPECT_TRUE(comm->connected());
}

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
        rec.ended = false;
        auto o = options();
        o.boardByte = c.byte;
        connect(o, false);
        ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }));
        EXPECT_EQ(rec.get(&Recorder::endCode), c.code);
        EXPECT_EQ(rec.get(&Recorder::boxes).back(), c.text);
        EXPECT_TRUE(eventually([&] { return !comm->linkRunning(); }));
        comm->stopCommThread(true);
        comm.reset();
        sim->stop();
    }
}

TEST_F(LinkWithModule, ModuleReadSplitsTheImageAndRefusesAWrongPassword)
{
    // The module holds a configuration that differs from ours.
    auto theirs = std::make_unique<Configuration>();
    theirs->NewConfiguration();
    putUtf8(theirs->input.inputs[2].name, "Drzwi wejściowe");
    theirs->StructsToDatabase();
    connect(options());
    sim->setImage(std::vector<uint8_t>(theirs->image.bytes(), theirs->image.bytes() + DB_IMAGE_SIZE));

    const std::string ours = fieldUtf8(config->input.inputs[2].name);
    putFieldBytes(config->comm.commPassword, sizeof config->comm.commPassword, "111111", 6);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_580"));
    EXPECT_EQ(sim->stats().readsRefused, 1);
    EXPECT_EQ(fieldUtf8(config->input.inputs[2].name), ours);

    putFieldBytes(config->comm.commPassword, sizeof config->comm.commPassword, "583920", 6);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    EXPECT_EQ(rec.get(&Recorder::configReads), 1);
    EXPECT_EQ(std::memcmp(config->image.bytes(), theirs->image.bytes(), DB_IMAGE_SIZE), 0);
    EXPECT_EQ(fieldUtf8(config->input.inputs[2].name), "Drzwi wejściowe");
}

TEST_F(LinkWithModule, IdentificationClearsTheImageAndKeepsTheReportedStructureVersion)
{
    // Versions held from before the connection go into the fresh header; the
    // reported ones reach bytes 5 and 9 only at the next InitDatabaseHeader.
    config->moduleFirmwareVersion = 11;
    config->moduleHardwareVersion = 12;
    config->image.data[100] = 0x5A;
    auto o = options();
    o.firmwareVersion = 42;
    o.hardwareVersion = 21;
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

TEST_F(LinkWithModule, ModuleImageWithoutALabelIsStillTaken)
{
    // A module of another layout whose directory lacks "HUM": every complete image
    // is taken and split as far as it goes.
    auto theirs = std::make_unique<Configuration>();
    theirs->NewConfiguration();
    putUtf8(theirs->input.inputs[0].name, "Brama");
    theirs->StructsToDatabase();
    bool renamed = false;
    for (auto& e : theirs->image.labels)
        if (std::strncmp(e.name, "HUM", sizeof e.name) == 0) {
            std::memcpy(e.name, "XXX", 4);
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    connect(options());
    sim->setImage(std::vector<uint8_t>(theirs->image.bytes(), theirs->image.bytes() + DB_IMAGE_SIZE));
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    EXPECT_EQ(rec.count("IDS_582"), 0);
    EXPECT_EQ(rec.get(&Recorder::configReads), 1);
    EXPECT_EQ(std::memcmp(config->image.bytes(), theirs->image.bytes(), DB_IMAGE_SIZE), 0);
    EXPECT_EQ(fieldUtf8(config->input.inputs[0].name), "Brama");
}

TEST_F(LinkWithModule, WritesSendTheDifferenceListWhenFewBytesChanged)
{
    connect(options());
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));

    // One changed byte after a read: a 3-byte list, and the module ends up with our image.
    config->times.clipTime ^= 0x01;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573"));
    EXPECT_EQ(sim->stats().diffWrites, 1);
    EXPECT_EQ(sim->stats().wholeWrites, 0);
    EXPECT_EQ(std::memcmp(sim->image().data(), config->image.bytes(), DB_IMAGE_SIZE), 0);

    // Nothing changed: the question; No sends nothing, Yes sends the whole image.
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::questions) == 1; }));
    rec.answerUnchanged = true;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573", 2));
    EXPECT_EQ(rec.get(&Recorder::questions), 2);
    EXPECT_EQ(sim->stats().wholeWrites, 1);
    EXPECT_EQ(sim->stats().diffWrites, 1);
}

namespace {
std::vector<uint8_t> bytesOf(const DatabaseImage& image)
{
    return {image.bytes(), image.bytes() + DB_IMAGE_SIZE};
}
} // namespace

// Before a write the module's configuration is kept: read aside when this connection
// has not read it (the records and pages keep the user's edits), otherwise taken from
// the last read or write; the write is confirmed against it.
TEST_F(LinkWithModule, BackupReadsTheModuleAsideAndTheWriteIsConfirmedAgainstIt)
{
    const auto theirs = moduleHoldsAnotherConfiguration();

    comm->clearQueue();
    comm->queueCommand(CMD_BACKUP, kBackupBeforeWrite);
    comm->queueCommand(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573"));
    ASSERT_EQ(rec.get(&Recorder::backups).size(), 1u);
    EXPECT_EQ(rec.get(&Recorder::backups)[0], theirs);
    EXPECT_EQ(rec.get(&Recorder::backupPurposes)[0], kBackupBeforeWrite);
    EXPECT_EQ(rec.get(&Recorder::configReads), 0);
    EXPECT_EQ(rec.count("IDS_133"), 0);
    EXPECT_EQ(fieldUtf8(config->input.inputs[2].name), "Okno");
    ASSERT_EQ(rec.get(&Recorder::confirmed).size(), 1u);
    EXPECT_EQ(rec.get(&Recorder::confirmed)[0], theirs);
    EXPECT_EQ(sim->image(), bytesOf(config->image));
    EXPECT_EQ(sim->stats().reads, 1);

    // The next backup is what was written, without reading again.
    const auto written = bytesOf(config->image);
    putUtf8(config->input.inputs[2].name, "Brama");
    comm->clearQueue();
    comm->queueCommand(CMD_BACKUP, kBackupBeforeUpdate);
    comm->queueCommand(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573", 2));
    EXPECT_EQ(sim->stats().reads, 1);
    ASSERT_EQ(rec.get(&Recorder::backups).size(), 2u);
    EXPECT_EQ(rec.get(&Recorder::backups)[1], written);
    EXPECT_EQ(rec.get(&Recorder::backupPurposes)[1], kBackupBeforeUpdate);
}

// A comparison reads the module every time, aside: the records and the image keep the
// window's; a read that fails hands over nothing rather than what was known before.
TEST_F(LinkWithModule, ReadAsideHandsOverTheModulesImageAndLeavesTheRecords)
{
    const auto theirs = moduleHoldsAnotherConfiguration();
    const auto ownImage = bytesOf(config->image);

    run(CMD_READ_ASIDE);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::readsAside).size() == 1; }));
    EXPECT_EQ(rec.get(&Recorder::readsAside)[0], theirs);
    EXPECT_EQ(rec.get(&Recorder::configReads), 0);
    EXPECT_EQ(rec.count("IDS_133"), 0);
    EXPECT_EQ(fieldUtf8(config->input.inputs[2].name), "Okno");
    EXPECT_EQ(bytesOf(config->image), ownImage);

    putFieldBytes(config->comm.commPassword, sizeof config->comm.commPassword, "111111", 6);
    run(CMD_READ_ASIDE);
    ASSERT_TRUE(waitFor("IDS_580"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::readsAside).size() == 2; }));
    EXPECT_TRUE(rec.get(&Recorder::readsAside)[1].empty());
    EXPECT_EQ(sim->stats().reads, 1);
}

TEST_F(LinkWithModule, DeclinedBackupOrChangesSendNothing)
{
    connect(options());
    const auto before = sim->image();

    // A backup that was not kept stops what was queued after it.
    rec.backupAnswer = false;
    comm->clearQueue();
    comm->queueCommand(CMD_BACKUP, kBackupBeforeWrite);
    comm->queueCommand(CMD_WRITE_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::backups).size() == 1; }));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 3; }));
    EXPECT_EQ(sim->stats().wholeWrites + sim->stats().diffWrites, 0);

    // The list of changes declined.
    rec.backupAnswer = true;
    rec.confirmAnswer = WriteConfirm::Declined;
    config->times.clipTime ^= 0x01;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::confirmed).size() == 1; }));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 5; }));
    EXPECT_EQ(sim->stats().wholeWrites + sim->stats().diffWrites, 0);
    EXPECT_EQ(sim->image(), before);
    EXPECT_EQ(rec.get(&Recorder::questions), 0);
}

TEST_F(LinkWithModule, ConfirmedChangesGoWholeWhenTheImageWasBuiltBeforeAndAFailedReadGivesNoBackup)
{
    rec.confirmAnswer = WriteConfirm::Confirmed;
    connect(options());
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    // Edited and saved to a file (which builds the image): the image matches the one
    // built last, yet the module holds something else.
    config->times.clipTime ^= 0x01;
    config->StructsToDatabase();
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573"));
    EXPECT_EQ(rec.get(&Recorder::questions), 0);
    EXPECT_EQ(sim->stats().wholeWrites, 1);
    EXPECT_EQ(sim->image(), bytesOf(config->image));

    // Nothing differs from the module: the usual question.
    rec.confirmAnswer = WriteConfirm::NothingToShow;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::questions) == 1; }));

    // A reconnection forgets the module's image; a refused read gives the observer nothing.
    run(CMD_MODULE_RESTART);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }));
    EXPECT_FALSE(comm->moduleImageKnown());
    putFieldBytes(config->comm.commPassword, sizeof config->comm.commPassword, "111111", 6);
    run(CMD_BACKUP, kBackupBeforeUpdate);
    ASSERT_TRUE(waitFor("IDS_580"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::backups).size() == 1; }));
    EXPECT_TRUE(rec.get(&Recorder::backups)[0].empty());
}

TEST_F(LinkWithModule, FailedWriteForcesWholeImagesUntilOneSucceeds)
{
    connect(options());
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    sim->setRefuseAcks(true);
    config->times.clipTime ^= 0x01;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_578"));
    EXPECT_TRUE(comm->fullWriteRequired());

    sim->setRefuseAcks(false);
    config->times.smsWaitTime ^= 0x01;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573"));
    EXPECT_FALSE(comm->fullWriteRequired());
    EXPECT_EQ(sim->stats().wholeWrites, 1);  // the write after the refused one sends everything
    EXPECT_EQ(std::memcmp(sim->image().data(), config->image.bytes(), DB_IMAGE_SIZE), 0);

    // The module asks for whole images itself.
    sim->setWholeImageOnly(true);
    ASSERT_TRUE(eventually([&] { return statusWantsWholeImage(rec.get(&Recorder::status)); }));
    config->times.clipTime ^= 0x01;
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573", 2));
    EXPECT_EQ(sim->stats().wholeWrites, 2);
    EXPECT_EQ(sim->stats().diffWrites, 1);  // only the refused one
}

// A log read takes the pages that fit whole in the log array (48 of 350 records) and
// asks for none beyond them: a full log of 16,990 records brings 16,800 of them, says
// so, and the link goes on at once instead of waiting for a page no module sends.
TEST_F(LinkWithModule, LogReadTakesThePagesThatFitAndNoMore)
{
    const struct {
        int stored, shown;
    } cases[] = {{1, 1}, {350, 350}, {16800, 16800}, {16990, 16800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rec.logs = -1;
        rec.identifications = rec.statuses = 0;
        rec.messages.clear();
        rec.lastProgressMs = rec.readLogMs = -1;
        auto o = options();
        o.logCount = c.stored;
        connect(o);
        rec.clock = &clock;
        run(CMD_READ_LOG, 1);
        ASSERT_TRUE(waitFor("IDS_145", 1, 60000));
        ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::logs) == c.shown; }));
        const auto& log = comm->buffers().log;
        EXPECT_NE(log[static_cast<size_t>(c.shown - 1) * 32 + 1], 0);  // a year in the last record shown
        EXPECT_EQ(rec.count("IDS_143"), 0);
        EXPECT_EQ(rec.count("IDS_LOG_NOT_ALL"), c.stored > c.shown ? 1 : 0);
        // No wait after the last page (a page asked for in vain costs 16 x 400 ms).
        EXPECT_LT(rec.get(&Recorder::readLogMs) - rec.get(&Recorder::lastProgressMs), 1000);
        // The link carries on afterwards.
        const int before = rec.get(&Recorder::statuses);
        EXPECT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) > before + 1; }));
        EXPECT_EQ(sim->stats().commands - sim->stats().statusRequests - sim->stats().identifies, 1);
        rec.clock = nullptr;
        comm->stopCommThread(true);
        comm.reset();
        sim->stop();
    }
}

TEST_F(LinkWithModule, EventsLogAndVoiceFile)
{
    auto o = options();
    o.eventCount = 250;
    o.logCount = 1500;
    connect(o);

    run(CMD_READ_EVENTS, 1);
    ASSERT_TRUE(waitFor("IDS_563"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::events) == 250; }));
    EXPECT_EQ(comm->buffers().events[0], 0xFF);       // first record of the list
    EXPECT_NE(comm->buffers().events[249 * 64 + 7], 0);  // a code in the last record
    EXPECT_EQ(comm->buffers().events[250 * 64 + 7], 0);

    run(CMD_READ_EVENTS, 0);
    ASSERT_TRUE(waitFor("IDS_563", 2));
    EXPECT_TRUE(eventually([&] { return rec.get(&Recorder::events) == 100; }));

    run(CMD_READ_LOG, 1);
    ASSERT_TRUE(waitFor("IDS_145"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::logs) == 1500; }));
    EXPECT_NE(comm->buffers().log[1499 * 32 + 1], 0);  // a year in the last record

    std::vector<uint8_t> voice(2500);
    for (size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<uint8_t>(i * 13);
    std::copy(voice.begin(), voice.end(), comm->buffers().voiceFile.begin());
    comm->buffers().voiceFileSize = 2500;
    comm->buffers().voiceFileName = "3.amr";
    run(CMD_VOICE_FILE);
    ASSERT_TRUE(waitFor("IDS_190"));
    EXPECT_TRUE(eventually([&] { return sim->voiceFile(3) == voice; }));
}

TEST_F(LinkWithModule, PlexaUserListGoesOutAndComesBack)
{
    auto o = options();
    o.boardByte = 3;
    o.userCount = 0;
    connect(o);
    config->userCount = 400;  // about 20000 bytes of text: three blocks
    for (int i = 0; i < 400; ++i) {
        PlexaUser& u = config->plexaUsers[static_cast<size_t>(i)];
        putUtf8(u.name, "Łucja nr " + std::to_string(i));
        putFieldBytes(u.phone, sizeof u.phone, "+4850" + std::to_string(1000000 + i), 16);
        u.group = static_cast<char>('a' + i % 8);
        u.keyFob = i % 2 ? 0xA1B2u + static_cast<uint32_t>(i) : 0;
    }
    putFieldBytes(config->users.plexa.entries[0].phone, 16, "+48123", 16);
    const auto sent = config->plexaUsers;
    run(CMD_WRITE_USERS);
    ASSERT_TRUE(waitFor("IDS_153"));
    const auto lines = sim->userListText();
    ASSERT_EQ(lines.size(), 401u);
    EXPECT_EQ(lines.back(), "1001,,,a,");

    config->plexaUsers.fill(PlexaUser{});
    config->userCount = 0;
    std::memset(config->users.plexa.entries[0].phone, 0, 16);
    run(CMD_READ_USERS);
    ASSERT_TRUE(waitFor("IDS_167"));
    EXPECT_EQ(rec.get(&Recorder::userLists), 1);
    EXPECT_EQ(config->userCount, 400);
    EXPECT_EQ(std::memcmp(config->plexaUsers.data(), sent.data(), sizeof(PlexaUser) * 400), 0);
    EXPECT_EQ(fieldBytes(config->users.plexa.entries[0].phone, 16), "+48123");

    // An empty list: the header alone, no text, not even the end line.
    config->userCount = 0;
    run(CMD_WRITE_USERS);
    ASSERT_TRUE(waitFor("IDS_153", 2));
    EXPECT_TRUE(sim->userListText().empty());
    EXPECT_EQ(sim->stats().userListWrites, 2);
    run(CMD_READ_USERS);
    ASSERT_TRUE(waitFor("IDS_167", 2));
    EXPECT_EQ(config->userCount, 0);
    // The module's list replaces the whole table: none of the 400 users stays behind it.
    const std::vector<char> none(sizeof(PlexaUser) * PLEXA_MAX_USERS, 0);
    EXPECT_EQ(std::memcmp(config->plexaUsers.data(), none.data(), none.size()), 0);
}

TEST_F(LinkWithModule, ServiceCommands)
{
    connect(options());
    comm->clockSource = [] { return ClockReading{2031, 3, 4, 5, 6, 7, 0, 2}; };
    run(CMD_SET_CLOCK);
    ASSERT_TRUE(waitFor("IDS_590"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::view).rows[10].rfind(" 2031-03-04 05:0", 0) == 0; }));

    run(CMD_OUTPUT_ON, 2);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::view).outputImages[2] == 1; }));
    EXPECT_EQ(sim->outputs(), 0x04);
    run(CMD_OUTPUT_OFF, 2);
    ASSERT_TRUE(eventually([&] { return sim->outputs() == 0; }));

    comm->setCommandText(&CommandTexts::testSms, "Próba");
    run(CMD_TEST_SMS);
    ASSERT_TRUE(waitFor("IDS_86"));

    run(CMD_NETMONITOR_ON);
    ASSERT_TRUE(waitFor("IDS_585"));
    ASSERT_TRUE(eventually([&] {
        const auto l = rec.get(&Recorder::netLines);
        return !l.empty() && l.back().find("+QENG:") != std::string::npos;
    }));

    // The emulator answers as a module does, to the standard user password.
    comm->setCommandText(&CommandTexts::virtualSms, "7294 wejscia");
    run(CMD_VIRTUAL_SMS);
    ASSERT_TRUE(eventually([&] { return !rec.get(&Recorder::smsReplies).empty(); }));
    EXPECT_EQ(rec.get(&Recorder::smsReplies).front().rfind("Wejscia: I1=", 0), 0u);

    sim->setFailureBytes(0, 0, 4);
    run(CMD_SELF_TEST);
    ASSERT_TRUE(waitFor("selftest.failed"));
    EXPECT_NE(comm->buffers().selfTestReport.find("blad"), std::string::npos);

    run(CMD_CLEAR_EVENTS);
    ASSERT_TRUE(waitFor("IDS_600"));
    run(CMD_READ_EVENTS, 1);
    ASSERT_TRUE(waitFor("IDS_563"));
    EXPECT_EQ(rec.get(&Recorder::events), -1);  // nothing to show: no display call
    EXPECT_TRUE(comm->connected());
}

TEST_F(LinkWithModule, ModuleRestartReconnects)
{
    connect(options());
    run(CMD_MODULE_RESTART);
    ASSERT_TRUE(waitFor("IDS_603"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    EXPECT_EQ(sim->stats().restarts, 1);
    EXPECT_TRUE(eventually([&] { return comm->connected(); }));
}

TEST_F(LinkWithModule, WritingTheIdWritesTheImageClearsEventsAndRestarts)
{
    connect(options());
    comm->setCommandText(&CommandTexts::moduleId, "NEWID00000000001");
    run(CMD_WRITE_ID);
    ASSERT_TRUE(waitFor("id.written"));
    ASSERT_TRUE(waitFor("IDS_573"));
    ASSERT_TRUE(waitFor("IDS_600"));
    ASSERT_TRUE(waitFor("IDS_603"));
    EXPECT_EQ(sim->moduleId(), "NEWID00000000001");
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    EXPECT_EQ(rec.get(&Recorder::identity).moduleId, "NEWID00000000001");
}

TEST_F(LinkWithModule, LineDroppedInTheMiddleOfAReadIsReportedAndRecovered)
{
    connect(options());
    const auto before = std::vector<uint8_t>(config->image.bytes(), config->image.bytes() + DB_IMAGE_SIZE);
    sim->dropLineAfter(5000);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_582"));
    EXPECT_EQ(std::memcmp(config->image.bytes(), before.data(), DB_IMAGE_SIZE), 0);  // nothing half-read
    EXPECT_EQ(rec.get(&Recorder::configReads), 0);
    ASSERT_TRUE(waitFor("IDS_604"));
    // The port comes back: found again, opened again, module identified again.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
}

TEST_F(LinkWithModule, DamagedPacketsAreRepeated)
{
    connect(options());
    sim->corruptPackets(3);
    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    EXPECT_EQ(std::memcmp(config->image.bytes(), sim->image().data(), DB_IMAGE_SIZE), 0);
}

TEST_F(LinkWithModuleFast, SilentModuleIsLostAfterThreeFailedSends)
{
    connect(options());
    sim->setSilent(true);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::losses) == 1; }, 30000));
    ASSERT_TRUE(waitFor("IDS_604"));
    EXPECT_FALSE(comm->connected());
    EXPECT_TRUE(waitFor("IDS_571"));  // waiting for the module again
    sim->setSilent(false);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
}

// Commands queued one after another while the status is polled all go out: the
// status request queued after each of them waits at most once.
TEST_F(LinkWithModule, CommandsQueuedBetweenPollsAllGoOut)
{
    connect(options());
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(comm->queueCommand(CMD_SET_CLOCK));
        clock.sleepMs(600);
    }
    EXPECT_TRUE(comm->queueCommand(CMD_ENTER_PIN));
    ASSERT_TRUE(waitFor("IDS_589"));
    EXPECT_EQ(sim->stats().clockSets, 10);
    EXPECT_EQ(rec.count("IDS_590"), 10);
    EXPECT_EQ(rec.count("IDS_QUEUE_FULL"), 0);
    EXPECT_LE(comm->queueLength(), 1);
}

TEST_F(LinkWithModule, QueueHoldsTenCommandsAndSaysWhenItRefusesOne)
{
    Komunikacja k(rec, *config, clock);
    // A status request already waiting is not queued twice.
    EXPECT_TRUE(k.queueCommand(CMD_STATUS));
    EXPECT_TRUE(k.queueCommand(CMD_STATUS));
    EXPECT_EQ(k.queueLength(), 1);
    k.clearQueue();
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(k.queueCommand(CMD_OUTPUT_ON, i));
    EXPECT_EQ(rec.count("IDS_QUEUE_FULL"), 0);
    EXPECT_FALSE(k.queueCommand(CMD_OUTPUT_ON, 11));
    EXPECT_EQ(rec.count("IDS_QUEUE_FULL"), 1);
    EXPECT_EQ(rec.get(&Recorder::texts).back(), tr("IDS_QUEUE_FULL"));
    EXPECT_EQ(k.queueLength(), 10);
    int arg = -1;
    EXPECT_EQ(k.takeCommand(arg), CMD_OUTPUT_ON);
    EXPECT_EQ(arg, 1);
    k.clearQueue();
    EXPECT_EQ(k.takeCommand(arg), 0);
    EXPECT_EQ(arg, 0);
}

TEST_F(LinkWithModule, PortThatCannotOpenSaysWhy)
{
    Komunikacja k(rec, *config, clock);
    const OpenResult r = k.start((dir / "nothing").string());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageId, "IDS_0");
    EXPECT_EQ(r.detail, (dir / "nothing").string() + " nie istnieje (moduł odłączony?)");
    EXPECT_FALSE(k.linkRunning());
}

// ---- remote mode: the same thread over bridge frames (in-memory pipe) ----

TEST(RemoteLink, ExchangesRunOverEncipheredFrames)
{
    setLanguage(LangPolish);
    SystemClock clock(100.0);
    MemoryPipe pipe(clock);
    ModuleSimOptions o;
    o.clock = &clock;
    ModuleSimulator sim(o);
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
    comm.clearQueue();
    comm.queueCommand(CMD_MODULE_RESTART);
    ASSERT_TRUE(eventually([&] { return rec.count("IDS_603") == 1; }));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) > before; }));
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
    MemoryPipe pipe(clock);  // nobody answers on the other end
    Recorder rec;
    auto config = std::make_unique<Configuration>();
    Komunikacja comm(rec, *config, clock);
    ASSERT_TRUE(comm.startRemote(pipe.a(), ScrambleKey{}));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }, 30000));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::RemoteSyncFailed);
    const auto texts = rec.get(&Recorder::texts);
    std::vector<std::string> tries;
    for (const auto& t : texts)
        if (t.rfind(tr("IDS_569"), 0) == 0)
            tries.push_back(t.substr(tr("IDS_569").size()));
    EXPECT_EQ(tries, (std::vector<std::string>{"1/8)", "2/8)", "3/8)", "4/8)", "5/8)", "6/8)", "7/8)", "8/8)"}));
    EXPECT_EQ(rec.count("IDS_568"), 1);
}
