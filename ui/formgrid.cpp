/*
 * Turns table cells into form fields. A CellSpec describes one cell, GridDelegate builds the
 * matching editor and moves values between it and the model, and FormGrid is a one-column table
 * with a spec for each row. A choice lives in two places on the item: its index under Qt::UserRole
 * and its shown text, which have to be written together. FormGrid raises updating_ around its own
 * writes, so that edited() reports what the user did and not what the program loaded. Typed text
 * takes a separate path, from the delegate's typed signal to edited().
 */
#include "formgrid.h"

#include "translate.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>

namespace arvel {

CellSpec CellSpec::text(int ansiBytes, QString mask)
{
    return text(FieldLimit{ansiBytes, FieldEncoding::Ansi}, std::move(mask));
}

// A mask takes the place of the byte rule: createEditor calls limitEdit only when the mask is
// empty.
CellSpec CellSpec::text(FieldLimit limit, QString mask)
{
    CellSpec s;
    s.kind = Text;
    s.limit = limit;
    s.mask = std::move(mask);
    return s;
}

CellSpec CellSpec::list(QStringList keys)
{
    CellSpec s;
    s.kind = List;
    s.items = std::move(keys);
    return s;
}

// The kind stays List, so the delegate and the grid handle both alike; literal only stops the
// items from being looked up as translation keys.
CellSpec CellSpec::words(QStringList words, bool editable)
{
    CellSpec s = list(std::move(words));
    s.literal = true;
    s.editable = editable;
    return s;
}

QString CellSpec::itemText(int i) const
{
    // value() gives an empty string for an index outside the list instead of failing.
    return literal ? items.value(i) : T(items.value(i));
}

CellSpec CellSpec::spin(int min, int max, int step)
{
    CellSpec s;
    s.kind = Spin;
    s.min = min;
    s.max = max;
    s.step = step;
    return s;
}

CellSpec CellSpec::time()
{
    CellSpec s;
    s.kind = Time;
    return s;
}

// The delegate makes no editor for this kind; the item's own check box takes the click.
CellSpec CellSpec::check()
{
    CellSpec s;
    s.kind = Check;
    return s;
}

// The delegate makes no editor here either: FormGrid puts a row of buttons in the cell, one for
// each key.
CellSpec CellSpec::radio(QStringList keys)
{
    CellSpec s;
    s.kind = Radio;
    s.items = std::move(keys);
    return s;
}

CellSpec CellSpec::readOnly()
{
    CellSpec s;
    s.kind = ReadOnly;
    return s;
}

// ---- GridDelegate ----------------------------------------------------------

namespace {
// A double click in a time editor selects the whole time, not one of its parts.
class SelectAllOnDoubleClick : public QObject {
public:
    explicit SelectAllOnDoubleClick(QAbstractSpinBox* box) : QObject(box), box_(box) {}

protected:
    // Returning true swallows the double click; otherwise the line edit would handle it next and
    // replace the selection made here.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonDblClick)
            return false;
        box_->selectAll();
        return true;
    }

private:
    QAbstractSpinBox* box_;
};

// A time editor in which typing over the whole selected time starts a new time at the hours
// ("0730" gives 07:30:00): the plain editor would take the first digit for the whole text
// and refuse it, so typing over a selected cell did nothing.
class WholeTimeEdit : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // An empty line also has equal selected and total lengths (0 and 0), so hasSelectedText is
        // needed to tell a full selection from no text.
        const QLineEdit* line = lineEdit();
        if (line && !e->text().isEmpty() && e->text().front().isDigit() &&
            line->selectedText().size() == line->text().size() && line->hasSelectedText()) {
            // Clearing the time first drops the old minutes and seconds: typing 07 over 12:34:56
            // gives 07:00:00, not 07:34:56. The base class then takes the digit as the first one
            // of the hours.
            setTime(QTime(0, 0));
            setSelectedSection(QDateTimeEdit::HourSection);
        }
        QTimeEdit::keyPressEvent(e);
    }
};
} // namespace

