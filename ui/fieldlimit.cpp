#include "fieldlimit.h"

#include "config/texts.h"

#include <QLineEdit>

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

QString fitToField(const QString& text, FieldLimit limit)
{
    // Keep only characters the encoding holds (whole code points, so surrogate pairs stay together).
    QString kept;
    for (int i = 0; i < text.size();) {
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (fieldCanHold(ch, limit.encoding))
            kept += ch;
        i += len;
    }
    const size_t max = static_cast<size_t>(limit.bytes < 0 ? 0 : limit.bytes);
    if (limit.encoding == FieldEncoding::Utf8)
        return QString::fromStdString(utf8Cut(kept.toStdString(), max));
    // Windows-1250 holds one byte per character.
    return kept.left(static_cast<int>(max));
}

FieldValidator::FieldValidator(FieldLimit limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State FieldValidator::validate(QString& input, int&) const
{
    if (!fieldCanHold(input, limit_.encoding))
        return Invalid;
    return fieldByteLength(input, limit_.encoding) <= limit_.bytes ? Acceptable : Invalid;
}

void FieldValidator::fixup(QString& input) const
{
    input = fitToField(input, limit_);
}

void limitEdit(QLineEdit* edit, FieldLimit limit)
{
    if (!edit)
        return;
    // The byte rule is the real limit; the character limit only stops a paste of megabytes.
    edit->setMaxLength(limit.bytes > 0 ? limit.bytes : 1);
    edit->setValidator(new FieldValidator(limit, edit));
}

} // namespace arvel
