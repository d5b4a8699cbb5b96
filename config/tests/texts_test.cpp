#include "config/texts.h"
#include "config/translations.h"

#include <gtest/gtest.h>

#include <cstring>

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
