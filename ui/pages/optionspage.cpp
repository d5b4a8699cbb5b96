#include "optionspage.h"

#include "heldvalue.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/translate.h"

#include "model/configuration.h"
#include "model/recordtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

namespace arvel {

namespace {

// Balance query codes of the operators, shown as they are (codes and names need no translation).
const char* const kExampleCodes[] = {"*124*# Orange",   "*100# PlusGSM",   "*101# T-Mobile", "*111# wRodzinie",
                                     "*127*1# NJU",     "*108# Heyah",     "*100# Sami Swoi", "*101# Play"};

QCheckBox* box(const QString& name, QWidget* parent, QLayout* into)
{
    auto* b = named<QCheckBox>(name, parent);
    into->addWidget(b);
    return b;
}

constexpr uint8_t kFlagsAShown = 0x7F;  // bits 0–6
// Bit 7 is in the mask but has no entry in flagsB_, so the loop in PageToOptions() passes over it
// and the group's tick writes it separately.
constexpr uint8_t kFlagsBShown = 0xDB;  // bits 0, 1, 3, 4, 6 and 7 (the prepaid group)

} // namespace

OptionsPage::OptionsPage(Configuration& cfg, QWidget* parent) : QWidget(parent), cfg_(cfg)
{
    setObjectName("optionspage_content");
    // Two columns, each a stack of groups: three of these captions side by side do not fit
    // a laptop screen, and rows shared across the columns would leave gaps.
    auto* grid = new QGridLayout(this);
    auto* col0 = new QVBoxLayout;
    auto* col1 = new QVBoxLayout;
    grid->addLayout(col0, 0, 0);
    grid->addLayout(col1, 0, 1);

    // SMS control and sending.
    auto* sms = named<QGroupBox>("optsmsgroup", this);
    auto* sl = new QVBoxLayout(sms);
    // The index is the bit number in the flags byte, while the order of these lines is the order
    // on screen. Boxes can be moved freely as long as each keeps its index.
    flagsA_[2] = box("opt_smscontrol", sms, sl);
    flagsA_[4] = box("opt_smsfromlist", sms, sl);
    flagsA_[1] = box("opt_smsconfirm", sms, sl);
    flagsA_[5] = box("opt_noconfirmoutputs", sms, sl);
    flagsA_[0] = box("opt_impulseinput", sms, sl);
    flagsB_[3] = box("opt_smssending", sms, sl);
    flagsA_[6] = box("echo", sms, sl);
    // Fires on the user's clicks and also when OptionsToPage() changes the tick.
    connect(flagsA_[6], &QCheckBox::toggled, this, [this] { applyEcho(); });
    push_ = box("opt_push", sms, sl);
    col0->addWidget(sms);

    // Calls.
    auto* calls = named<QGroupBox>("optcallgroup", this);
    auto* cl = new QFormLayout(calls);
    flagsB_[4] = named<QCheckBox>("opt_calls", calls);
    cl->addRow(flagsB_[4]);
    flagsB_[0] = named<QCheckBox>("opt_dtmfbreak", calls);
    cl->addRow(flagsB_[0]);
    callAnswer_ = choiceList("callanswer", 4, calls);
    cl->addRow(named<QLabel>("callanswer_label", calls), callAnswer_);
    callAnswerTime_ = wholeSpin("callanswertime", 0, 60, calls);
    cl->addRow(named<QLabel>("callanswertime_label", calls), callAnswerTime_);
    col0->addWidget(calls);

    // Modem, network and clock.
    auto* clock = named<QGroupBox>("optclockgroup", this);
    auto* kl = new QFormLayout(clock);
    // The third value picks the flags byte: true stores the box in flagsA_, false in flagsB_. So
    // opt_ntp becomes bit 3 of flagsA, and the other two become bits 1 and 6 of flagsB.
    for (auto [bit, name, a] : {std::tuple{1, "opt_nogsmlevelfail", false}, std::tuple{6, "opt_modemrestart", false},
                                std::tuple{3, "opt_ntp", true}}) {
        auto* b = named<QCheckBox>(name, clock);
        kl->addRow(b);
        (a ? flagsA_ : flagsB_)[bit] = b;
    }
    dst_ = named<QCheckBox>("opt_dstchange", clock);
    kl->addRow(dst_);
    gsmTime_ = named<QCheckBox>("opt_gsmtime", clock);
    kl->addRow(gsmTime_);
    clockCorr_ = wholeSpin("clockcorr_value", -90, 90, clock);
    kl->addRow(named<QLabel>("clockcorr_value_label", clock), clockCorr_);
    timeZone_ = wholeSpin("timezoneedit", -24, 24, clock);
    kl->addRow(named<QLabel>("timezoneedit_label", clock), timeZone_);
    col1->addWidget(clock);

    // Prepaid card: the group's own tick is "Kontrola stanu karty typu PREPAID".
    prepaid_ = named<QGroupBox>("prepaidgroup", this);
    prepaid_->setCheckable(true);
    auto* pl = new QFormLayout(prepaid_);
    ussd_ = named<QLineEdit>("ussdcode", prepaid_);
    // The limit of 8 must match the one in chooseExampleCode() and the size given to putAnsi() in
    // PageToOptions(); otherwise text the user can see would not be what is stored.
    limitEdit(ussd_, {8, FieldEncoding::Ansi});
    pl->addRow(named<QLabel>("ussdcode_label", prepaid_), ussd_);
    examples_ = named<QComboBox>("examplecodes", prepaid_);
    examples_->setProperty("trKey", "");
    for (const char* c : kExampleCodes)
        examples_->addItem(QString::fromUtf8(c));
    // Adding the first item to an empty combo box selects it, so the selection is cleared again:
    // the list offers examples and does not show the stored code. The activated signal comes from
    // user choices alone, so this line does not write to ussdcode.
    examples_->setCurrentIndex(-1);
    connect(examples_, &QComboBox::activated, this, [this](int n) { chooseExampleCode(n); });
    pl->addRow(named<QLabel>("examplecodes_label", prepaid_), examples_);
    minMoney_ = wholeSpin("minmoney", 5, 100, prepaid_);
    pl->addRow(named<QLabel>("minmoney_label", prepaid_), minMoney_);
    ussdReport_ = named<QCheckBox>("sendussdreport", prepaid_);
    pl->addRow(ussdReport_);
    col1->addWidget(prepaid_);

    // LCD, buzzer and LED.
    auto* lcd = named<QGroupBox>("lcdgroup", this);
    auto* ll = new QFormLayout(lcd);
    backlight_ = choiceList("lcd_baclight", 2, lcd);
    ll->addRow(named<QLabel>("lcd_baclight_label", lcd), backlight_);
    lcdScreen_ = choiceList("lcd_screen_id", 4, lcd);
    ll->addRow(named<QLabel>("lcd_screen_id_label", lcd), lcdScreen_);
    col0->addWidget(lcd);

    // The order is fixed by the record: entry i is bit i of both buzzerFlags and ledFlags, so
    // reordering the names would change what the stored bits mean.
    const char* const kinds[4] = {"t", "ai1alarm", "ai2alarm", "fail"};
    auto* buzzer = named<QGroupBox>("buzzergroup", this);
    auto* bl = new QVBoxLayout(buzzer);
    auto* led = named<QGroupBox>("ledgroup", this);
    auto* dl = new QVBoxLayout(led);
    for (int i = 0; i < 4; ++i) {
        buzzer_[i] = box(QString("buzzer_") + kinds[i], buzzer, bl);
        led_[i] = box(QString("ledr_") + kinds[i], led, dl);
    }
    col1->addWidget(buzzer);
    col0->addWidget(led);
    col0->addStretch();
    col1->addStretch();
    retranslateTree(this);
}

void OptionsPage::chooseExampleCode(int n)
{
    // Guards against -1, the index of a list with nothing selected, and against an index past the
    // end.
    if (n < 0 || n >= examples_->count())
        return;
    const QString entry = examples_->itemText(n);
    // Entry "*127*1# NJU" yields "*127*1#", seven characters, which fits the field of 8. Setting
    // the text changes the edit box; the record follows in PageToOptions().
    ussd_->setText(fitToField(entry.section(' ', 0, 0), {8, FieldEncoding::Ansi}));
}

// The search starts at the top-level window because the control is not a child of this page. With
// none found the call does nothing, which is why OptionsToPage() calls it again on each load.
void OptionsPage::applyEcho()
{
    // The echo destination is a control of the test page: found by name, absent until that page exists.
    if (auto* dest = window()->findChild<QComboBox*>("echoDestCombo"))
        dest->setEnabled(flagsA_[6]->isChecked());
}

void OptionsPage::OptionsToPage()
{
    const OptStruct& o = cfg_.opt;
    // Bits without a box are null in the arrays and are skipped.
    for (int bit = 0; bit < 8; ++bit) {
        if (flagsA_[bit])
            flagsA_[bit]->setChecked((o.flagsA >> bit) & 1);
        if (flagsB_[bit])
            flagsB_[bit]->setChecked((o.flagsB >> bit) & 1);
    }
    // Bit 7 of flagsB has no check box of its own; the tick of the checkable group stands for it.
    prepaid_->setChecked((o.flagsB >> 7) & 1);
    // Any non-zero value shows as ticked, but PageToOptions() writes it back as exactly 1. The
    // same holds for gsmTimeUpdate, push and sendUssdReport.
    dst_->setChecked(o.dstChange != 0);
    gsmTime_->setChecked(o.gsmTimeUpdate != 0);
    push_->setChecked(o.push != 0);
    showChoice(callAnswer_, o.callAnswer);
    showHeld(callAnswerTime_, o.callAnswerTime);
    showHeld(clockCorr_, o.clockCorrection);
    showHeld(timeZone_, o.timeZone);
    ussd_->setText(QString::fromStdString(fieldAnsi(o.ussdCode)));
    showHeld(minMoney_, o.minMoney);
    ussdReport_->setChecked(o.sendUssdReport != 0);
    for (int i = 0; i < 4; ++i) {
        buzzer_[i]->setChecked((o.buzzerFlags >> i) & 1);
        led_[i]->setChecked((o.ledFlags >> i) & 1);
    }
    showChoice(backlight_, o.lcdBacklight);
    showChoice(lcdScreen_, o.lcdScreen);
    // Needed although the toggled signal is connected: setChecked() emits nothing when the tick
    // stays the same, so the echo destination could otherwise keep an outdated state.
    applyEcho();
}

void OptionsPage::PageToOptions()
{
    OptStruct& o = cfg_.opt;
    // Bits without a box here (the battery test, the reserved bit, the FAC input) keep their values.
    for (int bit = 0; bit < 8; ++bit) {
        // A bit is written only if it has a box and its mask bit is set. The single & binds
        // tighter than &&, so the mask test is evaluated as a unit.
        if (flagsA_[bit] && (kFlagsAShown >> bit) & 1)
            putBit(o.flagsA, bit, flagsA_[bit]->isChecked());
        if (flagsB_[bit] && (kFlagsBShown >> bit) & 1)
            putBit(o.flagsB, bit, flagsB_[bit]->isChecked());
    }
    putBit(o.flagsB, 7, prepaid_->isChecked());
    o.dstChange = dst_->isChecked() ? 1 : 0;
    o.gsmTimeUpdate = gsmTime_->isChecked() ? 1 : 0;
    o.push = push_->isChecked() ? 1 : 0;
    takeChoice(callAnswer_, o.callAnswer);
    takeHeld(callAnswerTime_, o.callAnswerTime);
    takeHeld(clockCorr_, o.clockCorrection);
    takeHeld(timeZone_, o.timeZone);
    putAnsi(o.ussdCode, ussd_->text().toStdString(), 8);
    takeHeld(minMoney_, o.minMoney);
    o.sendUssdReport = ussdReport_->isChecked() ? 1 : 0;
    // These bytes are built from zero, unlike flagsA and flagsB, which are changed bit by bit in
    // place. Bits 4 to 7 therefore end up clear. Ticks on entries 0 and 3 give 1 + 8 = 9.
    uint8_t buzzer = 0, led = 0;
    for (int i = 0; i < 4; ++i) {
        putBit(buzzer, i, buzzer_[i]->isChecked());
        putBit(led, i, led_[i]->isChecked());
    }
    o.buzzerFlags = buzzer;
    o.ledFlags = led;
    takeChoice(backlight_, o.lcdBacklight);
    takeChoice(lcdScreen_, o.lcdScreen);
}

} // namespace arvel
