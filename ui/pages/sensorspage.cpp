/*
 * Builds the temperature and humidity tabs row by row and moves sensor values between the controls
 * and the configuration. The constructor fills one set of controls per sensor through a shared row
 * builder, then connects the notification buttons. SensorsToPage shows the records and
 * PageToSensors writes the controls back, both through templates that serve the two record types;
 * only the temperature has a gradient and an offset. The notification records take another path: a
 * button hands a reference into the configuration to the send-request window, so PageToSensors
 * leaves them alone.
 */
#include "sensorspage.h"

#include "heldvalue.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/translate.h"
#include "ui/windows/sendreqwindow.h"

#include "model/configuration.h"
#include "model/recordtext.h"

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

// The 20 is the length storeName passes to putAnsi as well; change both together, or the field
// accepts a different length than is stored.
constexpr FieldLimit kNameLimit{20, FieldEncoding::Ansi};

// A sensor tab: a group of settings rows (caption, an optional kind list, a value, its unit, a
// button), built row by row.
struct SensorTab {
    // Plain pointers, because the Qt parents own the widgets: the struct itself can be a local of
    // the constructor and go away once the tab is built.
    QWidget* tab;
    QWidget* box;
    QGridLayout* grid;
    int row = 0;

    // The tab is added without a caption; SensorsPage::retranslate gives it one by its index.
    SensorTab(QTabWidget* tabs, const QString& name, const QString& group)
    {
        tab = named<QWidget>(name, tabs);
        auto* lay = new QVBoxLayout(tab);
        box = named<QGroupBox>(group, tab);
        grid = new QGridLayout(box);
        lay->addWidget(box);
        lay->addStretch();
        tabs->addTab(tab, QString());
    }
    void caption(const QString& name) { grid->addWidget(named<QLabel>(name, box), row, 0); }
    // Hands its argument back, so a spin box can be made, placed and kept in a member in one
    // expression.
    template <typename Spin>
    Spin* value(Spin* s)
    {
        s->setMinimumWidth(100);
        grid->addWidget(s, row, 2);
        return s;
    }
    void unit(const QString& text)
    {
        auto* l = new QLabel(text, box);
        l->setProperty("trKey", "");
        grid->addWidget(l, row, 3);
    }
    QPushButton* button(const QString& name)
    {
        auto* b = named<QPushButton>(name, box);
        grid->addWidget(b, row, 4);
        return b;
    }
    // The only step to a new row: caption, value, unit and button called before it share one row.
    void next() { ++row; }

    // "Nazwa" and the two alarms, "1. Alarm gdy :" and "2. Alarm gdy :", of `prefix` ("temp", "hum").
    QLineEdit* nameAndAlarms(const QString& prefix, double min, double max, const QString& unitText,
                             QComboBox* (&kinds)[2], QDoubleSpinBox* (&values)[2], QPushButton* buttons[2])
    {
        caption(prefix + "_name_label");
        auto* name = named<QLineEdit>(prefix + "_name", box);
        // The module gets the name without Polish letters: the field shows it so as it is typed.
        limitEdit(name, kNameLimit,
                  [](const QString& t) { return QString::fromStdString(replacePolishLetters(t.toStdString())); });
        // Spans columns 1 and 2, since a name has no kind list beside it.
        grid->addWidget(name, row, 1, 1, 2);
        next();
        for (int i = 0; i < 2; ++i) {
            // Object names count from 1 while the arrays count from 0: with "temp", i = 0 gives
            // temp1_label, temp1_type and temp1_val. The buttons use letters instead, here
            // temp_notify_a.
            const QString n = prefix + QString::number(i + 1);
            caption(n + "_label");
            kinds[i] = choiceList(n + "_type", 3, box, prefix + "_type");
            grid->addWidget(kinds[i], row, 1);
            values[i] = value(realSpin(n + "_val", min, max, 1, box));
            unit(unitText);
            buttons[i] = button(prefix + (i == 0 ? "_notify_a" : "_notify_b"));
            next();
        }
        return name;
    }
    // "4.Histereza", "5. Awaria czujnika …" with its button, "6.Interwał zapisu …" of `prefix`.
    void hysteresisFailureInterval(const QString& hysteresisName, const QString& hysteresisUnit,
                                   const QString& prefix, QDoubleSpinBox*& hysteresis, QPushButton*& failure,
                                   QSpinBox*& interval, const QString& intervalName)
    {
        caption(hysteresisName + "_label");
        hysteresis = value(realSpin(hysteresisName, 0, 100, 1, box));
        unit(hysteresisUnit);
        next();
        caption(prefix + "_fail_label");
        failure = button(prefix + "_notify_fail");
        next();
        caption(intervalName + "_label");
        // The range is that of an unsigned 16-bit number; 65535 minutes are about 45 days.
        interval = value(wholeSpin(intervalName, 0, 65535, box));
        unit("[min]");
        next();
    }
    // Does not step to a new row, so it has to be the last thing put into a tab. The list covers
    // columns 0 to 4, and the empty column 5 takes the spare width.
    QListWidget* options(const QString& name)
    {
        auto* l = tickList(name, 2, box);
        grid->addWidget(l, row, 0, 1, 5);
        grid->setColumnStretch(5, 1);
        return l;
    }
};

