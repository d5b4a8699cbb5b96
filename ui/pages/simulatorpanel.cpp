/*
 * Draws the simulator tab and runs a script against the simulator state in sim_. Edits in the
 * grids go through userChanged() into sim_, and simulate() starts the interpreter task, which
 * works on the same sim_ from its own thread. State comes back as snapshots: stepRefresh() queues
 * one to the window's thread, and showView() compares it with the shown* members and redraws what
 * differs. A 100 ms timer advances the simulated time during a run. A run finishes through
 * runEnded(), queued by the task, or through stopRun(); both put the buttons back with
 * showStopped().
 */
#include "simulatorpanel.h"

#include "ui/formgrid.h"
#include "ui/translate.h"

#include "model/recordtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace arvel {

using namespace logic;

namespace {

QIcon lamp(const QColor& fill)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pm);
}

QTableWidget* simGrid(const QString& name, int rows, int columns, QWidget* parent)
{
    auto* t = new QTableWidget(rows, columns, parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(20);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives each cell an item, since setName() and the panel's refresh code call item() without a
    // null check.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled);
            t->setItem(r, c, it);
        }
    // The scroll bars are off, so the height has to fit the rows at the section size of 20 set
    // above: 8 rows take 160 px, plus the heading and 4 px.
    t->setFixedHeight(t->horizontalHeader()->sizeHint().height() + rows * 20 + 4);
    return t;
}

void setName(QTableWidget* t, int row, const QString& name)
{
    t->item(row, 0)->setText(name);
}

} // namespace

// A null clock or sleeper selects the panel's own one; one passed in is held by reference, so it
// must outlive the panel.
SimulatorPanel::SimulatorPanel(Host host, QWidget* parent, const Clock* clock, Sleeper* sleeper)
    : QWidget(parent), host_(std::move(host)), clock_(clock ? *clock : ownClock_),
      sleeper_(sleeper ? *sleeper : ownSleeper_)
{
    setObjectName("simulatortab");
    lampOff_ = lamp(QColor(0xB8, 0xB8, 0xB8));
    lampOn_ = lamp(QColor(0x20, 0xD0, 0x20));
    build();
    steps_ = std::make_unique<PacedStepControl>(sim_, sleeper_, [this] { stepRefresh(); });
    task_ = std::make_unique<InterpreterTask>(sim_, clock_, *steps_);
    tick_ = new QTimer(this);
    tick_->setObjectName("simtick");
    tick_->setInterval(100);
    connect(tick_, &QTimer::timeout, this, &SimulatorPanel::tick);
    showStopped();
    // showStopped() does not touch this label, so a run that ends by itself leaves its last time
    // on view.
    timelabel_->hide();
}

SimulatorPanel::~SimulatorPanel()
{
    // The run's thread posts to this panel; it must be gone before the panel is.
    if (task_)
        task_->stop();
}

