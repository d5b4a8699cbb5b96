// "Ustawienia karty SIM": the SIM PIN, the modem's number and the SMS centre with the
// operators' presets, shown from and stored into the options record.
#pragma once

#include "rules/pagerules.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;

namespace arvel {

class Configuration;

class SimPage : public QWidget {
    Q_OBJECT
public:
    // `smsCenters` are the operators' presets the window has read (entry 0: none).
    SimPage(Configuration& cfg, const std::vector<SmsCenter>& smsCenters, QWidget* parent = nullptr);

    // Records → controls and back (the window's two whole-configuration passes).
    void structsToPages();
    void pagesToStructs();
    // The operators' list from the presets, its first entry named in the active language.
    void showOperators();

    QLineEdit* pinEdit() const { return pinedit_; }
    QLineEdit* modemNumberEdit() const { return nrmodemu_; }
    QLineEdit* smsCenterEdit() const { return smscenter_; }
    QComboBox* operatorList() const { return centrum_combo_; }

private:
    void smsCenterToPage();

    Configuration& cfg_;
    const std::vector<SmsCenter>& smsCenters_;
    QLineEdit* pinedit_ = nullptr;
    QLineEdit* nrmodemu_ = nullptr;
    QLineEdit* smscenter_ = nullptr;
    QComboBox* centrum_combo_ = nullptr;
};

} // namespace arvel
