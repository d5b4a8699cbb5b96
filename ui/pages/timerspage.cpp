/*
 * Edits the calendar timers: one tab per timer, with a mode list and a grid of rows.
 * TimersToPage() fills the grids from cfg_.timr and returns texts for stored values it finds
 * invalid, and PageToTimers() writes the grids back. Row edits stay in the grids until then, while
 * chooseMode() stores a new mode at once. The mode decides through timerColumnEditable() which
 * columns a row uses, both on screen and when stored. Each row shown from the record carries its
 * original bytes, so columns the mode does not use survive a store. incompleteRows() checks the
 * grids, not the record.
 */
#include "timerspage.h"

#include "widgetmaker.h"

#include "ui/formgrid.h"
#include "rules/pagerules.h"
#include "ui/rowbuttons.h"
#include "ui/translate.h"

#include "model/configuration.h"
#include "rules/fieldnames.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace arvel {

namespace {

// The items of the state and weekday lists, as the lists of differences name them.
QStringList choiceKeys(const char* path)
{
    QStringList out;
    for (const std::string& k : fieldChoiceKeys(path))
        out << QString::fromStdString(k);
    return out;
}
// The index of an entry is the value stored in the record: bit 0 of the state, 0 to 6 for the
// weekday.
const QStringList kActions = choiceKeys("TimrStruct.timers.rows.state");   // "0 OFF", "1 ON"
const QStringList kDays = choiceKeys("TimrStruct.timers.rows.weekday");
// Modes run from 0 to this one, so the list gets kModeOff + 1 entries; a greater value in a record
// is an unknown mode.
constexpr int kModeOff = 5;
constexpr int kColumns = 9;

QString timeText(int h, int m, int s)
{
    return QString("%1:%2:%3").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
}

// A cell's number; nullopt when the cell is empty or holds no number (kept as a wildcard).
std::optional<int> cellNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

std::optional<TimerTime> parseTimerTime(const QString& text)
{
    static const QRegularExpression re(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TimerTime t{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt()};
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

TimersPage::TimersPage(Configuration& cfg, QWidget* parent) : QWidget(parent), cfg_(cfg)
{
    setObjectName("timerspage_content");
    auto* lay = new QVBoxLayout(this);
    tabs_ = named<QTabWidget>("timerspage", this);
    lay->addWidget(tabs_);
    for (int t = 0; t < kTimers; ++t) {
        auto* tab = named<QWidget>(QString("timertab%1").arg(t + 1), tabs_);
        auto* tl = new QVBoxLayout(tab);
        auto* top = new QHBoxLayout;
        auto* label = named<QLabel>(QString("timermode%1_label").arg(t + 1), tab);
        label->setProperty("trKey", "timermode_label");
        auto* mode = choiceList(QString("timermode%1").arg(t + 1), kModeOff + 1, tab, "timermode");
        mode->setMinimumWidth(180);
        top->addWidget(label);
        top->addWidget(mode);
        top->addStretch();
        tl->addLayout(top);

        auto* g = new QTableWidget(0, kColumns, tab);
        g->setObjectName(QString("timergrid%1").arg(t + 1));
        g->setProperty("trKey", "timergrid");
        g->verticalHeader()->hide();
        g->verticalHeader()->setDefaultSectionSize(24);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int c = 0; c < kColumns; ++c)
            g->setHorizontalHeaderItem(c, new QTableWidgetItem);
        const int widths[kColumns] = {40, 90, 80, 80, 70, 100, 130, 30, 30};
        for (int c = 0; c < kColumns; ++c)
            g->setColumnWidth(c, widths[c]);
        // modeOf(t) is read inside the function, so the answer follows the mode chosen at the time
        // of the call.
        installEditors(g, [this, t](int, int column) {
            if (!timerColumnEditable(modeOf(t), column))
                return CellSpec::readOnly();
            switch (column) {
            case ColState: return CellSpec::list(kActions);
            case ColYear: return CellSpec::spin(2013, 2040);
            case ColMonth: return CellSpec::spin(1, 12);
            case ColDay: return CellSpec::spin(1, 31);
            case ColTime: return CellSpec::time();
            default: return CellSpec::list(kDays);
            }
        });
        auto* buttons = new RowButtons(g, ColNumber, ColPlus, ColMinus, kMaxRows);
        buttons->initRow = [this, t](int row, int) {
            // Must come first: setChoiceCell() writes to the cell's item without a null check, and
            // prepareRow() creates it.
            prepareRow(t, row);
            // States alternate as rows are added: "1 ON" when the grid with its heading row has an
            // even number of rows, "0 OFF" when odd.
            const int gridRows = grid(t)->rowCount() + 1;
            setChoiceCell(t, row, ColState, gridRows % 2 == 0 ? 1 : 0);
            markMissing(t, row);
        };
        buttons->clearRow = [this, t](int row) {
            for (int c = ColYear; c <= ColTime; ++c)
                setCellText(grid(t), row, c, QString());
            markMissing(t, row);
        };
        // Cells a row cannot be stored without are marked until they are filled.
        connect(g, &QTableWidget::itemChanged, this, [this, t](QTableWidgetItem* it) {
            if (it->column() == ColTime || it->column() == ColWeekday)
                markMissing(t, it->row());
        });
        tl->addWidget(g, 1);

        modes_[static_cast<size_t>(t)] = mode;
        grids_[static_cast<size_t>(t)] = g;
        buttons_[static_cast<size_t>(t)] = buttons;
        // Picking the mode already chosen changes nothing (the rows stay).
        connect(mode, &QComboBox::activated, this, [this, t](int m) {
            // The list already holds the new choice here, so it is compared with the mode in the
            // record, which chooseMode() keeps up to date. With an unknown mode in the record, any
            // pick counts as new.
            if (m != cfg_.timr.timers[t].mode)
                chooseMode(t, m);
        });
        tabs_->addTab(tab, QString());
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { currentTimer_ = std::max(0, i); });
    retranslate();
}

// Gives -1 when nothing is selected, which is how showTimer() shows a mode above kModeOff;
// storeTimer() and incompleteRows() test for it.
int TimersPage::modeOf(int t) const
{
    return modeChoice(t)->currentIndex();
}

// Keeps the list index under Qt::UserRole beside the translated text. An index outside the list,
// such as -1, empties the text, and choiceIndex() takes empty text as no choice before it looks at
// the index.
void TimersPage::setChoiceCell(int t, int row, int column, int index)
{
    const QStringList& keys = column == ColState ? kActions : kDays;
    QTableWidget* g = grid(t);
    setCellText(g, row, column, index >= 0 && index < keys.size() ? T(keys[index]) : QString());
    g->item(row, column)->setData(Qt::UserRole, index);
}

// The list index a choice cell holds: the editor keeps it beside the text, so a language
// switch does not turn the shown text into an unknown one; -1 when the cell holds none.
int TimersPage::choiceIndex(int t, int row, int column) const
{
    const QStringList& keys = column == ColState ? kActions : kDays;
    const QTableWidgetItem* it = grid(t)->item(row, column);
    if (!it || it->text().isEmpty())
        return -1;
    const QVariant v = it->data(Qt::UserRole);
    if (v.isValid() && v.toInt() >= 0 && v.toInt() < keys.size())
        return v.toInt();
    return static_cast<int>(Ts(keys).indexOf(it->text()));
}

// Creates the missing items of a row and sets flags and background by mode; greyed cells cannot be
// edited. It also wipes the colour set by markMissing(), so marking has to come after it.
void TimersPage::prepareRow(int t, int row)
{
    QTableWidget* g = grid(t);
    for (int c = ColState; c <= ColWeekday; ++c)
        if (!g->item(row, c))
            g->setItem(row, c, new QTableWidgetItem);
    const int mode = modeOf(t);
    for (int c = ColState; c <= ColWeekday; ++c) {
        QTableWidgetItem* it = g->item(row, c);
        const bool on = timerColumnEditable(mode, c);
        it->setFlags(on ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
        it->setBackground(on ? QBrush() : QBrush(QColor(236, 236, 236)));
    }
}

void TimersPage::applyModeLook(int t)
{
    for (int r = 0; r < grid(t)->rowCount(); ++r)
        prepareRow(t, r);
}

void TimersPage::markMissing(int t, int row)
{
    QTableWidget* g = grid(t);
    const int mode = modeOf(t);
    if (row < 0 || row >= g->rowCount())
        return;
    // Setting the colour or tool tip raises itemChanged, and the page's handler would call this
    // method again.
    const QSignalBlocker b(g);
    for (int c : {int(ColTime), int(ColWeekday)}) {
        QTableWidgetItem* it = g->item(row, c);
        if (!it || !timerColumnEditable(mode, c))
            continue;
        const bool missing = c == ColTime ? !parseTimerTime(it->text()) : choiceIndex(t, row, c) < 0;
        it->setBackground(missing ? QBrush(QColor(255, 214, 214)) : QBrush());
        it->setToolTip(missing ? T(c == ColTime ? "timer_no_time" : "timer_no_day") : QString());
    }
    g->viewport()->update();
}

void TimersPage::chooseMode(int t, int mode)
{
    if (mode < 0 || mode > kModeOff)
        return;
    {
        const QSignalBlocker b(modeChoice(t));
        modeChoice(t)->setCurrentIndex(mode);
    }
    QTableWidget* g = grid(t);
    if (auto* d = qobject_cast<GridDelegate*>(g->itemDelegate()))
        d->closeOpenEditor();
    // Going through 0 rows drops the old items together with the record bytes held in ColNumber,
    // so storeTimer() builds the new row from zeros rather than from values of the former mode.
    g->setRowCount(0);
    g->setRowCount(1);
    rowButtons(t)->decorateRow(0);
    prepareRow(t, 0);
    for (int c = ColYear; c <= ColWeekday; ++c)
        setCellText(g, 0, c, QString());
    setChoiceCell(t, 0, ColState, mode == kModeOff ? 0 : 1);
    rowButtons(t)->renumber();
    markMissing(t, 0);
    cfg_.timr.timers[t].mode = static_cast<uint8_t>(mode);
}

void TimersPage::showTimer(int t, QStringList& errors)
{
    const TimerEntry& e = cfg_.timr.timers[t];
    QTableWidget* g = grid(t);
    {
        const QSignalBlocker b(modeChoice(t));
        modeChoice(t)->setCurrentIndex(e.mode <= kModeOff ? e.mode : -1);
    }
    const int rows = std::min<int>(e.rowCount, kMaxRows);
    g->setUpdatesEnabled(false);
    g->setRowCount(0);
    g->setRowCount(rows);
    const auto error = [&](int row, const char* what) {
        errors << T("timer_error") + QString::number(t + 1) + " " + T("timer_row") + QString::number(row + 1) + " " +
                      T(what);
    };
    for (int r = 0; r < rows; ++r) {
        const TimerRow& row = e.rows[r];
        rowButtons(t)->decorateRow(r);
        // decorateRow() has to run first, as the ColNumber item is used without a null check.
        // storeTimer() starts from this copy, so state bits above bit 0 and columns the mode does
        // not use come back unchanged.
        g->item(r, ColNumber)->setData(kHeldRow, QByteArray(reinterpret_cast<const char*>(&row), sizeof row));
        prepareRow(t, r);
        setChoiceCell(t, r, ColState, row.state & 1);
        for (int c = ColYear; c <= ColWeekday; ++c)
            setCellText(g, r, c, QString());
        // With an unknown mode the list has no selection, so storeTimer() leaves the record alone
        // until a mode is chosen.
        if (e.mode > kModeOff) {
            for (int c = ColYear; c <= ColWeekday; ++c)
                setCellText(g, r, c, "?????");
            continue;
        }
        // What each mode shows: 0 month, day and time; 1 day and time; 2 weekday and time; 3 time;
        // 4 year, month, day and time; 5 none of them. The year is stored less 1900, so 124 shows
        // as 2024.
        if (e.mode == 4)
            setCellText(g, r, ColYear, QString::number(row.year + 1900));
        if (e.mode == 0 || e.mode == 4)
            setCellText(g, r, ColMonth, QString::number(row.month & 0x0F));
        if (e.mode == 0 || e.mode == 1 || e.mode == 4)
            setCellText(g, r, ColDay, QString::number(row.day & 0x1F));
        if (e.mode <= 4) {
            const int h = row.hour & 0x3F, m = row.minute & 0x3F, s = row.second & 0x3F;
            if (h > 23 || m > 59 || s > 59) {
                setCellText(g, r, ColTime, "???");
                error(r, "timer_bad_time");
            } else {
                setCellText(g, r, ColTime, timeText(h, m, s));
            }
        }
        if (e.mode == 2) {
            // No day of the week: the cell stays empty and asks for one.
            const int day = row.weekday & 0x07;
            // Three bits leave 7 as the one value that is no weekday; it becomes -1, an empty cell
            // that markMissing() colours.
            setChoiceCell(t, r, ColWeekday, day <= 6 ? day : -1);
            if (day > 6)
                error(r, "timer_bad_day");
        }
        markMissing(t, r);
    }
    rowButtons(t)->renumber();
    g->setUpdatesEnabled(true);
}

QStringList TimersPage::TimersToPage()
{
    QStringList errors;
    for (int t = 0; t < kTimers; ++t)
        showTimer(t, errors);
    currentTimer_ = std::max(0, tabs_->currentIndex());
    return errors;
}

void TimersPage::storeTimer(int t)
{
    const int mode = modeOf(t);
    TimerEntry& e = cfg_.timr.timers[t];
    // A mode this program does not know: the rows cannot be read, the record keeps them.
    if (mode < 0)
        return;
    QTableWidget* g = grid(t);
    e.mode = static_cast<uint8_t>(mode);
    e.rowCount = static_cast<uint8_t>(std::min(g->rowCount(), kMaxRows));
    // Each row starts from the bytes it was shown from (none for a row the user added) and
    // takes what its mode shows; the rest of the record, columns hidden in the mode and rows
    // beyond the count, stays as it was.
    for (int r = 0; r < e.rowCount; ++r) {
        TimerRow row{};
        if (const QTableWidgetItem* n = g->item(r, ColNumber)) {
            const QByteArray held = n->data(kHeldRow).toByteArray();
            if (held.size() == static_cast<int>(sizeof row))
                std::memcpy(&row, held.constData(), sizeof row);
        }
        // Bit 0 alone is replaced: 0x82 with index 1 becomes 0x83.
        if (timerColumnEditable(mode, ColState)) {
            // A text that is no entry of the action list counts as index -1, whose bit 0 is set.
            row.state = static_cast<uint8_t>((row.state & ~1u) | (choiceIndex(t, r, ColState) & 1));
        }
        // Year 2024 stores 2024 - 1900 = 124, and month 12 stores 12. An empty year stores 0,
        // which showTimer() shows as 1900 and which stores as 0 again.
        const auto number = [&](int column, int offset, unsigned mask, uint8_t& field) {
            if (!timerColumnEditable(mode, column))
                return;
            const auto v = cellNumber(cellText(g, r, column));
            // An empty cell matches any value.
            field = static_cast<uint8_t>(v ? ((*v - offset) & mask) : 0);
        };
        number(ColYear, 1900, 0xFF, row.year);
        number(ColMonth, 0, 0x0F, row.month);
        number(ColDay, 0, 0x1F, row.day);
        if (timerColumnEditable(mode, ColTime)) {
            // "???" (a stored time that is no time of day) keeps what is stored.
            if (const auto time = parseTimerTime(cellText(g, r, ColTime))) {
                row.hour = static_cast<uint8_t>(time->hour & 0x3F);
                row.minute = static_cast<uint8_t>(time->minute & 0x3F);
                row.second = static_cast<uint8_t>(time->second & 0x3F);
            }
        }
        if (timerColumnEditable(mode, ColWeekday)) {
            const int day = choiceIndex(t, r, ColWeekday);
            // With no day chosen the held value stays, so a stored 7 is not turned into a real
            // day.
            if (day >= 0)
                row.weekday = static_cast<uint8_t>(day);
        }
        e.rows[r] = row;
    }
}

// Lists what would be missing if the page were stored now, from the cells as they stand. Modes 0
// to 4 need a time in each row and mode 2 a weekday as well, so one row can give two reasons;
// unknown and off timers are skipped.
QStringList TimersPage::incompleteRows() const
{
    QStringList reasons;
    for (int t = 0; t < kTimers; ++t) {
        const int mode = modeOf(t);
        if (mode < 0 || mode == kModeOff)
            continue;
        const QTableWidget* g = grid(t);
        for (int r = 0; r < g->rowCount(); ++r) {
            const QString where = T("timer_error") + QString::number(t + 1) + " " + T("timer_row") + QString::number(r + 1) + " ";
            const QString time = cellText(g, r, ColTime);
            if (!parseTimerTime(time))
                reasons << where + T(time == "???" ? "timer_bad_time" : "timer_no_time");
            if (mode == 2 && choiceIndex(t, r, ColWeekday) < 0)
                reasons << where + T("timer_no_day");
        }
    }
    return reasons;
}

void TimersPage::PageToTimers()
{
    // Editors are closed on all grids before the first timer is stored, so no cell is read while
    // it is still being edited.
    for (int t = 0; t < kTimers; ++t)
        if (auto* d = qobject_cast<GridDelegate*>(grid(t)->itemDelegate()))
            d->closeOpenEditor();
    for (int t = 0; t < kTimers; ++t)
        storeTimer(t);
    currentTimer_ = std::max(0, tabs_->currentIndex());
}

void TimersPage::retranslate()
{
    for (int t = 0; t < kTimers; ++t) {
        tabs_->setTabText(t, T("timertab") + " " + QString::number(t + 1));
        QTableWidget* g = grid(t);
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c : {int(ColState), int(ColWeekday)}) {
                const QTableWidgetItem* it = g->item(r, c);
                const QVariant v = it ? it->data(Qt::UserRole) : QVariant();
                // Rebuilds the text from the kept index, so the entry changes language without
                // changing its value; empty cells, and texts without an index, stay as they are.
                if (it && !it->text().isEmpty() && v.isValid() && v.toInt() >= 0)
                    setChoiceCell(t, r, c, v.toInt());
            }
    }
}

} // namespace arvel
