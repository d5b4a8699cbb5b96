/*
 * Shows the module's measurement log as a table and, below it, a chart that can be zoomed and
 * panned. Raw records are copied into the table model, which decodes a cell when the view asks for
 * it. The chart reads the same bytes, so the model must hold the new records before fillChart
 * runs. fillChart works out an x value per record and picks a time or a record-number axis; from
 * then on each change of that axis's range goes through onRangeChanged, which thins the records in
 * view into the curves and refits the value axis. The shared flag filling_ mutes the range signals
 * and the range editors while the code itself sets them.
 */
#include "logpage.h"
#include "ui/filedialogs.h"
#include "ui/listwidth.h"

#include "recordpages.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "translation/translations.h"
#include "events/csv.h"
#include "events/xlsxexport.h"
#include "link/commands.h"
#include "link/komunikacja.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace arvel {

namespace {
// A default QLocale follows the application's current locale, so the separators are those in force
// at the moment of the call.
events::NumberFormat localeNumbers()
{
    const QLocale l;
    return {l.decimalPoint().toStdString(), l.groupSeparator().toStdString()};
}

// The narrowest the columns go; headings wrap between words and widen a column only to
// their longest word, so the table fits beside the page list on a 1366-pixel screen.
constexpr int kWidths[events::kLogColumns] = {52, 103, 70, 60, 60, 78, 56, 56, 50, 56, 64, 56, 56};
// Most points a series draws; more are thinned to the lowest and highest value per slice.
constexpr int kChartSlices = 700;
} // namespace

// The chart's view: the wheel zooms about the mouse, a dragged rectangle zooms into it,
// the right button zooms out, the arrow keys and the middle button pan.
class LogChartView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        // A factor above 1 narrows the rectangle and zooms in; 0.8 makes it wider than the plot,
        // which zooms out.
        const double factor = e->angleDelta().y() > 0 ? 1.25 : 0.8;
        const QRectF area = chart()->plotArea();
        const QPointF at = chart()->mapFromScene(mapToScene(e->position().toPoint()));
        // Zoom in x about the mouse: shrink the plot rectangle around it.
        QRectF r = area;
        r.setWidth(area.width() / factor);
        // Keeps the value under the mouse in place. With the plot at 100, 500 wide, and the mouse
        // at 300, zooming in gives width 400 and left 300 - 200 / 1.25 = 140; the mouse is two
        // fifths of the way across both before and after.
        r.moveLeft(at.x() - (at.x() - area.left()) / factor);
        chart()->zoomIn(r);
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // One key press pans by a tenth of the visible width, whatever the zoom.
        const qreal step = chart()->plotArea().width() / 10;
        if (e->key() == Qt::Key_Left)
            chart()->scroll(-step, 0);
        else if (e->key() == Qt::Key_Right)
            chart()->scroll(step, 0);
        else if (e->key() == Qt::Key_Plus)
            chart()->zoom(1.25);
        else if (e->key() == Qt::Key_Minus)
            chart()->zoom(0.8);
        else
            return QChartView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The middle button does not reach the base class, so it cannot start the rubber band
        // there.
        if (e->button() == Qt::MiddleButton) {
            panFrom_ = e->position();
            panning_ = true;
            return;
        }
        QChartView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (panning_) {
            const QPointF d = e->position() - panFrom_;
            // The sign is reversed so that the curve follows the hand: dragging 30 pixels to the
            // right brings in what lay 30 pixels further left. The start point then moves along,
            // so each event scrolls by its own step and not by the whole drag again.
            chart()->scroll(-d.x(), 0);
            panFrom_ = e->position();
            return;
        }
        QChartView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing another button during a pan does not end it; that event goes to the base
        // class.
        if (panning_ && e->button() == Qt::MiddleButton) {
            panning_ = false;
            return;
        }
        QChartView::mouseReleaseEvent(e);
    }

private:
    QPointF panFrom_;
    bool panning_ = false;
};

// ---- model ---------------------------------------------------------------------

LogTableModel::LogTableModel(QObject* parent)
    : QAbstractTableModel(parent), decoder_(std::make_unique<events::LogDecoder>(activeTexts(), localeNumbers()))
{
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    // An empty log still has one row, so here rowCount and recordCount differ: code that reads
    // records must go by recordCount. Under a valid parent there are no rows, as a table has no
    // children.
    return parent.isValid() ? 0 : std::max(count_, 1);
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : events::kLogColumns;
}