GridDelegate::GridDelegate(SpecFn spec, QObject* parent) : QStyledItemDelegate(parent), spec_(std::move(spec)) {}

// The spec is asked for at each opening, so a changed spec applies from the next editor on. Kinds
// without an editor return null and leave editor_ untouched.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const CellSpec s = spec_(index.row(), index.column());
    QWidget* ed = nullptr;
    switch (s.kind) {
    case CellSpec::Text: {
        auto* e = new QLineEdit(parent);
        if (s.mask.isEmpty()) {
            limitEdit(e, s.limit);
        } else {
            e->setInputMask(s.mask);
            e->setMaxLength(s.limit.bytes);
        }
        const int row = index.row(), col = index.column();
        // Qt declares this method const, but emitting the delegate's signals needs a non-const
        // object.
        auto* self = const_cast<GridDelegate*>(this);
        // The order matters: the filter corrects the text, commitData writes it to the model, and
        // only then does typed go out, so a listener already finds the new text in the cell.
        // textEdited does not fire on setText, so the filter's own correction does not come back
        // here.
        connect(e, &QLineEdit::textEdited, self, [self, e, s, row, col](const QString& typed) {
            if (s.filter) {
                const QString f = s.filter(typed);
                if (f != typed) {
                    const int pos = e->cursorPosition();
                    e->setText(f);
                    e->setCursorPosition(std::min(pos, static_cast<int>(f.size())));
                }
            }
            emit self->commitData(e);
            emit self->typed(row, col, e->text());
        });
        ed = e;
        break;
    }
    case CellSpec::List: {
        auto* c = new QComboBox(parent);
        c->addItems(s.literal ? s.items : Ts(s.items));
        c->setMaxVisibleItems(20);
        if (s.editable) {
            c->setEditable(true);
            // Typed text is not added to the list, so combo indexes keep matching the positions in
            // items.
            c->setInsertPolicy(QComboBox::NoInsert);
            // 32767 is the default maximum length of a QLineEdit, so only a smaller limit has to
            // be set.
            if (s.limit.bytes < 32767)
                c->lineEdit()->setMaxLength(s.limit.bytes);
            if (s.filter) {
                QLineEdit* e = c->lineEdit();
                // Unlike in a text cell, keys typed here are filtered but not committed one by
                // one.
                connect(e, &QLineEdit::textEdited, e, [e, f = s.filter](const QString& typed) {
                    const QString t = f(typed);
                    if (t != typed) {
                        const int pos = e->cursorPosition();
                        e->setText(t);
                        e->setCursorPosition(std::min(pos, static_cast<int>(t.size())));
                    }
                });
            }
        }
        auto* self = const_cast<GridDelegate*>(this);
        // Commits a picked entry at once instead of when the editor closes. activated comes only
        // from the user, so setEditorData selecting an entry does not trigger it.
        connect(c, &QComboBox::activated, self, [self, c] { emit self->commitData(c); });
        ed = c;
        break;
    }
    case CellSpec::Time: {
        auto* te = new WholeTimeEdit(parent);
        te->setDisplayFormat("HH:mm:ss");
        te->setWrapping(true);
        // Typing replaces the whole time: a double click or opening the cell selects it all.
        QTimer::singleShot(0, te, [te] { te->selectAll(); });
        // Mouse events go to the line edit inside the time editor, so the filter has to sit there
        // and not on the editor itself.
        if (auto* line = te->findChild<QLineEdit*>())
            line->installEventFilter(new SelectAllOnDoubleClick(te));
        ed = te;
        break;
    }
    case CellSpec::Spin: {
        auto* sp = new QSpinBox(parent);
        sp->setRange(s.min, s.max);
        sp->setSingleStep(s.step);
        ed = sp;
        break;
    }
    default:
        return nullptr;
    }
    // Remembered so that closeOpenEditor can reach the open editor and destroyEditor can recognise
    // it.
    editor_ = ed;
    editorIndex_ = index;
    return ed;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        const QString t = index.data(Qt::EditRole).toString();
        // Each key is committed, and the view then refreshes the open editor from the model.
        // Setting an equal text again would throw the cursor to the end while the user types.
        if (e->text() != t)
            e->setText(t);
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        const QVariant v = index.data(Qt::UserRole);
        // A stored index of 0 or more wins; otherwise the text is looked up. With items A and B, a
        // stored -1 and the text "B" select entry 1. If neither helps, the index is -1 and an
        // editable combo shows the text as it is.
        const int i = v.isValid() && v.toInt() >= 0 ? v.toInt() : c->findText(index.data().toString());
        c->setCurrentIndex(i);
        if (c->isEditable() && i < 0)
            c->setEditText(index.data().toString());
    } else if (auto* sp = qobject_cast<QSpinBox*>(editor)) {
        // Text that is not a number counts as 0, and setValue then moves it into the range: with a
        // minimum of 5 the editor shows 5.
        sp->setValue(index.data(Qt::EditRole).toString().toInt());
    } else if (auto* te = qobject_cast<QTimeEdit*>(editor)) {
        const QTime t = QTime::fromString(index.data(Qt::EditRole).toString(), "HH:mm:ss");
        te->setTime(t.isValid() ? t : QTime(0, 0));
    }
}


