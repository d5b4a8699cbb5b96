/*
 * Turns clicks on two columns of ordinary table cells into row insertion and removal. A click
 * reaches plus or minus, which changes the grid, lets the owner's callback fill, clear or follow
 * the row, then renumbers and emits rowsChanged. The callbacks are optional and are looked up at
 * each click, so they may be set after construction.
 */
#include "rowbuttons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>

namespace arvel {

RowButtons::RowButtons(QTableWidget* grid, int numberColumn, int plusColumn, int minusColumn, int maxRows)
    : QObject(grid), grid_(grid), numberColumn_(numberColumn), plusColumn_(plusColumn), minusColumn_(minusColumn),
      maxRows_(maxRows)
{
    auto* d = new ButtonCellDelegate(grid);
    grid->setItemDelegateForColumn(plusColumn, d);
    grid->setItemDelegateForColumn(minusColumn, d);
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == plusColumn_)
            plus(row);
        else if (column == minusColumn_)
            minus(row);
    });
}

void RowButtons::decorateRow(int row)
{
    // Enabled but neither selectable nor editable: the cell still reports clicks, yet its sign
    // cannot be overwritten.
    for (int c : {plusColumn_, minusColumn_}) {
        auto* it = new QTableWidgetItem(c == plusColumn_ ? "+" : "-");
        it->setFlags(Qt::ItemIsEnabled);
        it->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, c, it);
    }
    // An existing number item is kept, since a page may hold its own data on it, as TimersPage
    // does with kHeldRow.
    auto* n = grid_->item(row, numberColumn_);
    if (!n) {
        n = new QTableWidgetItem;
        grid_->setItem(row, numberColumn_, n);
    }
    n->setFlags(Qt::ItemIsEnabled);
}

void RowButtons::renumber()
{
    for (int r = 0; r < grid_->rowCount(); ++r) {
        auto* n = grid_->item(r, numberColumn_);
        if (!n) {
            n = new QTableWidgetItem;
            n->setFlags(Qt::ItemIsEnabled);
            grid_->setItem(r, numberColumn_, n);
        }
        n->setText(QString::number(r + 1));
    }
}

void RowButtons::plus(int row)
{
    if (grid_->rowCount() >= maxRows_ || row < 0 || row >= grid_->rowCount())
        return;
    grid_->insertRow(row + 1);
    decorateRow(row + 1);
    // Runs once the button cells exist but before renumbering, so the new row's number cell is
    // still blank here.
    if (initRow)
        initRow(row + 1, row);
    renumber();
    emit rowsChanged();
}

void RowButtons::minus(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    // The last row is never removed, as without it there would be no "+" left to click.
    if (grid_->rowCount() == 1) {
        if (clearRow)
            clearRow(row);
    } else {
        grid_->removeRow(row);
        // The row is already gone, so the index is its former position, not a row to read.
        if (rowRemoved)
            rowRemoved(row);
    }
    renumber();
    emit rowsChanged();
}

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionButton b;
    b.rect = option.rect.adjusted(1, 1, -1, -1);
    b.text = index.data().toString();
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &b, painter, w);
}

} // namespace arvel
