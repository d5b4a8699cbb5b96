#include "model/recordtext.h"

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

TEST(Texts, SearchFoldsCaseAndAccents)
{
    EXPECT_EQ(foldForSearch("Hasło HASŁA haseł"), "haslo hasla hasel");
    EXPECT_EQ(foldForSearch("Zażółć GĘŚLĄ jaźń"), "zazolc gesla jazn");
    EXPECT_EQ(foldForSearch("Čeština Žluťoučký kůň ďábel"), "cestina zlutoucky kun dabel");
    EXPECT_EQ(foldForSearch("Übergröße Ärger Öl åäö È"), "ubergroße arger ol aao e");
    EXPECT_EQ(foldForSearch("dialout ttyACM0"), "dialout ttyacm0");
    // One character for one: positions in a folded text are those of the text.
    const std::string s = "Ąę ł 𝄞 ß";
    EXPECT_EQ(utf8Length(foldForSearch(s)), utf8Length(s));
}
