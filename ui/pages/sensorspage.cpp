#include "sensorspage.h"

#include "heldvalue.h"

#include "ui/fieldlimit.h"
#include "ui/translate.h"
#include "ui/windows/sendreqwindow.h"

#include "config/configuration.h"
#include "config/texts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace arvel {

namespace {

constexpr FieldLimit kNameLimit{20, FieldEncoding::Ansi};

// One settings row of a sensor tab: caption, an optional kind list, a value, its unit and a button.
struct RowBuilder {
    QGridLayout* grid;
    QWidget* parent;
    int row = 0;

    QLabel* caption(const QString& name)
    {
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        grid->addWidget(l, row, 0);
        return l;
    }
    QComboBox* kind(const QString& name, const QString& trKey)
    {
        auto* c = new QComboBox(parent);
        c->setObjectName(name);
        c->setProperty("trKey", trKey);
        for (int i = 0; i < 3; ++i)
            c->addItem(QString());
        grid->addWidget(c, row, 1);
        return c;
    }
    QDoubleSpinBox* real(const QString& name, double min, double max, int decimals, double step = 1.0)
    {
        auto* s = new QDoubleSpinBox(parent);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setDecimals(decimals);
        s->setSingleStep(step);
        s->setMinimumWidth(100);
        grid->addWidget(s, row, 2);
        return s;
    }
    QSpinBox* whole(const QString& name, int min, int max)
    {
        auto* s = new QSpinBox(parent);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setMinimumWidth(100);
        grid->addWidget(s, row, 2);
        return s;
    }
    void unit(const QString& text)
    {
        auto* l = new QLabel(text, parent);
        l->setProperty("trKey", "");
        grid->addWidget(l, row, 3);
    }
    QPushButton* button(const QString& name)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        grid->addWidget(b, row, 4);
        return b;
    }
    void next() { ++row; }
};

QListWidget* optionList(const QString& name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    for (int i = 0; i < 2; ++i) {
        auto* it = new QListWidgetItem(l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    l->setMaximumHeight(2 * 24 + 8);
    return l;
}

QLineEdit* nameEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    limitEdit(e, kNameLimit);
    return e;
}

// Option bits 0 and 1 from the list's two items; the other bits stay.
void optionsToList(QListWidget* l, uint8_t options)
{
    for (int i = 0; i < 2; ++i)
        l->item(i)->setCheckState((options >> i) & 1 ? Qt::Checked : Qt::Unchecked);
}

void listToOptions(const QListWidget* l, uint8_t& options)
{
    for (int i = 0; i < 2; ++i)
        putBit(options, i, l->item(i)->checkState() == Qt::Checked);
}

// Sensor names go to the module as plain 8-bit text without Polish letters.
template <size_t N>
void storeName(char (&field)[N], const QLineEdit* e)
{
    putAnsi(field, replacePolishLetters(e->text().toStdString()), 20);
}

} // namespace

SensorsPage::SensorsPage(Configuration& cfg, QWidget* parent) : QWidget(parent), cfg_(cfg)
{
    setObjectName("temppage_content");
    auto* lay = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("sensortabs");
    lay->addWidget(tabs_);

    // Temperature.
    auto* temp = new QWidget(tabs_);
    temp->setObjectName("temptab");
    auto* tl = new QVBoxLayout(temp);
    auto* tbox = new QGroupBox(temp);
    tbox->setObjectName("tempgroup");
    auto* tg = new QGridLayout(tbox);
    RowBuilder t{tg, tbox};
    t.caption("temp_name_label");
    tempName_ = nameEdit("temp_name", tbox);
    tg->addWidget(tempName_, t.row, 1, 1, 2);
    t.next();
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        t.caption("temp" + n + "_label");
        tempKind_[i] = t.kind("temp" + n + "_type", "temp_type");
        tempValue_[i] = t.real("temp" + n + "_val", -100, 200, 1);
        t.unit("[°C]");
        buttons_[i == 0 ? TempA : TempB] = t.button(i == 0 ? "temp_notify_a" : "temp_notify_b");
        t.next();
    }
    t.caption("grad_val_label");
    gradient_ = t.real("grad_val", 0, 200, 1);
    t.unit("[°C/min]");
    buttons_[TempGradient] = t.button("temp_notify_grad");
    t.next();
    t.caption("hister_val_label");
    tempHysteresis_ = t.real("hister_val", 0, 100, 1);
    t.unit("[°C]");
    t.next();
    t.caption("temp_fail_label");
    buttons_[TempFailure] = t.button("temp_notify_fail");
    t.next();
    t.caption("temp_interval_label");
    tempInterval_ = t.whole("temp_interval", 0, 65535);
    t.unit("[min]");
    t.next();
    t.caption("t_offset_label");
    // Stored in steps of 0.5 °C in a signed byte.
    offset_ = t.real("t_offset", -64, 63.5, 1, 0.5);
    t.unit("[°C]");
    t.next();
    tempOptions_ = optionList("temp_options", tbox);
    tg->addWidget(tempOptions_, t.row, 0, 1, 5);
    tg->setColumnStretch(5, 1);
    tl->addWidget(tbox);
    tl->addStretch();
    tabs_->addTab(temp, QString());

    // Humidity.
    auto* hum = new QWidget(tabs_);
    hum->setObjectName("humtab");
    auto* hl = new QVBoxLayout(hum);
    auto* hbox = new QGroupBox(hum);
    hbox->setObjectName("humgroup");
    auto* hg = new QGridLayout(hbox);
    RowBuilder h{hg, hbox};
    h.caption("hum_name_label");
    humName_ = nameEdit("hum_name", hbox);
    hg->addWidget(humName_, h.row, 1, 1, 2);
    h.next();
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        h.caption("hum" + n + "_label");
        humKind_[i] = h.kind("hum" + n + "_type", "hum_type");
        humValue_[i] = h.real("hum" + n + "_val", 0, 100, 1);
        h.unit("[RH %]");
        buttons_[i == 0 ? HumA : HumB] = h.button(i == 0 ? "hum_notify_a" : "hum_notify_b");
        h.next();
    }
    h.caption("rh_histval_label");
    humHysteresis_ = h.real("rh_histval", 0, 100, 1);
    h.unit("[RH%]");
    h.next();
    h.caption("hum_fail_label");
    buttons_[HumFailure] = h.button("hum_notify_fail");
    h.next();
    h.caption("hum_interwal_label");
    humInterval_ = h.whole("hum_interwal", 0, 65535);
    h.unit("[min]");
    h.next();
    humOptions_ = optionList("humidity_options", hbox);
    hg->addWidget(humOptions_, h.row, 0, 1, 5);
    hg->setColumnStretch(5, 1);
    hl->addWidget(hbox);
    hl->addStretch();
    tabs_->addTab(hum, QString());

    for (int n = 0; n < NotificationCount; ++n)
        connect(buttons_[n], &QPushButton::clicked, this, [this, n] { editNotification(Notification(n)); });
    retranslateTree(this);
    retranslate();
}

