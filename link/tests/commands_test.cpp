/*
 * Pins the exact bytes that buildCommandFrame makes from a command code, an argument and a
 * FrameInputs, without a link or a thread. Each test fills in the inputs its commands need and
 * goes through one helper, which cuts its buffer to the length the builder returns. A frame starts
 * with its code, and lengths, sizes and checksums follow low byte first.
 */
#include "link/commands.h"

#include "model/image.h"

#include <gtest/gtest.h>

#include <vector>

using namespace arvel;

namespace {
std::vector<uint8_t> frame(int code, int arg, const FrameInputs& in)
{
    // The 0xEE filling shows up a byte that the builder counts in the length but never writes; a
    // zeroed buffer would pass it off as padding.
    std::vector<uint8_t> out(kMaxCommandFrame + 1, 0xEE);
    const size_t n = buildCommandFrame(code, arg, in, out.data());
    out.resize(n);
    return out;
}
} // namespace

TEST(CommandFrames, ClockFrameFromTheGivenClock)
{
    FrameInputs in;
    in.clock = ClockReading{2025, 12, 14, 10, 20, 30, 500, 1};  // Sunday
    // The year goes without its century, 2025 as 25; 244 is the low byte of 500 (500 - 256).
    EXPECT_EQ(frame(CMD_SET_CLOCK, 0, in), (std::vector<uint8_t>{13, 25, 12, 14, 10, 20, 30, 244, 1}));
}

TEST(CommandFrames, ImageWritesCarryLengthAndCrc)
{
    FrameInputs in;
    in.imageLength = 12400;
    in.imageCrc = 0xBEEF;
    // 12400 is 0x3070, so 0x70 comes first.
    EXPECT_EQ(frame(CMD_WRITE_CONFIG, 0, in), (std::vector<uint8_t>{2, 0x70, 0x30, 0xEF, 0xBE}));
    in.imageLength = 3;
    EXPECT_EQ(frame(CMD_WRITE_CONFIG_DIFF, 0, in), (std::vector<uint8_t>{48, 3, 0, 0xEF, 0xBE}));
}

TEST(CommandFrames, LengthsAndPayloads)
{
    FrameInputs in;
    in.commPassword = "583920";
    // Longer than its field on purpose, as is the 19-letter module id below.
    in.testSmsText = std::string(80, 'x');
    in.virtualSmsText = "Zażółć";
    in.moduleId = "ABCDEFGHIJKLMNOPQRS";
    in.voiceFileSize = 2500;
    in.voiceFileName = "3.amr";
    in.userCount = 700;
    in.userListHeader[0] = {'+', '4', '8', '1'};

    auto read = frame(CMD_READ_CONFIG, 0, in);
    EXPECT_EQ(read, (std::vector<uint8_t>{3, '5', '8', '3', '9', '2', '0'}));

    auto sms = frame(CMD_TEST_SMS, 0, in);
    ASSERT_EQ(sms.size(), 51u);
    EXPECT_EQ(sms[49], 'x');  // 49 characters and the terminator
    EXPECT_EQ(sms[50], 0);

    auto email = frame(CMD_TEST_EMAIL, 0, in);
    ASSERT_EQ(email.size(), 51u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(email.data() + 1)), "E-mail test");

    auto vsms = frame(CMD_VIRTUAL_SMS, 0, in);
    ASSERT_EQ(vsms.size(), 161u);
    // Windows-1250: ż 0xBF, ó 0xF3, ł 0xB3, ć 0xE6.
    EXPECT_EQ(std::vector<uint8_t>(vsms.begin() + 1, vsms.begin() + 8),
              (std::vector<uint8_t>{'Z', 'a', 0xBF, 0xF3, 0xB3, 0xE6, 0}));

    auto id = frame(CMD_WRITE_ID, 0, in);
    ASSERT_EQ(id.size(), 17u);
    // Cut to 16 letters with no terminator, unlike the SMS text.
    EXPECT_EQ(std::string(id.begin() + 1, id.end()), "ABCDEFGHIJKLMNOP");

    auto voice = frame(CMD_VOICE_FILE, 0, in);
    // 2500 is 0x09C4; the name is padded with zeros to nine bytes.
    EXPECT_EQ(voice, (std::vector<uint8_t>{79, 0xC4, 0x09, '3', '.', 'a', 'm', 'r', 0, 0, 0, 0}));

    auto users = frame(CMD_WRITE_USERS, 0, in);
    ASSERT_EQ(users.size(), 51u);
    EXPECT_EQ(users[1] | users[2] << 8, 700);
    EXPECT_EQ(users[3], '+');
    EXPECT_EQ(users[19], 0);

    EXPECT_EQ(frame(CMD_OUTPUT_ON, 2, in), (std::vector<uint8_t>{44, 2}));
    EXPECT_EQ(frame(CMD_READ_EVENTS, 1, in), (std::vector<uint8_t>{4, 1}));
    EXPECT_EQ(frame(CMD_READ_LOG, 0, in), (std::vector<uint8_t>{84, 0}));
    EXPECT_EQ(frame(CMD_KEYFOB_LEARN, 1, in), (std::vector<uint8_t>{87, 1}));
    // These codes take no argument: the 5 must not appear in the frame.
    for (int code : {CMD_IDENTIFY, CMD_STATUS, CMD_CLEAR_EVENTS, CMD_ENTER_PIN, CMD_SELF_TEST, CMD_MODULE_RESTART,
                     CMD_CLOSE, CMD_READ_USERS, CMD_CLEAR_USERS, CMD_RESET_CODES})
        EXPECT_EQ(frame(code, 5, in), std::vector<uint8_t>{static_cast<uint8_t>(code)}) << code;
}

TEST(CommandFrames, TestMessagesAreNotBuiltOverTheBridge)
{
    FrameInputs in;
    in.remoteMode = true;
    // With a text present, the empty frame can only come from the remote mode.
    in.testSmsText = "test";
    EXPECT_TRUE(frame(CMD_TEST_SMS, 0, in).empty());
    EXPECT_TRUE(frame(CMD_TEST_EMAIL, 0, in).empty());
    EXPECT_EQ(frame(CMD_STATUS, 0, in).size(), 1u);
}
