/*
 * Paints a dial gauge and runs the modal dialog that edits one of two analog entries. load copies
 * the entry from the main window's configuration into work_ and loaded_ and fills the controls;
 * collected lays the controls over a copy of work_; commit writes that back. Notifications are
 * edited straight in work_, so they too reach the configuration only through commit. hasChanges
 * compares with loaded_, and reject uses it to decide whether to ask. The window is reused between
 * openings, so load has to run before each showing.
 */
#include "analogwin.h"

#include "sendreqwindow.h"

#include "ui/fieldlimit.h"
#include "ui/formgrid.h"
#include "ui/pages/heldvalue.h"
#include "ui/pages/widgetmaker.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include "model/recordtext.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <numbers>

namespace arvel {

// ---- gauge ---------------------------------------------------------------------

AnalogGauge::AnalogGauge(QWidget* parent) : QWidget(parent)
{
    setObjectName("analoggauge");
    setMinimumSize(200, 180);
}

// The ends may come in either order, as a scaling can fall as well as rise: setRange(100, -20)
// gives a scale from -20 to 100.
void AnalogGauge::setRange(double a, double b)
{
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    update();
}

void AnalogGauge::setUnit(const QString& unit)
{
    unit_ = unit;
    update();
}

void AnalogGauge::setValue(double v)
{
    value_ = v;
    update();
}

void AnalogGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle may be taller than the widget, because the scale is open at the bottom. At 200 x
    // 180 the side is min(200, 216) - 12 = 188, so the circle reaches down to 196, but the scale
    // ends lie half a radius below the centre, at 149, and stay visible.
    const int side = std::min(width(), height() + height() / 5) - 12;
    const QRectF dial((width() - side) / 2.0, 8, side, side);
    const QPointF c = dial.center();
    const double r = side / 2.0;
    // A 240° scale opening downwards, from the minimum at the lower left to the maximum at the lower right.
    constexpr double kStart = 210, kSpan = 240;
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.setBrush(QColor(248, 248, 248));
    p.drawEllipse(dial);
    p.setPen(QPen(QColor(0, 90, 160), 6, Qt::SolidLine, Qt::FlatCap));
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: the arc
    // starts at -30° (the maximum) and sweeps 240° back to 210° (the minimum).
    p.drawArc(dial.adjusted(10, 10, -10, -10), int((kStart - kSpan) * 16), int(kSpan * 16));
    // Maps a fraction of the scale to a point: 0 is 210° (lower left), 0.5 is 90° (top), 1 is -30°
    // (lower right). The sine is subtracted because y grows downwards in a widget.
    const auto at = [&](double fraction, double radius) {
        const double a = (kStart - fraction * kSpan) * std::numbers::pi / 180.0;
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };
    QFont f = font();
    f.setPointSizeF(std::max(6.0, side / 22.0));
    p.setFont(f);
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i <= 10; ++i) {
        const double fr = i / 10.0;
        // Ticks 0, 5 and 10 are longer and carry a number; on a scale from 0 to 10 they read 0, 5
        // and 10.
        p.drawLine(at(fr, r - 16), at(fr, r - (i % 5 == 0 ? 28 : 22)));
        if (i % 5 == 0) {
            const QString t = QString::number(min_ + fr * (max_ - min_), 'g', 5);
            const QPointF q = at(fr, r - 44);
            p.drawText(QRectF(q.x() - 40, q.y() - 10, 80, 20), Qt::AlignCenter, t);
        }
    }
    p.drawText(QRectF(c.x() - r, c.y() + r * 0.25, 2 * r, 20), Qt::AlignCenter, unit_);
    // With NaN both the needle and the number are left out, and the bare dial remains.
    if (std::isfinite(value_)) {
        const double span = max_ - min_;
        // The needle stops at the end of the scale while the number below still shows the real
        // value. An empty span would divide by zero, so the needle then rests at the minimum.
        const double fr = span > 0 ? std::clamp((value_ - min_) / span, 0.0, 1.0) : 0.0;
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, at(fr, r - 30));
        p.setPen(Qt::black);
        QFont vf = f;
        vf.setBold(true);
        p.setFont(vf);
        p.drawText(QRectF(c.x() - r, c.y() + r * 0.45, 2 * r, 24), Qt::AlignCenter,
                   QString::number(value_, 'f', 1) + " " + unit_);
    }
    // The hub comes last so that it covers the root of the needle.
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 5, 5);
}

// ---- window ----------------------------------------------------------------------

namespace {

// The empty trKey makes retranslateTree pass the label by; its text is set by the window's own
// code.
QLabel* unitLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setProperty("trKey", "");
    return l;
}

} // namespace

