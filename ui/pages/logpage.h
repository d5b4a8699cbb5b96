// The page "Log temperatury i wejść analogowych" (Plexa board): the module's
// measurement log in a table with a column choice, a chart of it underneath,
// the read and delete buttons and the Excel export.
#pragma once

#include "events/logdecoder.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QAbstractAxis;
class QDateTimeAxis;
class QValueAxis;
class QTableView;

namespace arvel {

class Tokno;

// The thirteen columns, decoded from the raw records when a cell is drawn: a
// read of 16,990 records costs one copy of 543 KB, not 220,000 strings.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LogTableModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setRecords(const uint8_t* records, int count);
    void clearToOneRow();
    int recordCount() const { return count_; }
    const uint8_t* records() const { return raw_.data(); }
    // The cell's text as shown (tests and exports).
    QString text(int row, int column) const;
    // New texts and number separators after a language switch.
    void retranslate();

private:
    std::vector<uint8_t> raw_;
    int count_ = 0;
    std::unique_ptr<events::LogDecoder> decoder_;
};

class LogPage : public QWidget {
    Q_OBJECT
public:
    explicit LogPage(Tokno& w);
    ~LogPage() override;

    // ShowLogs: shows `count` 32-byte records, scrolled to the last, and charts them.
    void ShowLogs(const uint8_t* records, int count);
    // The Excel export of the table; false when the file could not be written.
    bool exportXlsx(const QString& path);
    void exportlogtocsvbuttonClick();
    // The CSV export (the table as arvelctl log show --csv writes it); false when not written.
    bool exportCsv(const QString& path);
    void exportlogcsvbuttonClick();
    // The chart's time range (zoom): from, to; the whole log again.
    void showRange(const QDateTime& from, const QDateTime& to);
    void showWholeLog();
    QDateTimeEdit* rangeFrom() const { return from_; }
    QDateTimeEdit* rangeTo() const { return to_; }
    // Shows or hides column 2..12 (and its chart series) as its box says.
    void applyColumnChoice();
    void retranslate();

    QTableView* table() const { return loggrid_; }
    LogTableModel* model() const { return model_; }
    QCheckBox* columnBox(int column) const { return boxes_[static_cast<size_t>(column - 2)]; }
    QChartView* chartView() const { return chartView_; }
    // Points drawn per series (after thinning) — for tests.
    int chartPoints(int series) const;

private:
    void queueCommand(int code, int arg);
    void buildChart();
    void fillChart();
    // The curves of the records in [lo, hi] (x values), thinned to the chart's width: a
    // zoomed-in view shows every record of its range, not the whole log's thinning.
    void fillSeries(double lo, double hi);
    void onRangeChanged();
    void fitColumns();

    Tokno& w_;
    LogTableModel* model_;
    QTableView* loggrid_;
    std::array<QCheckBox*, 11> boxes_{};
    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    std::array<QLineSeries*, 3> lines_{};        // temperature, Ai1, Ai2
    std::array<QScatterSeries*, 2> alarms_{};    // temperature alarm (a), (b)
    QAbstractAxis* xAxis_ = nullptr;   // the x axis on the chart: timeAxis_ or numberAxis_
    QAbstractAxis* yAxis_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* numberAxis_ = nullptr;
    std::vector<double> xs_;          // x of every record (time in ms, or its number)
    double xMin_ = 0, xMax_ = 1;
    bool filling_ = false;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
};

} // namespace arvel
