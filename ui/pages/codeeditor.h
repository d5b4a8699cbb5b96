// The script view: a plain-text editor with line numbers in a margin, the
// script language's colours, and a marked line (where a run stopped with an
// error).
#pragma once

#include <QPlainTextEdit>

namespace arvel {

class ScriptHighlighter;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    int lineNumberAreaWidth() const;
    // Marks a 1-based line (and moves the cursor there); 0 clears the mark.
    void markLine(int line);
    int markedLine() const { return marked_; }
    ScriptHighlighter* highlighter() const { return highlighter_; }

    // The editor's lines, and setting them (clears the mark).
    QStringList lines() const;
    void setLines(const QStringList& lines);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class LineNumberArea;
    void paintLineNumbers(QPaintEvent* e);
    void updateMargin();
    void updateArea(const QRect& rect, int dy);
    void applyMark();

    QWidget* numbers_ = nullptr;
    ScriptHighlighter* highlighter_ = nullptr;
    int marked_ = 0;
};

} // namespace arvel