// Builds the controls without any entry's values; these come with load. The dialog is a child of
// the main window, which therefore deletes it and has to outlive the reference w_.
Tanalogwin::Tanalogwin(Tokno& w) : QDialog(&w), w_(w)
{
    setObjectName("analogwin");
    setWindowFlag(Qt::Window);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    heading_ = named<QLabel>("analoglabel", this);
    // The heading holds the analog and input numbers, so retranslate composes it and the general
    // pass must leave it alone.
    heading_->setProperty("trKey", "");
    QFont hf = heading_->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    heading_->setFont(hf);
    outer->addWidget(heading_);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* nameRow = new QFormLayout;
    name_ = named<QLineEdit>("analog_name", this);
    // The same limit of 20 is used in load when the name is fitted and in commit when it is
    // written to the input's record.
    limitEdit(name_, {20, FieldEncoding::Utf8});
    nameRow->addRow(named<QLabel>("analog_name_label", this), name_);
    left->addLayout(nameRow);

    auto* alarms = new QGridLayout;
    int row = 0;
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        alarms->addWidget(named<QLabel>("analog" + n + "_label", this), row, 0);
        kind_[i] = choiceList("analog" + n + "_type", 3, this, "analog_type");
        alarms->addWidget(kind_[i], row, 1);
        threshold_[i] = realSpin("analog" + n + "_val", -10000, 10000, 2, this);
        alarms->addWidget(threshold_[i], row, 2);
        unitLabels_[i] = unitLabel(this);
        alarms->addWidget(unitLabels_[i], row, 3);
        notify_[i] = named<QPushButton>(i == 0 ? "analog_notify_a" : "analog_notify_b", this);
        alarms->addWidget(notify_[i], row, 4);
        ++row;
    }
    alarms->addWidget(named<QLabel>("analoggrad_label", this), row, 0);
    gradient_ = realSpin("analoggrad_val", 0, 5000, 2, this);
    alarms->addWidget(gradient_, row, 2);
    unitLabels_[2] = unitLabel(this);
    alarms->addWidget(unitLabels_[2], row, 3);
    notify_[2] = named<QPushButton>("analog_notify_grad", this);
    alarms->addWidget(notify_[2], row, 4);
    ++row;
    alarms->addWidget(named<QLabel>("hist_U_label", this), row, 0);
    hysteresis_ = realSpin("hist_U", -1000, 5000, 2, this);
    alarms->addWidget(hysteresis_, row, 2);
    unitLabels_[3] = unitLabel(this);
    alarms->addWidget(unitLabels_[3], row, 3);
    ++row;
    alarms->addWidget(named<QLabel>("delay_U_label", this), row, 0);
    delay_ = wholeSpin("delay_U", 200, 60000, this);
    alarms->addWidget(delay_, row, 2);
    ++row;
    alarms->addWidget(named<QLabel>("analoginterval_label", this), row, 0);
    interval_ = wholeSpin("analoginterval", 0, 65535, this);
    alarms->addWidget(interval_, row, 2);
    auto* minutes = unitLabel(this);
    minutes->setText("[min]");
    alarms->addWidget(minutes, row, 3);
    left->addLayout(alarms);

    options_ = tickList("opcje_U", 1, this);
    left->addWidget(options_);

    auto* scaling = named<QGroupBox>("analogscaling", this);
    auto* sg = new QGridLayout(scaling);
    sg->addWidget(named<QLabel>("xa_label", scaling), 0, 1);
    sg->addWidget(named<QLabel>("ya_label", scaling), 0, 3);
    for (int i = 0; i < 2; ++i) {
        auto* point = unitLabel(scaling);
        point->setText(QString("%1.").arg(i + 1));
        sg->addWidget(point, i + 1, 0);
        measured_[i] = wholeSpin(i == 0 ? "xa" : "xb", 0, 10000, scaling);
        sg->addWidget(measured_[i], i + 1, 1);
        physical_[i] = realSpin(i == 0 ? "ya" : "yb", -1000000, 1000000, 2, scaling);
        sg->addWidget(physical_[i], i + 1, 3);
    }
    measuredUnit_ = unitLabel(scaling);
    measuredUnit_->setObjectName("jednostka");
    sg->addWidget(measuredUnit_, 1, 2);
    unitLabels_[4] = unitLabel(scaling);
    sg->addWidget(unitLabels_[4], 1, 4);
    sg->addWidget(named<QLabel>("jedn_U_label", scaling), 3, 0, 1, 2);
    unit_ = named<QLineEdit>("jedn_U", scaling);
    // The unit field holds six bytes with its terminator: five are kept, so a longer unit can never
    // run into the measured value stored behind it.
    limitEdit(unit_, {5, FieldEncoding::Ansi});
    sg->addWidget(unit_, 3, 2, 1, 2);
    // The bracketed units follow while the user types; the gauge takes the new unit only on
    // commit.
    connect(unit_, &QLineEdit::textChanged, this, [this] { unitToLabels(); });
    left->addWidget(scaling);
    left->addStretch(1);
    body->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    gauge_ = new AnalogGauge(this);
    right->addWidget(gauge_);
    right->addStretch();
    body->addLayout(right, 2);
    outer->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = named<QPushButton>("analog_ok", this);
    buttons->addWidget(ok_);
    outer->addLayout(buttons);

    // accept does not pass through reject, so no question follows the commit.
    connect(ok_, &QPushButton::clicked, this, [this] {
        commit();
        accept();
    });
    // notify_ is filled in the order of the enum Notification, which is what makes the cast from
    // the index valid. n is captured by value because the loop variable is gone when the click
    // comes.
    for (int n = 0; n < 3; ++n)
        connect(notify_[n], &QPushButton::clicked, this, [this, n] { editNotification(Notification(n)); });
    // The tree pass sets no window titles and skips the heading, so retranslate has to add both.
    retranslateTree(this);
    retranslate();
}

