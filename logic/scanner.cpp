/*
 * Turns script text into tokens on demand. After reset() sets the text, scan() skips blanks, fills
 * the one shared token and moves the cursor behind it, so a caller copies what it wants to keep
 * before the next scan. The loops over the text in scan() stop at the terminating NUL instead of
 * checking the length. Once report() has recorded an error, scan() hands out Finished tokens until
 * reset() is called again.
 */
#include "logic/scanner.h"

#include "translation/translations.h"

#include <array>
#include <cstring>

namespace arvel::logic {

namespace {

// Bits, because a character can be in several classes: '+' both ends a name and is a delimiter.
enum : uint8_t {
    CSkip = 1,     // passed over before a token: space, tab, carriage return
    CNameEnd = 2,  // ends an identifier or a number
    CDelim = 4,    // single-character delimiter
    CDigit = 8,
    CAlpha = 16,
};

constexpr std::array<uint8_t, 256> makeClasses()
{
    std::array<uint8_t, 256> c{};
    c[' '] |= CSkip;
    c['\t'] |= CSkip;
    c['\r'] |= CSkip;
    // '<' and '>' end a name but are not in the CDelim list below, since scan() turns them into
    // operator codes first.
    for (unsigned char ch : std::string_view(" !;,+-<>'/*%^=()|&~\t\r"))
        c[ch] |= CNameEnd;
    // The loop over the literal does not include its NUL, so it is added here; without it the name
    // loop in scan() would run past the end of the text.
    c[0] |= CNameEnd;
    for (unsigned char ch : std::string_view("+-*^/%=;(),'|&!~"))
        c[ch] |= CDelim;
    for (int ch = '0'; ch <= '9'; ++ch)
        c[ch] |= CDigit;
    for (int ch = 'a'; ch <= 'z'; ++ch)
        c[ch] |= CAlpha;
    for (int ch = 'A'; ch <= 'Z'; ++ch)
        c[ch] |= CAlpha;
    return c;
}
constexpr std::array<uint8_t, 256> kClass = makeClasses();

// The cast matters where char is signed: a byte above 127 would otherwise give a negative index.
inline uint8_t cls(char ch) { return kClass[static_cast<unsigned char>(ch)]; }

struct KeywordEntry {
    uint64_t key;
    Keyword kw;
};
const std::array<KeywordEntry, 9>& keywords()
{
    static const std::array<KeywordEntry, 9> k = {{
        {nameKey("if"), KwIf}, {nameKey("else"), KwElse}, {nameKey("for"), KwFor},
        {nameKey("do"), KwDo}, {nameKey("while"), KwWhile}, {nameKey("char"), KwChar},
        {nameKey("int"), KwInt}, {nameKey("return"), KwReturn}, {nameKey("end"), KwEnd},
    }};
    return k;
}

} // namespace

std::string scriptErrorText(int index)
{
    if (index < 0 || index >= kScriptErrorCount)
        return tr("script.err.unknown");
    return tr("script.err." + std::to_string(index));
}

uint64_t nameKey(std::string_view lowerName)
{
    if (lowerName.empty() || lowerName.size() > static_cast<size_t>(kNameMax))
        return 0;
    // Unused bytes must be zero so that equal names give equal keys: "if" fills two bytes and
    // leaves six zero. The value depends on the host's byte order, so a key is for comparing, not
    // for storing.
    uint64_t k = 0;
    std::memcpy(&k, lowerName.data(), lowerName.size());
    return k;
}

void Scanner::reset(const char* text, size_t length)
{
    text_ = text;
    length_ = length;
    pos_ = 0;
    tokStart_ = 0;
    tok_ = Token{};
    error_ = -1;
    errorPos_ = 0;
}

void Scanner::report(int index, size_t at)
{
    if (error_ >= 0)
        return;
    error_ = index;
    errorPos_ = at <= length_ ? at : length_;
}

int Scanner::lineOf(size_t at) const
{
    int line = 1;
    for (size_t i = 0; i < at && i < length_; ++i)
        if (text_[i] == '\r')
            ++line;
    return line;
}

// Sets neither the cursor nor the token start; scan() places those itself and has already cleared
// code and key.
void Scanner::finish()
{
    tok_.kind = TokenKind::Finished;
    tok_.len = 0;
    tok_.text[0] = '\0';
}

void Scanner::scan()
{
    Token& t = tok_;
    // The number field is not cleared and means something only in a Number token.
    t.code = 0;
    t.key = 0;
    t.len = 0;
    t.text[0] = '\0';
    if (error_ >= 0) {
        // With start and cursor equal, putBack() leaves the cursor where it is.
        tokStart_ = pos_;
        t.kind = TokenKind::Finished;
        return;
    }
    const char* s = text_;
    size_t p = pos_;
    while (cls(s[p]) & CSkip)
        ++p;
    tokStart_ = p;
    char c = s[p];
    if (c == '\0') {
        pos_ = p;
        finish();
        return;
    }
    if (c == '{' || c == '}') {
        t.kind = TokenKind::Block;
        t.text[0] = c;
        t.text[1] = '\0';
        t.len = 1;
        pos_ = p + 1;
        return;
    }
    if (c == '/' && s[p + 1] == '*') {
        size_t q = p + 2;
        while (s[q] != '\0' && !(s[q] == '*' && s[q + 1] == '/'))
            ++q;
        if (s[q] == '\0') {
            // The error points at the opening of the comment, while the token start moves on to
            // the terminator.
            report(ErrUnclosedComment, p);
            pos_ = q;
            tokStart_ = q;
            finish();
            return;
        }
        p = q + 2;
        tokStart_ = p;
        c = s[p];
        if (c == '\0') {
            pos_ = p;
            finish();
            return;
        }
        if (cls(c) & CSkip) {
            // Blanks right after a comment give an empty token: a statement
            // passes over it, an expression ends at it.
            t.kind = TokenKind::Delimiter;
            pos_ = p;
            return;
        }
    }

    t.kind = TokenKind::Delimiter;
    // c is not NUL here, so this reads the terminator at most.
    const char n = s[p + 1];
    uint8_t code = 0;
    int width = 1;
    switch (c) {
    case '!':
        if (n == '=') { code = OpNe; width = 2; }
        break;
    case '&':
        if (n == '&') { code = OpAnd; width = 2; }
        break;
    case '|':
        if (n == '|') { code = OpOr; width = 2; }
        break;
    case '<':
        if (n == '=') { code = OpLe; width = 2; } else code = OpLt;
        break;
    case '>':
        if (n == '=') { code = OpGe; width = 2; } else code = OpGt;
        break;
    case '=':
        if (n == '=') { code = OpEq; width = 2; }
        break;
    default:
        break;
    }
    // Operators carry their code in text[0] as well, not their characters: "<=" gives 2 in both
    // places, with len 1. A lone '!', '&', '|' or '=' has no code and falls through to the
    // delimiters.
    if (code) {
        t.code = code;
        t.text[0] = static_cast<char>(code);
        t.text[1] = '\0';
        t.len = 1;
        pos_ = p + static_cast<size_t>(width);
        return;
    }
    const uint8_t k = cls(c);
    if (k & CDelim) {
        t.text[0] = c;
        t.text[1] = '\0';
        t.len = 1;
        pos_ = p + 1;
        return;
    }
    if (c == '"') {
        size_t q = p + 1;
        // A string cannot span lines: a carriage return stops the search, and the error is placed
        // at the opening quote.
        while (s[q] != '\0' && s[q] != '"' && s[q] != '\r')
            ++q;
        if (s[q] != '"') {
            report(ErrSyntax, p);
            pos_ = q;
            finish();
            return;
        }
        const size_t len = q - p - 1;
        // Checked before copying: 79 characters and the NUL fill the 80 bytes of text exactly.
        if (len > static_cast<size_t>(kTokenMax)) {
            report(ErrTokenTooLong, p);
            pos_ = q + 1;
            finish();
            return;
        }
        std::memcpy(t.text, s + p + 1, len);
        t.text[len] = '\0';
        t.len = static_cast<uint8_t>(len);
        t.kind = TokenKind::String;
        pos_ = q + 1;
        return;
    }
    if (k & (CDigit | CAlpha)) {
        size_t q = p + 1;
        while (!(cls(s[q]) & CNameEnd))
            ++q;
        const size_t len = q - p;
        if (len > static_cast<size_t>(kTokenMax)) {
            report(ErrTokenTooLong, p);
            pos_ = q;
            finish();
            return;
        }
        t.len = static_cast<uint8_t>(len);
        if (k & CDigit) {
            std::memcpy(t.text, s + p, len);
            t.text[len] = '\0';
            uint32_t v = 0;
            // Stops at the first non-digit, so "12ab" is one token with the value 12. The unsigned
            // sum wraps at 32 bits: 4294967297 gives 1.
            for (size_t i = 0; i < len && (cls(t.text[i]) & CDigit); ++i)
                v = v * 10u + static_cast<uint32_t>(t.text[i] - '0');
            t.number = static_cast<int32_t>(v);
            t.kind = TokenKind::Number;
        } else {
            for (size_t i = 0; i < len; ++i) {
                char ch = s[p + i];
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
                t.text[i] = ch;
            }
            t.text[len] = '\0';
            t.kind = TokenKind::Identifier;
            t.key = nameKey(t.view());
            // The shortest keywords have two letters and the longest, "return", has six; other
            // lengths skip the search.
            if (len >= 2 && len <= 6) {
                static const auto& kw = keywords();
                for (const auto& e : kw) {
                    if (e.key == t.key) {
                        t.kind = TokenKind::Keyword;
                        t.code = e.kw;
                        // With key 0 a keyword cannot match a variable or function name.
                        t.key = 0;
                        break;
                    }
                }
            }
        }
        pos_ = q;
        return;
    }
    // A character that begins no token ("#", ".", a line feed, ...).
    report(ErrUnknownCharacter, p);
    pos_ = p + 1;
    finish();
}

} // namespace arvel::logic
