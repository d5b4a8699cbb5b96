// "Konfiguracja wejścia analogowego": the settings of analog input 7 or 8 (alarm
// kinds and thresholds, gradient, hysteresis, delay, storing interval, the scaling
// to physical values and the unit), a gauge with the live value, and the three
// alarm notifications. "Zatwierdź" stores the window into the analog entry and
// the name into the inputs page; closing otherwise asks first when anything changed.
#pragma once

#include "model/records.h"

#include <QDialog>

#include <cmath>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace arvel {

class Tokno;

// A round dial from the smaller to the larger end of the scale, with the unit as its text.
class AnalogGauge : public QWidget {
    Q_OBJECT
public:
    explicit AnalogGauge(QWidget* parent = nullptr);
    void setRange(double a, double b);
    void setUnit(const QString& unit);
    // NaN: no value (no module connected).
    void setValue(double v);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double value() const { return value_; }
    QString unit() const { return unit_; }
    QSize sizeHint() const override { return {220, 200}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double min_ = 0, max_ = 10, value_ = std::nan("");
    QString unit_;
};

class Tanalogwin : public QDialog {
    Q_OBJECT
public:
    explicit Tanalogwin(Tokno& w);

    // Shows analog entry `analog` (0 = input 7, 1 = input 8) modally.
    void OpenAnalog(int analog);
    // The two halves of OpenAnalog and "Zatwierdź", for callers that show the window themselves.
    void load(int analog);
    void commit();
    // Whether the window holds anything "Zatwierdź" would store (a confirmed notification included).
    bool hasChanges() const;

    enum Notification { AlarmA, AlarmB, Gradient };
    QString notificationTitle(Notification n) const;
    // Opens the send-request window on the window's copy of notification n.
    bool editNotification(Notification n);
    // The entry as the window holds it (stored into the record by "Zatwierdź").
    const AnalogEntry& workingEntry() const { return work_; }
    int analog() const { return analog_; }

    // Live value from the module's status.
    void showLiveValue(double v);
    AnalogGauge* gauge() const { return gauge_; }
    QPushButton* notificationButton(Notification n) const { return notify_[n]; }
    QPushButton* commitButton() const { return ok_; }
    void retranslate();

    // Closing without "Zatwierdź": asks store / discard / cancel when anything changed.
    void reject() override;

private:
    // The entry as the controls would store it.
    AnalogEntry collected() const;
    void unitToLabels();
    int inputIndex() const { return 6 + analog_; }

    Tokno& w_;
    int analog_ = 0;
    AnalogEntry work_{};
    AnalogEntry loaded_{};  // the entry as opened (or last stored): what "changed" is measured against
    QString shownName_;  // the name the window was opened with

    QLabel* heading_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_[2] = {};
    QDoubleSpinBox* threshold_[2] = {};
    QDoubleSpinBox* gradient_ = nullptr;
    QDoubleSpinBox* hysteresis_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QListWidget* options_ = nullptr;
    QSpinBox* measured_[2] = {};
    QDoubleSpinBox* physical_[2] = {};
    QLineEdit* unit_ = nullptr;
    QLabel* measuredUnit_ = nullptr;
    QLabel* unitLabels_[5] = {};
    AnalogGauge* gauge_ = nullptr;
    QPushButton* notify_[3] = {};
    QPushButton* ok_ = nullptr;
};

// The window's one instance, a child of the main window (created on first use).
Tanalogwin* analogWindow(Tokno& w);

} // namespace arvel
