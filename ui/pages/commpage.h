// The communication page ("commpage"): the periodic test with the time and counter
// grids, the system event notifications, access passwords with the mobile
// application and the sending of logs, the monitoring station and e-mail. Other
// windows find its controls by object name (commpassword, tcpippassword,
// userpassword, mobile_connection_enabled, apk_screen, appsettings, …).
#pragma once

#include "ui/formgrid.h"

#include <QGroupBox>
#include <QTabWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

namespace arvel {

class Tokno;
struct NotifyStruct;

// A titled group of radio buttons; the checked one is the choice (-1 when none is).
// The buttons are translated by the keys NAME.0, NAME.1 ….
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& name, int choices, QWidget* parent = nullptr);
    int index() const;
    void setIndex(int index);
    // Column 1 of row i holds what belongs to choice i.
    QGridLayout* grid() const;

signals:
    void chosen(int index);  // by the user

private:
    QButtonGroup* group_;
};

// One panel of the system event bar: a header that folds the panel's content away.
class FoldPanel : public QWidget {
    Q_OBJECT
public:
    FoldPanel(const QString& name, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    QToolButton* header() const { return header_; }
    void setFolded(bool folded);
    bool folded() const;

private:
    QToolButton* header_;
    QWidget* content_;
};

// A grid row whose value is a secret: drawn as '*' and typed without echo until shown.
class SecretRowDelegate : public GridDelegate {
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // "Pokaż" beside the grid: the value drawn and typed as it is, or masked again.
    void setShown(bool shown, QAbstractItemView* view);

private:
    bool shown_ = false;
};

// A text cell that stores into an 8-bit field of `bytes` bytes; `keep` (when given)
// decides which typed characters stay, as an edit mask of the form would.
CellSpec fieldCell(int bytes, bool (*keep)(QChar) = nullptr);

class CommPage : public QTabWidget {
    Q_OBJECT
public:
    enum Tab { TestsTab, EventsTab, AccessTab, MonitoringTab, EmailTab };

    explicit CommPage(Tokno& w, QWidget* parent = nullptr);

    // Records → controls and back (the window's two whole-configuration passes).
    void structsToPages();
    void pagesToStructs();
    // Shows and hides what only one board has.
    void setBoard(int boardType);

    // The system event button `name` opened on its record (as a click does).
    void openEventNotification(const QString& buttonName);
    // Tab captions after a language switch.
    void retranslateTabs();

private:
    QWidget* buildTestsTab();
    QWidget* buildEventsTab();
    QWidget* buildAccessTab();
    QWidget* buildMonitoringTab();
    QWidget* buildEmailTab();
    QPushButton* eventButton(const QString& name, QWidget* parent);
    NotifyStruct* eventRecord(const QString& buttonName);
    void markEventButtons();

    void testToPage();
    void pageToTest();
    void timesAndCountsToPage();
    void pageToTimesAndCounts();
    void eventsToPage();
    void pageToEvents();
    void commToPage();
    void pageToComm();
    void gprsToPage();
    void pageToGprs();
    void smtpToPage();
    void pageToSmtp();

    void showIntervalControls();
    void setObjectCodeEditor(int protocol);
    void protocolChosen(int protocol);
    void mobileAccessToggled(bool on);
    // The monitoring tab's choices tick or untick the mobile access of the access tab.
    void monitoringSetsAccess(bool on);
    void hideAccessNote();
    void applyEmailEnabling();
    void closeCellEditors();

    Tokno& w_;
    bool loading_ = false;
    int shownProtocol_ = 0;

    // tests
    RadioGroup* radiotest_ = nullptr;
    RadioGroup* testinterval_ = nullptr;
    QSpinBox* testhour_ = nullptr;
    QSpinBox* testminute_ = nullptr;
    QLabel* testhourLabel_ = nullptr;
    QLabel* testminuteLabel_ = nullptr;
    QTimeEdit* testtime_ = nullptr;
    QTableWidget* testmask_ = nullptr;
    QLineEdit* testsms_ = nullptr;
    QListWidget* statesms_ = nullptr;
    QComboBox* armKeyfob_ = nullptr;
    QComboBox* disarmKeyfob_ = nullptr;
    QComboBox* echoDestCombo_ = nullptr;
    QLabel* echoDestLabel_ = nullptr;
    QTableWidget* armGroupControl_ = nullptr;
    QLabel* armGroupLabel_ = nullptr;
    FormGrid* czasygrid_ = nullptr;
    FormGrid* licznikigrid_ = nullptr;

    // system events
    QCheckBox* env_akutest_ = nullptr;
    QSpinBox* noac_delay_ = nullptr;
    QCheckBox* fnoac_active_ = nullptr;
    QCheckBox* env_alarm_add_line_ = nullptr;
    FoldPanel* keyFobPanel_ = nullptr;

    // access
    QLineEdit* commpassword_ = nullptr;
    QLineEdit* tcpippassword_ = nullptr;
    QLineEdit* userpassword_ = nullptr;
    QListWidget* commoptions_ = nullptr;
    QGroupBox* mobile_ = nullptr;
    QComboBox* mobileType_ = nullptr;
    QGroupBox* sendlogenabled_ = nullptr;
    QCheckBox* logBoxes_[4] = {};
    QSpinBox* logmax_ = nullptr;
    QSpinBox* loginterwal_ = nullptr;
    QTimeEdit* sendlogtime_ = nullptr;

    // monitoring
    QGroupBox* gprsenabled_ = nullptr;
    QComboBox* gprsmode_ = nullptr;
    QComboBox* protocol_ = nullptr;
    FormGrid* apngrid_ = nullptr;
    FormGrid* gprssettings_ = nullptr;
    SecretRowDelegate* stationKeyDelegate_ = nullptr;
    QFrame* accessNote_ = nullptr;     // says what a monitoring choice changed on the other tabs
    QLabel* accessNoteText_ = nullptr;
    std::function<QString()> accessNoteBuild_;
    bool settingAccess_ = false;

    // e-mail
    FormGrid* smtpgrid_ = nullptr;
    SecretRowDelegate* smtpPasswordDelegate_ = nullptr;
    QLineEdit* site_name_ = nullptr;
    QCheckBox* email_active_ = nullptr;
    QComboBox* email_crypto_box_ = nullptr;
    QCheckBox* sendemailviabridge_ = nullptr;
};

} // namespace arvel
