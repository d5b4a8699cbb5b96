#include "model/tests/fixtures.h"

#include "rules/fieldcheck.h"
#include "rules/fieldnames.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>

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

namespace {
// Every leaf of a dump with its path, as the comparison names them.
void leaves(const DumpValue& v, const std::string& path, std::vector<std::string>& out)
{
    if (v.kind == DumpValue::Object) {
        for (const auto& [name, m] : v.members)
            leaves(m, path.empty() ? name : path + "." + name, out);
    } else if (v.kind == DumpValue::Array) {
        for (size_t i = 0; i < v.items.size(); ++i)
            leaves(v.items[i], path + "[" + std::to_string(i) + "]", out);
    } else {
        out.push_back(path);
    }
}
} // namespace

// Every field of both boards is named as the pages name it: no record or member name
// of the schema shows through, in any language.
TEST(FieldNames, EveryFieldHasThePagesCaption)
{
    for (uint8_t board : {uint8_t(BoardArvel), uint8_t(BoardPlexa)}) {
        auto c = arvel::testing::freshConfiguration(board);
        c->userCount = 2;
        std::vector<std::string> paths;
        leaves(dumpConfiguration(*c), {}, paths);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            setLanguage(lang);
            for (const std::string& p : paths) {
                if (p.rfind("identity", 0) == 0 || p.rfind("header", 0) == 0 || p.rfind("labels", 0) == 0)
                    continue;
                const std::string caption = fieldCaption(p, board);
                SCOPED_TRACE(p + " -> " + caption);
                EXPECT_EQ(caption.find("Struct"), std::string::npos);
                EXPECT_FALSE(std::regex_search(caption, std::regex(R"(\[[0-9]+\])")));  // an element index
                // A member name would show as an identifier in lower camel case ("smsTo").
                std::string word;
                for (size_t i = 0; i <= caption.size(); ++i) {
                    const char ch = i < caption.size() ? caption[i] : ' ';
                    if (std::isalnum(static_cast<unsigned char>(ch))) {
                        word += ch;
                        continue;
                    }
                    bool camel = !word.empty() && std::islower(static_cast<unsigned char>(word[0]));
                    camel = camel && std::any_of(word.begin(), word.end(),
                                                 [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
                    EXPECT_FALSE(camel) << word;
                    word.clear();
                }
            }
        }
    }
    setLanguage(LangPolish);
}

TEST(FieldNames, DifferencesReadAsThePagesShowThem)
{
    setLanguage(LangPolish);
    auto a = arvel::testing::freshConfiguration(BoardArvel);
    auto b = std::make_unique<Configuration>(*a);  // the same drawn TCP/IP key
    putUtf8(b->input.inputs[0].name, "Brama");
    b->out.outputs[1].onSwitchOn.smsTo = 0x05;
    putAnsi(b->comm.userPassword, "1111");
    b->timr.timers[2].rows[0].hour = 7;
    std::vector<std::string> lines;
    for (const auto& d : showDifferences(compareConfigurations(*a, *b), BoardArvel))
        lines.push_back(describeDifference(d));
    const std::string name = "Wejścia › Wejście 1 › Nazwa: \"" + fieldUtf8(a->input.inputs[0].name) + "\" → \"Brama\"";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         name,
                         "Wyjścia › Wyjście 2 › Powiadomienie o załączeniu wyjścia › Sms do: (brak) → 1, 3",
                         "Komunikacja,testy,liczniki › Dostęp › Hasła dostępu › Hasło użytkownika: zmieniono",
                         "Timery › Timer 3 › Wiersz 1 › Czas, godzina: " +
                             std::to_string(a->timr.timers[2].rows[0].hour) + " → 7",
                     }));
    // A Plexa board names the recipients by group; English captions in English.
    setLanguage(LangEnglish);
    a->boardType = b->boardType = BoardPlexa;
    const auto shown = showDifferences(compareConfigurations(*a, *b), BoardPlexa);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const ShownDifference& d) {
        return describeDifference(d, false) == "Output 2 › Notification of output switched on › SMS to: (none) → a, c";
    }));
    setLanguage(LangPolish);
}