QString LogTableModel::text(int row, int column) const
{
    // The test is against count_, not rowCount: the one row of an empty log has no bytes behind it
    // and must give an empty text.
    if (row < 0 || row >= count_ || column < 0 || column >= events::kLogColumns)
        return {};
    return QString::fromStdString(decoder_->cell(events::logAt(raw_.data(), static_cast<size_t>(row)), row, column));
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // Columns 0 and 1 return nothing for this role and keep the view's own alignment.
    if (role == Qt::TextAlignmentRole && index.column() >= 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LogTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    // The keys are numbered by column, so column 3 takes its heading from "loggrid.c3". The
    // chart's series use the same keys.
    return T("loggrid.c" + QString::number(section));
}

void LogTableModel::setRecords(const uint8_t* records, int count)
{
    beginResetModel();
    // A negative count becomes 0, and one beyond the link's log buffer is cut to the records that
    // fit there. The copy below relies on this bound for its length.
    count_ = std::clamp(count, 0, static_cast<int>(LinkBuffers::kLogBytes / LinkBuffers::kLogRecord));
    // The bytes are copied, so the caller may reuse its buffer afterwards. With a count of 0 the
    // null pointer from clearToOneRow is never read.
    raw_.assign(records, records + static_cast<size_t>(count_) * LinkBuffers::kLogRecord);
    endResetModel();
}

void LogTableModel::clearToOneRow()
{
    setRecords(nullptr, 0);
}

void LogTableModel::retranslate()
{
    beginResetModel();
    // The decoder is given its texts and separators when built, so a language switch needs a new
    // one. The reset around it makes the view ask for headings and cells again; the records stay.
    decoder_ = std::make_unique<events::LogDecoder>(activeTexts(), localeNumbers());
    endResetModel();
}

// ---- page ----------------------------------------------------------------------

LogPage::LogPage(Tokno& w) : w_(w)
{
    setObjectName("logcontent");
    auto* outer = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    // The buttons come back in the order of the names, read, last 1000, delete, then the two
    // exports; the connections further down count on these indexes.
    const auto b = buttonRow(w_, this, buttons, {"readlogbutton", "last1000logs", "deletelogbutton"},
                             {"exportlogcsvbutton", "exportlogtocsvbutton"});
    outer->addLayout(buttons);

    auto* choice = new QGroupBox(this);
    choice->setObjectName("showhidecolumns");
    auto* cg = new QGridLayout(choice);
    cg->setContentsMargins(6, 2, 6, 2);
    for (int c = 2; c <= 12; ++c) {
        auto* b = new QCheckBox(choice);
        b->setObjectName(QString("logcol%1").arg(c));
        // Checked before the signal is connected: applyColumnChoice uses the grid and the series,
        // which do not exist yet at this point.
        b->setChecked(true);
        // Six boxes to a row: column 7 ends the first row and column 8 starts the second.
        cg->addWidget(b, (c - 2) / 6, (c - 2) % 6);
        boxes_[static_cast<size_t>(c - 2)] = b;
        connect(b, &QCheckBox::toggled, this, [this] { applyColumnChoice(); });
    }
    outer->addWidget(choice);

    model_ = new LogTableModel(this);
    loggrid_ = recordTable(this, "loggrid", model_, kWidths, events::kLogColumns);
    loggrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    loggrid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    loggrid_->horizontalHeader()->setMinimumHeight(2 * loggrid_->fontMetrics().lineSpacing() + 8);

    // Needs the boxes, the model and the grid in place, since it ends by filling the empty chart,
    // which reads all three. The range editors come later, and fillChart checks for that.
    buildChart();
    // The chart's range: from, to, the whole log; how to zoom and pan in its hint.
    auto* chartBox = new QWidget(this);
    auto* cl = new QVBoxLayout(chartBox);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* range = new QHBoxLayout;
    auto edit = [this, chartBox](const char* name) {
        auto* label = new QLabel(chartBox);
        label->setObjectName(QString(name) + "_label");
        label->setProperty("trKey", name);
        auto* e = new QDateTimeEdit(chartBox);
        e->setObjectName(name);
        e->setDisplayFormat("yyyy.MM.dd hh:mm");
        e->setCalendarPopup(true);
        return std::pair{label, e};
    };
    const auto [fromLabel, from] = edit("logrange_from");
    const auto [toLabel, to] = edit("logrange_to");
    from_ = from;
    to_ = to;
    from_->setEnabled(false);   // until a log with set times is shown
    to_->setEnabled(false);
    auto* whole = new QPushButton(chartBox);
    whole->setObjectName("logrange_all");
    auto* howto = new QLabel(chartBox);
    howto->setObjectName("logchart_howto");
    howto->setWordWrap(true);
    range->addWidget(fromLabel);
    range->addWidget(from_);
    range->addWidget(toLabel);
    range->addWidget(to_);
    range->addWidget(whole);
    range->addWidget(howto, 1);
    cl->addLayout(range);
    cl->addWidget(chartView_, 1);
    // Shared by both editors. An equal or reversed pair is ignored and the chart keeps its range;
    // filling_ keeps out changes that onRangeChanged makes itself.
    auto applyRange = [this] {
        if (!filling_ && from_->dateTime() < to_->dateTime())
            showRange(from_->dateTime(), to_->dateTime());
    };
    connect(from_, &QDateTimeEdit::editingFinished, this, applyRange);
    connect(to_, &QDateTimeEdit::editingFinished, this, applyRange);
    connect(whole, &QPushButton::clicked, this, [this] { showWholeLog(); });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(loggrid_);
    split->addWidget(chartBox);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    // The two read buttons send the same command and differ only in its argument, 1 here and 0 for
    // the next.
    connect(b[0], &QPushButton::clicked, this, [this] { queueCommand(CMD_READ_LOG, 1); });
    connect(b[1], &QPushButton::clicked, this, [this] { queueCommand(CMD_READ_LOG, 0); });
    connect(b[2], &QPushButton::clicked, this, [this] {
        if (confirmModuleErase(w_, this, "log.delete.ask"))
            queueCommand(CMD_DELETE_LOG, 0);
    });
    connect(b[3], &QPushButton::clicked, this, [this] { exportlogcsvbuttonClick(); });
    connect(b[4], &QPushButton::clicked, this, [this] { exportlogtocsvbuttonClick(); });
    retranslateTree(this);
    fitColumns();
}

// Runs on every retranslate, and so after each fillChart too: widths dragged by hand last until
// then.
void LogPage::fitColumns()
{
    // Each column as wide as its values and the longest word of its heading.
    const QFontMetrics fm = headingMetrics(loggrid_->horizontalHeader());
    const int pad = 2 * loggrid_->style()->pixelMetric(QStyle::PM_HeaderMargin) + 10;
    for (int c = 0; c < events::kLogColumns; ++c) {
        // With a header margin of 4 the pad is 18, so a heading word 70 pixels wide asks for 88
        // and widens column 5 from its 78.
        int need = kWidths[c];
        for (const QString& word : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(' '))
            need = std::max(need, fm.horizontalAdvance(word) + pad);
        // Column 1 must also hold a full date and time, measured in the font of the cells, not of
        // the heading.
        if (c == 1)
            need = std::max(need, loggrid_->fontMetrics().horizontalAdvance("2026.12.31 23:59") + 14);
        loggrid_->setColumnWidth(c, need);
    }
}

LogPage::~LogPage()
{
    // The chart deletes the axis it holds; the other one is ours.
    if (xAxis_ != timeAxis_)
        delete timeAxis_;
    // Once buildChart has run, xAxis_ is one of the two axes, so exactly one of these deletes
    // takes effect.
    if (xAxis_ != numberAxis_)
        delete numberAxis_;
}

// Shared by the reads and the erase. When the command is not queued, the table and chart stay as
// they were.
void LogPage::queueCommand(int code, int arg)
{
    if (!queueForModule(w_, code, arg))
        return;
    // The table goes back to its header and one empty row (whose cells are empty).
    model_->clearToOneRow();
    // Must follow the clearing of the model, as the chart takes its count and bytes from there.
    fillChart();
}

void LogPage::ShowLogs(const uint8_t* records, int count)
{
    model_->setRecords(records, count);
    if (model_->recordCount() == 0)
        return;
    scrollToLastRow(loggrid_);
    fillChart();
}

// Works from the raw records, not from the grid, and is not told which columns are hidden. The
// same holds for exportCsv.
bool LogPage::exportXlsx(const QString& path)
{
    return events::writeLogXlsx(path.toStdString(), model_->records(), model_->recordCount(), activeTexts());
}

bool LogPage::exportCsv(const QString& path)
{
    return events::writeFile(path.toStdString(),
                             events::logTableCsv(model_->records(), model_->recordCount(), activeTexts()));
}

void LogPage::exportlogcsvbuttonClick()
{
    const QString path = askSaveFile(w_, this, FileKind::Export, T("logcsv_title"), "log.csv", T("logcsv_filter"), "csv");
    // An empty path ends the export with nothing written.
    if (path.isEmpty())
        return;
    if (!exportCsv(path)) {
        w_.beep(BeepKind::Error);
        w_.prompter().error(this, T("IDS_4"), T("csv_write_failed") + path);
    }
}

// Despite the csv in its name, this one writes the xlsx workbook; exportlogcsvbuttonClick writes
// the CSV.
void LogPage::exportlogtocsvbuttonClick()
{
    const QString path = askSaveFile(w_, this, FileKind::Export, T("IDS_340"), "log.xlsx", T("xlsx_filter"), "xlsx");
    if (path.isEmpty())
        return;
    if (!exportXlsx(path))
        w_.beep(BeepKind::Error);
}

// Runs when a box is toggled and at the end of onRangeChanged. It measures the points now in the
// series, so after a zoom it has to come after fillSeries.
void LogPage::applyColumnChoice()
{
    for (int c = 2; c <= 12; ++c)
        loggrid_->setColumnHidden(c, !boxes_[static_cast<size_t>(c - 2)]->isChecked());
    // Boxes 0 to 2 stand for columns 2 to 4, which are curves 0 to 2. Boxes 4 and 5, used for the
    // alarm marks, are columns 6 and 7.
    for (int s = 0; s < 3; ++s)
        lines_[static_cast<size_t>(s)]->setVisible(boxes_[static_cast<size_t>(s)]->isChecked());
    // The alarm marks sit on the temperature curve: they need it and their own column.
    alarms_[0]->setVisible(boxes_[0]->isChecked() && boxes_[4]->isChecked());
    alarms_[1]->setVisible(boxes_[0]->isChecked() && boxes_[5]->isChecked());
    // The value axis spans what is shown.
    double lo = INFINITY, hi = -INFINITY;
    // The alarm marks need no look of their own: each sits at a temperature between the lowest and
    // highest that its slice keeps on the curve.
    for (QLineSeries* s : lines_)
        if (s->isVisible())
            for (const QPointF& p : s->points()) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    if (auto* y = qobject_cast<QValueAxis*>(yAxis_)) {
        // With no visible point lo stays at plus and hi at minus infinity, so the test fails and
        // the axis gets a plain 0 to 1.
        if (lo <= hi) {
            // A twentieth of the span, but at least 0.5, so a flat curve still gets an axis with
            // height: a constant 21 gives 20.5 to 21.5, and 20 to 40 gives 19 to 41.
            const double pad = std::max((hi - lo) * 0.05, 0.5);
            y->setRange(lo - pad, hi + pad);
        } else {
            y->setRange(0, 1);
        }
    }
}

// Series 0 to 2 are the curves and 3 to 4 the alarm marks; other numbers are not checked and must
// not be passed.
int LogPage::chartPoints(int series) const
{
    if (series < 3)
        return static_cast<int>(lines_[static_cast<size_t>(series)]->count());
    return static_cast<int>(alarms_[static_cast<size_t>(series - 3)]->count());
}

void LogPage::buildChart()
{
    chart_ = new QChart;
    chart_->setObjectName("logchart");
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    const QColor colours[3] = {QColor(214, 39, 40), QColor(31, 119, 180), QColor(44, 160, 44)};
    for (size_t s = 0; s < 3; ++s) {
        lines_[s] = new QLineSeries(chart_);
        QPen pen(colours[s]);
        pen.setWidthF(1.2);
        lines_[s]->setPen(pen);
        chart_->addSeries(lines_[s]);
    }
    const QColor alarmColours[2] = {QColor(255, 127, 14), QColor(148, 103, 189)};
    for (size_t s = 0; s < 2; ++s) {
        alarms_[s] = new QScatterSeries(chart_);
        alarms_[s]->setMarkerSize(7);
        alarms_[s]->setMarkerShape(s == 0 ? QScatterSeries::MarkerShapeTriangle : QScatterSeries::MarkerShapeRectangle);
        alarms_[s]->setColor(alarmColours[s]);
        alarms_[s]->setBorderColor(alarmColours[s]);
        chart_->addSeries(alarms_[s]);
    }
    // Both kinds of x axis live as long as the page; the one in use is on the chart.
    timeAxis_ = new QDateTimeAxis(this);
    timeAxis_->setFormat("yyyy.MM.dd hh:mm");
    timeAxis_->setTickCount(5);
    numberAxis_ = new QValueAxis(this);
    numberAxis_->setLabelFormat("%d");
    auto* y = new QValueAxis;
    chart_->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to an axis already on its chart, so this loop follows both
    // addSeries and addAxis.
    for (QAbstractSeries* s : chart_->series())
        s->attachAxis(y);
    yAxis_ = y;
    // The view takes over the chart, which in turn owns its series and the axes added to it.
    chartView_ = new LogChartView(chart_, this);
    chartView_->setObjectName("logchartview");
    // A dragged rectangle selects only in x; the height follows from the data through
    // applyColumnChoice.
    chartView_->setRubberBand(QChartView::HorizontalRubberBand);
    // Without keyboard focus the view's keyPressEvent would not get the arrow, plus and minus
    // keys.
    chartView_->setFocusPolicy(Qt::StrongFocus);
    connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, [this] { onRangeChanged(); });
    connect(numberAxis_, &QValueAxis::rangeChanged, this, [this] { onRangeChanged(); });
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(240);
    // The model is still empty, so this puts the record-number axis on the chart; xAxis_ is set
    // from here on.
    fillChart();
}

