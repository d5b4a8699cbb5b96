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
    Configuration& cfg_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* tempName_ = nullptr;
    QComboBox* tempKind_[2] = {};
    QDoubleSpinBox* tempValue_[2] = {};
    QDoubleSpinBox* gradient_ = nullptr;
    QDoubleSpinBox* tempHysteresis_ = nullptr;
    QSpinBox* tempInterval_ = nullptr;
    QDoubleSpinBox* offset_ = nullptr;
    QListWidget* tempOptions_ = nullptr;
    QLineEdit* humName_ = nullptr;
    QComboBox* humKind_[2] = {};
    QDoubleSpinBox* humValue_[2] = {};
    QDoubleSpinBox* humHysteresis_ = nullptr;
    QSpinBox* humInterval_ = nullptr;
    QListWidget* humOptions_ = nullptr;
    QPushButton* buttons_[NotificationCount] = {};
};

} // namespace arvel
