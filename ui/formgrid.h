// Grids with editors chosen per cell, and the grid used as a form: one setting per
// row, its caption in the row heading and its value in the single column.
#pragma once

#include "fieldlimit.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace arvel {

// How one cell is edited.
struct CellSpec {
    enum Kind { ReadOnly, Text, List, Spin, Check, Radio, Time };
    Kind kind = Text;
    FieldLimit limit{32767, FieldEncoding::Utf8};   // text cells: the record field the text goes to
    QString mask;                                   // Qt input mask, empty for none
    QStringList items;                              // translation keys of list or radio choices
    bool literal = false;                           // items are shown as they are, not as keys
    bool editable = false;                          // list cells that also take a typed text
    int min = 0, max = 0, step = 1;                 // spin range
    std::function<QString(const QString&)> filter;  // applied to every typed change
    std::function<QString(const QString&)> onLeave; // applied when the editor closes

    // A text cell that feeds a record field: typing and pasting stay within the
    // field's bytes in its encoding (see fieldlimit.h). A plain number means a
    // Windows-1250 field of that many bytes, the encoding of most texts.
    static CellSpec text(FieldLimit limit, QString mask = {});
    static CellSpec text(int ansiBytes, QString mask = {});
    static CellSpec list(QStringList keys);
    // A list of words shown as they are (product data); `editable` also takes
    // what is typed, which then has no index (-1).
    static CellSpec words(QStringList words, bool editable = false);
    QString itemText(int i) const;
    static CellSpec spin(int min, int max, int step = 1);
    static CellSpec check();
    // A time of day "HH:mm:ss": the editor cannot hold an incomplete or impossible time.
    static CellSpec time();
    static CellSpec radio(QStringList keys);
    static CellSpec readOnly();
};

// Opens the editor a cell's spec names. List cells keep the chosen index in
// Qt::UserRole (-1 when the value is no entry of the list) and show its text.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using SpecFn = std::function<CellSpec(int row, int column)>;
    GridDelegate(SpecFn spec, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // Commits and closes the editor that is open, if any.
    void closeOpenEditor();
    QWidget* openEditor() const { return editor_; }

signals:
    // Every key typed in a text cell (the cell's data is already updated).
    void typed(int row, int column, const QString& text);

private:
    SpecFn spec_;
    mutable QWidget* editor_ = nullptr;
    mutable QModelIndex editorIndex_;
};

// Item helpers for any grid.
void setCellText(QTableWidget* t, int row, int column, const QString& text);
QString cellText(const QTableWidget* t, int row, int column);
void setCellChecked(QTableWidget* t, int row, int column, bool on);
bool cellChecked(const QTableWidget* t, int row, int column);
// A grid whose cells take their editors from `spec`.
GridDelegate* installEditors(QTableWidget* t, GridDelegate::SpecFn spec);

// The grid used as a form.
class FormGrid : public QTableWidget {
    Q_OBJECT
public:
    FormGrid(const QString& name, int rows, QWidget* parent = nullptr);

    void setSpec(int row, const CellSpec& spec);
    const CellSpec& spec(int row) const { return specs_.at(static_cast<size_t>(row)); }
    // Text shown for a list index outside the list ("????" unless set otherwise).
    void setOutOfRangeText(int row, const QString& text);

    QString text(int row) const;
    void setText(int row, const QString& text);
    int number(int row) const;
    void setNumber(int row, long long value);
    bool checked(int row) const;
    void setChecked(int row, bool on);
    // List and radio rows: the chosen index, -1 when the cell holds no entry.
    int index(int row) const;
    void setIndex(int row, int index);

    void closeCellEditor();
    GridDelegate* delegate() const { return delegate_; }

signals:
    // The value of a row changed by the user (every key in text rows).
    void edited(int row);

protected:
    void changeEvent(QEvent* e) override;

private:
    void refreshChoiceTexts();
    void buildRadio(int row);

    std::vector<CellSpec> specs_;
    std::vector<QString> outOfRange_;
    GridDelegate* delegate_ = nullptr;
    bool updating_ = false;
};

} // namespace arvel
