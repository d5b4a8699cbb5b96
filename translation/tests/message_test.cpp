/*
 * Checks that a Message follows the language given or active when its text is asked for, through
 * joined parts, counted forms and literal arguments. It relies on the builtin table's real
 * wording, so rewording those rows means changing the expected texts too.
 */
#include "translation/message.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

using namespace arvel;

TEST(Messages, AMessageIsShownInTheLanguageChosenWhenItIsShown)
{
    // A file's failure with its detail and the file name: each part in the language asked for.
    const Message m = Message::joined({Message("IDS_141"), Message::literal(" obciety.tvk: "),
                                       Message::counted("tvk.detail.shortany", 5000, {Message::literal("5000"), Message::literal("15934"),
                                                                       Message::literal("15421")})});
    EXPECT_EQ(m.text(LangGerman), "Fehler beim Lesen der Datei! obciety.tvk: die Datei endet nach 5000 Bytes; eine "
                                  "Einstellungsdatei hat 15934 (15421 im früheren Format)");
    // rfind from position 0 can match only at the start, so this compares the beginning and leaves
    // the rest of the text open.
    EXPECT_EQ(m.text(LangPolish).rfind("Błąd odczytu pliku! obciety.tvk: plik kończy się po 5000 bajtach", 0), 0u);
    setLanguage(LangEnglish);
    // The same object is read after each switch, so a text cached in it would show up here.
    EXPECT_EQ(m.text(), m.text(LangEnglish));
    setLanguage(LangPolish);
    EXPECT_EQ(m.text(), m.text(LangPolish));
    // Counted, with a counted argument.
    const Message c = Message::counted("check.length", 4);
    EXPECT_EQ(c.text(LangPolish), "wymagane są dokładnie 4 znaki");
    // The expected text is made from the table's own Czech form for 4, with %n replaced by hand.
    EXPECT_EQ(c.text(LangCzech), builtinTranslations().plural("check.length", LangCzech, 4).replace(
                                     builtinTranslations().plural("check.length", LangCzech, 4).find("%n"), 2, "4"));
    EXPECT_TRUE(Message().empty());
    EXPECT_FALSE(Message("IDS_4").empty());
    EXPECT_EQ(Message::literal("x"), Message::literal("x"));
    // Same characters, different kind: a key and a literal must not compare equal.
    EXPECT_NE(Message("IDS_4"), Message::literal("IDS_4"));
}
