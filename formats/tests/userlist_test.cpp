#include "model/recordtext.h"
#include "formats/userlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace arvel;

namespace {
PlexaUser user(const char* name, const char* phone, char group, uint32_t fob)
{
    PlexaUser u{};
    putUtf8(u.name, name, 30);
    putFieldBytes(u.phone, sizeof u.phone, phone, 16);
    u.group = group;
    u.keyFob = fob;
    return u;
}
} // namespace

TEST(UserList, LineFormat)
{
    EXPECT_EQ(UserListLine(user("Jan", "+48123", 'b', 0xA1B2), 0), "1,Jan,+48123,b,a1b2\n");
    EXPECT_EQ(UserListLine(user("Żaneta", "1234567890123456", 'h', 0), 41), "42,Żaneta,1234567890123456,h,0\n");
}

TEST(UserList, BlocksAndEndLine)
{
    std::vector<PlexaUser> users(1000, user("Użytkownik testowy", "+48600100200", 'c', 0x12AB34));
    // Empty list: nothing is sent, not even the end line.
    EXPECT_TRUE(UserListToText(users, 0).empty());

    auto one = UserListToText(users, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], std::string("1,Użytkownik testowy,+48600100200,c,12ab34\n1001,,,a,\n") + '\0');

    auto all = UserListToText(users, 1000);
    ASSERT_GT(all.size(), 1u);
    std::string joined;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_GT(all[i].size(), 10000u);
        EXPECT_LT(all[i].size(), 10100u);
        joined += all[i];
    }
    joined += all.back();
    EXPECT_EQ(joined.substr(joined.size() - 11), std::string("1001,,,a,\n") + '\0');

    // Reading back what was sent gives the same table.
    std::vector<PlexaUser> back(1000);
    EXPECT_EQ(UserListFromText(joined.substr(0, joined.size() - 11), back), 1000);
    EXPECT_EQ(0, std::memcmp(back.data(), users.data(), sizeof(PlexaUser) * 1000));
}

TEST(UserList, ParsingStopsWhereTheTextIsBroken)
{
    std::vector<PlexaUser> t(10);
    struct Case { const char* text; int filled; };
    const Case cases[] = {
        {"1,A,1,a,1\n2,B,2,b,2\n3,C,3,c\n4,D,4,d,4\n", 2},  // third line has four fields
        {"1,A,1,a,1\n", 1},
        {"1,A,1,a,1", 1},                                      // no final line feed
        {"", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(UserListFromText(k.text, t), k.filled) << k.text;

    const std::string longLine = "1," + std::string(80, 'x') + ",1,a,1\n";
    EXPECT_EQ(UserListFromText("1,A,1,a,1\n" + longLine + "3,C,3,c,3\n", t), 1);

    // Over-long texts are cut to their fields, bad hexadecimal gives no key fob,
    // and a name holding a comma keeps it.
    ASSERT_EQ(UserListFromText("7,Kowalski, Jan,+4860010020030040050,b,zz\n", t), 1);
    EXPECT_EQ(fieldUtf8(t[0].name), "Kowalski, Jan");
    EXPECT_EQ(fieldBytes(t[0].phone), "+486001002003004");
    EXPECT_EQ(t[0].group, 'b');
    EXPECT_EQ(t[0].keyFob, 0u);

    // The table size bounds the parse.
    std::vector<PlexaUser> two(2);
    EXPECT_EQ(UserListFromText("1,A,1,a,1\n2,B,2,b,2\n3,C,3,c,3\n", two), 2);
}
