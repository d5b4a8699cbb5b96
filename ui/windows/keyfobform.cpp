#include "keyfobform.h"

#include "ui/formgrid.h"
#include "ui/rowbuttons.h"
#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/pages/widgetmaker.h"

#include "link/commands.h"
#include "link/komunikacja.h"
#include "tools/keyfob.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arvel {

namespace {

const QColor kPressed(255, 0, 0);
const QColor kReleased(0, 0, 255);
const QColor kBatteryLow(255, 140, 0);
const QColor kBatteryOk(0, 170, 0);

// Controls take their texts from the window's own rows of the translation table.
template <class W>
W* own(W* w, const char* name)
{
    // The same name serves as object name and as the end of the translation key: "copyid" gives
    // "TkeyFobForm.copyid".
    return named(w, name, QString("TkeyFobForm.") + name);
}

QLabel* caption(const char* key, QWidget* parent)
{
    auto* l = new QLabel(parent);
    return own(l, key);
}

// With the default row a "%i" stays in the text, so a row is passed only for texts that name one.
QString fill(QString text, const QString& id, int row = -1)
{
    text.replace("%s", id);
    if (row >= 0)
        text.replace("%i", QString::number(row));
    return text;
}

} // namespace

// ---- lamp ----------------------------------------------------------------------

Lamp::Lamp(QWidget* parent) : QWidget(parent), colour_(kReleased) {}

// Online sets the lamps with each status record; leaving early spares a repaint when nothing
// changed.
void Lamp::setColour(const QColor& c)
{
    if (c == colour_)
        return;
    colour_ = c;
    update();
}

// The size hint depends on the caption, so the layout has to be told before the repaint.
void Lamp::setCaption(const QString& text)
{
    caption_ = text;
    updateGeometry();
    update();
}

// A caption 50 pixels wide asks for 58; one of 20 stays at the minimum of 36. The 30 pixels of
// height hold the circle and the gaps around it, so they must change together with the diameter in
// paintEvent.
QSize Lamp::sizeHint() const
{
    const int w = std::max(36, fontMetrics().horizontalAdvance(caption_) + 8);
    return {w, 30 + fontMetrics().height() + 4};
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = 26;
    // In a lamp 58 wide the circle starts at x = 16. It covers y = 2 to 27 and the caption starts
    // at 29.
    const QRect circle((width() - d) / 2, 2, d, d);
    p.setBrush(colour_);
    p.setPen(QPen(colour_.darker(160), 1.5));
    p.drawEllipse(circle);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, circle.bottom() + 2, width(), height() - circle.bottom() - 2), Qt::AlignHCenter | Qt::AlignTop,
               caption_);
}

// ---- window --------------------------------------------------------------------

