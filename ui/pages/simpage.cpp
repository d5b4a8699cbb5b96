// "Ustawienia karty SIM": the SIM PIN, the modem's number and the SMS centre.
#include "simpage.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/fieldmarks.h"
#include "ui/secretedit.h"
#include "ui/translate.h"

#include "model/configuration.h"
#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace arvel {

SimPage::SimPage(Configuration& cfg, const std::vector<SmsCenter>& smsCenters, QWidget* parent)
    : QWidget(parent), cfg_(cfg), smsCenters_(smsCenters)
{
    setObjectName("telefonypage");
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    box->setObjectName("simgroup");
    auto* form = new QFormLayout(box);
    pinedit_ = new QLineEdit(box);
    pinedit_->setObjectName("pinedit");
    pinedit_->setMaxLength(4);
    pinedit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), pinedit_));
    // The PIN is a secret like the access passwords.
    auto* pinRow = new QHBoxLayout;
    pinRow->addWidget(pinedit_, 1);
    pinRow->addWidget(secretToggle("pinshow", pinedit_, box));
    markField(pinedit_, "OptStruct.simPin");
    form->addRow(named<QLabel>("pinedit_label", box), pinRow);
    nrmodemu_ = new QLineEdit(box);
    nrmodemu_->setObjectName("nrmodemu");
    limitEdit(nrmodemu_, {16, FieldEncoding::Ansi}, phoneFilter);
    form->addRow(named<QLabel>("nrmodemu_label", box), nrmodemu_);
    smscenter_ = new QLineEdit(box);
    smscenter_->setObjectName("smscenter");
    limitEdit(smscenter_, {16, FieldEncoding::Ansi}, phoneFilter);
    form->addRow(named<QLabel>("smscenter_label", box), smscenter_);
    centrum_combo_ = new QComboBox(box);
    centrum_combo_->setObjectName("centrum_combo");
    form->addRow(named<QLabel>("centrum_combo_label", box), centrum_combo_);
    connect(centrum_combo_, &QComboBox::activated, this, [this](int n) {
        if (n <= 0 || n >= static_cast<int>(smsCenters_.size()))
            smscenter_->clear();
        else
            smscenter_->setText(toQString(smsCenters_[static_cast<size_t>(n)].number));
    });
    outer->addWidget(box);
    outer->addStretch();
}

void SimPage::structsToPages()
{
    // A card without a PIN gives an empty field limited to four digits.
    const std::string pin = fieldAnsi(cfg_.opt.simPin);
    pinedit_->setMaxLength(4);
    pinedit_->setText(toQString(pin));
    pinedit_->setEnabled(true);
    nrmodemu_->setText(toQString(fieldAnsi(cfg_.opt.modemNumber)));
    smsCenterToPage();
}

void SimPage::smsCenterToPage()
{
    const std::string number = fieldAnsi(cfg_.opt.smsCenter);
    smscenter_->setText(toQString(number));
    if (const auto i = smsCenterIndexFor(smsCenters_, number); i && *i < centrum_combo_->count())
        centrum_combo_->setCurrentIndex(*i);
}

void SimPage::pagesToStructs()
{
    // Stored as typed: an incomplete PIN is marked at the field and asked about before a
    // save or a write.
    putAnsi(cfg_.opt.simPin, toStdString(pinedit_->text()), 4);
    putAnsi(cfg_.opt.modemNumber, toStdString(nrmodemu_->text()), 16);
    putAnsi(cfg_.opt.smsCenter, toStdString(smscenter_->text()), 16);
}

void SimPage::showOperators()
{
    centrum_combo_->blockSignals(true);
    centrum_combo_->clear();
    for (const auto& c : smsCenters_)
        centrum_combo_->addItem(QString::fromStdString(c.name));
    // Entry 0 is "no preset" whatever the file calls it: named in the window's language.
    if (centrum_combo_->count() > 0)
        centrum_combo_->setItemText(0, T("centrum_combo.0"));
    centrum_combo_->blockSignals(false);
}

} // namespace arvel
