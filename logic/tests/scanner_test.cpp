/*
 * Checks how Scanner cuts script text into tokens and which error a fault leaves. A Scanner is
 * reset onto a text and its length; each scan() then replaces the current token until the kind is
 * Finished, and error() stays at -1 if nothing went wrong. Tests that need the whole sequence use
 * scanAll, while those about number values and putBack step the scanner by hand. The last test
 * covers the error names, which depend on the language that is set.
 */
#include "logic/scanner.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace arvel;
using namespace arvel::logic;

namespace {

// Owns its text, because the scanner's token changes with each scan() and the scanner is gone when
// scanAll returns.
struct Tok {
    TokenKind kind;
    std::string text;
    uint8_t code;
};

// Collects the tokens before Finished, which is not added itself. If error is given, it receives
// the scanner's error, or -1 for a text without faults.
std::vector<Tok> scanAll(const std::string& text, int* error = nullptr)
{
    Scanner s;
    s.reset(text.c_str(), text.size());
    std::vector<Tok> out;
    // The bound turns a scanner that never reaches Finished into a failed comparison instead of a
    // hanging test.
    for (int guard = 0; guard < 1000; ++guard) {
        s.scan();
        if (s.token().kind == TokenKind::Finished)
            break;
        out.push_back({s.token().kind, std::string(s.token().view()), s.token().code});
    }
    if (error)
        *error = s.error();
    return out;
}

TEST(Scanner, OperatorsCarryTheirCodes)
{
    const auto t = scanAll("a<b<=c>d>=e==f!=g&&h||i&j|k!l=m");
    std::vector<uint8_t> codes;
    std::string singles;
    for (const auto& x : t) {
        // Comparison and logic operators carry a non-zero code; other delimiters have code 0 and
        // are known by their text.
        if (x.kind == TokenKind::Delimiter && x.code)
            codes.push_back(x.code);
        else if (x.kind == TokenKind::Delimiter)
            singles += x.text;
    }
    EXPECT_EQ(codes, (std::vector<uint8_t>{OpLt, OpLe, OpGt, OpGe, OpEq, OpNe, OpAnd, OpOr}));
    // These are four separate tokens from "i&j|k!l=m": a lone & or | is not OpAnd or OpOr, and the
    // ! and = are apart, so they do not form OpNe.
    EXPECT_EQ(singles, "&|!=");
}

TEST(Scanner, NamesAndKeywordsIgnoreCaseAndEndOnlyAtNameEnders)
{
    const auto t = scanAll("IF While Sms else{ x} \"s\" 12ab");
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].kind, TokenKind::Keyword);
    EXPECT_EQ(t[0].code, KwIf);
    EXPECT_EQ(t[1].code, KwWhile);
    EXPECT_EQ(t[2].kind, TokenKind::Identifier);
    // Names are turned to lower case, so "Sms" and "sms" are the same identifier.
    EXPECT_EQ(t[2].text, "sms");
    // A brace does not end a name: "else{" is one identifier.
    EXPECT_EQ(t[3].kind, TokenKind::Identifier);
    EXPECT_EQ(t[3].text, "else{");
    EXPECT_EQ(t[4].text, "x}");
    EXPECT_EQ(t[5].kind, TokenKind::String);
    EXPECT_EQ(t[5].text, "s");
    EXPECT_EQ(t[6].kind, TokenKind::Number);
    EXPECT_EQ(t[6].text, "12ab");
}

TEST(Scanner, NumberValueIsItsLeadingDigits)
{
    Scanner s;
    const std::string text = "12ab 4294967297";
    s.reset(text.c_str(), text.size());
    s.scan();
    EXPECT_EQ(s.token().number, 12);
    s.scan();
    // 4294967297 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(s.token().number, 1);  // wraps like the 32-bit value it is
}

TEST(Scanner, CommentThenBlankGivesAnEmptyToken)
{
    const auto t = scanAll("a/* c */ b/*d*/c\r/* e */\r{");
    // A blank or CR right after a comment becomes a delimiter with empty text. The CR after "c" is
    // skipped as usual, but the one after the last comment gives a token, hence six in all.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].text, "a");
    EXPECT_EQ(t[1].kind, TokenKind::Delimiter);
    EXPECT_EQ(t[1].text, "");
    EXPECT_EQ(t[2].text, "b");
    EXPECT_EQ(t[3].text, "c");  // no blank after the comment: scanning goes straight on
    EXPECT_EQ(t[4].kind, TokenKind::Delimiter);  // the CR after the comment
    EXPECT_EQ(t[4].text, "");
    EXPECT_EQ(t[5].kind, TokenKind::Block);
}

TEST(Scanner, PutBackReturnsToTheTokenStartEvenForTwoCharacterOperators)
{
    Scanner s;
    const std::string text = "x <= 3";
    s.reset(text.c_str(), text.size());
    s.scan();
    s.scan();
    EXPECT_EQ(s.token().code, OpLe);
    // Going back a single character would leave the scanner on "=" and the next token would no
    // longer be OpLe.
    s.putBack();
    s.scan();
    EXPECT_EQ(s.token().code, OpLe);
    s.scan();
    EXPECT_EQ(s.token().number, 3);
}

TEST(Scanner, FaultsEndTheScanWithAnError)
{
    // A string has to close on its own line: both a CR and the end of the text inside it give
    // ErrSyntax. The length limit holds for names and strings alike.
    struct Case {
        std::string text;
        int error;
    } cases[] = {
        {"a # b", ErrUnknownCharacter},
        {"a . b", ErrUnknownCharacter},
        {"a \nb", ErrUnknownCharacter},  // inside a name a line feed is just a character
        {"a /* never closed", ErrUnclosedComment},
        {"\"broken\rstring\"", ErrSyntax},
        {"\"no end", ErrSyntax},
        {std::string(80, 'x'), ErrTokenTooLong},
        {"\"" + std::string(80, 's') + "\"", ErrTokenTooLong},
        {"\xC5\xBC", ErrUnknownCharacter},
    };
    for (const auto& c : cases) {
        int error = -1;
        scanAll(c.text, &error);
        EXPECT_EQ(error, c.error) << c.text;
    }
    int error = -1;
    // 79 characters is the longest token accepted; the cases above show 80 being refused.
    EXPECT_EQ(scanAll(std::string(79, 'x'), &error).size(), 1u);
    EXPECT_EQ(error, -1);
}

TEST(Scanner, ErrorNamesFollowTheTableInTheProgramsLanguage)
{
    setLanguage(LangEnglish);
    EXPECT_EQ(scriptErrorText(0), "syntax error");
    EXPECT_EQ(scriptErrorText(4), "not a variable");
    EXPECT_EQ(scriptErrorText(17), "quote expected");
    EXPECT_EQ(scriptErrorText(24), "division by zero");
    EXPECT_EQ(scriptErrorText(27), "argument missing");
    EXPECT_EQ(scriptErrorText(99), "unknown error");
    setLanguage(LangGerman);
    EXPECT_EQ(scriptErrorText(4), "keine Variable");
    // An index outside the table, such as -1 or 99, gets a general text in the current language.
    EXPECT_EQ(scriptErrorText(-1), "unbekannter Fehler");
    setLanguage(LangPolish);
    EXPECT_EQ(scriptErrorText(24), "dzielenie przez zero");
}

} // namespace