TkeyFobForm::TkeyFobForm(Tokno& w) : QWidget(&w, Qt::Tool), w_(w)
{
    setObjectName("TkeyFobForm");
    setProperty("trKey", "");
    auto* outer = new QVBoxLayout(this);

    auto* entry = new QGroupBox(this);
    own(entry, "entrygroup");
    auto* eg = new QGridLayout(entry);
    auto readOnly = [entry](const char* name) {
        auto* e = own(new QLineEdit(entry), name);
        e->setReadOnly(true);
        return e;
    };
    nb_ = readOnly("nb");
    nb_->setMaximumWidth(70);
    name_ = readOnly("name");
    id_ = readOnly("id");
    id_->setMaximumWidth(110);
    auto* prev = own(new QPushButton(entry), "prevrow");
    auto* next = own(new QPushButton(entry), "nextrow");
    prev->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    eg->addWidget(caption("nb_label", entry), 0, 0);
    eg->addWidget(caption("name_label", entry), 0, 1);
    eg->addWidget(caption("id_label", entry), 0, 2);
    eg->addWidget(nb_, 1, 0);
    eg->addWidget(name_, 1, 1);
    eg->addWidget(id_, 1, 2);
    auto* steps = new QHBoxLayout;
    steps->addWidget(prev);
    steps->addWidget(next);
    eg->addLayout(steps, 1, 3);
    eg->setColumnStretch(1, 1);
    outer->addWidget(entry);

    auto* heard = new QGroupBox(this);
    own(heard, "heardgroup");
    auto* hg = new QGridLayout(heard);
    readID_ = own(new QLineEdit(heard), "readID");
    readID_->setReadOnly(true);
    readID_->setMaximumWidth(140);
    QFont big = readID_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    readID_->setFont(big);
    hg->addWidget(caption("readID_label", heard), 0, 0);
    hg->addWidget(readID_, 1, 0);
    auto* lamps = new QHBoxLayout;
    const char* keyNames[4] = {"keyA", "keyB", "keyC", "keyD"};
    for (int i = 0; i < 4; ++i) {
        keys_[i] = own(new Lamp(heard), keyNames[i]);
        lamps->addWidget(keys_[i]);
    }
    lamps->addSpacing(16);
    battery_ = own(new Lamp(heard), "battery");
    battery_->setColour(kBatteryOk);
    lamps->addWidget(battery_);
    lamps->addStretch();
    hg->addLayout(lamps, 0, 1, 2, 1);
    copy_ = own(new QPushButton(heard), "copyid");
    hg->addWidget(copy_, 2, 0, 1, 2, Qt::AlignLeft);
    hg->setColumnStretch(1, 1);
    outer->addWidget(heard);

    learn_ = own(new QCheckBox(this), "learnbox");
    learn_->setProperty("needsModule", true);
    outer->addWidget(learn_);

    outer->addWidget(caption("history_label", this));
    history_ = own(new QPlainTextEdit(this), "history");
    history_->setReadOnly(true);
    // Beyond 1000 lines the oldest are dropped, so a window left open for long doesn't grow
    // without end.
    history_->setMaximumBlockCount(1000);
    outer->addWidget(history_, 1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName("keyfobbar");
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        panel_[i] = new QLabel(bar);
        panel_[i]->setObjectName(QString("keyfobpanel%1").arg(i));
        // The panels' texts depend on the module's state; Online leaves the key of the current one
        // in "shownKey" for retranslate.
        panel_[i]->setProperty("trKey", "");
        bar->addWidget(panel_[i], 1);
    }
    outer->addWidget(bar);

    connect(prev, &QPushButton::clicked, this, [this] { previousRow(); });
    connect(next, &QPushButton::clicked, this, [this] { nextRow(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyReadId(); });
    // clicked, unlike toggled, comes only from the user, so showing the module's own state doesn't
    // send a command back to it.
    connect(learn_, &QCheckBox::clicked, this, [this](bool on) { learningClicked(on); });
    resize(520, 520);
}

TkeyFobForm::List TkeyFobForm::list() const
{
    // The Arvel grid keeps the row numbers in its heading (name in column 0, key fob in 3);
    // the Plexa grid carries them in column 0 (name in 1, key fob in 4).
    if (w_.boardType() == 1)
        return {w_.plexaPhones(), 1, 4, true};
    return {w_.arvelPhones(), 0, 3, false};
}

// The last row the form may show, counted from 1; 0 when the grid is empty, which makes GridToForm
// ignore every row. An Arvel list ends at 8 even if its grid has more rows.
int TkeyFobForm::lastRow(const List& l) const
{
    return l.plexa ? l.grid->rowCount() : std::min(8, l.grid->rowCount());
}

// Entry i belongs to row i + 1, and empty cells are kept so that this holds.
std::vector<std::string> TkeyFobForm::keyCells(const List& l) const
{
    std::vector<std::string> cells;
    for (int r = 0; r < l.grid->rowCount(); ++r)
        cells.push_back(cellText(l.grid, r, l.keyColumn).toStdString());
    return cells;
}

// Shows a row and makes it the grid's current one. Row 3 reads grid row 2; a row outside the list
// changes nothing, so callers may pass a number that has gone stale.
void TkeyFobForm::GridToForm(int row)
{
    const List l = list();
    if (row < 1 || row > lastRow(l))
        return;
    row_ = row;
    nb_->setText(QString::number(row));
    name_->setText(cellText(l.grid, row - 1, l.nameColumn));
    id_->setText(cellText(l.grid, row - 1, l.keyColumn));
    // A row the user is already in stays as it is (a cell of it may be being edited);
    // selecting another one reports it back through the grid's row signal: shown already.
    if (showingRow_ || l.grid->currentRow() == row - 1)
        return;
    // Moving the current cell can call this method again through the grid's signal. The flag lets
    // that inner call refresh the fields but stops it from selecting once more.
    showingRow_ = true;
    l.grid->setCurrentCell(row - 1, l.nameColumn);
    l.grid->selectRow(row - 1);
    showingRow_ = false;
}

void TkeyFobForm::previousRow()
{
    if (row_ != 1)
        GridToForm(row_ - 1);
}

void TkeyFobForm::nextRow()
{
    if (row_ < lastRow(list()))
        GridToForm(row_ + 1);
}

void TkeyFobForm::copyReadId()
{
    const QString text = readID_->text();
    if (text.isEmpty()) {
        // Nothing heard yet: writing the empty text would erase the row's key fob.
        w_.beep(BeepKind::Error);
        return;
    }
    const List l = list();
    // The whole list is searched, the current row included, since one key fob may stand in only
    // one row. A result of 0 means that it is in none.
    if (keyFobRowOf(keyCells(l), text.toStdString()) != 0) {
        w_.ShowPopUp(T("TkeyFobForm.IDS_7"));
        w_.beep(BeepKind::Error);
        return;
    }
    // The list may have lost rows since this one was shown, so the number is tested again before
    // writing.
    if (row_ < 1 || row_ > lastRow(l))
        return;
    id_->setText(text);
    setCellText(l.grid, row_ - 1, l.keyColumn, text);
}

void TkeyFobForm::learningClicked(bool on)
{
    Komunikacja* comm = w_.comm();
    if (!w_.moduleConnected() || !comm) {
        w_.beep(BeepKind::Error);
        return;
    }
    if (!comm->queueCommand(CMD_KEYFOB_LEARN, on ? 1 : 0))
        return;
    if (on)
        w_.ShowPopUp(T("TkeyFobForm.IDS_8"));
    updates_ = 0;
}

void TkeyFobForm::toggleShown()
{
    if (isVisible()) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

void TkeyFobForm::setFresh(bool fresh)
{
    fresh_ = fresh;
    QPalette p = readID_->palette();
    p.setColor(QPalette::Text, fresh ? QColor(Qt::red) : palette().color(QPalette::Text));
    readID_->setPalette(p);
}

void TkeyFobForm::Online(StatusRecord& s)
{
    const KeyFobHeard k = takeKeyFob(s);
    if (k.id != 0) {
        const QString idText = QString::fromStdString(k.idText);
        readID_->setText(idText);
        setFresh(true);
        battery_->setColour(k.batteryLow ? kBatteryLow : kBatteryOk);
        if (!isVisible())
            w_.ShowPopUp(T("keyfob.heard").arg(idText, QString::fromStdString(k.text)));
        history_->appendPlainText(idText);

        const List l = list();
        const int row = keyFobRowOf(keyCells(l), k.idText);
        if (row != 0) {
            if (auto* d = qobject_cast<GridDelegate*>(l.grid->itemDelegate()))
                d->closeOpenEditor();
            l.grid->scrollToItem(l.grid->item(row - 1, l.keyColumn), QAbstractItemView::PositionAtCenter);
            GridToForm(row);
        } else if (learn_->isChecked()) {
            offerNewKeyFob(idText);
        }
    } else {
        setFresh(false);
    }
    for (int b = 0; b < 4; ++b)
        keys_[b]->setColour(k.buttons[static_cast<size_t>(b)] ? kPressed : kReleased);
    panel_[0]->setText(T(k.radioPresent ? "TkeyFobForm.IDS_4" : "TkeyFobForm.IDS_5"));
    panel_[0]->setProperty("shownKey", k.radioPresent ? "TkeyFobForm.IDS_4" : "TkeyFobForm.IDS_5");
    if (++updates_ > 5) {
        // The module's own state wins once the last click has had time to reach it.
        const QSignalBlocker quiet(learn_);
        learn_->setChecked(k.learning);
    }
    panel_[1]->setText(k.learning ? T("TkeyFobForm.IDS_6") : QString());
    panel_[1]->setProperty("shownKey", k.learning ? "TkeyFobForm.IDS_6" : "");
}

// Asks before anything is written. The search gives a free row counted from 1, the append mark
// when a row has to be added, or 0 when there is no room.
void TkeyFobForm::offerNewKeyFob(const QString& idText)
{
    const List l = list();
    int row = freeKeyFobRow(keyCells(l), l.plexa);
    if (row == 0)
        return;  // an Arvel list with every row taken: the key fob is only shown
    // A row still to be added has no number yet, so its question names just the key fob.
    const QString question = row == kKeyFobAppendRow ? fill(T("TkeyFobForm.IDS_1"), idText)
                                                     : fill(T("TkeyFobForm.IDS_2"), idText, row);
    if (!w_.prompter().question(this, T("TkeyFobForm.IDS_3"), question))
        return;
    if (row == kKeyFobAppendRow) {
        // Success is judged by the row count: with 12 rows, plus(11) should leave 13, and the key
        // fob goes to row 13, grid index 12. An unchanged count, also when there are no row
        // buttons, ends with a beep and nothing written.
        const int before = l.grid->rowCount();
        if (RowButtons* b = w_.plexaRowButtons())
            b->plus(before - 1);
        if (l.grid->rowCount() == before) {
            w_.beep(BeepKind::Error);  // the list holds its most users already
            return;
        }
        row = l.grid->rowCount();
    }
    setCellText(l.grid, row - 1, l.keyColumn, idText);
    id_->setText(idText);
    // Must follow the writing of the cell, because the form's fields are read back from the grid.
    GridToForm(row);
}

QString TkeyFobForm::statusPanel(int i) const
{
    return panel_[i]->text();
}

void TkeyFobForm::retranslate()
{
    setWindowTitle(T("TkeyFobForm"));
    for (Lamp* lamp : keys_)
        lamp->setCaption(T(lamp->property("trKey").toString()));
    battery_->setCaption(T("TkeyFobForm.battery"));
    for (QLabel* p : panel_) {
        // An empty key stands for a panel that shows nothing, as the second one does while the
        // module isn't learning.
        const QString key = p->property("shownKey").toString();
        p->setText(key.isEmpty() ? QString() : T(key));
    }
}

void TkeyFobForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The grid may have changed while the window was hidden, so the row is read again; this also
    // makes it the grid's current row.
    GridToForm(row_);
}

} // namespace arvel
