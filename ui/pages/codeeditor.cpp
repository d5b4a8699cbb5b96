/*
 * Draws line numbers beside a plain-text editor and keeps one line marked until the text is edited
 * or replaced. The margin is a child widget that hands its size and paint requests back to the
 * editor, which works out the positions from its own text blocks. The marked line number is the
 * shared state: markLine checks and stores it, applyMark turns it into a background colour, and
 * the margin paints that number in red.
 */
#include "codeeditor.h"

#include "scripthighlighter.h"

#include <algorithm>

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

namespace arvel {

// The drawing needs block geometry that QPlainTextEdit keeps protected, so this widget forwards to
// the editor instead of painting by itself.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_->lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* e) override { editor_->paintLineNumbers(e); }

private:
    CodeEditor* editor_;
};

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    numbers_ = new LineNumberArea(this);
    highlighter_ = new ScriptHighlighter(document());
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateArea);
    // Editing moves on from the failed run: the mark goes.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // Changes made while the editor is read-only, and signals with no characters removed or
        // added, leave the mark in place.
        if (marked_ && (removed || added) && !isReadOnly())
            markLine(0);
    });
    // blockCountChanged reports changes only, so the first margin is set here.
    updateMargin();
}

int CodeEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void CodeEditor::updateMargin()
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::updateArea(const QRect& rect, int dy)
{
    if (dy)
        numbers_->scroll(0, dy);
    else
        numbers_->update(0, rect.y(), numbers_->width(), rect.height());
    // An update of the whole viewport can follow a change that alters the digit width, so the
    // margin is measured again.
    if (rect.contains(viewport()->rect()))
        updateMargin();
}

void CodeEditor::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    // Viewport margins only reserve the space; the child widget has to be placed there by hand.
    numbers_->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void CodeEditor::paintLineNumbers(QPaintEvent* e)
{
    QPainter p(numbers_);
    p.fillRect(e->rect(), palette().color(QPalette::AlternateBase).darker(104));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber() + 1;
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int h = fontMetrics().height();
    while (block.isValid() && top <= e->rect().bottom()) {
        if (block.isVisible() && bottom >= e->rect().top()) {
            p.setPen(number == marked_ ? QColor(0xC0, 0x00, 0x00) : palette().color(QPalette::PlaceholderText));
            p.drawText(0, top, numbers_->width() - 4, h, Qt::AlignRight, QString::number(number));
        }
        // Hidden blocks are not drawn but still count, so the numbers stay true to the document.
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void CodeEditor::markLine(int line)
{
    // A line outside the document clears the mark instead: 12 in a text of 10 lines gives 0.
    marked_ = line > 0 && line <= blockCount() ? line : 0;
    applyMark();
    if (marked_) {
        QTextCursor c(document()->findBlockByNumber(marked_ - 1));
        setTextCursor(c);
        centerCursor();
    }
    numbers_->update();
}

void CodeEditor::applyMark()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (marked_) {
        QTextEdit::ExtraSelection s;
        s.format.setBackground(QColor(0xFF, 0xD0, 0xD0));
        // The cursor selects no text; this property makes the colour fill the whole row.
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        s.cursor = QTextCursor(document()->findBlockByNumber(marked_ - 1));
        marks << s;
    }
    setExtraSelections(marks);
}

QStringList CodeEditor::lines() const
{
    QStringList out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    // An empty document is no lines, not one empty line.
    if (out.size() == 1 && out.front().isEmpty())
        out.clear();
    return out;
}

void CodeEditor::setLines(const QStringList& lines)
{
    // Cleared before the text is replaced, so the contentsChange handler finds no mark to remove.
    marked_ = 0;
    setPlainText(lines.join('\n'));
    applyMark();
}

} // namespace arvel
