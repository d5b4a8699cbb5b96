// The progress window of event and log reads: a small borderless window that
// stays on top and holds only a circular gauge; a click closes it.
#pragma once

#include <QWidget>

namespace arvel {

// The circular gauge: a ring filled clockwise from the top, the percentage inside.
class CircProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircProgress(QWidget* parent = nullptr);
    int value() const { return value_; }
    void setValue(int percent);
    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int value_ = 0;
};

class Tprogress : public QWidget {
    Q_OBJECT
public:
    explicit Tprogress(QWidget* mainWindow);
    CircProgress* gauge() const { return circprogress_; }

    // The link's report: shown (at 0, centred on the main window 100 pixels right of
    // its centre), stepped to `percent`, or hidden and set back to 0. A window the user
    // closed with a click stays closed until the next read begins.
    void report(bool visible, int percent);
    bool dismissed() const { return dismissed_; }

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    QWidget* main_;
    CircProgress* circprogress_;
    bool running_ = false;
    bool dismissed_ = false;
};

} // namespace arvel
