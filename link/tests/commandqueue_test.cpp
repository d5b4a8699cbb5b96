// The command queue, alone and under the polling thread.
#include "linkwithmodule.h"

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