// For analog_ = 1 the heading carries the numbers 2 and 8: the second analog entry belongs to
// input index 7. Needs analog_ to be set first, which is why load calls it at its end.
void Tanalogwin::retranslate()
{
    setWindowTitle(T("analogwin"));
    heading_->setText(T("Tanalogwin.IDS_0") + QString::number(analog_ + 1) + " (" + T("IDS_481") +
                      QString::number(inputIndex() + 1) + ")");
}

void Tanalogwin::unitToLabels()
{
    const QString u = unit_->text();
    // Slots 0 and 1 belong to the thresholds, 3 to the hysteresis and 4 to the physical values.
    // Slot 2 is the gradient, a change per minute, so a unit of V gives [V] and [V]/min.
    for (int i : {0, 1, 3, 4})
        unitLabels_[i]->setText("[" + u + "]");
    unitLabels_[2]->setText("[" + u + "]/min");
}

QString Tanalogwin::notificationTitle(Notification n) const
{
    switch (n) {
    case AlarmA: return T("IDS_696");
    case AlarmB: return T("IDS_697");
    default: return T("IDS_698");
    }
}

// The reference points into work_, so what the request window writes there stays in the window's
// copy until commit, and hasChanges sees it at once.
bool Tanalogwin::editNotification(Notification n)
{
    NotifyStruct& record = n == AlarmA ? work_.onAlarmA : n == AlarmB ? work_.onAlarmB : work_.onGradient;
    return sendRequestWindow(&w_)->OpenSendRequest(notificationTitle(n), record);
}

// Replaces whatever the reused window still held, edits included. An index outside 0 to 1 is
// clamped to the nearer entry.
void Tanalogwin::load(int analog)
{
    analog_ = std::clamp(analog, 0, 1);
    work_ = w_.config().aninp.entries[analog_];
    // The kind is the inputs page's: the record gets it only when the pages are collected, which
    // may happen while the window is open, so the window starts from the kind as chosen.
    work_.inputKind = w_.config().input.inputs[inputIndex()].hardType;
    // Taken after the kind is filled in; otherwise a kind changed on the inputs page would already
    // count as an edit of this window.
    loaded_ = work_;
    // The name as the inputs page shows it, typed edits included.
    QString name = QString::fromStdString(fieldUtf8(w_.config().input.inputs[inputIndex()].name));
    if (w_.currentInput() == inputIndex())
        name = w_.inputGrid()->text(0);
    name_->setText(fitToField(name, {20, FieldEncoding::Utf8}));
    // Read back from the field rather than taken from name, so that a name shortened to fit does
    // not look like an edit.
    shownName_ = name_->text();
    // The entry's controls filled from here on are read back in collected; a new field needs a
    // line in both places.
    showChoice(kind_[0], work_.alarmAKind);
    showChoice(kind_[1], work_.alarmBKind);
    showHeld(threshold_[0], work_.alarmAThreshold);
    showHeld(threshold_[1], work_.alarmBThreshold);
    showHeld(gradient_, work_.gradientThreshold);
    showHeld(hysteresis_, work_.hysteresis);
    showHeld(delay_, work_.delayMs);
    showHeld(interval_, work_.storeInterval);
    // The tick is bit 1 of flags: with flags = 6, (6 >> 1) & 1 is 1 and the box is ticked.
    // collected writes the same bit.
    options_->item(0)->setCheckState((work_.flags >> 1) & 1 ? Qt::Checked : Qt::Unchecked);
    showHeld(measured_[0], work_.measured1);
    showHeld(measured_[1], work_.measured2);
    showHeld(physical_[0], work_.physical1);
    showHeld(physical_[1], work_.physical2);
    unit_->setText(QString::fromStdString(fieldAnsi(work_.unit)));
    measuredUnit_->setText(w_.config().input.inputs[inputIndex()].hardType == 2 ? "mV" : "mA");
    // Called directly because textChanged stays silent when the unit equals the text already in
    // the field, as with an empty unit on the first opening.
    unitToLabels();
    gauge_->setRange(work_.physical1, work_.physical2);
    gauge_->setUnit(unit_->text());
    // Drops the reading left from the previous showing; the needle returns with the next
    // showLiveValue.
    gauge_->setValue(std::nan(""));
    retranslate();
}

