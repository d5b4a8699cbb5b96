// The event memory, the log and the Plexa user list against the module emulator.
#include "linkwithmodule.h"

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
        rec.clearMessages();
        rec.lastProgressMs = -1;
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
        EXPECT_LT(rec.lastMessageMs("IDS_145") - rec.get(&Recorder::lastProgressMs), 1000);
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
    EXPECT_EQ(rec.lastText("IDS_560"), "Start odczytu zdarzeń ilość:250");
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::events) == 250; }));
    EXPECT_EQ(comm->buffers().events[0], 0xFF);       // first record of the list
    EXPECT_NE(comm->buffers().events[249 * 64 + 7], 0);  // a code in the last record
    EXPECT_EQ(comm->buffers().events[250 * 64 + 7], 0);

    run(CMD_READ_EVENTS, 0);
    ASSERT_TRUE(waitFor("IDS_563", 2));
    EXPECT_TRUE(eventually([&] { return rec.get(&Recorder::events) == 100; }));

    run(CMD_READ_LOG, 1);
    ASSERT_TRUE(waitFor("IDS_145"));
    EXPECT_EQ(rec.lastText("IDS_142"), "Start odczytu loga, ilość:1500");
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
    EXPECT_EQ(rec.lastText("IDS_157"), "Trwa odczyt listy numerów ilość:400");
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
