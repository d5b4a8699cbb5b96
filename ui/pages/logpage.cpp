#include "logpage.h"
#include "ui/filedialogs.h"

#include "recordpages.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "config/translations.h"
#include "events/xlsxexport.h"
#include "link/commands.h"
#include "link/komunikacja.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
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
events::NumberFormat localeNumbers()
{
    const QLocale l;
    return {l.decimalPoint().toStdString(), l.groupSeparator().toStdString()};
}

constexpr int kWidths[events::kLogColumns] = {70, 103, 120, 84, 93, 96, 101, 108, 80, 80, 80, 80, 80};
// Most points a series draws; more are thinned to the lowest and highest value per slice.
constexpr int kChartSlices = 700;
} // namespace

// ---- model ---------------------------------------------------------------------

LogTableModel::LogTableModel(QObject* parent)
    : QAbstractTableModel(parent), decoder_(std::make_unique<events::LogDecoder>(activeTexts(), localeNumbers()))
{
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(count_, 1);
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : events::kLogColumns;
}

QString LogTableModel::text(int row, int column) const
{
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
    if (role == Qt::TextAlignmentRole && index.column() >= 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LogTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    return T("loggrid.c" + QString::number(section));
}

void LogTableModel::setRecords(const uint8_t* records, int count)
{
    beginResetModel();
    count_ = std::clamp(count, 0, static_cast<int>(LinkBuffers::kLogBytes / LinkBuffers::kLogRecord));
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
    decoder_ = std::make_unique<events::LogDecoder>(activeTexts(), localeNumbers());
    endResetModel();
}

// ---- page ----------------------------------------------------------------------

LogPage::LogPage(Tokno& w) : w_(w)
{
    setObjectName("logcontent");
    auto* outer = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    const auto b =
        buttonRow(w_, this, buttons, {"readlogbutton", "last1000logs", "deletelogbutton"}, {"exportlogtocsvbutton"});
    outer->addLayout(buttons);

    auto* choice = new QGroupBox(this);
    choice->setObjectName("showhidecolumns");
    auto* cg = new QGridLayout(choice);
    cg->setContentsMargins(6, 2, 6, 2);
    for (int c = 2; c <= 12; ++c) {
        auto* b = new QCheckBox(choice);
        b->setObjectName(QString("logcol%1").arg(c));
        b->setChecked(true);
        cg->addWidget(b, (c - 2) / 6, (c - 2) % 6);
        boxes_[static_cast<size_t>(c - 2)] = b;
        connect(b, &QCheckBox::toggled, this, [this] { applyColumnChoice(); });
    }
    outer->addWidget(choice);

    model_ = new LogTableModel(this);
    loggrid_ = recordTable(this, "loggrid", model_, kWidths, events::kLogColumns);
    loggrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The time column gets room for its whole text in the font in use.
    loggrid_->setColumnWidth(1, std::max(kWidths[1], loggrid_->fontMetrics().horizontalAdvance("2026.12.31 23:59") + 14));

    buildChart();
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(loggrid_);
    split->addWidget(chartView_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    connect(b[0], &QPushButton::clicked, this, [this] { queueCommand(CMD_READ_LOG, 1); });
    connect(b[1], &QPushButton::clicked, this, [this] { queueCommand(CMD_READ_LOG, 0); });
    connect(b[2], &QPushButton::clicked, this, [this] {
        if (confirmModuleErase(w_, this, "log.delete.ask"))
            queueCommand(CMD_DELETE_LOG, 0);
    });
    connect(b[3], &QPushButton::clicked, this, [this] { exportlogtocsvbuttonClick(); });
    retranslateTree(this);
}

LogPage::~LogPage()
{
    // The chart deletes the axis it holds; the other one is ours.
    if (xAxis_ != timeAxis_)
        delete timeAxis_;
    if (xAxis_ != numberAxis_)
        delete numberAxis_;
}

void LogPage::queueCommand(int code, int arg)
{
    if (!queueForModule(w_, code, arg))
        return;
    // The table goes back to its header and one empty row (whose cells are empty).
    model_->clearToOneRow();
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

bool LogPage::exportXlsx(const QString& path)
{
    return events::writeLogXlsx(path.toStdString(), model_->records(), model_->recordCount(), activeTexts());
}

void LogPage::exportlogtocsvbuttonClick()
{
    const QString path = askSaveFile(w_, this, FileKind::Export, T("IDS_340"), "log.xlsx", T("xlsx_filter"), "xlsx");
    if (path.isEmpty())
        return;
    if (!exportXlsx(path))
        w_.beep(BeepKind::Error);
}

void LogPage::applyColumnChoice()
{
    for (int c = 2; c <= 12; ++c)
        loggrid_->setColumnHidden(c, !boxes_[static_cast<size_t>(c - 2)]->isChecked());
    for (int s = 0; s < 3; ++s)
        lines_[static_cast<size_t>(s)]->setVisible(boxes_[static_cast<size_t>(s)]->isChecked());
    // The alarm marks sit on the temperature curve: they need it and their own column.
    alarms_[0]->setVisible(boxes_[0]->isChecked() && boxes_[4]->isChecked());
    alarms_[1]->setVisible(boxes_[0]->isChecked() && boxes_[5]->isChecked());
    // The value axis spans what is shown.
    double lo = INFINITY, hi = -INFINITY;
    for (QLineSeries* s : lines_)
        if (s->isVisible())
            for (const QPointF& p : s->points()) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    if (auto* y = qobject_cast<QValueAxis*>(yAxis_)) {
        if (lo <= hi) {
            const double pad = std::max((hi - lo) * 0.05, 0.5);
            y->setRange(lo - pad, hi + pad);
        } else {
            y->setRange(0, 1);
        }
    }
}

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
    for (QAbstractSeries* s : chart_->series())
        s->attachAxis(y);
    yAxis_ = y;
    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName("logchartview");
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(240);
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
    qint64 offsetDay = -1;
    qint64 offsetMs = 0;
    for (int i = 0; i < n && timed; ++i) {
        const auto t = events::logTime(events::logAt(raw, static_cast<size_t>(i)));
        const QDate date = t ? QDate(t->year, t->month, t->day) : QDate();
        const QTime time = t ? QTime(t->hour, t->minute) : QTime();
        if (!date.isValid() || !time.isValid()) {
            timed = false;
            break;
        }
        if (date.toJulianDay() != offsetDay) {
            offsetDay = date.toJulianDay();
            offsetMs = QDateTime(date, QTime(12, 0)).offsetFromUtc() * qint64(1000);
        }
        const qint64 utc = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * qint64(86400000) +
                           time.msecsSinceStartOfDay();
        xs[static_cast<size_t>(i)] = static_cast<double>(utc - offsetMs);
    }
    if (!timed)
        for (int i = 0; i < n; ++i)
            xs[static_cast<size_t>(i)] = i + 1;

    // Each slice keeps its lowest and highest value in their order, so peaks survive.
    const int per = std::max(1, (n + kChartSlices - 1) / kChartSlices);
    std::array<QList<QPointF>, 3> pts;
    std::array<QList<QPointF>, 2> marks;
    for (int start = 0; start < n; start += per) {
        const int end = std::min(n, start + per);
        for (size_t s = 0; s < 3; ++s) {
            int lo = -1, hi = -1;
            double vlo = 0, vhi = 0;
            for (int i = start; i < end; ++i) {
                const events::LogRecord r = events::logAt(raw, static_cast<size_t>(i));
                const uint8_t* f = s == 0 ? r.temperature : s == 1 ? r.ai1 : r.ai2;
                const double v = events::floatLE(f);
                if (!std::isfinite(v))
                    continue;
                if (lo < 0 || v < vlo)
                    lo = i, vlo = v;
                if (hi < 0 || v > vhi)
                    hi = i, vhi = v;
            }
            if (lo < 0)
                continue;
            const int a = std::min(lo, hi), b = std::max(lo, hi);
            pts[s].append(QPointF(xs[static_cast<size_t>(a)], a == lo ? vlo : vhi));
            if (b != a)
                pts[s].append(QPointF(xs[static_cast<size_t>(b)], b == lo ? vlo : vhi));
        }
        for (size_t k = 0; k < 2; ++k)
            for (int i = start; i < end; ++i) {
                const events::LogRecord r = events::logAt(raw, static_cast<size_t>(i));
                const double v = events::floatLE(r.temperature);
                if ((r.flags >> k) & 1 && std::isfinite(v)) {
                    marks[k].append(QPointF(xs[static_cast<size_t>(i)], v));
                    break;
                }
            }
    }
    for (size_t s = 0; s < 3; ++s)
        lines_[s]->replace(pts[s]);
    for (size_t k = 0; k < 2; ++k)
        alarms_[k]->replace(marks[k]);

    // The x axis follows the kind of x values: time, or the record number.
    QAbstractAxis* x = timed ? static_cast<QAbstractAxis*>(timeAxis_) : numberAxis_;
    if (timed) {
        // A clock set back during the log leaves the times out of order: span them all.
        const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
        timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*lo)),
                            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(*hi, *lo + 60000))));
    } else {
        // Record numbers are whole: ticks on whole steps (1, 2, 5, 10 …) from record 1, so
        // that a short or empty log does not label one number several times.
        const int last = std::max(n, 2);
        int step = 1;
        for (int m = 1; (last - 1) / step > 5; m *= 10)
            for (int k : {1, 2, 5})
                if ((last - 1) / step > 5)
                    step = k * m;
        numberAxis_->setRange(1, last);
        numberAxis_->setTickType(QValueAxis::TicksDynamic);
        numberAxis_->setTickAnchor(1);
        numberAxis_->setTickInterval(step);
    }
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
    retranslate();
    applyColumnChoice();
}

void LogPage::retranslate()
{
    for (int s = 0; s < 3; ++s)
        lines_[static_cast<size_t>(s)]->setName(T("loggrid.c" + QString::number(s + 2)));
    alarms_[0]->setName(T("loggrid.c6"));
    alarms_[1]->setName(T("loggrid.c7"));
    if (xAxis_) {
        xAxis_->setTitleText(qobject_cast<QDateTimeAxis*>(xAxis_) ? T("logchart_time") : T("loggrid.c0"));
        yAxis_->setTitleText(T("logchart_value"));
    }
    chart_->setTitle(model_->recordCount() == 0 ? T("logchart_empty") : QString());
}

} // namespace arvel
