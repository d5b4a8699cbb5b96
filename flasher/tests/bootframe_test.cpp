// Frames and HID reports.
#include "bootframe.h"
#include "flashtest.h"

#include <gtest/gtest.h>

using namespace arvel::flash;
using namespace flashtest;
using Bytes = std::vector<std::uint8_t>;

TEST(Frame, RequestsOnTheWire)
{
    struct Case {
        Bytes payload;
        Bytes wire;
    } cases[] = {
        {{0x01}, {0x01, 0x10, 0x01, 0x21, 0x10, 0x10, 0x04}}, // BootInfo: payload and CRC escaped
        {{0x02}, {0x01, 0x02, 0x42, 0x20, 0x04}},             // Erase
        {{0x05}, {0x01, 0x05, 0xA5, 0x50, 0x04}},             // RunApplication
        {{0x04, 0x00, 0x00, 0x00, 0x9D, 0x16, 0x00, 0x00, 0x00, 0x34, 0x12},
         {0x01, 0x10, 0x04, 0x00, 0x00, 0x00, 0x9D, 0x16, 0x00, 0x00, 0x00, 0x34, 0x12, 0x88, 0x4B, 0x04}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeFrame(c.payload), c.wire);
}

TEST(Frame, ReceiverTakesAnswerSplitAnywhere)
{
    // BootInfo answer: version 1.2, product 7.
    const Bytes wire = {0x01, 0x10, 0x01, 0x10, 0x01, 0x02, 0x07, 0x10, 0x01, 0x57, 0x04};
    const Bytes payload = {0x01, 0x01, 0x02, 0x07};
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        FrameReceiver rx;
        const bool first = rx.feed({wire.data(), cut});
        const bool second = !first && rx.feed({wire.data() + cut, wire.size() - cut});
        ASSERT_TRUE(first != second) << "cut at " << cut;
        EXPECT_EQ(Bytes(rx.payload().begin(), rx.payload().end()), payload) << "cut at " << cut;
    }
}

TEST(Frame, ReceiverEdgeCases)
{
    const Bytes withEot = {0x02, 0x04, 0x99}; // an escaped 0x04 inside the body
    const Bytes good = encodeFrame(withEot);
    {
        FrameReceiver rx;
        ASSERT_TRUE(rx.feed(good));
        EXPECT_EQ(Bytes(rx.payload().begin(), rx.payload().end()), withEot);
    }
    {   // A damaged CRC is ignored; the next good frame is taken.
        Bytes bad = good;
        bad[bad.size() - 2] ^= 0x01;
        FrameReceiver rx;
        EXPECT_FALSE(rx.feed(bad));
        EXPECT_TRUE(rx.feed(good));
    }
    {   // An overlong frame wraps at 253 and is lost; the receiver still works after it.
        FrameReceiver rx;
        Bytes longFrame{0x01};
        longFrame.insert(longFrame.end(), 300, 0x33);
        longFrame.push_back(0x04);
        EXPECT_FALSE(rx.feed(longFrame));
        EXPECT_TRUE(rx.feed(good));
    }
    {   // Bytes after a complete frame in the same read are dropped.
        Bytes two = encodeFrame(Bytes{0x02});
        const Bytes second = encodeFrame(Bytes{0x04, 0x01, 0x02});
        two.insert(two.end(), second.begin(), second.end());
        FrameReceiver rx;
        ASSERT_TRUE(rx.feed(two));
        EXPECT_EQ(rx.payload().size(), 1u);
        EXPECT_FALSE(rx.feed(Bytes{0xFF, 0xFF}));
    }
    {   // End bytes before two body bytes are ignored.
        FrameReceiver rx;
        EXPECT_FALSE(rx.feed(Bytes{0x01, 0x04, 0x01, 0x00, 0x04}));
    }
}

TEST(Frame, HidReports)
{
    const Bytes seven(7, 0x42);
    auto r = splitIntoReports(seven);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 0x00);
    EXPECT_TRUE(std::all_of(r[0].begin() + 1, r[0].begin() + 8, [](auto b) { return b == 0x42; }));
    EXPECT_TRUE(std::all_of(r[0].begin() + 8, r[0].end(), [](auto b) { return b == 0xFF; }));

    Bytes big(130);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i);
    r = splitIntoReports(big);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1][1], 64);
    EXPECT_EQ(r[2][1], 128);
    EXPECT_EQ(r[2][2], 129);
    EXPECT_EQ(r[2][3], 0xFF);
    for (const auto& rep : r)
        EXPECT_EQ(rep[0], 0x00);
}
