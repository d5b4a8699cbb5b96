// Scanner of the logic script language: turns the script text into tokens one
// at a time. The text is executed straight from its characters, so the scanner
// is on the hot path of every run; it works on a NUL-terminated buffer and never
// reads past the terminator nor writes past its token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace arvel::logic {

// Error indexes of a run. 0-17 are the language's own table; the rest settle
// what the table leaves open (every one of them ends the run).
enum ScriptError : int {
    ErrSyntax = 0,
    ErrUnbalancedParentheses = 1,
    ErrNoExpression = 2,
    ErrEqualsExpected = 3,
    ErrNotVariable = 4,
    ErrParameter = 5,
    ErrSemicolonExpected = 6,
    ErrUnbalancedBraces = 7,
    ErrFunctionUndefined = 8,
    ErrTypeExpected = 9,
    ErrNestedCalls = 10,
    ErrReturnWithoutCall = 11,
    ErrParenthesesExpected = 12,
    ErrWhileExpected = 13,
    ErrClosingQuoteExpected = 14,
    ErrNotString = 15,
    ErrTooManyLocals = 16,
    ErrQuoteExpected = 17,
    ErrUnknownCharacter = 18,
    ErrUnclosedComment = 19,
    ErrTokenTooLong = 20,
    ErrNameTooLong = 21,
    ErrTooManyGlobals = 22,
    ErrTooManyFunctions = 23,
    ErrDivisionByZero = 24,
    ErrNestingTooDeep = 25,
    ErrTooManyArguments = 26,   // more than 8 arguments in one call
    ErrArgumentMissing = 27,    // more parameters than the call passed
};
constexpr int kScriptErrorCount = 28;

// The fixed name of an error index ("syntax error", ...); "unknown error" outside the table.
std::string scriptErrorText(int index);

enum class TokenKind : uint8_t { Delimiter, Identifier, Number, Keyword, String, Block, Finished };

enum Keyword : uint8_t { KwNone = 0, KwIf, KwElse, KwFor, KwDo, KwWhile, KwChar, KwInt, KwReturn, KwEnd };

// Codes of the two-character and relational operators.
enum OpCode : uint8_t { OpLt = 1, OpLe = 2, OpGt = 3, OpGe = 4, OpEq = 5, OpNe = 6, OpAnd = 7, OpOr = 8 };

constexpr int kTokenMax = 79;   // characters of a token
constexpr int kNameMax = 7;     // characters of a variable or function name
constexpr int kScriptMax = 2047; // characters of a script

// A name of at most 7 characters packed into one integer, for cheap comparison.
// 0 never names anything (longer names get 0 and so match nothing).
uint64_t nameKey(std::string_view lowerName);

struct Token {
    TokenKind kind = TokenKind::Finished;
    uint8_t code = 0;      // keyword or operator code
    uint8_t len = 0;       // characters in text
    uint64_t key = 0;      // identifiers: nameKey of the text
    int32_t number = 0;    // numbers: value of the leading digits
    char text[kTokenMax + 1] = {};

    bool is(char c) const { return kind == TokenKind::Delimiter && len == 1 && text[0] == c && code == 0; }
    bool isOp(uint8_t c) const { return kind == TokenKind::Delimiter && code == c; }
    bool isKeyword(Keyword k) const { return kind == TokenKind::Keyword && code == k; }
    std::string_view view() const { return {text, len}; }
};

class Scanner {
public:
    // `text` must stay valid and NUL-terminated at text[length].
    void reset(const char* text, size_t length);

    // Reads the next token at the cursor and advances. After an error every
    // scan gives Finished, so no loop that reads tokens can run on.
    void scan();
    // Moves the cursor back to the start of the current token.
    void putBack() { pos_ = tokStart_; }

    const Token& token() const { return tok_; }
    Token& token() { return tok_; }
    size_t pos() const { return pos_; }
    void setPos(size_t p) { pos_ = p <= length_ ? p : length_; }
    size_t tokenStart() const { return tokStart_; }
    void setTokenStart(size_t p) { tokStart_ = p; }
    const char* text() const { return text_; }
    size_t length() const { return length_; }

    // Character constant support: the raw byte at the cursor.
    char peek(size_t ahead = 0) const { return pos_ + ahead <= length_ ? text_[pos_ + ahead] : '\0'; }

    // The first error of the run wins; later reports are ignored.
    void report(int index) { report(index, tokStart_); }
    void report(int index, size_t at);
    bool failed() const { return error_ >= 0; }
    int error() const { return error_; }
    size_t errorPos() const { return errorPos_; }
    // 1-based line of a position (lines end with carriage returns).
    int lineOf(size_t at) const;

private:
    void finish();

    const char* text_ = "";
    size_t length_ = 0;
    size_t pos_ = 0;
    size_t tokStart_ = 0;
    Token tok_;
    int error_ = -1;
    size_t errorPos_ = 0;
};

} // namespace arvel::logic