// Starts from work_, so that parts without a control to read here, such as the input kind and the
// notifications, are carried through unchanged.
AnalogEntry Tanalogwin::collected() const
{
    AnalogEntry e = work_;
    takeChoice(kind_[0], e.alarmAKind);
    takeChoice(kind_[1], e.alarmBKind);
    takeHeld(threshold_[0], e.alarmAThreshold);
    takeHeld(threshold_[1], e.alarmBThreshold);
    takeHeld(gradient_, e.gradientThreshold);
    takeHeld(hysteresis_, e.hysteresis);
    takeHeld(delay_, e.delayMs);
    takeHeld(interval_, e.storeInterval);
    putBit(e.flags, 1, options_->item(0)->checkState() == Qt::Checked);
    takeHeld(measured_[0], e.measured1);
    takeHeld(measured_[1], e.measured2);
    takeHeld(physical_[0], e.physical1);
    takeHeld(physical_[1], e.physical2);
    // The unit as it would be stored: the rest of the field keeps its bytes.
    if (unit_->text() != QString::fromStdString(fieldAnsi(work_.unit)))
        putAnsi(e.unit, unit_->text().toStdString(), sizeof e.unit - 1);
    return e;
}

// The byte comparison spans the whole entry, so an edited notification counts as well. The name is
// compared apart because it lives in the input's record, not in the entry.
bool Tanalogwin::hasChanges() const
{
    // Against what the window was opened with: the records may be collected from the pages meanwhile.
    const AnalogEntry e = collected();
    return std::memcmp(&e, &loaded_, sizeof e) != 0 || name_->text() != shownName_;
}

// Stores without closing the window. Refreshing loaded_ and shownName_ makes hasChanges measure
// from the stored state afterwards.
void Tanalogwin::commit()
{
    work_ = collected();
    loaded_ = work_;
    w_.config().aninp.entries[analog_] = work_;

    // The name belongs to the input: into the inputs page's name cell when it shows this
    // input, otherwise straight into the input's record. Only a changed name goes there, and
    // it renames the input without rewriting its violation text.
    const QString name = name_->text();
    if (name != shownName_) {
        if (w_.currentInput() == inputIndex()) {
            w_.inputGrid()->setText(0, name);
            w_.showInputName();
        } else {
            putUtf8(w_.config().input.inputs[inputIndex()].name, name.toStdString(), 20);
        }
        shownName_ = name;
    }
    // The dial follows the stored scaling, not the values being typed; the live value is kept.
    gauge_->setRange(work_.physical1, work_.physical2);
    gauge_->setUnit(QString::fromStdString(fieldAnsi(work_.unit)));
}

// QDialog brings Escape and the window's close button here. Saving ends with accept, just as the
// commit button does. Discarding needs no undo, since the configuration was not touched and the
// next load overwrites work_.
void Tanalogwin::reject()
{
    // Closing otherwise than with "Zatwierdź" asks before edits (a notification confirmed
    // with OK among them) are dropped.
    if (hasChanges()) {
        switch (w_.prompter().askSave(this, T("IDS_207"), T("analog_unsaved"))) {
        case SaveAnswer::Save:
            commit();
            accept();
            return;
        case SaveAnswer::Discard:
            break;
        // Returning without QDialog::reject keeps the window open with its edits.
        case SaveAnswer::Cancel:
            return;
        }
    }
    QDialog::reject();
}

// exec blocks until the window is closed, so the loading has to come first.
void Tanalogwin::OpenAnalog(int analog)
{
    load(analog);
    exec();
}

void Tanalogwin::showLiveValue(double v)
{
    gauge_->setValue(v);
}

// The lookup relies on the object name set in the constructor; if the two differed, each call
// would create another window. The main window owns the instance.
Tanalogwin* analogWindow(Tokno& w)
{
    if (auto* existing = w.findChild<Tanalogwin*>("analogwin", Qt::FindDirectChildrenOnly))
        return existing;
    return new Tanalogwin(w);
}

} // namespace arvel
