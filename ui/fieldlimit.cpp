#include "fieldlimit.h"

#include "model/recordtext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

namespace arvel {

namespace {
std::string encoded(const QString& text, FieldEncoding encoding)
{
    const std::string utf8 = text.toStdString();
    return encoding == FieldEncoding::Utf8 ? utf8 : utf8ToAnsi(utf8);
}
} // namespace

int fieldByteLength(const QString& text, FieldEncoding encoding)
{
    return static_cast<int>(encoded(text, encoding).size());
}

bool fieldCanHold(const QString& text, FieldEncoding encoding)
{
    const std::string utf8 = text.toStdString();
    if (utf8.find('\0') != std::string::npos)
        return false;
    if (encoding == FieldEncoding::Utf8)
        return true;
    return ansiToUtf8(utf8ToAnsi(utf8)) == utf8;
}

namespace {
// The characters of `text` the encoding holds (whole code points, so surrogate pairs stay together).
QString holdable(const QString& text, FieldEncoding encoding)
{
    QString kept;
    for (int i = 0; i < text.size();) {
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (fieldCanHold(ch, encoding))
            kept += ch;
        i += len;
    }
    return kept;
}
} // namespace

QString fitToField(const QString& text, FieldLimit limit)
{
    const QString kept = holdable(text, limit.encoding);
    const size_t max = static_cast<size_t>(limit.bytes < 0 ? 0 : limit.bytes);
    if (limit.encoding == FieldEncoding::Utf8)
        return QString::fromStdString(utf8Cut(kept.toStdString(), max));
    // Windows-1250 holds one byte per character.
    return kept.left(static_cast<int>(max));
}

FieldValidator::FieldValidator(FieldLimit limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State FieldValidator::validate(QString& input, int& pos) const
{
    if (fieldCanHold(input, limit_.encoding) && fieldByteLength(input, limit_.encoding) <= limit_.bytes)
        return Acceptable;
    // What was just typed or pasted sits before the cursor: characters the encoding
    // cannot hold are refused, and a text too long is cut there, so a paste keeps its
    // beginning and a key pressed in a full field changes nothing.
    pos = std::clamp(pos, 0, static_cast<int>(input.size()));
    const QString after = input.mid(pos);
    QString kept = holdable(input.left(pos), limit_.encoding);
    const int room = limit_.bytes - fieldByteLength(fitToField(after, limit_), limit_.encoding);
    while (!kept.isEmpty() && fieldByteLength(kept, limit_.encoding) > room)
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    input = kept + fitToField(after, limit_);
    pos = static_cast<int>(kept.size());
    return Acceptable;
}

void FieldValidator::fixup(QString& input) const
{
    input = fitToField(input, limit_);
}

void limitEdit(QLineEdit* edit, FieldLimit limit, std::function<QString(const QString&)> filter)
{
    if (!edit)
        return;
    // The byte rule is the real limit (one character takes at least one byte).
    edit->setMaxLength(limit.bytes > 0 ? limit.bytes : 1);
    edit->setValidator(new FieldValidator(limit, edit));
    if (filter)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, filter](const QString& typed) {
            const QString f = filter(typed);
            if (f != typed) {
                const int pos = edit->cursorPosition() - static_cast<int>(typed.size() - f.size());
                edit->setText(f);
                edit->setCursorPosition(std::clamp(pos, 0, static_cast<int>(f.size())));
            }
        });
}

void limitText(QPlainTextEdit* edit, FieldLimit limit)
{
    if (!edit)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString t = edit->toPlainText();
        if (fieldCanHold(t, limit.encoding) && fieldByteLength(t, limit.encoding) <= limit.bytes)
            return;
        const QString fitted = fitToField(t, limit);
        QSignalBlocker block(edit);
        const int pos = edit->textCursor().position();
        edit->setPlainText(fitted);
        QTextCursor c = edit->textCursor();
        c.setPosition(std::min(pos, static_cast<int>(fitted.size())));
        edit->setTextCursor(c);
    });
}

} // namespace arvel
