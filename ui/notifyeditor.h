// The notification editor shared by inputs, outputs, system events and sensors:
// recipient grid, text grid, push box and push class (NotifyToGrids / GridsToNotify).
#pragma once

#include "rules/pagerules.h"

#include <QGroupBox>

class QComboBox;
class QTableWidget;

namespace arvel {

class FormGrid;

class NotifyEditor : public QGroupBox {
    Q_OBJECT
public:
    // `prefix` and `suffix` give the controls their names: prefix_sendgrid_suffix,
    // prefix_sendtext_suffix, prefix_suffix_en_push, prefix_suffix_type_push.
    NotifyEditor(const QString& prefix, const QString& suffix, QWidget* parent = nullptr);

    void NotifyToGrids(const NotifyStruct& n);
    void GridsToNotify(NotifyStruct& n);

    void setValues(const NotifyValues& v);
    NotifyValues values();

    // Column headings "1"–"8" (Arvel) or "a"–"h" (Plexa).
    void setBoard(int boardType);
    // The text row, as the input renaming writes it.
    void setMessageText(const QString& text);
    QString messageText() const;

    QTableWidget* recipientGrid() const { return recipients_; }
    FormGrid* textGrid() const { return texts_; }
    QGroupBox* pushBox() const { return push_; }
    QComboBox* pushClassList() const { return pushClass_; }

    void closeCellEditor();

private:
    QTableWidget* recipients_;
    FormGrid* texts_;
    QGroupBox* push_;
    QComboBox* pushClass_;
};

} // namespace arvel