// Option bits 0 and 1 from the list's two items; the other bits stay.
void optionsToList(QListWidget* l, uint8_t options)
{
    // Options 2 (binary 10) leaves item 0 unticked and ticks item 1.
    for (int i = 0; i < 2; ++i)
        l->item(i)->setCheckState((options >> i) & 1 ? Qt::Checked : Qt::Unchecked);
}

// Changes the record's byte in place instead of building a new one, which is how the higher bits
// survive: 0xF1 with only the second item ticked becomes 0xF2.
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
    SensorTab t(tabs_, "temptab", "tempgroup");
    // Scratch space for both tabs: the buttons must be copied into buttons_ before the humidity
    // call below overwrites the pair.
    QPushButton* pair[2];
    temp_.name = t.nameAndAlarms("temp", -100, 200, "[°C]", temp_.kind, temp_.value, pair);
    buttons_[TempA] = pair[0];
    buttons_[TempB] = pair[1];
    t.caption("grad_val_label");
    gradient_ = t.value(realSpin("grad_val", 0, 200, 1, t.box));
    t.unit("[°C/min]");
    buttons_[TempGradient] = t.button("temp_notify_grad");
    t.next();
    t.hysteresisFailureInterval("hister_val", "[°C]", "temp", temp_.hysteresis, buttons_[TempFailure], temp_.interval,
                                "temp_interval");
    t.caption("t_offset_label");
    // Stored in steps of 0.5 °C in a signed byte.
    offset_ = t.value(realSpin("t_offset", -64, 63.5, 1, t.box, 0.5));
    keepToSteps(offset_);
    t.unit("[°C]");
    t.next();
    temp_.options = t.options("temp_options");

    // Humidity.
    SensorTab h(tabs_, "humtab", "humgroup");
    hum_.name = h.nameAndAlarms("hum", 0, 100, "[RH %]", hum_.kind, hum_.value, pair);
    buttons_[HumA] = pair[0];
    buttons_[HumB] = pair[1];
    h.hysteresisFailureInterval("rh_histval", "[RH%]", "hum", hum_.hysteresis, buttons_[HumFailure], hum_.interval,
                                "hum_interwal");
    hum_.options = h.options("humidity_options");

    // Needs a button in every slot by now. A new Notification value before NotificationCount also
    // needs its button made above, or connect gets a null pointer. n is captured by value, so each
    // button keeps its own number.
    for (int n = 0; n < NotificationCount; ++n)
        connect(buttons_[n], &QPushButton::clicked, this, [this, n] { editNotification(Notification(n)); });
    retranslateTree(this);
    retranslate();
}

