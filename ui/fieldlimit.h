// What the user types into a text that goes into a record field stays within the
// field's real limit: bytes of the stored encoding, not characters, and only
// characters that encoding can hold. One rule for every editor of the program
// (plain edits, the grid used as a form, the notification editor, the Plexa grid),
// built on the configuration core's single "cut to N bytes" rule.
//
// As the user types: a character the encoding cannot hold (an emoji in a
// Windows-1250 field) is refused, a key in a full field changes nothing, and a
// paste that is too long is cut to what fits, so that the field shows exactly
// what will be stored and come back from the module.
#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace arvel {

enum class FieldEncoding {
    Utf8,  // names of inputs, outputs, Plexa users, screen tiles, notes
    Ansi,  // every other text: Windows-1250
};

struct FieldLimit {
    int bytes = 0;   // bytes the field keeps (without its terminating NUL)
    FieldEncoding encoding = FieldEncoding::Ansi;
};

// Bytes `text` takes in the field's encoding.
int fieldByteLength(const QString& text, FieldEncoding encoding);
// True when every character of `text` survives the field's encoding unchanged.
bool fieldCanHold(const QString& text, FieldEncoding encoding);
// The text exactly as the field will store it and show it back: characters the
// encoding cannot hold dropped, then cut to the limit between whole characters.
QString fitToField(const QString& text, FieldLimit limit);

class FieldValidator : public QValidator {
public:
    FieldValidator(FieldLimit limit, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    FieldLimit limit() const { return limit_; }

private:
    FieldLimit limit_;
};

// Puts the field rule on a line edit (replacing its validator and character limit).
// `filter`, when given, rewrites every typed change (phone numbers, codes) before it shows.
void limitEdit(QLineEdit* edit, FieldLimit limit, std::function<QString(const QString&)> filter = {});
// The same rule for a multi-line text (the notes): a change past the limit is cut back.
void limitText(QPlainTextEdit* edit, FieldLimit limit);

// Telephone numbers as typed anywhere: digits, a '+' in front, at most 16.
QString phoneFilter(const QString& typed);

} // namespace arvel
