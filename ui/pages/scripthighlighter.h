// Colours the logic script language in the script view: keywords, built-in
// calls, numbers, strings and /* */ comments. Names ignore case, as the
// scanner does.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace arvel {

class ScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum class Kind { Plain, Keyword, Builtin, Number, String, Comment };

    explicit ScriptHighlighter(QTextDocument* document);

    // The kind a word is coloured as (for tests and the legend).
    static Kind wordKind(const QString& word);
    const QTextCharFormat& format(Kind k) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat keyword_, builtin_, number_, string_, comment_, plain_;
    QRegularExpression word_;
};

} // namespace arvel
