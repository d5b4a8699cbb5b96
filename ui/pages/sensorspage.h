// "Temperatura": the temperature (1-Wire) and humidity sensor tabs: names, alarm
// kinds and thresholds, hysteresis, storing intervals, the temperature offset, the
// option lists, and the notification buttons that open the send-request window.
#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace arvel {

class Configuration;
struct NotifyStruct;

class SensorsPage : public QWidget {
    Q_OBJECT
public:
    explicit SensorsPage(Configuration& cfg, QWidget* parent = nullptr);

    void SensorsToPage();
    void PageToSensors();

    // The notification buttons: title and record each one edits.
    enum Notification { TempA, TempB, TempGradient, TempFailure, HumA, HumB, HumFailure, NotificationCount };
    QString notificationTitle(Notification n) const;
    NotifyStruct& notificationRecord(Notification n);
    QPushButton* notificationButton(Notification n) const { return buttons_[n]; }
    // Opens the send-request window on notification n (the record changes only on OK).
    bool editNotification(Notification n);

    QTabWidget* tabs() const { return tabs_; }
    // Tab captions in the active language.
    void retranslate();

private:
    // What both sensors have: name, alarm kinds and thresholds, hysteresis, interval, options.
    struct SensorControls {
        QLineEdit* name = nullptr;
        QComboBox* kind[2] = {};
        QDoubleSpinBox* value[2] = {};
        QDoubleSpinBox* hysteresis = nullptr;
        QSpinBox* interval = nullptr;
        QListWidget* options = nullptr;
    };

    Configuration& cfg_;
    QTabWidget* tabs_ = nullptr;
    SensorControls temp_, hum_;
    QDoubleSpinBox* gradient_ = nullptr;
    QDoubleSpinBox* offset_ = nullptr;
    QPushButton* buttons_[NotificationCount] = {};
};

} // namespace arvel
