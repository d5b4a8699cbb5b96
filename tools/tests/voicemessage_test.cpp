// The AMR check, the size limit and the converter's arguments.
#include "tools/voicemessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace arvel;

namespace {

// A header and filler bytes, cut to size: amr(5) lacks the line feed and amr(0) copies nothing.
// The limit of 6 also keeps the literal's terminating zero out of the data.
std::vector<uint8_t> amr(size_t size)
{
    std::vector<uint8_t> v(size, 0x3C);
    const char header[] = "#!AMR\n";
    std::memcpy(v.data(), header, std::min<size_t>(6, size));
    return v;
}

} // namespace

TEST(VoiceMessage, AmrCheckAndSizeLimit)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        VoiceCheck expected;
    };
    const std::string text = "Hello, this is not audio\n";
    // Taken together: a wrong or short header is NotAmr whatever the size, exactly 6 bytes is
    // NoSpeech, 7 to 65534 is Ok and 65535 is TooLarge.
    const Case cases[] = {
        {"header only (6 bytes)", amr(6), VoiceCheck::NoSpeech},
        {"header and one byte", amr(7), VoiceCheck::Ok},
        {"largest that fits", amr(65534), VoiceCheck::Ok},
        {"one byte too many", amr(65535), VoiceCheck::TooLarge},
        {"text file", std::vector<uint8_t>(text.begin(), text.end()), VoiceCheck::NotAmr},
        {"header cut short", amr(5), VoiceCheck::NotAmr},
        {"empty", {}, VoiceCheck::NotAmr},
        {"no line feed at byte 5", [] { auto v = amr(20); v[5] = '\r'; return v; }(), VoiceCheck::NotAmr},
    };
    // For the empty case data() may be a null pointer, so checkVoiceData has to accept null with
    // size 0.
    for (const auto& c : cases)
        EXPECT_EQ(checkVoiceData(c.data.data(), c.data.size()), c.expected) << c.what;
}

TEST(VoiceMessage, SlotNamesAndWavRecognition)
{
    EXPECT_EQ(voiceSlotFileName(3), "3.amr");
    EXPECT_TRUE(isWavPath("/home/a b/Nagranie.WAV"));
    EXPECT_TRUE(isWavPath("x.wav"));
    // Only the end of the path counts, not a folder name that contains .wav; a bare "wav" without
    // the dot is no extension either.
    EXPECT_FALSE(isWavPath("/home/old.wav files/msg.amr"));
    EXPECT_FALSE(isWavPath("wav"));
}

TEST(VoiceMessage, ConverterArgumentsKeepEachPathWhole)
{
    // Quotes, blanks, a semicolon and a literal -i would each change the command if the path were
    // split or read by a shell.
    const std::string in = "/tmp/it's \"my\" -i file;rm x.wav";
    const std::string out = "/home/u/.local/share/ArvelLTEManager/voice-ab12.amr";
    const auto args = converterArguments(in, out);
    // Each path is one argument of its own, behind the file protocol, never split or quoted.
    EXPECT_EQ(std::count(args.begin(), args.end(), "file:" + in), 1);
    EXPECT_EQ(args.back(), "file:" + out);
    const auto i = std::find(args.begin(), args.end(), "-i");
    // Stops the test when -i is absent, since the next line reads the element behind it.
    ASSERT_NE(i, args.end());
    EXPECT_EQ(*(i + 1), "file:" + in);
    // 8000 Hz AMR-NB from channel 0, overwriting, never waiting for a keyboard.
    for (const char* a : {"-y", "-nostdin", "8000", "libopencore_amrnb", "pan=mono|c0=c0"})
        EXPECT_NE(std::find(args.begin(), args.end(), a), args.end()) << a;
}

TEST(VoiceMessage, MissingEncoderIsRecognised)
{
    EXPECT_TRUE(converterLacksAmrEncoder("Unknown encoder 'libopencore_amrnb'"));
    // An ordinary input error must not be taken for a missing encoder.
    EXPECT_FALSE(converterLacksAmrEncoder("x.wav: Invalid data found when processing input"));
}
