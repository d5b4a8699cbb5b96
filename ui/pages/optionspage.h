// "Opcje systemowe": the system options of the options record: SMS control and
// sending, calls, clock, prepaid card balance, LCD, buzzer and LED signalling.
// The SIM card's PIN, own number and SMS centre are edited on the SIM page; the
// AC-loss delay and the battery and FAC bits with the system event notifications.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace arvel {

class Configuration;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(Configuration& cfg, QWidget* parent = nullptr);

    void OptionsToPage();
    void PageToOptions();

    // The example list's entry n chosen: its code (the text before the first blank) into `ussdcode`.
    void chooseExampleCode(int n);
    // `echoDestCombo` (on the test page) follows the echo box.
    void applyEcho();

    QCheckBox* flagBoxA(int bit) const { return flagsA_[bit]; }
    QCheckBox* flagBoxB(int bit) const { return flagsB_[bit]; }
    QGroupBox* prepaidGroup() const { return prepaid_; }
    QLineEdit* ussdEdit() const { return ussd_; }
    QComboBox* exampleCodes() const { return examples_; }

private:
    Configuration& cfg_;
    QCheckBox* flagsA_[8] = {};  // bit 7 (battery test) lives with the system event notifications
    QCheckBox* flagsB_[8] = {};  // bits 2 (reserved), 5 (FAC input) and 7 (prepaid group) have no box here
    QCheckBox* dst_ = nullptr;
    QCheckBox* gsmTime_ = nullptr;
    QCheckBox* push_ = nullptr;
    QCheckBox* ussdReport_ = nullptr;
    QCheckBox* buzzer_[4] = {};
    QCheckBox* led_[4] = {};
    QComboBox* callAnswer_ = nullptr;
    QSpinBox* callAnswerTime_ = nullptr;
    QSpinBox* clockCorr_ = nullptr;
    QSpinBox* timeZone_ = nullptr;
    QSpinBox* minMoney_ = nullptr;
    QComboBox* backlight_ = nullptr;
    QComboBox* lcdScreen_ = nullptr;
    QGroupBox* prepaid_ = nullptr;
    QLineEdit* ussd_ = nullptr;
    QComboBox* examples_ = nullptr;
};

} // namespace arvel
