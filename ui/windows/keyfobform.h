// The key fob editor ("Dodawanie pilotów"): steps through the telephone / user
// list, shows what the module's 434 MHz receiver hears in every status record,
// finds the user a heard key fob belongs to and, in learning mode, offers to
// store a new one in the next free row.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace arvel {

class Tokno;
struct StatusRecord;

// A round lamp with a caption under it (the key fob's buttons and its battery).
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);
    void setColour(const QColor& c);
    QColor colour() const { return colour_; }
    void setCaption(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor colour_;
    QString caption_;
};

class TkeyFobForm : public QWidget {
    Q_OBJECT
public:
    explicit TkeyFobForm(Tokno& w);

    // Every status record, shown or not; consumes the key fob identifier of the record.
    void Online(StatusRecord& s);
    // Shows row `row` (numbered from 1) of the list and selects it in the grid.
    void GridToForm(int row);
    int currentRow() const { return row_; }
    void previousRow();
    void nextRow();
    // "Przepisz odczytane ID pilota".
    void copyReadId();
    // The learning-mode box as the user clicks it.
    void learningClicked(bool on);
    // Menu item and buttons: show the window, or hide it when it is visible.
    void toggleShown();
    void retranslate();

    // For tests and the screenshots.
    QLineEdit* readIdEdit() const { return readID_; }
    QLineEdit* idEdit() const { return id_; }
    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* learningBox() const { return learn_; }
    QPlainTextEdit* historyMemo() const { return history_; }
    Lamp* buttonLamp(int i) const { return keys_[i]; }
    Lamp* batteryLamp() const { return battery_; }
    QString statusPanel(int i) const;
    bool readIdFresh() const { return fresh_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct List {
        QTableWidget* grid = nullptr;
        int nameColumn = 0;
        int keyColumn = 0;
        bool plexa = false;
    };
    List list() const;
    std::vector<std::string> keyCells(const List& l) const;
    int lastRow(const List& l) const;
    void offerNewKeyFob(const QString& idText);
    void setFresh(bool fresh);

    Tokno& w_;
    QLineEdit* nb_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* id_ = nullptr;
    QLineEdit* readID_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    Lamp* keys_[4] = {};
    Lamp* battery_ = nullptr;
    QPushButton* copy_ = nullptr;
    QCheckBox* learn_ = nullptr;
    QLabel* panel_[2] = {};
    int row_ = 1;
    int updates_ = 0;
    bool fresh_ = false;
    bool showingRow_ = false;
};

} // namespace arvel
