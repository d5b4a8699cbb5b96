// Configuration transfer against the module emulator: reads, whole and partial
// writes, the read aside and the backup step.
#include "linkwithmodule.h"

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

// A backup before a write waits for the write only when a write is queued after it: a status
// request waiting behind it (the link queues one between its polls) does not keep it back for
// ever, as it did a job's backup, which comes in a step of its own.
TEST_F(LinkWithModule, ABackupBeforeAWriteIsKeptAtOnceWhenNoWriteFollows)
{
    connect(options());
    for (int round = 0; round < 5; ++round) {
        comm->clearQueue();
        comm->queueCommand(CMD_BACKUP, kBackupBeforeWrite);
        comm->queueCommand(CMD_STATUS);
        ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::backups).size() == size_t(round + 1); })) << round;
    }
    EXPECT_EQ(sim->stats().wholeWrites + sim->stats().diffWrites, 0);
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
