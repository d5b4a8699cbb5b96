// The service commands against the module emulator.
#include "linkwithmodule.h"

// Runs the commands one after another over a single connection, waiting for each result before
// queuing the next, since run() empties the queue.
TEST_F(LinkWithModule, ServiceCommands)
{
    connect(options());
    // A fixed time makes the row predictable. The comparison stops after "05:0" because the
    // module's clock may run on: from 05:06:07 any time up to 05:09:59 still matches.
    comm->clockSource = [] { return ClockReading{2031, 3, 4, 5, 6, 7, 0, 2}; };
    run(CMD_SET_CLOCK);
    ASSERT_TRUE(waitFor("IDS_590"));
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::view).rows[10].rfind(" 2031-03-04 05:0", 0) == 0; }));

    // Outputs are numbered from zero here, so argument 2 is bit 2, or 0x04, in the emulator's
    // outputs.
    run(CMD_OUTPUT_ON, 2);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::view).outputImages[2] == 1; }));
    EXPECT_EQ(sim->outputs(), 0x04);
    run(CMD_OUTPUT_OFF, 2);
    ASSERT_TRUE(eventually([&] { return sim->outputs() == 0; }));

    // The text is stored before the command is queued, because the communication thread may take
    // up the command at once.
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
    // The message shows that the read has ended; only then does an events value still at -1 prove
    // that no display call came.
    ASSERT_TRUE(waitFor("IDS_563"));
    EXPECT_EQ(rec.get(&Recorder::events), -1);  // nothing to show: no display call
    EXPECT_TRUE(comm->connected());
}

// A single command must bring about all four messages. waitFor() looks at totals, so the messages
// are required but their order isn't checked.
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
    // The first identification came from connect(), so a second one shows that the link found the
    // module again after its restart. This gets 30 s of real time, twice the default of waitFor().
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::identifications) >= 2; }, 30000));
    EXPECT_EQ(rec.get(&Recorder::identity).moduleId, "NEWID00000000001");
}
