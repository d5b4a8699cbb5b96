/*
 * Turns raw event records into a table of decoded texts and writes that table out as CSV. A button
 * queues a command, and once it is accepted the old records leave the page. ShowEvents takes new
 * records and keeps their raw bytes; showRecords decodes them and hands the rows to the model,
 * which the table view and the export both read. Because the bytes are kept, a language switch
 * decodes them again without another read.
 */
#include "eventspage.h"
#include "ui/filedialogs.h"
#include "ui/listwidth.h"

#include "recordpages.h"

#include "events/csv.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include "translation/translations.h"
#include "link/commands.h"
#include "link/komunikacja.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arvel {


EventTableModel::EventTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    rows_.resize(1);
}

int EventTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent reports none, as Qt expects of a table model.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : events::kEventColumns;
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The first record of the module's list says so beside its time.
    if (role == Qt::ToolTipRole && index.column() == 1 &&
        std::find(listBegins_.begin(), listBegins_.end(), index.row()) != listBegins_.end())
        return T("IDS_388");
    if (role != Qt::DisplayRole)
        return {};
    // Row and column are used unchecked, so an index must come from the current rows and not from
    // before a reset.
    const std::string& s = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QVariant EventTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    return T("lista_zdarzen.c" + QString::number(section));
}

void EventTableModel::setRows(std::vector<events::EventRow> rows, std::vector<int> listBegins)
{
    // Rows and list-begin marks are replaced inside one reset, so a view cannot pair new rows with
    // old marks.
    beginResetModel();
    rows_ = std::move(rows);
    listBegins_ = std::move(listBegins);
    if (rows_.empty())
        rows_.resize(1);
    endResetModel();
}

void EventTableModel::clearToOneRow()
{
    setRows({});
}

void EventTableModel::retranslateHeaders()
{
    // headerData looks the headings up at each call, so a signal is enough; the last section is
    // inclusive, hence the minus 1.
    emit headerDataChanged(Qt::Horizontal, 0, events::kEventColumns - 1);
}

EventsPage::EventsPage(Tokno& w) : w_(w)
{
    setObjectName("eventscontent");
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    box->setObjectName("eventsgroup");
    auto* lay = new QVBoxLayout(box);
    outer->addWidget(box);

    model_ = new EventTableModel(this);
    const int widths[events::kEventColumns] = {80, 134, 260, 148, 182};
    lista_zdarzen_ = recordTable(box, "lista_zdarzen", model_, widths, events::kEventColumns);
    lista_zdarzen_->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(lista_zdarzen_, 1);

    auto* buttons = new QHBoxLayout;
    // The buttons are used by position: b[0] to b[2] come from the first list and b[3] from the
    // second, so reordering names moves the handlers.
    const auto b = buttonRow(w_, box, buttons, {"ReadEvents", "readlast100", "clearallevents"}, {"savetofile"});
    lay->addLayout(buttons);
    // Both read buttons queue the same command; the argument, 1 or 0, tells them apart.
    connect(b[0], &QPushButton::clicked, this, [this] { queueRead(CMD_READ_EVENTS, 1); });
    connect(b[1], &QPushButton::clicked, this, [this] { queueRead(CMD_READ_EVENTS, 0); });
    connect(b[2], &QPushButton::clicked, this, [this] {
        if (confirmModuleErase(w_, this, "events.clear.ask"))
            queueRead(CMD_CLEAR_EVENTS, 0);
    });
    connect(b[3], &QPushButton::clicked, this, [this] { savetofileClick(); });
    fileName_ = T("IDS_707");
    retranslateTree(this);
    fitColumnsToHeadings(lista_zdarzen_);
}

void EventsPage::queueRead(int code, int arg)
{
    // A refused command leaves the shown events in place. An accepted one drops bytes and count
    // together, otherwise retranslate would bring the old records back.
    if (!queueForModule(w_, code, arg))
        return;
    records_.clear();
    count_ = 0;
    model_->clearToOneRow();
}

void EventsPage::ShowEvents(const uint8_t* records, int count)
{
    // A negative count becomes 0 before the cast to size_t, and a large one stops at the buffer's
    // record limit. With 64-byte records, a count of 3 copies 192 bytes.
    count = std::clamp(count, 0, static_cast<int>(LinkBuffers::kEventRecords));
    records_.assign(records, records + static_cast<size_t>(count) * LinkBuffers::kEventRecord);
    count_ = count;
    showRecords();
    scrollToLastRow(lista_zdarzen_);
}

void EventsPage::showRecords()
{
    const events::EventDecoder d(activeTexts(), w_.boardType());
    std::vector<int> begins;
    // The record number serves as row number for the tooltip, which relies on decodeAll giving one
    // row per record in order.
    for (int i = 0; i < count_; ++i)
        if (events::isListBegin(events::eventAt(records_.data(), static_cast<size_t>(i))))
            begins.push_back(i);
    model_->setRows(d.decodeAll(records_.data(), count_), std::move(begins));
}

bool EventsPage::exportCsv(const QString& path)
{
    std::vector<std::string> header;
    for (int c = 0; c < events::kEventColumns; ++c)
        header.push_back(T("lista_zdarzen.c" + QString::number(c)).toStdString());
    return events::writeFile(path.toStdString(), events::toCsv(header, model_->rows()));
}

void EventsPage::savetofileClick()
{
    const QString path = askSaveFile(w_, this, FileKind::Export, QString(), fileName_, T("IDS_705") + " (*.csv)", "csv");
    if (path.isEmpty())
        return;
    // Remembered before writing, so after a failed export the next dialog gets the same path
    // again.
    fileName_ = path;
    if (!exportCsv(path)) {
        w_.beep(BeepKind::Error);
        w_.prompter().error(this, T("IDS_4"), T("csv_write_failed") + path);
    }
}

void EventsPage::retranslate()
{
    model_->retranslateHeaders();
    // Headings as wide as they are in the language shown (a wider font than the one the
    // widths were chosen by cut "Datum und Uhrzeit").
    fitColumnsToHeadings(lista_zdarzen_);
    if (count_ > 0)
        showRecords();
}

} // namespace arvel
