// Values in a list of differences as their pages show them: choices by their texts, key
// fobs in hexadecimal, the object code as its protocol has it, a set of tick boxes box by
// box on the page (and tab) that holds each box.
#include "model/tests/fixtures.h"

#include "rules/fieldnames.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>

using namespace arvel;

namespace {

std::vector<std::string> lines(const Configuration& a, const Configuration& b)
{
    std::vector<std::string> out;
    for (const ShownDifference& d : showDifferences(compareConfigurations(a, b), b.boardType))
        out.push_back(describeDifference(d));
    return out;
}

} // namespace

TEST(FieldValues, DifferencesShowValuesAsTheirPagesDo)
{
    setLanguage(LangPolish);
    struct Case {
        const char* what;
        std::function<void(Configuration&)> change;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"key fob", [](Configuration& c) { c.users.entries[0].keyFob = 0x123456; },
         {"Numery telefonów, adresy e-mail › Telefon 1 › ID pilota: (brak) → 123456"}},
        {"object code, Nuvek RMS", [](Configuration& c) { std::memcpy(c.gprsCfg.objectCode, "1234", 4); },
         {"Komunikacja,testy,liczniki › Monitoring GPRS › Kod obiektu: (brak) → 1234"}},
        {"object code, Kronos NET",
         [](Configuration& c) {
             c.gprsCfg.protocol = 1;
             const uint32_t code = 4321;
             std::memcpy(c.gprsCfg.objectCode, &code, 4);
         },
         {"Komunikacja,testy,liczniki › Monitoring GPRS › Kod obiektu: (brak) → 4321",
          "Komunikacja,testy,liczniki › Monitoring GPRS › Protokół: Nuvek RMS → Kronos NET"}},
        {"timer mode", [](Configuration& c) { c.timr.timers[1].mode = 2; },
         {"Timery › Timer 2 › Tryb timera: wyłączony → tygodniowy"}},
        {"connection security", [](Configuration& c) { c.smtp.security = 1; },
         {"Komunikacja,testy,liczniki › E-mail › Bezpieczeństwo połączenia: bez szyfrowania → TLS"}},
        {"output control", [](Configuration& c) { c.out.outputs[0].controlSources = 0x11; },
         {"Wyjścia › Wyjście 1 › Sterowanie wyjściem: (brak) → SMS, Alarm"}},
        {"CLIP from any caller", [](Configuration& c) { c.out.outputs[2].clipPhones = 0x101; },
         {"Wyjścia › Wyjście 3 › Sterowanie wyjściem dzwonkiem CLIP › Sterowanie CLIP z telefonów: (brak) → 1, "
          "Dowolny"}},
        {"boxes on two pages", [](Configuration& c) { c.opt.flagsA = static_cast<uint8_t>((c.opt.flagsA ^ 0x04) | 0x80); },
         {"Opcje systemowe › Sterowanie i wysyłanie SMS › Sterowanie sms aktywne: tak → nie",
          "Komunikacja,testy,liczniki › Zdarzenia systemowe › Awaria akumulatora › Dynamiczny test akumulatora: nie → "
          "tak"}},
        {"a bit without a box", [](Configuration& c) { c.opt.flagsB |= 0x04; },
         {"Opcje systemowe › Opcje połączeń i modemu (bity): 24 → 28"}},
        {"log sending", [](Configuration& c) { c.comm.logSendFlags = 0x03; },
         {"Komunikacja,testy,liczniki › Dostęp › Wysyłaj loga na e-mail: nie → tak",
          "Komunikacja,testy,liczniki › Dostęp › Wysyłaj loga na e-mail › Temperatura: nie → tak"}},
        {"mobile access", [](Configuration& c) { c.comm.mobileAccess = 1; },
         {"Komunikacja,testy,liczniki › Dostęp › Dostęp z aplikacji mobilnej: nie → zawsze po restarcie"}},
        {"temperature offset", [](Configuration& c) { c.wire.offset = -3; },
         {"Temperatura › Ustawienia czujnika temperatury › Offset czujnika: 0 → -1.5"}},
        {"voice messages and push", [](Configuration& c) {
             std::memcpy(c.input.inputs[0].onViolation.audioMessages, "12m", 3);
             c.input.inputs[0].onViolation.sendFlags = 4;
             c.input.inputs[0].onViolation.pushClass = 3;
         },
         {"Wejścia › Wejście 1 › Powiadomienie o naruszeniu wejścia (zmiana 0->1) › Komunikat audio: (brak) → 1,2,m",
          "Wejścia › Wejście 1 › Powiadomienie o naruszeniu wejścia (zmiana 0->1) › Wyślij wiadomość PUSH do "
          "aplikacji: nie → tak",
          "Wejścia › Wejście 1 › Powiadomienie o naruszeniu wejścia (zmiana 0->1) › Klasa wiadomości: Alarm "
          "włamaniowy → Awaria"}},
        {"tile kind", [](Configuration& c) { c.screen.tiles[0].type = 1; },
         {"Komunikacja,testy,liczniki › Dostęp › Ekran aplikacji mobilnej, kafelek 1 › Rodzaj: Wyjście → Uzbrojenie "
          "pełne"}},
        {"a value outside its list", [](Configuration& c) { c.input.inputs[3].type = 9; },
         {"Wejścia › Wejście 4 › Typ: Info → 9"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        auto a = arvel::testing::freshConfiguration(BoardArvel);
        auto b = std::make_unique<Configuration>(*a);
        tc.change(*b);
        EXPECT_EQ(lines(*a, *b), tc.expected);
    }
}

TEST(FieldValues, PlexaGroupsAndOtherLanguages)
{
    setLanguage(LangGerman);
    auto a = arvel::testing::freshConfiguration(BoardPlexa);
    auto b = std::make_unique<Configuration>(*a);
    b->test.armGroups = 0x102;
    b->users.plexa.entries[1].phone[0] = '7';
    EXPECT_EQ(lines(*a, *b), (std::vector<std::string>{
                                 "Telefonnummern, E-Mail-Adressen › Servicenummern › Service 2: \"\" → \"7\"",
                                 "Kommunikation, Tests, Zähler › Tests, Zeiten, Zähler › Handsender › Gruppen, die per "
                                 "Handsender scharf schalten dürfen: (keins) → b, Jede",
                             }));
    setLanguage(LangPolish);
}

// Every item of every list the pages and the lists of differences share is a text of the
// translation table (the Plexa board's groups and a few codes are shown as they are).
TEST(FieldValues, EveryListItemIsATextOfTheTable)
{
    for (uint8_t board : {uint8_t(BoardArvel), uint8_t(BoardPlexa)}) {
        const auto c = arvel::testing::filledConfiguration(board);
        for (const auto& [path, dumpText] : configurationFields(*c))
            for (const std::string& key : fieldChoiceKeys(path)) {
                if (key.empty())
                    continue;   // a bit without a box
                const bool asItIs = (key.size() == 1 && key[0] >= 'a' && key[0] <= 'h') || key == "NO" || key == "NC" ||
                                    key == "MONO" || key == "BI" || key == "s";
                EXPECT_TRUE(asItIs || builtinTranslations().contains(key)) << path << ": " << key;
            }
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
