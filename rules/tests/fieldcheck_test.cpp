#include "model/tests/fixtures.h"

#include "rules/fieldcheck.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arvel;

TEST(FieldCheck, AddressesPortsAndLengths)
{
    struct Case {
        const char* value;
        std::function<FieldVerdict(std::string_view)> rule;
        const char* reason;  // "" = accepted
    };
    const auto email = [](std::string_view v) { return checkEmail(v); };
    const auto host = [](std::string_view v) { return checkHost(v); };
    const auto port = [](std::string_view v) { return checkPort(v); };
    const Case cases[] = {
        {"", email, ""},
        {"jan.kowalski@firma.pl", email, ""},
        {"a+b_c@mail.example-x.com", email, ""},
        {"jan.kowalski", email, "check.email"},
        {"jan@", email, "check.email"},
        {"@firma.pl", email, "check.email"},
        {"jan@@firma.pl", email, "check.email"},
        {"jan..k@firma.pl", email, "check.email"},
        {"jan@firma", email, "check.email"},
        {"jan@-firma.pl", email, "check.email"},
        {"jan kowalski@firma.pl", email, "check.email"},
        {"jan@192.168.1.1", email, "check.email"},
        {"", host, ""},
        {"192.168.1.10", host, ""},
        {"010.000.001.255", host, ""},  // as the station mask pads it
        {"stacja.example.pl", host, ""},
        {"localhost", host, ""},
        {"192.168.1.256", host, "check.ip"},
        {"192.168.1", host, "check.ip"},
        {"192..1.1", host, "check.ip"},
        {"stacja_1.pl", host, "check.host"},
        {"-stacja.pl", host, "check.host"},
        {"stacja..pl", host, "check.host"},
        {"", port, ""},
        {"1", port, ""},
        {"65535", port, ""},
        {"65536", port, "check.port"},
        {"80a", port, "check.port"},
        {"-1", port, "check.port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.rule(c.value).reason, c.reason);
    }
    EXPECT_TRUE(checkLength("583920", 6).ok());
    EXPECT_EQ(checkLength("58392", 6).reason, "check.length");
    EXPECT_EQ(checkLength("", 4).count, 4);  // an empty password is refused too
    EXPECT_TRUE(checkLength("", 4, true).ok());
    EXPECT_FALSE(checkLength("12", 4, true).ok());
}

TEST(FieldCheck, ReasonsInTheActiveLanguage)
{
    setLanguage(LangEnglish);
    EXPECT_EQ(checkLength("12", 4).text(), "exactly 4 characters are needed");
    setLanguage(LangGerman);
    EXPECT_EQ(checkLength("12", 4).text(), "genau 4 Zeichen sind nötig");
    setLanguage(LangPolish);
    EXPECT_TRUE(checkEmail("a@b.pl").text().empty());
}

TEST(FieldCheck, ConfigurationListsEveryRefusedValueWithSecretsMasked)
{
    for (uint8_t board : {uint8_t(BoardArvel), uint8_t(BoardPlexa)}) {
        SCOPED_TRACE(int(board));
        auto c = arvel::testing::freshConfiguration(board);
        EXPECT_TRUE(invalidFields(*c).empty());  // a new configuration is valid
        putAnsi(c->comm.userPassword, "72");
        putAnsi(c->comm.commPassword, "");
        putAnsi(c->opt.simPin, "12");
        putAnsi(c->users.entries[2].email, "kowalski.pl");
        putAnsi(c->smtp.sender, "biuro@firma.pl");
        putAnsi(c->smtp.server, "smtp firma.pl");
        putAnsi(c->gprsCfg.stationIp, "300.1.1.1");
        putAnsi(c->gprsCfg.backupPort, "99999");
        std::vector<std::string> paths, values;
        for (const auto& f : invalidFields(*c)) {
            paths.push_back(f.path);
            values.push_back(f.value);
        }
        const std::vector<std::string> expected = {
            "UsersStruct.entries[2].email", "SmtpStruct.server",       "CommStruct.commPassword",
            "CommStruct.userPassword",      "OptStruct.simPin",        "GprsCfgStruct.stationIp",
            "GprsCfgStruct.backupPort"};
        EXPECT_EQ(paths, expected);
        EXPECT_EQ(values[0], "kowalski.pl");
        EXPECT_EQ(values[3], kMaskedSecret);  // the password itself is not shown
    }
}