void SimulatorPanel::build()
{
    auto* lay = new QHBoxLayout(this);
    // While this is set, userChanged() ignores itemChanged, so cells filled by code are not taken
    // for user input.
    filling_ = true;

    // Page set-up: the row names, check boxes cleared, lamps off, values 0.
    inputs_ = simGrid("inputs", kSimInputs, 2, this);
    for (int r = 0; r < kSimInputs; ++r) {
        setName(inputs_, r, QString("I%1").arg(r + 1));
        setCellChecked(inputs_, r, 1, false);
    }
    outputs_ = simGrid("outputs", kSimOutputs, 3, this);
    for (int r = 0; r < kSimOutputs; ++r) {
        setName(outputs_, r, QString("O%1").arg(r + 1));
        setCellChecked(outputs_, r, 1, false);
        outputs_->item(r, 2)->setIcon(lampOff_);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(inputs_);
    left->addWidget(outputs_);
    left->addStretch();

    markers_ = simGrid("markers", kMarkers, 2, this);
    for (int r = 0; r < kMarkers; ++r) {
        setName(markers_, r, QString("M%1").arg(r + 1));
        markers_->item(r, 1)->setIcon(lampOff_);
    }
    auto* middle = new QVBoxLayout;
    middle->addWidget(markers_);
    middle->addStretch();

    intgrid_ = simGrid("intgrid", kLValues, 2, this);
    for (int r = 0; r < kLValues; ++r)
        setName(intgrid_, r, QString("L%1").arg(r + 1));
    analog_ = simGrid("analogvalues", kAnalogRows, 2, this);
    for (int r = 0; r < kAnalogRows; ++r) {
        setName(analog_, r, QString::fromLatin1(kAnalogNames[static_cast<size_t>(r)]));
        analog_->item(r, 1)->setText("0");
        analog_->item(r, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    }
    analog_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    analog_->setFocusPolicy(Qt::StrongFocus);
    installEditors(analog_, [](int row, int column) {
        if (column != 1)
            return CellSpec::readOnly();
        if (row <= 1)
            return CellSpec::spin(-10000, 10000);
        if (row == 2)
            return CellSpec::spin(-55, 120);
        return CellSpec::spin(-10000, 10000);
    });
    auto* third = new QVBoxLayout;
    third->addWidget(intgrid_);
    third->addWidget(analog_);
    third->addStretch();

    flags_ = simGrid("binary_flags", kEnvFlags, 2, this);
    for (int r = 0; r < kEnvFlags; ++r) {
        setName(flags_, r, QString::fromLatin1(kEnvFlagNames[static_cast<size_t>(r)]));
        // The first four flags are text that showView() fills from the run; from row 4 on they are
        // check boxes the user sets, passed on by userChanged().
        if (r < 4)
            flags_->item(r, 1)->setText("0");
        else
            setCellChecked(flags_, r, 1, false);
    }
    auto* fourth = new QVBoxLayout;
    fourth->addWidget(flags_);
    fourth->addStretch();

    auto* right = new QVBoxLayout;
    auto* smsBox = new QHBoxLayout;
    auto* smsCaption = new QLabel(this);
    smsCaption->setObjectName("smscaption");
    // A read-only line: a new SMS text repaints the field only, not the page around it.
    plabel_ = new QLineEdit(this);
    plabel_->setObjectName("plabel");
    plabel_->setReadOnly(true);
    plabel_->setFocusPolicy(Qt::NoFocus);
    plabel_->setMinimumWidth(180);
    smsBox->addWidget(smsCaption);
    smsBox->addWidget(plabel_, 1);
    right->addLayout(smsBox);

    auto* group = new QGroupBox(this);
    group->setObjectName("simgroupbox");
    auto* gl = new QVBoxLayout(group);
    timelabel_ = new QLabel(group);
    timelabel_->setObjectName("timelabel");
    progress_ = new QProgressBar(group);
    progress_->setObjectName("scriptprogress");
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    start_ = new QPushButton(group);
    start_->setObjectName("Uruchom");
    stop_ = new QPushButton(group);
    stop_->setObjectName("endsimulation");
    startScript_ = new QPushButton(group);
    startScript_->setObjectName("Button2");
    gl->addWidget(timelabel_);
    gl->addWidget(progress_);
    gl->addWidget(start_);
    gl->addWidget(startScript_);
    gl->addWidget(stop_);
    right->addWidget(group);
    right->addStretch();

    lay->addLayout(left, 2);
    lay->addLayout(middle, 2);
    lay->addLayout(third, 2);
    lay->addLayout(fourth, 2);
    lay->addLayout(right, 3);

    for (QTableWidget* t : {inputs_, outputs_, flags_, analog_})
        connect(t, &QTableWidget::itemChanged, this,
                [this, t](QTableWidgetItem* it) { userChanged(t, it->row(), it->column()); });
    connect(start_, &QPushButton::clicked, this, [this] { simulate(false); });
    connect(startScript_, &QPushButton::clicked, this, [this] { simulate(true); });
    connect(stop_, &QPushButton::clicked, this, &SimulatorPanel::stopRun);
    filling_ = false;
}

void SimulatorPanel::retranslate()
{
    showTime();
}

// Passes an edit of column 1 to the simulator, whose setters count from 1: row 0 of the inputs is
// input 1, row 4 of the flags is flag 5. A lamp icon changed in column 2 ends at the first check.
void SimulatorPanel::userChanged(QTableWidget* grid, int row, int column)
{
    if (filling_ || column != 1)
        return;
    if (grid == inputs_)
        sim_.setInput(row + 1, cellChecked(grid, row, 1));
    else if (grid == outputs_)
        sim_.setOutputBox(row + 1, cellChecked(grid, row, 1));
    else if (grid == flags_ && row >= 4)
        sim_.setUserFlag(row + 1, cellChecked(grid, row, 1));
    else if (grid == analog_) {
        // Text that is no number leaves the simulator as it was, and the comparison below puts the
        // kept value back in the cell.
        bool ok = false;
        const int v = cellText(grid, row, 1).toInt(&ok);
        if (ok)
            sim_.setAnalog(row + 1, v);
        // Show what the simulator keeps (a value outside the row's range is clamped).
        const QString kept = QString::number(sim_.view().analog[static_cast<size_t>(row)]);
        if (cellText(grid, row, 1) != kept) {
            // Writing the cell raises itemChanged again; the flag stops that second call from
            // storing the value once more.
            filling_ = true;
            setCellText(grid, row, 1, kept);
            filling_ = false;
        }
    }
}

void SimulatorPanel::simulate(bool fromEditor)
{
    // active_ is the panel's own mark and task_->active() the task's; they differ when stopRun()
    // gave up waiting, and then no new run may start on the shared sim_.
    if (active_ || task_->active())
        return;
    if (!fromEditor)
        plabel_->setText(T("IDS_687"));
    // Order matters: prepareScript() may store the calendar timers into the configuration, so
    // calendarTimers() is read after it. A host function left empty gives an empty script,
    // kTimerCount timers or a default calendar.
    const std::string script = host_.prepareScript ? host_.prepareScript(fromEditor) : std::string();
    sim_.setTimerCount(host_.timerCount ? host_.timerCount() : kTimerCount);
    const TimrStruct calendar = host_.calendarTimers ? host_.calendarTimers() : TimrStruct{};

    timelabel_->show();
    plabel_->clear();
    // Cleared with the field, so that showView() draws an SMS again even if its text equals the
    // last one shown.
    shownSms_.clear();
    active_ = true;
    progress_->show();
    progress_->setEnabled(true);
    stop_->setEnabled(true);
    start_->setEnabled(false);
    startScript_->setEnabled(false);

    // The end callback is queued, so runEnded() works on the window's thread and cannot come
    // before tick_->start() below; if it did, the timer would go on after the run.
    const bool started = task_->start(script, calendar, [this](const RunResult& r) {
        QMetaObject::invokeMethod(this, [this, r] { runEnded(r); }, Qt::QueuedConnection);
    });
    if (!started) {
        active_ = false;
        showStopped();
        return;
    }
    showTime();
    tick_->start();
}

void SimulatorPanel::stopRun()
{
    if (!active_)
        return;
    // The buttons change before the wait, so start is clickable while events are served below; as
    // long as active_ is set, simulate() turns such a click away.
    showStopped();
    timelabel_->hide();
    tick_->stop();
    task_->requestStop();
    // The run ends at its next statement; the window keeps serving its events meanwhile.
    QElapsedTimer waited;
    waited.start();
    // After 2 s the wait is given up even if the task still runs; simulate() then refuses until
    // task_->active() turns false.
    while (task_->active() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    active_ = false;
    refreshDisplay();
}

void SimulatorPanel::runEnded(const RunResult& r)
{
    // Read before the reset: when stopRun() has already cleared active_, a late error from the
    // stopped run is not reported to the host.
    const bool wasActive = active_;
    active_ = false;
    tick_->stop();
    showStopped();
    refreshDisplay();
    if (wasActive && r.failed() && host_.failed)
        host_.failed(r);
}

void SimulatorPanel::showStopped()
{
    progress_->hide();
    progress_->setEnabled(false);
    stop_->setEnabled(false);
    start_->setEnabled(true);
    startScript_->setEnabled(true);
}

void SimulatorPanel::tick()
{
    sim_.tick();
    showTime();
}

void SimulatorPanel::showTime()
{
    // Ten ticks of 100 ms make a second and the division drops the rest: 37 ticks show as 3.
    timelabel_->setText(T("IDS_65") + QString::number(sim_.view().elapsedTicks / 10));
}

void SimulatorPanel::stepRefresh()
{
    // Each step is shown as it stood at its step check, even when the window
    // gets to it after the script has moved on (an output set for one step still blinks).
    QMetaObject::invokeMethod(this, [this, v = sim_.view()] { showView(v); }, Qt::QueuedConnection);
}

void SimulatorPanel::refreshDisplay()
{
    showView(sim_.view());
}

// Compares each value with what was last drawn and updates both together; a cell changed without
// its shown* entry would stay wrong until the value changes again.
void SimulatorPanel::showView(const SimulatorView& v)
{
    for (int i = 0; i < kLValues; ++i)
        if (v.lValues[static_cast<size_t>(i)] && v.lValues[static_cast<size_t>(i)] != shownL_[static_cast<size_t>(i)]) {
            shownL_[static_cast<size_t>(i)] = v.lValues[static_cast<size_t>(i)];
            intgrid_->item(i, 1)->setText(QString::number(*shownL_[static_cast<size_t>(i)]));
        }
    for (int i = 0; i < kMarkers; ++i) {
        const auto& m = v.markers[static_cast<size_t>(i)];
        // An unset marker is skipped, like an unset L value above: going from true to unset leaves
        // the lamp on, going to false turns it off.
        if (m && m != shownMarkers_[static_cast<size_t>(i)]) {
            shownMarkers_[static_cast<size_t>(i)] = m;
            markers_->item(i, 1)->setIcon(*m ? lampOn_ : lampOff_);
        }
    }
    for (int i = 0; i < kSimOutputs; ++i) {
        const int on = v.outputs[static_cast<size_t>(i)] ? 1 : 0;
        // shownOutputs_ starts at 0, matching the lamps build() draws off, so a first refresh with
        // the output off emits nothing. Off, on, off emits twice.
        if (on != shownOutputs_[static_cast<size_t>(i)]) {
            shownOutputs_[static_cast<size_t>(i)] = on;
            outputs_->item(i, 2)->setIcon(on ? lampOn_ : lampOff_);
            emit outputLampChanged(i + 1, on != 0);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int f = v.flags[static_cast<size_t>(i)] ? 1 : 0;
        if (f != shownCalendarFlags_[static_cast<size_t>(i)]) {
            shownCalendarFlags_[static_cast<size_t>(i)] = f;
            flags_->item(i, 1)->setText(QString::number(f));
        }
    }
    if (v.sms != shownSms_) {
        shownSms_ = v.sms;
        plabel_->setText(QString::fromStdString(ansiToUtf8(v.sms)));
    }
}

// Answers from what is drawn, not from sim_, so a queued snapshot counts once showView() has
// handled it. n counts from 1; 0 gives false.
bool SimulatorPanel::outputLampOn(int n) const
{
    return n >= 1 && n <= kSimOutputs && shownOutputs_[static_cast<size_t>(n - 1)] == 1;
}

bool SimulatorPanel::markerLampOn(int n) const
{
    return n >= 1 && n <= kMarkers && shownMarkers_[static_cast<size_t>(n - 1)].value_or(false);
}

} // namespace arvel
