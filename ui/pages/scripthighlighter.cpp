/*
 * Colours script text line by line as Qt asks for each text block. highlightBlock scans from left
 * to right, formats a comment, string, character or word in one step and jumps past it, so what
 * stands inside is not examined again. A comment left open is passed to the next line through the
 * block state, the only thing carried between lines.
 */
#include "scripthighlighter.h"

#include <QSet>

namespace arvel {

namespace {

const QSet<QString>& keywords()
{
    // Entries are in lower case, because wordKind lowers the word before looking it up.
    static const QSet<QString> k{"if", "else", "for", "do", "while", "char", "int", "return", "end", "main"};
    return k;
}

// The simulator's built-ins and the calls only the module executes.
const QSet<QString>& builtins()
{
    static const QSet<QString> b{"sms",  "geti", "getai", "gett",   "geto", "seto", "gbenv", "tond",
                                 "tofd", "pons", "mtod",  "blnk",   "tonr", "wait", "geth",  "push",
                                 "arm",  "disarm", "armf", "armn", "print"};
    return b;
}

// Qt reports -1 as the state before the first line, which differs from InComment, so a document
// starts outside a comment.
enum BlockState { Normal = 0, InComment = 1 };

} // namespace

// The pattern takes a whole word or a run of digits, so 12ab gives the number 12 and then the word
// ab.
ScriptHighlighter::ScriptHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), word_(QStringLiteral("[A-Za-z][A-Za-z0-9_]*|[0-9]+"))
{
    keyword_.setForeground(QColor(0x00, 0x00, 0xA0));
    keyword_.setFontWeight(QFont::Bold);
    builtin_.setForeground(QColor(0x80, 0x00, 0x80));
    number_.setForeground(QColor(0xB0, 0x50, 0x00));
    string_.setForeground(QColor(0x00, 0x80, 0x00));
    comment_.setForeground(QColor(0x70, 0x70, 0x70));
    comment_.setFontItalic(true);
}

ScriptHighlighter::Kind ScriptHighlighter::wordKind(const QString& word)
{
    if (word.isEmpty())
        return Kind::Plain;
    if (word[0].isDigit())
        return Kind::Number;
    const QString lower = word.toLower();
    if (keywords().contains(lower))
        return Kind::Keyword;
    if (builtins().contains(lower))
        return Kind::Builtin;
    return Kind::Plain;
}

const QTextCharFormat& ScriptHighlighter::format(Kind k) const
{
    switch (k) {
    case Kind::Keyword: return keyword_;
    case Kind::Builtin: return builtin_;
    case Kind::Number: return number_;
    case Kind::String: return string_;
    case Kind::Comment: return comment_;
    case Kind::Plain: break;
    }
    return plain_;
}

void ScriptHighlighter::highlightBlock(const QString& text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    if (previousBlockState() == InComment) {
        const int close = static_cast<int>(text.indexOf(QLatin1String("*/")));
        if (close < 0) {
            setFormat(0, n, comment_);
            setCurrentBlockState(InComment);
            return;
        }
        setFormat(0, close + 2, comment_);
        i = close + 2;
    }
    setCurrentBlockState(Normal);
    while (i < n) {
        const QChar c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const int close = static_cast<int>(text.indexOf(QLatin1String("*/"), i + 2));
            if (close < 0) {
                setFormat(i, n - i, comment_);
                setCurrentBlockState(InComment);
                return;
            }
            setFormat(i, close + 2 - i, comment_);
            i = close + 2;
        } else if (c == '"') {
            // No escapes, and a string ends at the end of its line.
            int close = static_cast<int>(text.indexOf('"', i + 1));
            // An unclosed string at index 4 in a line of 7 gets close = 6, so 3 characters are
            // coloured and the scan ends.
            if (close < 0)
                close = n - 1;
            setFormat(i, close + 1 - i, string_);
            i = close + 1;
        } else if (c == '\'') {
            // A character such as 'a' takes three places; a quote without a partner two places on
            // takes one.
            const int len = i + 2 < n && text[i + 2] == '\'' ? 3 : 1;
            setFormat(i, len, number_);
            i += len;
        } else if (c.isLetterOrNumber() && c.unicode() < 128) {
            const QRegularExpressionMatch m = word_.match(text, i, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchorAtOffsetMatchOption);
            const int len = m.hasMatch() ? static_cast<int>(m.capturedLength()) : 1;
            const Kind k = m.hasMatch() ? wordKind(m.captured()) : Kind::Plain;
            if (k != Kind::Plain)
                setFormat(i, len, format(k));
            // Plain words are skipped whole too, so the "if" in "notif" is not taken for a
            // keyword.
            i += len;
        } else {
            ++i;
        }
    }
}

} // namespace arvel