void SensorsPage::retranslate()
{
    // The indexes follow the order in which the constructor builds the two SensorTab objects.
    tabs_->setTabText(0, T("temptab"));
    tabs_->setTabText(1, T("humtab"));
}

QString SensorsPage::notificationTitle(Notification n) const
{
    // The sensor by its name (its kind while it has none), then which of its notifications.
    const bool humidity = n == HumA || n == HumB || n == HumFailure;
    // Read from the field, not from the record, so a name just typed counts before PageToSensors
    // has stored it.
    QString sensor = (humidity ? hum_ : temp_).name->text().trimmed();
    if (sensor.isEmpty())
        sensor = T(humidity ? "sendreq.sensor.hum" : "sendreq.sensor.temp");
    QString which;
    switch (n) {
    case TempA:
    case HumA: which = T("sendreq.sensor.alarm").arg(sensor, "a"); break;
    case TempB:
    case HumB: which = T("sendreq.sensor.alarm").arg(sensor, "b"); break;
    case TempGradient: which = T("sendreq.sensor.gradient").arg(sensor); break;
    default: which = T("sendreq.sensor.failure").arg(sensor); break;
    }
    return T("IDS_709") + which;
}

// Returns a reference into the configuration, not a copy, so what the send-request window accepts
// lands there directly. HumFailure is served by the default branch; a new kind without its own
// case would edit that record too.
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

namespace {

// The fields both sensor records name alike.
template <typename Record>
void sensorToControls(const Record& r, const auto& c)
{
    // The controls come in as auto because their struct is private to SensorsPage and cannot be
    // named here. The const covers the pointers only; the widgets behind them can still be
    // changed.
    c.name->setText(QString::fromStdString(fieldAnsi(r.name)));
    showChoice(c.kind[0], r.alarmAKind);
    showChoice(c.kind[1], r.alarmBKind);
    showHeld(c.value[0], r.alarmAThreshold);
    showHeld(c.value[1], r.alarmBThreshold);
    showHeld(c.hysteresis, r.hysteresis);
    showHeld(c.interval, r.storeInterval);
    optionsToList(c.options, r.options);
}

// Humidity values are whole percent: a threshold typed as 79.6 is stored as 80.
template <typename Record>
void controlsToSensor(const auto& c, Record& r)
{
    // Mirrors sensorToControls field by field. A field added to one needs its counterpart in the
    // other, or it is shown but not stored.
    storeName(r.name, c.name);
    takeChoice(c.kind[0], r.alarmAKind);
    takeChoice(c.kind[1], r.alarmBKind);
    takeHeld(c.value[0], r.alarmAThreshold);
    takeHeld(c.value[1], r.alarmBThreshold);
    takeHeld(c.hysteresis, r.hysteresis);
    takeHeld(c.interval, r.storeInterval);
    listToOptions(c.options, r.options);
}

} // namespace

void SensorsPage::SensorsToPage()
{
    sensorToControls(cfg_.wire, temp_);
    showHeld(gradient_, cfg_.wire.gradientThreshold);
    // A stored step is half a degree: −5 shows as −2.5. Dividing by 2.0 and not by 2 keeps the
    // half; PageToSensors doubles and rounds to get back.
    showHeld(offset_, cfg_.wire.offset / 2.0);
    sensorToControls(cfg_.hum, hum_);
}

// Overwrites the sensor fields from whatever the controls hold, so SensorsToPage must have filled
// them first.
void SensorsPage::PageToSensors()
{
    controlsToSensor(temp_, cfg_.wire);
    takeHeld(gradient_, cfg_.wire.gradientThreshold);
    // Every stored step fits the spin box (−64 to 63.5), so the shown value is the offset.
    cfg_.wire.offset = static_cast<int8_t>(std::clamp<long>(std::lround(offset_->value() * 2), -128, 127));
    controlsToSensor(hum_, cfg_.hum);
}

} // namespace arvel
