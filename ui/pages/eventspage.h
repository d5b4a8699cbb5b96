// The page "Pamięć zdarzeń systemu": the decoded event memory of the module in a
// table, the read and clear buttons, and the CSV export.
#pragma once

#include "events/eventdecoder.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

class QPushButton;
class QTableView;

namespace arvel {

class Tokno;

// The five columns of the decoded records; a reset leaves one empty row.
class EventTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EventTableModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // `listBegins`: the rows of records with the module's list-begin mark.
    void setRows(std::vector<events::EventRow> rows, std::vector<int> listBegins = {});
    void clearToOneRow();
    const std::vector<events::EventRow>& rows() const { return rows_; }
    void retranslateHeaders();

private:
    std::vector<events::EventRow> rows_;
    std::vector<int> listBegins_;
};

class EventsPage : public QWidget {
    Q_OBJECT
public:
    explicit EventsPage(Tokno& w);

    // ShowEvents: decodes `count` 64-byte records and shows them, scrolled to the last.
    void ShowEvents(const uint8_t* records, int count);
    // The CSV export of the whole table, header row included.
    bool exportCsv(const QString& path);
    void savetofileClick();
    void retranslate();

    QTableView* table() const { return lista_zdarzen_; }
    EventTableModel* model() const { return model_; }
    QString lastFileName() const { return fileName_; }

private:
    void queueRead(int code, int arg);
    void showRecords();

    Tokno& w_;
    EventTableModel* model_;
    QTableView* lista_zdarzen_;
    QString fileName_;
    std::vector<uint8_t> records_;  // the last read, decoded again after a language switch
    int count_ = 0;
};

} // namespace arvel
