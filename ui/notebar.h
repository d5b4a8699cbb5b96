// A note in the layout beside what it concerns: it pushes the content aside instead of
// covering it, and stays until what it says no longer holds. A pale frame with the
// information icon; what it says goes into its row.
#pragma once

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace arvel {

inline QFrame* noteBar(const QString& name, QWidget* parent, QHBoxLayout** row)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setStyleSheet(QString("QFrame#%1{background:#fff6d8;border:1px solid #d4a200;border-radius:4px;}").arg(name));
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(8, 4, 6, 4);
    auto* icon = new QLabel(bar);
    icon->setProperty("trKey", "");
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    lay->addWidget(icon, 0, Qt::AlignTop);
    *row = lay;
    bar->hide();
    return bar;
}

// A note of one text, wrapped to the width it has.
inline QLabel* noteText(QFrame* bar, QHBoxLayout* row)
{
    auto* text = new QLabel(bar);
    text->setProperty("trKey", "");
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    return text;
}

} // namespace arvel
