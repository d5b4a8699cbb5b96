/*
 * Paints a percentage as a ring and shows it in a small tool window while a read runs. The first
 * visible report of a run zeroes, places and shows the window, later ones move the gauge, and a
 * hiding report resets the state. A click hides the window but leaves the run marked as running,
 * so later reports do not bring it back.
 */
#include "tprogress.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

CircProgress::CircProgress(QWidget* parent) : QWidget(parent)
{
    setObjectName("circprogress");
    setFixedSize(sizeHint());
}

void CircProgress::setValue(int percent)
{
    // A value out of range is pulled in (130 becomes 100), and an unchanged one causes no repaint.
    percent = std::clamp(percent, 0, 100);
    if (percent == value_)
        return;
    value_ = percent;
    update();
}

void CircProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pen = 12;
    // The stroke straddles the outline, 6 pixels on each side, so without this inset the ring
    // would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(QColor(220, 226, 230), pen, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(r);
    // At 25 percent the span is -25 * 360 * 16 / 100 = -1440, a quarter turn clockwise.
    p.setPen(QPen(QColor(0, 170, 60), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise from three o'clock.
    p.drawArc(r, 90 * 16, -value_ * 360 * 16 / 100);
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, QString::number(value_) + "%");
}

Tprogress::Tprogress(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), main_(mainWindow)
{
    setObjectName("Tprogress");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    circprogress_ = new CircProgress(this);
    lay->addWidget(circprogress_);
    setStyleSheet("arvel--Tprogress{background:palette(window);border:1px solid palette(mid);}");
    adjustSize();
}

void Tprogress::report(bool visible, int percent)
{
    if (!visible) {
        running_ = false;
        dismissed_ = false;
        circprogress_->setValue(0);
        hide();
        return;
    }
    if (!running_) {
        running_ = true;
        dismissed_ = false;
        circprogress_->setValue(0);
        if (main_) {
            const QPoint c = main_->mapToGlobal(main_->rect().center());
            move(c.x() + 100 - width() / 2, c.y() - height() / 2);
        }
        show();
    }
    if (!dismissed_)
        circprogress_->setValue(percent);
}

void Tprogress::mousePressEvent(QMouseEvent* e)
{
    dismissed_ = true;
    hide();
    e->accept();
}

} // namespace arvel