void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, e->text(), Qt::EditRole);
    } else if (auto* c = qobject_cast<QComboBox*>(editor); c && c->isEditable()) {
        // A typed text that names a list entry counts as that entry.
        const QString t = c->currentText();
        // No match stores -1, which marks the text as free. The text was read before this write
        // because the view refreshes the editor after each setData and could put the old text
        // back.
        model->setData(index, c->findText(t, Qt::MatchExactly), Qt::UserRole);
        model->setData(index, t, Qt::EditRole);
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected the cell is left alone, so a text that stands for an out-of-range
        // value survives opening and closing the list.
        if (c->currentIndex() >= 0) {
            // The index must go first. The view refreshes the open combo after each write, and
            // setEditorData follows the stored index: with the text written first, the combo would
            // jump back to the old entry and that one would be stored.
            model->setData(index, c->currentIndex(), Qt::UserRole);
            model->setData(index, c->currentText(), Qt::EditRole);
        }
    } else if (auto* sp = qobject_cast<QSpinBox*>(editor)) {
        // Takes in digits typed but not yet interpreted; value() could otherwise still be the
        // previous one.
        sp->interpretText();
        model->setData(index, QString::number(sp->value()), Qt::EditRole);
    } else if (auto* te = qobject_cast<QTimeEdit*>(editor)) {
        te->interpretText();
        model->setData(index, te->time().toString("HH:mm:ss"), Qt::EditRole);
    }
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Only the remembered editor counts; destroying an earlier one must not clear the record of
    // its successor. onLeave works on the text in the model, not in the editor, and its result is
    // written back only when it differs.
    if (editor == editor_) {
        const CellSpec s = spec_(index.row(), index.column());
        if (s.onLeave) {
            const QString t = index.data(Qt::EditRole).toString();
            const QString left = s.onLeave(t);
            if (left != t)
                const_cast<QAbstractItemModel*>(index.model())->setData(index, left, Qt::EditRole);
        }
        editor_ = nullptr;
        editorIndex_ = QModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::closeOpenEditor()
{
    // The commit must come before the close, which destroys the editor along with any text not yet
    // stored. The local pointer is needed because destroyEditor resets editor_. With no editor
    // open nothing happens.
    if (QWidget* e = editor_) {
        emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// ---- item helpers -----------------------------------------------------------

namespace {
// Creates the item on first use, and the table takes ownership. The setters go through here, while
// cellText and cellChecked read a cell without an item as empty or unchecked.
QTableWidgetItem* itemAt(QTableWidget* t, int row, int column)
{
    QTableWidgetItem* it = t->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        t->setItem(row, column, it);
    }
    return it;
}
} // namespace

void setCellText(QTableWidget* t, int row, int column, const QString& text)
{
    itemAt(t, row, column)->setText(text);
}

QString cellText(const QTableWidget* t, int row, int column)
{
    const QTableWidgetItem* it = t->item(row, column);
    return it ? it->text() : QString();
}

void setCellChecked(QTableWidget* t, int row, int column, bool on)
{
    QTableWidgetItem* it = itemAt(t, row, column);
    // ItemIsEditable is left out, so a click toggles the box and does not ask for an editor.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool cellChecked(const QTableWidget* t, int row, int column)
{
    const QTableWidgetItem* it = t->item(row, column);
    return it && it->checkState() == Qt::Checked;
}

GridDelegate* installEditors(QTableWidget* t, GridDelegate::SpecFn spec)
{
    // The table is the parent because setItemDelegate does not take ownership.
    auto* d = new GridDelegate(std::move(spec), t);
    t->setItemDelegate(d);
    t->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return d;
}

// ---- FormGrid ----------------------------------------------------------------

FormGrid::FormGrid(const QString& name, int rows, QWidget* parent) : QTableWidget(rows, 1, parent)
{
    setObjectName(name);
    // specs_ and outOfRange_ are indexed by row, and the loop below gives each row an item. The
    // other methods rely on this and use item(row, 0) without a null check, so rows must not be
    // added or removed later.
    specs_.resize(static_cast<size_t>(rows));
    outOfRange_.assign(static_cast<size_t>(rows), QStringLiteral("????"));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    for (int r = 0; r < rows; ++r) {
        setVerticalHeaderItem(r, new QTableWidgetItem);
        setItem(r, 0, new QTableWidgetItem);
    }
    // specs_ is read when a cell opens, not now, so rows can get their specs after construction.
    delegate_ = installEditors(this, [this](int row, int) {
        return row >= 0 && row < rowCount() ? specs_[static_cast<size_t>(row)] : CellSpec::readOnly();
    });
    connect(delegate_, &GridDelegate::typed, this, [this](int row, int, const QString&) { emit edited(row); });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (updating_)
            return;
        // Text rows are left out because typed already reports each key, and radio rows because
        // buildRadio emits for itself. Picking a list entry changes both index and text, so edited
        // can come twice for one choice.
        const auto& s = specs_[static_cast<size_t>(it->row())];
        if (s.kind == CellSpec::Check || s.kind == CellSpec::List || s.kind == CellSpec::Spin || s.kind == CellSpec::Time)
            emit edited(it->row());
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FormGrid::setSpec(int row, const CellSpec& spec)
{
    // Stored first because buildRadio and setIndex read the spec from here; at() throws for a row
    // outside the grid.
    specs_.at(static_cast<size_t>(row)) = spec;
    QTableWidgetItem* it = item(row, 0);
    updating_ = true;
    if (spec.kind == CellSpec::Check) {
        setCellChecked(this, row, 0, it->checkState() == Qt::Checked);
    } else {
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                     (spec.kind == CellSpec::ReadOnly || spec.kind == CellSpec::Radio ? Qt::NoItemFlags
                                                                                       : Qt::ItemIsEditable));
        // Any check state, even unchecked, makes the view draw a box, so the role is removed
        // altogether.
        it->setData(Qt::CheckStateRole, QVariant());
    }
    updating_ = false;
    if (spec.kind == CellSpec::Radio)
        buildRadio(row);
    else if (cellWidget(row, 0))
        removeCellWidget(row, 0);
}

void FormGrid::setOutOfRangeText(int row, const QString& text)
{
    outOfRange_.at(static_cast<size_t>(row)) = text;
}

void FormGrid::buildRadio(int row)
{
    auto* box = new QWidget;
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(4, 0, 4, 0);
    auto* group = new QButtonGroup(box);
    const auto& keys = specs_[static_cast<size_t>(row)].items;
    for (int i = 0; i < keys.size(); ++i) {
        auto* b = new QRadioButton(T(keys[i]), box);
        b->setProperty("trKey", keys[i]);
        // The button's id is its position in items, so idClicked delivers the index to store.
        group->addButton(b, i);
        lay->addWidget(b);
    }
    lay->addStretch();
    // idClicked answers only to clicks, so checking a button from setIndex does not emit edited.
    connect(group, &QButtonGroup::idClicked, this, [this, row](int id) {
        updating_ = true;
        item(row, 0)->setData(Qt::UserRole, id);
        updating_ = false;
        emit edited(row);
    });
    setCellWidget(row, 0, box);
    // The new buttons start unchecked; this carries the stored choice over to them, if it still
    // fits the new items.
    setIndex(row, index(row));
}

QString FormGrid::text(int row) const
{
    return item(row, 0)->text();
}

void FormGrid::setText(int row, const QString& text)
{
    // Only the text changes here and a stored index stays, so choices go through setIndex.
    // updating_ is a plain flag, not a counter: a setter called while another holds it would
    // release it early.
    updating_ = true;
    item(row, 0)->setText(text);
    updating_ = false;
}

int FormGrid::number(int row) const
{
    // Text that is not a number, or lies outside the int range, reads as 0.
    return text(row).toInt();
}

void FormGrid::setNumber(int row, long long value)
{
    setText(row, QString::number(value));
}

bool FormGrid::checked(int row) const
{
    return item(row, 0)->checkState() == Qt::Checked;
}

void FormGrid::setChecked(int row, bool on)
{
    updating_ = true;
    item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

int FormGrid::index(int row) const
{
    const QVariant v = item(row, 0)->data(Qt::UserRole);
    if (!v.isValid())
        return -1;
    const int i = v.toInt();
    // Checked against the current items: a stored 4 reads as -1 once the list has only 3 entries.
    return i >= 0 && i < specs_[static_cast<size_t>(row)].items.size() ? i : -1;
}

void FormGrid::setIndex(int row, int index)
{
    const auto& s = specs_[static_cast<size_t>(row)];
    const bool valid = index >= 0 && index < s.items.size();
    updating_ = true;
    QTableWidgetItem* it = item(row, 0);
    it->setData(Qt::UserRole, valid ? index : -1);
    if (s.kind == CellSpec::Radio) {
        // The buttons show the choice, so the item beneath them carries no text.
        it->setText(QString());
        if (auto* box = cellWidget(row, 0)) {
            const auto buttons = box->findChildren<QRadioButton*>();
            for (int i = 0; i < buttons.size(); ++i)
                buttons[i]->setChecked(i == index);
        }
    } else {
        it->setText(valid ? s.itemText(index) : outOfRange_[static_cast<size_t>(row)]);
    }
    updating_ = false;
}

void FormGrid::closeCellEditor()
{
    // Lets a caller take in a value still being edited before it reads the rows.
    delegate_->closeOpenEditor();
}

void FormGrid::refreshChoiceTexts()
{
    for (int r = 0; r < rowCount(); ++r) {
        const auto& s = specs_[static_cast<size_t>(r)];
        // Storing the same index again fetches its text anew, without emitting edited. Rows at -1
        // are passed over, so out-of-range marks and freely typed texts stay.
        if (s.kind == CellSpec::List && index(r) >= 0)
            setIndex(r, index(r));
        if (s.kind == CellSpec::Radio)
            if (auto* box = cellWidget(r, 0)) {
                // Only the captions change; the buttons stay in place and keep their checked
                // state.
                const auto buttons = box->findChildren<QRadioButton*>();
                for (int i = 0; i < buttons.size() && i < s.items.size(); ++i)
                    buttons[i]->setText(T(s.items[i]));
            }
    }
}

void FormGrid::changeEvent(QEvent* e)
{
    // Qt sends this event to widgets when a translator is installed or removed.
    if (e->type() == QEvent::LanguageChange)
        refreshChoiceTexts();
    QTableWidget::changeEvent(e);
}

} // namespace arvel
