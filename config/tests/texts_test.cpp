#include "config/texts.h"
#include "config/translations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>

using namespace arvel;

TEST(Texts, Utf8IsCutOnlyBetweenWholeCharacters)
{
    struct Case { std::string in; size_t max; std::string out; };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ażb", 2, "a"},          // ż is two bytes: it does not fit after 'a'
        {"ażb", 3, "aż"},
        {"€x", 2, ""},            // three-byte character
        {"𝄞", 3, ""},             // four-byte character
        {"", 0, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(utf8Cut(k.in, k.max), k.out) << k.in << " / " << k.max;
}

TEST(Texts, Windows1250RoundTripsEveryByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    EXPECT_EQ(ansiToUtf8("\xA5\xB9\xA3\xB3\x8C\x9C"), "ĄąŁłŚś");
    EXPECT_EQ(utf8ToAnsi("Zażółć"), "Za\xBF\xF3\xB3\xE6");
    EXPECT_EQ(utf8ToAnsi("日本"), "??");
}

TEST(Texts, PolishLetterReplacement)
{
    EXPECT_EQ(replacePolishLetters("Zażółć gęślą jaźń"), "Zazolc gesla jazn");
    EXPECT_EQ(replacePolishLetters("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"), "ACELNOSZZ acelnoszz");
    EXPECT_EQ(replacePolishLetters("Grüße €"), "Grüße €");
}

TEST(Texts, FieldsAreZeroPaddedAndTerminatedWhenThereIsRoom)
{
    char f[6];
    std::memset(f, 'Z', sizeof f);
    putFieldBytes(f, sizeof f, "ab", 5);
    EXPECT_EQ(std::string(f, 6), std::string("ab\0\0\0\0", 6));
    putFieldBytes(f, sizeof f, "abcdefgh", 6);  // fills the field, no terminator
    EXPECT_EQ(std::string(f, 6), "abcdef");
    EXPECT_EQ(fieldBytes(f, sizeof f), "abcdef");

    char name[21];
    putUtf8(name, "Wejście bardzo długie imię");
    EXPECT_LE(fieldUtf8(name).size(), 20u);
    EXPECT_EQ(fieldUtf8(name), "Wejście bardzo dłu");
    char ansi[6];
    putAnsi(ansi, "Łódź!!", 5);
    EXPECT_EQ(fieldAnsi(ansi), "Łódź!");
}

TEST(Translations, LookupFallsBackToPolishAndThenToTheKey)
{
    const auto t = TranslationTable::parse(
        "key\tPolski\tEnglish\n"
        "IDS_1\tTak\tYes\n"
        "IDS_2\tNie\n"
        "IDS_3\tZ\\tTab\\nLinia\n"
        "broken line without tab\n");
    EXPECT_EQ(t.text("IDS_1", LangEnglish), "Yes");
    EXPECT_EQ(t.text("IDS_1", LangPolish), "Tak");
    EXPECT_EQ(t.text("IDS_2", LangEnglish), "Nie");
    EXPECT_EQ(t.text("IDS_1", LangSlovak), "Tak");
    EXPECT_EQ(t.text("IDS_1", 99), "Tak");
    EXPECT_EQ(t.text("IDS_9999", LangEnglish), "IDS_9999");
    EXPECT_EQ(t.text("IDS_3", LangPolish), "Z\tTab\nLinia");
    EXPECT_FALSE(t.contains("broken line without tab"));
}

TEST(Translations, BuiltinTableHoldsTheProgramsTexts)
{
    const auto& t = builtinTranslations();
    EXPECT_EQ(t.text("IDS_4", LangPolish), "Błąd");
    EXPECT_EQ(t.text("IDS_481", LangPolish), "Wejście ");
    EXPECT_EQ(t.text("IDS_538", LangPolish), "To nie jest plik z ustawieniami urządzenia!");
    EXPECT_FALSE(t.text("IDS_292", LangPolish).empty());
    setLanguage(LangEnglish);
    EXPECT_EQ(language(), LangEnglish);
    EXPECT_EQ(tr("IDS_NOPE"), "IDS_NOPE");
    setLanguage(0);  // out of range: ignored
    EXPECT_EQ(language(), LangEnglish);
    setLanguage(LangPolish);
}

// Texts that stay the same in every language, with the reason. Every other row of
// the joined table must have its own text in all seven languages.
const std::map<std::string, std::string>& textsKeptAsTheyAre()
{
    static const std::map<std::string, std::string> kept = {
        {"IDS_1001", "SMS command word the module's firmware understands; typed by users as it is"},
        {"IDS_1002", "SMS command word the module's firmware understands; typed by users as it is"},
        {"IDS_1003", "SMS command word the module's firmware understands; typed by users as it is"},
    };
    return kept;
}

TEST(Translations, EveryTextHasAllSevenLanguages)
{
    const auto& t = builtinTranslations();
    std::vector<std::string> missing;
    for (const auto& key : t.keys()) {
        if (textsKeptAsTheyAre().count(key))
            continue;
        for (int lang = LangPolish; lang <= kLanguageCount; ++lang)
            if (t.cell(key, lang).empty())
                missing.push_back(key + " (language " + std::to_string(lang) + ")");
    }
    EXPECT_TRUE(missing.empty()) << "empty cells: " << ::testing::PrintToString(missing);
    // The exceptions are real rows, so a renamed key does not leave a stale exception behind.
    for (const auto& [key, why] : textsKeptAsTheyAre())
        EXPECT_TRUE(t.contains(key)) << key;
}

TEST(Translations, PlaceholdersSurviveTranslation)
{
    // A translation that loses or adds a %1-style placeholder or a printf format
    // breaks the message it is put into.
    const auto& t = builtinTranslations();
    auto placeholders = [](const std::string& s) {
        static const std::regex re(R"(%[0-9]+\.[0-9]+f|%[0-9]+|%[sdiuxc])");
        std::multiset<std::string> out;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
            out.insert(it->str());
        return out;
    };
    for (const auto& key : t.keys()) {
        const auto polish = placeholders(t.cell(key, LangPolish));
        for (int lang = LangEnglish; lang <= kLanguageCount; ++lang) {
            const std::string c = t.cell(key, lang);
            if (!c.empty()) {
                EXPECT_EQ(placeholders(c), polish) << key << " language " << lang << ": " << c;
            }
        }
    }
}

TEST(Translations, TextsHaveNoStraySpaces)
{
    // Doubled spaces and a space before '?' or '!' show as gaps in messages and captions;
    // spaces at either end are kept, as texts are joined to the values that follow them.
    const auto& t = builtinTranslations();
    std::vector<std::string> untidy;
    for (const auto& key : t.keys())
        for (int lang = LangPolish; lang <= kLanguageCount; ++lang) {
            std::string c = t.cell(key, lang);
            c.erase(0, c.find_first_not_of(' '));
            c.erase(c.find_last_not_of(' ') + 1);
            if (c.find("  ") != std::string::npos || c.find(" ?") != std::string::npos ||
                c.find(" !") != std::string::npos)
                untidy.push_back(key + " (language " + std::to_string(lang) + "): " + c);
        }
    EXPECT_TRUE(untidy.empty()) << ::testing::PrintToString(untidy);
}