void LogPage::fillChart()
{
    const int n = model_->recordCount();
    const uint8_t* raw = model_->records();

    // Time axis when every record has a real time, else the record number.
    // Local times to instants: the zone's offset is looked up once a day, not per record
    // (a conversion each would cost more than the whole table).
    bool timed = n > 0;
    std::vector<double> xs(static_cast<size_t>(n));
    // No valid date in the log matches -1, so the first record looks up its offset.
    qint64 offsetDay = -1;
    qint64 offsetMs = 0;
    for (int i = 0; i < n && timed; ++i) {
        const auto t = events::logTime(events::logAt(raw, static_cast<size_t>(i)));
        const QDate date = t ? QDate(t->year, t->month, t->day) : QDate();
        const QTime time = t ? QTime(t->hour, t->minute) : QTime();
        // A record without a time leaves both values at their invalid defaults, so it and an
        // impossible date such as month 13 take the same way out. One such record switches the
        // whole chart to record numbers.
        if (!date.isValid() || !time.isValid()) {
            timed = false;
            break;
        }
        if (date.toJulianDay() != offsetDay) {
            offsetDay = date.toJulianDay();
            offsetMs = QDateTime(date, QTime(12, 0)).offsetFromUtc() * qint64(1000);
        }
        // Local wall time counted as if it were UTC, then corrected by the offset. For 01:00 on 2
        // January 1970 at UTC+1: 86400000 + 3600000 - 3600000 = 86400000. A double holds such
        // millisecond counts exactly.
        const qint64 utc = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * qint64(86400000) +
                           time.msecsSinceStartOfDay();
        xs[static_cast<size_t>(i)] = static_cast<double>(utc - offsetMs);
    }
    if (!timed)
        for (int i = 0; i < n; ++i)
            xs[static_cast<size_t>(i)] = i + 1;

    xs_ = std::move(xs);
    // The setRange calls below signal a range change while xAxis_ may still be the old axis. They
    // are muted here, and onRangeChanged is called once at the end.
    filling_ = true;
    // The x axis follows the kind of x values: time, or the record number.
    QAbstractAxis* x = timed ? static_cast<QAbstractAxis*>(timeAxis_) : numberAxis_;
    if (timed) {
        // A clock set back during the log leaves the times out of order: span them all.
        const auto [lo, hi] = std::minmax_element(xs_.begin(), xs_.end());
        xMin_ = *lo;
        // Log times are whole minutes, so one record, or several in the same minute, would give a
        // range of no width; one minute is the least.
        xMax_ = std::max(*hi, *lo + 60000);
        timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xMin_)),
                            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xMax_)));
    } else {
        // Record numbers are whole: ticks on whole steps (1, 2, 5, 10 …) from record 1, so
        // that a short or empty log does not label one number several times.
        const int last = std::max(n, 2);
        // The step grows until at most five whole steps fit. For 23 records, 22 / 1 and 22 / 2 are
        // too many and 22 / 5 = 4 fits: ticks at 1, 6, 11, 16 and 21. For 1000 records the step
        // becomes 200.
        int step = 1;
        for (int m = 1; (last - 1) / step > 5; m *= 10)
            for (int k : {1, 2, 5})
                if ((last - 1) / step > 5)
                    step = k * m;
        xMin_ = 1;
        xMax_ = last;
        numberAxis_->setRange(1, last);
        // The anchor and interval set below count only with dynamic ticks.
        numberAxis_->setTickType(QValueAxis::TicksDynamic);
        numberAxis_->setTickAnchor(1);
        numberAxis_->setTickInterval(step);
    }
    // Swapped only when the kind of x value changes. The series let go of the old axis before it
    // leaves the chart, and the new one joins the chart before they attach to it. On the first
    // call there is no old axis.
    if (x != xAxis_) {
        for (QAbstractSeries* s : chart_->series())
            if (xAxis_)
                s->detachAxis(xAxis_);
        if (xAxis_)
            chart_->removeAxis(xAxis_);
        chart_->addAxis(x, Qt::AlignBottom);
        for (QAbstractSeries* s : chart_->series())
            s->attachAxis(x);
    }
    xAxis_ = x;
    filling_ = false;
    // Still null when the constructor fills the empty chart through buildChart. Later the editors
    // work only while the x axis shows time.
    if (from_) {
        from_->setEnabled(timed);
        to_->setEnabled(timed);
    }
    onRangeChanged();
    // Comes last because a swapped axis needs its title, and the chart's title depends on whether
    // there are records.
    retranslate();
}

