// "+" and "-" buttons in two columns of a grid: "+" inserts a row below, "-"
// deletes the row (or empties the only one); the number column is rewritten
// 1, 2, 3 … after each. Drawn by a delegate, so a list of a thousand rows does
// not carry two thousand button widgets.
#pragma once

#include <QObject>
#include <QStyledItemDelegate>

#include <functional>

class QTableWidget;

namespace arvel {

class RowButtons : public QObject {
    Q_OBJECT
public:
    // `maxRows`: "+" does nothing once the grid holds that many rows.
    RowButtons(QTableWidget* grid, int numberColumn, int plusColumn, int minusColumn, int maxRows);

    // Fills a row inserted by "+" below `fromRow`.
    std::function<void(int newRow, int fromRow)> initRow;
    // Empties the only row instead of deleting it.
    std::function<void(int row)> clearRow;
    // After "-" removed `row` (grids whose rows stand for data kept elsewhere).
    std::function<void(int row)> rowRemoved;

    void plus(int row);
    void minus(int row);
    // Puts the button cells into a row (after the grid was filled by other means).
    void decorateRow(int row);
    void renumber();

signals:
    void rowsChanged();

private:
    QTableWidget* grid_;
    int numberColumn_, plusColumn_, minusColumn_, maxRows_;
};

// Paints a cell as a push button with its text.
class ButtonCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace arvel