void SensorsPage::retranslate()
{
    tabs_->setTabText(0, T("temptab"));
    tabs_->setTabText(1, T("humtab"));
}

QString SensorsPage::notificationTitle(Notification n) const
{
    switch (n) {
    case TempA:
    case TempB: return tempName_->text();
    case TempGradient: return T("IDS_694") + "1";
    case TempFailure: return T("IDS_695") + "1";
    case HumA:
    case HumB: return humName_->text();
    default: return T("IDS_73");
    }
}

NotifyStruct& SensorsPage::notificationRecord(Notification n)
{
    switch (n) {
    case TempA: return cfg_.wire.onAlarmA;
    case TempB: return cfg_.wire.onAlarmB;
    case TempGradient: return cfg_.wire.onGradient;
    case TempFailure: return cfg_.wire.onFailure;
    case HumA: return cfg_.hum.onAlarmA;
    case HumB: return cfg_.hum.onAlarmB;
    default: return cfg_.hum.onFailure;
    }
}

bool SensorsPage::editNotification(Notification n)
{
    return sendRequestWindow(window())->OpenSendRequest(notificationTitle(n), notificationRecord(n));
}

void SensorsPage::SensorsToPage()
{
    const WireStruct& w = cfg_.wire;
    tempName_->setText(QString::fromStdString(fieldAnsi(w.name)));
    showChoice(tempKind_[0], w.alarmAKind);
    showChoice(tempKind_[1], w.alarmBKind);
    showHeld(tempValue_[0], w.alarmAThreshold);
    showHeld(tempValue_[1], w.alarmBThreshold);
    showHeld(gradient_, w.gradientThreshold);
    showHeld(tempHysteresis_, w.hysteresis);
    showHeld(tempInterval_, w.storeInterval);
    showHeld(offset_, w.offset / 2.0);
    optionsToList(tempOptions_, w.options);

    const HumStruct& h = cfg_.hum;
    humName_->setText(QString::fromStdString(fieldAnsi(h.name)));
    showChoice(humKind_[0], h.alarmAKind);
    showChoice(humKind_[1], h.alarmBKind);
    showHeld(humValue_[0], h.alarmAThreshold);
    showHeld(humValue_[1], h.alarmBThreshold);
    showHeld(humHysteresis_, h.hysteresis);
    showHeld(humInterval_, h.storeInterval);
    optionsToList(humOptions_, h.options);
}

void SensorsPage::PageToSensors()
{
    WireStruct& w = cfg_.wire;
    storeName(w.name, tempName_);
    takeChoice(tempKind_[0], w.alarmAKind);
    takeChoice(tempKind_[1], w.alarmBKind);
    takeHeld(tempValue_[0], w.alarmAThreshold);
    takeHeld(tempValue_[1], w.alarmBThreshold);
    takeHeld(gradient_, w.gradientThreshold);
    takeHeld(tempHysteresis_, w.hysteresis);
    takeHeld(tempInterval_, w.storeInterval);
    // Every stored step fits the spin box (−64 to 63.5), so the shown value is the offset.
    w.offset = static_cast<int8_t>(std::clamp<long>(std::lround(offset_->value() * 2), -128, 127));
    listToOptions(tempOptions_, w.options);

    HumStruct& h = cfg_.hum;
    storeName(h.name, humName_);
    takeChoice(humKind_[0], h.alarmAKind);
    takeChoice(humKind_[1], h.alarmBKind);
    // Whole percent: a threshold typed as 79.6 is stored as 80.
    takeHeld(humValue_[0], h.alarmAThreshold);
    takeHeld(humValue_[1], h.alarmBThreshold);
    takeHeld(humHysteresis_, h.hysteresis);
    takeHeld(humInterval_, h.storeInterval);
    listToOptions(humOptions_, h.options);
}

} // namespace arvel