void LogPage::fillSeries(double lo, double hi)
{
    const uint8_t* raw = model_->records();
    std::vector<int> in;   // the records in view, in their order
    in.reserve(xs_.size());
    // Looks at every record and does not search for the ends, because the times may be out of
    // order after a clock was set back.
    for (size_t i = 0; i < xs_.size(); ++i)
        if (xs_[i] >= lo && xs_[i] <= hi)
            in.push_back(static_cast<int>(i));
    const int n = static_cast<int>(in.size());
    // Each slice keeps its lowest and highest value in their order, so peaks survive.
    const int per = std::max(1, (n + kChartSlices - 1) / kChartSlices);
    std::array<QList<QPointF>, 3> pts;
    std::array<QList<QPointF>, 2> marks;
    for (int start = 0; start < n; start += per) {
        const int end = std::min(n, start + per);
        for (size_t s = 0; s < 3; ++s) {
            // Positions in the list of records in view, -1 while the slice has no usable value;
            // inside this loop they hide the range parameters of the same names.
            int lo = -1, hi = -1;
            double vlo = 0, vhi = 0;
            for (int k = start; k < end; ++k) {
                const events::LogRecord r = events::logAt(raw, static_cast<size_t>(in[static_cast<size_t>(k)]));
                const uint8_t* f = s == 0 ? r.temperature : s == 1 ? r.ai1 : r.ai2;
                const double v = events::floatLE(f);
                // Infinities and NaN would spoil the comparisons and the value axis. A slice with
                // nothing else adds no point, and the line runs straight on to the next.
                if (!std::isfinite(v))
                    continue;
                if (lo < 0 || v < vlo)
                    lo = k, vlo = v;
                if (hi < 0 || v > vhi)
                    hi = k, vhi = v;
            }
            if (lo < 0)
                continue;
            // Puts the two points in record order. For 20, 25, 18 the highest comes first, so 25
            // and then 18 are drawn. When all values are equal both positions are the first
            // record, and one point is enough.
            const int a = std::min(lo, hi), b = std::max(lo, hi);
            pts[s].append(QPointF(xs_[static_cast<size_t>(in[static_cast<size_t>(a)])], a == lo ? vlo : vhi));
            if (b != a)
                pts[s].append(QPointF(xs_[static_cast<size_t>(in[static_cast<size_t>(b)])], b == lo ? vlo : vhi));
        }
        // One mark per slice and alarm at most: the first record with the alarm's bit set, bit 0
        // for the first series and bit 1 for the second, and with a temperature to place it at.
        for (size_t k = 0; k < 2; ++k)
            for (int j = start; j < end; ++j) {
                const int i = in[static_cast<size_t>(j)];
                const events::LogRecord r = events::logAt(raw, static_cast<size_t>(i));
                const double v = events::floatLE(r.temperature);
                if ((r.flags >> k) & 1 && std::isfinite(v)) {
                    marks[k].append(QPointF(xs_[static_cast<size_t>(i)], v));
                    break;
                }
            }
    }
    // Replacing the whole list updates the chart once per series, not once per point.
    for (size_t s = 0; s < 3; ++s)
        lines_[s]->replace(pts[s]);
    for (size_t k = 0; k < 2; ++k)
        alarms_[k]->replace(marks[k]);
}

