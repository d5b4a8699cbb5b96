#include "translation/translations.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using namespace arvel;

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
    // A counted text: every form of every language against the first Polish form.
    for (const auto& key : t.keys()) {
        const auto polish = placeholders(TranslationTable::pluralForms(t.cell(key, LangPolish)).front().second);
        for (int lang = LangPolish; lang <= kLanguageCount; ++lang)
            for (const auto& [name, form] : TranslationTable::pluralForms(t.cell(key, lang)))
                if (!form.empty()) {
                    EXPECT_EQ(placeholders(form), polish) << key << " language " << lang << " " << name << ": " << form;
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

TEST(Plurals, CategoriesFollowEachLanguagesRules)
{
    struct Case { int lang; long long n; Plural p; };
    const Case cases[] = {
        {LangPolish, 1, Plural::One},   {LangPolish, 2, Plural::Few},    {LangPolish, 4, Plural::Few},
        {LangPolish, 5, Plural::Many},  {LangPolish, 12, Plural::Many},  {LangPolish, 14, Plural::Many},
        {LangPolish, 22, Plural::Few},  {LangPolish, 0, Plural::Many},   {LangPolish, 101, Plural::Many},
        {LangPolish, 15932, Plural::Few},
        {LangCzech, 1, Plural::One},    {LangCzech, 3, Plural::Few},     {LangCzech, 5, Plural::Other},
        {LangCzech, 22, Plural::Other}, {LangSlovak, 4, Plural::Few},    {LangSlovak, 0, Plural::Other},
        {LangEnglish, 1, Plural::One},  {LangEnglish, 0, Plural::Other}, {LangEnglish, 2, Plural::Other},
        {LangGerman, 1, Plural::One},   {LangItalian, 21, Plural::Other}, {LangSwedish, 1, Plural::One},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pluralCategory(c.lang, c.n), c.p) << c.lang << " " << c.n;
    EXPECT_EQ(pluralCategories(LangPolish), (std::vector<Plural>{Plural::One, Plural::Few, Plural::Many}));
    EXPECT_EQ(pluralCategories(LangSlovak), (std::vector<Plural>{Plural::One, Plural::Few, Plural::Other}));
    EXPECT_EQ(pluralCategories(LangSwedish), (std::vector<Plural>{Plural::One, Plural::Other}));
}

TEST(Plurals, ACountedTextTakesTheFormOfItsNumber)
{
    const auto t = TranslationTable::parse(
        "key\tPolski\tEnglish\tItalian\n"
        "n.chars\t{one}dokładnie %n znak w %1{few}dokładnie %n znaki w %1{many}dokładnie %n znaków w %1"
        "\t{one}exactly %n character in %1{other}exactly %n characters in %1\tsolo %n {x} caratteri\n");
    EXPECT_EQ(t.plural("n.chars", LangPolish, 1), "dokładnie %n znak w %1");
    EXPECT_EQ(t.plural("n.chars", LangPolish, 23), "dokładnie %n znaki w %1");
    EXPECT_EQ(t.plural("n.chars", LangPolish, 13), "dokładnie %n znaków w %1");
    EXPECT_EQ(t.plural("n.chars", LangEnglish, 1), "exactly %n character in %1");
    EXPECT_EQ(t.plural("n.chars", LangEnglish, 4), "exactly %n characters in %1");
    // An untagged cell is its one form; braces inside a form stay as they are.
    EXPECT_EQ(t.plural("n.chars", LangItalian, 4), "solo %n {x} caratteri");
    // A language without its own cell speaks Polish, by the Polish rules.
    EXPECT_EQ(t.plural("n.chars", LangCzech, 22), "dokładnie %n znaki w %1");
    // Without a number the "other" form, else the last.
    EXPECT_EQ(t.text("n.chars", LangEnglish), "exactly %n characters in %1");
    EXPECT_EQ(t.text("n.chars", LangPolish), "dokładnie %n znaków w %1");

    setLanguage(LangPolish);
    EXPECT_EQ(trn("check.length", 4), "wymagane są dokładnie 4 znaki");
    EXPECT_EQ(trn("check.length", 1), "wymagany jest dokładnie 1 znak");
    EXPECT_EQ(trn("check.length", 6), "wymaganych jest dokładnie 6 znaków");
    setLanguage(LangEnglish);
    EXPECT_EQ(trn("check.length", 1), "exactly 1 character is needed");
    setLanguage(LangPolish);
}

TEST(Plurals, EveryCountedTextHasTheFormsOfEveryLanguage)
{
    // A counted row is counted in all seven languages, each with a form for every category
    // its whole numbers take, and none it does not use.
    const auto& t = builtinTranslations();
    int counted = 0;
    for (const auto& key : t.keys()) {
        if (TranslationTable::pluralForms(t.cell(key, LangPolish)).front().first.empty())
            continue;
        ++counted;
        for (int lang = LangPolish; lang <= kLanguageCount; ++lang) {
            std::set<std::string> names;
            for (const auto& [name, form] : TranslationTable::pluralForms(t.cell(key, lang))) {
                EXPECT_FALSE(form.empty()) << key << " " << lang << " " << name;
                EXPECT_TRUE(names.insert(name).second) << key << " " << lang << " twice: " << name;
            }
            std::set<std::string> wanted;
            for (Plural p : pluralCategories(lang))
                wanted.insert(pluralName(p));
            EXPECT_EQ(names, wanted) << key << " language " << lang;
        }
    }
    EXPECT_GT(counted, 0);
}

TEST(Translations, EveryPlaceholderIsFilledAndArgumentsStayAsTheyAre)
{
    EXPECT_EQ(fillPlaceholders("option %1 needs a value (or %1=VALUE)", {"--db"}), "option --db needs a value (or --db=VALUE)");
    EXPECT_EQ(fillPlaceholders("%2 then %1", {"a%2", "b"}), "b then a%2");
    EXPECT_EQ(fillPlaceholders("100% of %1, %3 left", {"x"}), "100% of x, %3 left");
    setLanguage(LangEnglish);
    EXPECT_EQ(tr("cli.main.novalue", {"--customer"}),
              "the option --customer needs a value (give it after the option, or as --customer=VALUE)");
    setLanguage(LangPolish);
}