// The one place where a new x range takes effect, whether it comes from the wheel, a drag, the
// keys, the editors or fillChart. Range changes made under filling_ stop at the first test.
void LogPage::onRangeChanged()
{
    if (filling_ || !xAxis_)
        return;
    double lo = xMin_, hi = xMax_;
    if (xAxis_ == timeAxis_) {
        lo = static_cast<double>(timeAxis_->min().toMSecsSinceEpoch());
        hi = static_cast<double>(timeAxis_->max().toMSecsSinceEpoch());
    } else {
        lo = numberAxis_->min();
        hi = numberAxis_->max();
    }
    // Held while the editors are set to the axis, so that applyRange cannot send their values back
    // as a new range.
    filling_ = true;
    fillSeries(lo, hi);
    if (xAxis_ == timeAxis_ && from_) {
        from_->setDateTime(timeAxis_->min());
        to_->setDateTime(timeAxis_->max());
    }
    filling_ = false;
    // Fits the value axis to the points just drawn. It leaves the x axis alone, so it does not
    // lead back here.
    applyColumnChoice();
}

// Does nothing on a record-number axis or for an empty or reversed range. Setting the axis is
// enough: its signal redraws the curves and updates the editors.
void LogPage::showRange(const QDateTime& from, const QDateTime& to)
{
    if (xAxis_ != timeAxis_ || !(from < to))
        return;
    timeAxis_->setRange(from, to);
}

// Returns to the limits fillChart stored, which include the one-minute minimum and, for record
// numbers, the range 1 to at least 2.
void LogPage::showWholeLog()
{
    if (xAxis_ == timeAxis_)
        timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xMin_)),
                            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xMax_)));
    else
        numberAxis_->setRange(xMin_, xMax_);
}

void LogPage::retranslate()
{
    fitColumns();
    // Curves and alarm marks are named after the headings of their columns, 2 to 4 and then 6 and
    // 7, so legend and table agree.
    for (int s = 0; s < 3; ++s)
        lines_[static_cast<size_t>(s)]->setName(T("loggrid.c" + QString::number(s + 2)));
    alarms_[0]->setName(T("loggrid.c6"));
    alarms_[1]->setName(T("loggrid.c7"));
    if (xAxis_) {
        // The title goes to the axis now on the chart, so fillChart has to call this again after a
        // swap.
        xAxis_->setTitleText(qobject_cast<QDateTimeAxis*>(xAxis_) ? T("logchart_time") : T("loggrid.c0"));
        yAxis_->setTitleText(T("logchart_value"));
    }
    chart_->setTitle(model_->recordCount() == 0 ? T("logchart_empty") : QString());
}

} // namespace arvel
