/*
 * Creates jobs for a set of modules, stores them in a site registry, and shows one of them with a
 * row per module while a runner works on it. The registry keeps the jobs and the window holds
 * copies: refresh reads the list, showJob loads one job into job_ and progress_, and shown_ is its
 * id, or 0 for none. The runner reports through Observer, which queues its calls to the window's
 * thread; there single rows are updated, and a change of the job's state makes the window read the
 * registry again. Registry and runner are handed in from outside and may be null, so their users
 * test for that first.
 */
#include "jobswindow.h"

#include "ui/prompter.h"
#include "ui/translate.h"

#include "model/configuration.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/translations.h"
#include "fleet/changeset.h"
#include "qt/qtstring.h"
#include "report/jobreport.h"
#include "report/reportpdf.h"
#include "sites/registry.h"
#include "ui/windows/siteswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace arvel {

namespace {

// The position here is the row in the action combo box: the constructor makes one item per entry,
// and the other methods turn the current row back into an action through this array.
constexpr fleet::Action kActions[] = {fleet::Action::Apply,    fleet::Action::ReadEvents, fleet::Action::ReadLog,
                                      fleet::Action::SetClock, fleet::Action::Compare,    fleet::Action::Audit};
// The header texts in retranslate are listed in this same order. ColumnCount stays last, as it
// gives the number of columns.
enum Column { ModuleColumn, SiteColumn, StateColumn, ProgressColumn, ReasonColumn, ColumnCount };

// A settings file is some kilobytes; a reference file larger than this is none.
constexpr size_t kMaxReferenceFile = 1 << 20;

std::string localTime(int64_t t) { return QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm").toStdString(); }

// Who makes a job, as the team sees it in a shared registry.
std::string userAtHost()
{
    // Unix-like systems set USER and Windows sets USERNAME; with neither, the job is signed "?@"
    // and the host name.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return toStdString((user.isEmpty() ? QString("?") : user) + "@" + QSysInfo::machineHostName());
}

// The runner's reason it cannot start: a message key, then after a line break what it names.
QString whyText(const std::string& why)
{
    // Without a line break nl is npos and substr takes the whole text as the key. "some.key\nM1"
    // gives the translation of some.key, then ": M1".
    const size_t nl = why.find('\n');
    const std::string key = why.substr(0, nl);
    const QString words = toQString(tr(key));
    return nl == std::string::npos ? words : words + ": " + toQString(why.substr(nl + 1));
}

} // namespace

// The runner's calls, from its threads, handed to the window's thread; a call still on its
// way when the window goes is dropped with it.
class TjobsWindow::Observer : public fleet::JobObserver {
public:
    explicit Observer(TjobsWindow* w) : w_(w) {}
    void moduleChanged(int64_t jobId, const fleet::ModuleProgress& m, fleet::Phase phase, int percent) override
    {
        // The arguments are copied into the lambda, because m is only a reference and the queued
        // call runs after this one has returned. The window given as context decides the thread
        // and drops the call if it is destroyed first.
        QMetaObject::invokeMethod(w_, [w = w_, jobId, m, phase, percent] { w->moduleChanged(jobId, m, phase, percent); },
                                  Qt::QueuedConnection);
    }
    void waitingForModule(int64_t jobId) override
    {
        QMetaObject::invokeMethod(w_, [w = w_, jobId] { w->waiting(jobId); }, Qt::QueuedConnection);
    }
    void moduleFinished(int64_t jobId, const fleet::ModuleProgress& m) override
    {
        QMetaObject::invokeMethod(w_, [w = w_, jobId, m] { w->moduleFinished(jobId, m); }, Qt::QueuedConnection);
    }
    void jobChanged(int64_t jobId, fleet::JobState state) override
    {
        QMetaObject::invokeMethod(w_, [w = w_, jobId, state] { w->jobChanged(jobId, state); }, Qt::QueuedConnection);
    }

private:
    TjobsWindow* w_;
};

// Builds all widgets first and connects them afterwards. Labels, buttons and combo items are left
// without text until retranslate at the end. The observer only stores the window's pointer, so it
// can be made before the widgets exist.
TjobsWindow::TjobsWindow(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), observer_(std::make_unique<Observer>(this))
{
    setObjectName("jobswindow");
    resize(1300, 660);  // brought inside a smaller screen when shown
    // The clock can be replaced; createJob takes the creation time from it and writes 0 when it is
    // empty.
    now = [] { return QDateTime::currentSecsSinceEpoch(); };

    // ---- a new job ----
    auto* form = new QFormLayout;
    auto label = [this](const char* key) {
        auto* l = new QLabel(this);
        l->setObjectName(key);
        return l;
    };
    action_ = new QComboBox(this);
    action_->setObjectName("jobsaction");
    // Empty items only reserve the rows, one for each entry of kActions; retranslate writes their
    // texts.
    for (size_t i = 0; i < std::size(kActions); ++i)
        action_->addItem(QString());
    form->addRow(label("jobsactionlabel"), action_);
    targetsText_ = new QLabel(this);
    targetsText_->setObjectName("jobstargets");
    targetsText_->setWordWrap(true);
    form->addRow(label("jobstargetslabel"), targetsText_);
    file_ = new QLineEdit(this);
    file_->setObjectName("jobsfile");
    browse_ = new QPushButton(this);
    browse_->setObjectName("jobsbrowse");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse_);
    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName("jobsfilelabel");
    fileLabel_->setProperty("trKey", "");
    form->addRow(fileLabel_, fileRow);
    version_ = new QDoubleSpinBox(this);
    version_->setObjectName("jobsversion");
    version_->setDecimals(1);
    version_->setRange(0.1, 99.9);
    version_->setSingleStep(0.1);
    version_->setValue(3.4);
    versionLabel_ = label("jobreport.minversion");
    form->addRow(versionLabel_, version_);
    via_ = new QComboBox(this);
    via_->setObjectName("jobsvia");
    via_->addItem(QString());
    via_->addItem(QString());
    form->addRow(label("jobsvialabel"), via_);
    parallel_ = new QSpinBox(this);
    parallel_->setObjectName("jobsparallel");
    parallel_->setRange(1, 16);
    parallel_->setValue(4);
    parallelLabel_ = label("jobsparallellabel");
    form->addRow(parallelLabel_, parallel_);
    create_ = new QPushButton(this);
    create_->setObjectName("jobscreate");
    form->addRow(QString(), create_);

    jobs_ = new QListWidget(this);
    jobs_->setObjectName("jobslist");
    auto* left = new QWidget(this);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addLayout(form);
    leftLay->addWidget(label("jobslistlabel"));
    leftLay->addWidget(jobs_, 1);
    left->setMaximumWidth(470);

    // ---- the job shown ----
    heading_ = new QLabel(this);
    heading_->setObjectName("jobsheading");
    heading_->setProperty("trKey", "");
    heading_->setWordWrap(true);
    modules_ = new QTableWidget(0, ColumnCount, this);
    modules_->setObjectName("jobsmodules");
    modules_->verticalHeader()->hide();
    modules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modules_->setSelectionBehavior(QAbstractItemView::SelectRows);
    modules_->horizontalHeader()->setStretchLastSection(true);
    // Room for an identifier of this length in the current font, with 16 pixels to spare.
    modules_->setColumnWidth(ModuleColumn, fontMetrics().horizontalAdvance("ARV2024000000117") + 16);
    modules_->setColumnWidth(SiteColumn, 150);
    modules_->setColumnWidth(StateColumn, 100);
    modules_->setColumnWidth(ProgressColumn, 110);
    modules_->setWordWrap(false);
    totals_ = new QLabel(this);
    totals_->setObjectName("jobstotals");
    totals_->setProperty("trKey", "");
    retry_ = new QCheckBox(this);
    retry_->setObjectName("jobsretry");
    start_ = new QPushButton(this);
    start_->setObjectName("jobsstart");
    stop_ = new QPushButton(this);
    stop_->setObjectName("jobsstop");
    reportPdf_ = new QPushButton(this);
    reportPdf_->setObjectName("jobsreportpdf");
    reportCsv_ = new QPushButton(this);
    reportCsv_->setObjectName("jobsreportcsv");
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(totals_, 1);
    runRow->addWidget(retry_);
    runRow->addWidget(start_);
    runRow->addWidget(stop_);
    auto* right = new QWidget(this);
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->addWidget(heading_);
    rightLay->addWidget(modules_, 1);
    rightLay->addLayout(runRow);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("jobssplit");
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    message_ = new QLabel(this);
    message_->setObjectName("jobsmessage");
    message_->setProperty("trKey", "");
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    close_ = new QPushButton(this);
    close_->setObjectName("jobsclose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reportPdf_);
    buttons->addWidget(reportCsv_);
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(split, 1);
    lay->addWidget(message_);
    lay->addLayout(buttons);

    // Connected only now that the combo boxes are filled: the first item added changes the current
    // index, and retranslate would then reach for widgets not yet made. The action also changes
    // the wording of the file label, so it needs retranslate, while via_ needs only updateButtons.
    connect(action_, &QComboBox::currentIndexChanged, this, [this] { retranslate(); });
    connect(via_, &QComboBox::currentIndexChanged, this, [this] { updateButtons(); });
    connect(browse_, &QPushButton::clicked, this, [this] {
        // currentIndex is -1 when nothing is chosen; the max keeps the array index valid by
        // falling back to the first action.
        const bool apply = kActions[std::max(0, action_->currentIndex())] == fleet::Action::Apply;
        const QString path = apply ? prompter_.openFileName(this, T("jobsbrowse.change"), file_->text(),
                                                            T("jobs.filter.change"))
                                   : prompter_.openFileName(this, T("jobsbrowse.reference"), file_->text(),
                                                            T("jobs.filter.reference"));
        if (!path.isEmpty())
            file_->setText(path);
    });
    connect(create_, &QPushButton::clicked, this, [this] { createJob(); });
    // The row is -1 when nothing is selected. A job already shown is not read from the registry
    // again.
    connect(jobs_, &QListWidget::currentRowChanged, this, [this](int row) {
        const QListWidgetItem* item = row < 0 ? nullptr : jobs_->item(row);
        if (item && item->data(Qt::UserRole).toLongLong() != shown_)
            showJob(item->data(Qt::UserRole).toLongLong());
    });
    connect(start_, &QPushButton::clicked, this, &TjobsWindow::startJob);
    connect(stop_, &QPushButton::clicked, this, &TjobsWindow::stopJob);
    // The suffix offered here also picks the format, since writeReport goes by the ending of the
    // path. For job 12 and "pdf" the suggested name is zadanie-12.pdf.
    auto report = [this](const char* suffix) {
        const QString name = QString("zadanie-%1.%2").arg(shown_).arg(suffix);
        const QString path = prompter_.saveFileName(this, T("jobsreport.title"), name,
                                                    QString("%1 (*.%2)|*.%2").arg(QString(suffix).toUpper(), suffix), suffix);
        if (!path.isEmpty())
            writeReport(path);
    };
    connect(reportPdf_, &QPushButton::clicked, this, [report] { report("pdf"); });
    connect(reportCsv_, &QPushButton::clicked, this, [report] { report("csv"); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    retranslate();
}

TjobsWindow::~TjobsWindow()
{
    // No call of the runner may reach a window that is gone.
    if (runner_ && runner_->running())
        runner_->stop();
}

// The observer is owned by the window and lives no longer than it does.
fleet::JobObserver& TjobsWindow::observer() { return *observer_; }

// The registry may be null; problem then tells why, and refresh shows it. The pointer is only
// borrowed and has to stay valid while it is set.
void TjobsWindow::setRegistry(sites::SiteRegistry* registry, const QString& problem)
{
    registry_ = registry;
    openProblem_ = problem;
    refresh();
}

void TjobsWindow::setRunner(fleet::JobRunner* runner)
{
    runner_ = runner;
    updateButtons();
}

// A new job stores both values: the targets as a word that describes the choice, the identifiers
// as its list of modules. With no identifiers the create button is disabled and createJob refuses.
void TjobsWindow::setTargets(const fleet::Targets& targets, std::vector<std::string> moduleIds)
{
    targets_ = targets;
    targetIds_ = std::move(moduleIds);
    retranslate();
}

// With a registry open the reason is its own current fault; without one it is the text that
// setRegistry was given.
QString TjobsWindow::registryProblem() const
{
    if (!registry_)
        return openProblem_;
    return sitesProblemText(registry_->fault(), registry_->detail());
}

// message_ carries plain notes as well as problems. An empty text takes the red colour away, so
// code that writes a plain note after a possible problem calls this with an empty string first.
void TjobsWindow::showProblem(const QString& text)
{
    message_->setStyleSheet(text.isEmpty() ? QString() : "color:#b00000;");
    message_->setText(text);
}

// Reads the jobs and site names again, rebuilds the list, then settles which job is shown: the
// same one as before if it can still be read, else the first of the list. When reading the jobs
// fails, the list is left empty and the reason is shown.
void TjobsWindow::refresh()
{
    std::vector<fleet::JobSpec> all;
    if (registry_) {
        if (auto jobs = registry_->jobs())
            all = std::move(*jobs);
        else
            showProblem(registryProblem());
        siteNames_.clear();
        if (auto list = registry_->list())
            for (const sites::Site& s : *list)
                siteNames_[s.moduleId] = s.name;
    } else {
        showProblem(openProblem_);
    }
    {
        // Clearing the list and choosing an item would otherwise send currentRowChanged and run
        // showJob in the middle of the rebuilding.
        const QSignalBlocker block(jobs_);
        jobs_->clear();
        for (const fleet::JobSpec& j : all) {
            auto* item = new QListWidgetItem(jobs_);
            // The item carries all that retranslate needs to write its line without asking the
            // registry: the id, then the action, the state and the creation time in the three
            // roles after it.
            item->setData(Qt::UserRole, static_cast<qlonglong>(j.id));
            item->setData(Qt::UserRole + 1, static_cast<int>(j.action));
            item->setData(Qt::UserRole + 2, static_cast<int>(j.state));
            item->setData(Qt::UserRole + 3, static_cast<qlonglong>(j.createdAt));
            if (j.id == shown_)
                jobs_->setCurrentItem(item);
        }
    }
    // showJob fails for a job that is gone from the registry or cannot be read. shown_ then
    // becomes 0, which lets the next step try the first job of the list.
    if (shown_ && !showJob(shown_))
        shown_ = 0;
    if (!shown_ && jobs_->count() > 0)
        showJob(jobs_->item(0)->data(Qt::UserRole).toLongLong());
    retranslate();
}

// Reads the job and its modules before changing anything, so on false job_, progress_ and the
// table stay as they were. A job that simply does not exist gives false without a message; only a
// registry fault is shown.
bool TjobsWindow::showJob(int64_t id)
{
    if (!registry_)
        return false;
    auto job = registry_->job(id);
    auto modules = job ? registry_->jobModules(id) : std::nullopt;
    if (!job || !modules) {
        if (registry_->fault() != sites::Fault::None)
            showProblem(registryProblem());
        return false;
    }
    // The same job read again keeps its live steps and percents, so the bars do not fall back to 0
    // at each refresh.
    if (id != shown_) {
        steps_.clear();
        percent_.clear();
    }
    shown_ = id;
    job_ = std::move(*job);
    progress_ = std::move(*modules);
    // The list item may still hold an older state, so it gets the one just read. Signals are
    // blocked while the row is selected, as currentRowChanged is meant for the user's choice.
    for (int r = 0; r < jobs_->count(); ++r)
        if (jobs_->item(r)->data(Qt::UserRole).toLongLong() == id) {
            const QSignalBlocker block(jobs_);
            jobs_->item(r)->setData(Qt::UserRole + 2, static_cast<int>(job_.state));
            jobs_->setCurrentRow(r);
        }
    showModules();
    retranslate();
    return true;
}

// Row r of the table is entry r of progress_. Cells and bars are made once and used again for the
// next job, and updateRow writes into them; a smaller row count removes the surplus rows with
// their contents.
void TjobsWindow::showModules()
{
    modules_->setRowCount(static_cast<int>(progress_.size()));
    for (int r = 0; r < modules_->rowCount(); ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            if (c != ProgressColumn && !modules_->item(r, c))
                modules_->setItem(r, c, new QTableWidgetItem);
        if (!modules_->cellWidget(r, ProgressColumn)) {
            auto* bar = new QProgressBar(modules_);
            bar->setRange(0, 100);
            modules_->setCellWidget(r, ProgressColumn, bar);
        }
        updateRow(r);
    }
}

// The cells of the row must exist already, as showModules makes them. Each text is also set as the
// tooltip, because word wrap is off and a long reason may not fit its column.
void TjobsWindow::updateRow(int row)
{
    const fleet::ModuleProgress& m = progress_[static_cast<size_t>(row)];
    const auto site = siteNames_.find(m.moduleId);
    auto set = [this, row](int column, const QString& text) {
        QTableWidgetItem* item = modules_->item(row, column);
        item->setText(text);
        item->setToolTip(text);
    };
    set(ModuleColumn, toQString(m.moduleId));
    set(SiteColumn, site == siteNames_.end() ? QString() : toQString(site->second));
    set(StateColumn, toQString(moduleStateText(m.state)));
    modules_->item(row, StateColumn)->setForeground(m.state == fleet::ModuleState::Failed ? QColor(0xb0, 0, 0)
                                                                                          : palette().text().color());
    set(ReasonColumn, m.state == fleet::ModuleState::Done ? QString() : toQString(reasonText(m)));
    // A finished module shows 100 whatever was last reported: with 97 stored and the state Done
    // the bar goes to 100. A module without a report yet shows 0.
    const auto p = percent_.find(m.moduleId);
    const int percent = m.state == fleet::ModuleState::Done ? 100 : p == percent_.end() ? 0 : p->second;
    if (auto* bar = qobject_cast<QProgressBar*>(modules_->cellWidget(row, ProgressColumn)))
        bar->setValue(percent);
}

// The index serves for progress_ and for the table alike; -1 means that the job shown has no such
// module.
int TjobsWindow::rowOf(const std::string& moduleId) const
{
    for (size_t i = 0; i < progress_.size(); ++i)
        if (progress_[i].moduleId == moduleId)
            return static_cast<int>(i);
    return -1;
}

// A live report about one module. Reports about a job not shown, or a module not in it, are
// dropped; showJob reads that job from the registry when it is opened.
void TjobsWindow::moduleChanged(int64_t jobId, const fleet::ModuleProgress& m, fleet::Phase phase, int percent)
{
    const int row = jobId == shown_ ? rowOf(m.moduleId) : -1;
    if (row < 0)
        return;
    // The step this run gives a module is what it was when the run took it up: written
    // before, it is only read back.
    if (m.state == fleet::ModuleState::Running && !steps_.count(m.moduleId))
        steps_[m.moduleId] = progress_[static_cast<size_t>(row)].written ? fleet::Step::Verify : fleet::Step::Run;
    // The bar's figure is worked out from the action, the step, the phase and the percent within
    // it. A module back at Pending loses its step and percent, so its next Running report decides
    // the step afresh.
    if (m.state == fleet::ModuleState::Running)
        percent_[m.moduleId] = fleet::workPercent(job_.action, steps_[m.moduleId], phase, percent);
    else if (m.state == fleet::ModuleState::Pending)
        percent_.erase(m.moduleId), steps_.erase(m.moduleId);
    // Stored only after the step was chosen above: that choice needs the written flag from before
    // this report, which the new entry replaces.
    progress_[static_cast<size_t>(row)] = m;
    updateRow(row);
    // The totals line is counted from progress_, so one changed row changes it too.
    retranslate();
}

// Gives the sound, when one is set, and the note; the row itself is left to moduleChanged.
void TjobsWindow::moduleFinished(int64_t jobId, const fleet::ModuleProgress& m)
{
    if (jobId != shown_)
        return;
    const bool ok = m.state == fleet::ModuleState::Done;
    if (beep)
        beep(ok);
    // Takes off the red of an earlier problem before the plain note is written, since setText
    // alone would keep the colour.
    showProblem(QString());
    message_->setText(ok ? T("jobs.module.isdone").arg(toQString(m.moduleId))
                         : T("jobs.module.hasfailed").arg(toQString(m.moduleId), toQString(reasonText(m))));
}

void TjobsWindow::waiting(int64_t jobId)
{
    if (jobId == shown_)
        message_->setText(T("jobs.waiting"));
}

void TjobsWindow::jobChanged(int64_t jobId, fleet::JobState state)
{
    // What the registry now keeps is the truth: the list and the modules read again.
    if (jobId == shown_ && state != fleet::JobState::Running)
        message_->setText(T(state == fleet::JobState::Finished ? "jobs.finished" : "jobs.stopped"));
    // Runs for any job, not only the one shown, because the list displays the state of each. It
    // comes after the note, so a registry fault met while reading replaces the note.
    refresh();
}

// Checks the registry and targets, fills the spec from the form, reads the file if the action
// takes one, and writes to the registry last. Whatever is refused on the way returns false with
// nothing stored. The job keeps the contents of the file and not its path, so later changes to the
// file do not reach it. idOut is optional and set only on success.
bool TjobsWindow::createJob(int64_t* idOut)
{
    if (!registry_) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    if (targetIds_.empty()) {
        prompter_.error(this, T("IDS_4"), T("jobs.notargets"));
        return false;
    }
    fleet::JobSpec spec;
    spec.action = kActions[std::max(0, action_->currentIndex())];
    spec.targets = fleet::targetsWord(targets_);
    spec.via = via_->currentIndex() == 1 ? fleet::JobVia::Usb : fleet::JobVia::Bridge;
    spec.parallel = parallel_->value();
    spec.createdBy = userAtHost();
    spec.createdAt = now ? now() : 0;
    const QString path = file_->text().trimmed();
    // For the other actions the file field is hidden, and a path left in it from an earlier choice
    // is ignored.
    const bool needsFile = spec.action == fleet::Action::Apply || spec.action == fleet::Action::Compare;
    if (needsFile && path.isEmpty()) {
        prompter_.error(this, T("IDS_4"), T(spec.action == fleet::Action::Apply ? "jobs.nochange" : "jobs.noreference"));
        return false;
    }
    if (needsFile) {
        // Read as every input is: a regular file, bounded.
        std::string why;
        // The limit goes with the action, as a change set and a settings file differ in the size
        // they may have.
        const size_t max = spec.action == fleet::Action::Apply ? fleet::kMaxChangeSetBytes : kMaxReferenceFile;
        const auto bytes = readInputFile(toStdString(path), max, &why);
        if (!bytes) {
            prompter_.error(this, T("IDS_4"), T("jobs.cannotread").arg(path, toQString(why)));
            return false;
        }
        if (spec.action == fleet::Action::Apply) {
            // The job keeps the text as it was read; the parsed form serves only to check it.
            spec.changeSet.assign(bytes->begin(), bytes->end());
            const fleet::ChangeSetParse parsed = fleet::parseChangeSet(spec.changeSet);
            // A file that parses well but holds no change is refused as well. It has no faults to
            // list, so the message gets the line for an empty change set instead.
            if (!parsed.ok() || parsed.set.changes.empty()) {
                QStringList lines;
                // At most 12 faults are listed, to keep the message box readable: 15 faults give
                // 12 lines and a last one with the ellipsis.
                for (size_t i = 0; i < parsed.faults.size() && i < 12; ++i) {
                    const fleet::ChangeFault& f = parsed.faults[i];
                    const QString reason = toQString(f.reason.text());
                    lines << (f.line ? T("jobs.faultline").arg(f.line).arg(reason) : reason);
                }
                if (parsed.faults.size() > 12)
                    lines << "…";
                if (lines.isEmpty())
                    lines << T("jobs.emptychange");
                prompter_.error(this, T("IDS_4"), T("jobs.badchange").arg(path) + "\n" + lines.join('\n'));
                return false;
            }
        } else {
            // A trial load into a Configuration that is thrown away afterwards; its outcome
            // decides only whether the file is accepted.
            auto reference = std::make_unique<Configuration>();
            const SettingsFileLoad load = loadSettingsFile(*reference, toStdString(path));
            if (!load.ok) {
                prompter_.error(this, T("IDS_4"), T("jobs.badreference").arg(path, T(toQString(load.messageId))));
                return false;
            }
            // Base64 makes plain text of arbitrary bytes, four characters for every three: a file
            // at the limit of 1048576 bytes becomes 1398104 characters.
            spec.reference = QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()))
                                 .toBase64()
                                 .toStdString();
        }
    }
    // The job keeps tenths as a whole number, so 3.4 is stored as 34. Rounding is needed because a
    // product that comes out just under 34 would otherwise be cut to 33.
    if (spec.action == fleet::Action::Audit)
        spec.minVersion = static_cast<int>(std::lround(version_->value() * 10));
    const auto id = registry_->createJob(spec, targetIds_);
    if (!id) {
        showProblem(registryProblem());
        return false;
    }
    shown_ = *id;
    refresh();
    message_->setText(T("jobs.created").arg(*id));
    if (idOut)
        *idOut = *id;
    return true;
}

// Starts the job shown, or resumes it. The runner is given only the id and the options, so the job
// must already be in the registry.
bool TjobsWindow::startJob()
{
    if (!runner_) {
        prompter_.error(this, T("IDS_4"), T("jobs.norunner"));
        return false;
    }
    // Refused without a message: the start button is disabled in both cases, so only a call from
    // code gets here.
    if (!shown_ || runner_->running())
        return false;
    fleet::RunOptions options;
    options.retryFailed = retry_->isChecked();
    // Taken from the stored job and not from the spin box, which belongs to the form for the next
    // job.
    options.parallel = job_.parallel;
    // moduleChanged sets a step only where none is stored, so one left from an earlier run would
    // be used for this run too.
    steps_.clear();
    percent_.clear();
    std::string why;
    if (!runner_->start(shown_, options, &why)) {
        prompter_.error(this, T("IDS_4"), T("jobs.cannotstart").arg(shown_).arg(whyText(why)));
        updateButtons();
        return false;
    }
    showProblem(QString());
    message_->setText(T("jobs.started").arg(shown_));
    updateButtons();
    return true;
}

// job_ and the rows are not touched here; they are read again when jobChanged arrives.
void TjobsWindow::stopJob()
{
    if (runner_ && runner_->running())
        runner_->stop();
    updateButtons();
}

// Qt ends a dialog through here for the close button, the Escape key and the window frame alike,
// so one check covers them.
void TjobsWindow::done(int r)
{
    // A job running stops with its window; the modules not done wait for a resume.
    if (runner_ && runner_->running()) {
        runner_->stop();
        message_->setText(T("jobs.stopped"));
    }
    QDialog::done(r);
}

// The report is made from the registry and not from the rows on screen, so it holds what was
// stored. It needs a registry and a job shown.
bool TjobsWindow::writeReport(const QString& path)
{
    const auto report = registry_ && shown_ ? jobReportOf(*registry_, shown_, localTime) : std::nullopt;
    if (!report) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    QString error;
    bool ok = false;
    // Only the ending decides, in any letter case: "a.CSV" gives a CSV file, and any other name,
    // even "a.txt", a PDF.
    if (path.endsWith(".csv", Qt::CaseInsensitive)) {
        const std::string csv = jobReportCsv(*report, localTime);
        std::string why;
        // It names sites: the owner's alone.
        ok = writeFileReplacing(toStdString(path), std::vector<uint8_t>(csv.begin(), csv.end()), &why,
                                NewFileAccess::Private);
        error = toQString(why);
    } else {
        ok = writeReportPdf(toQString(jobReportHtml(*report, localTime)), toQString(report->title), path, &error);
    }
    if (!ok) {
        prompter_.error(this, T("IDS_4"), T("jobs.report.failed").arg(path, error));
        return false;
    }
    message_->setText(T("jobs.report.done").arg(path));
    return true;
}

// Works everything out from the current state and remembers nothing, so it can be called after any
// change and as often as needed.
void TjobsWindow::updateButtons()
{
    const bool running = runner_ && runner_->running();
    const fleet::Action a = kActions[std::max(0, action_->currentIndex())];
    const bool needsFile = a == fleet::Action::Apply || a == fleet::Action::Compare;
    fileLabel_->setVisible(needsFile);
    file_->setVisible(needsFile);
    browse_->setVisible(needsFile);
    versionLabel_->setVisible(a == fleet::Action::Audit);
    version_->setVisible(a == fleet::Action::Audit);
    // Row 0 is the bridge. For USB the number of parallel modules cannot be edited, although
    // createJob stores the value in the field all the same.
    const bool bridge = via_->currentIndex() == 0;
    parallelLabel_->setEnabled(bridge);
    parallel_->setEnabled(bridge);
    create_->setEnabled(registry_ && !targetIds_.empty());
    // job_ has a meaning only while shown_ is not 0, so shown_ is tested first.
    const bool open = shown_ && job_.state != fleet::JobState::Finished;
    start_->setEnabled(shown_ && !running && (open || retry_->isChecked()));
    stop_->setEnabled(running);
    reportPdf_->setEnabled(shown_ != 0);
    reportCsv_->setEnabled(shown_ != 0);
}

// Writes the texts that depend on the language and also those that depend on the state, so it
// serves as the general redraw after a change of targets, action or job. It ends with
// updateButtons, and callers need not call that again.
void TjobsWindow::retranslate()
{
    setWindowTitle(T("jobswindow"));
    // Goes first, so that the texts set below have the last word over what it writes.
    retranslateTree(this);
    for (int i = 0; i < action_->count(); ++i)
        action_->setItemText(i, toQString(actionText(kActions[i])));
    via_->setItemText(0, T("jobs.via.bridgeitem"));
    via_->setItemText(1, T("jobs.via.usb"));
    const fleet::Action a = kActions[std::max(0, action_->currentIndex())];
    // Actions without a file also get the reference wording, but it is not seen, as updateButtons
    // hides the label for them.
    fileLabel_->setText(T(a == fleet::Action::Apply ? "jobsfilelabel.change" : "jobsfilelabel.reference"));
    targetsText_->setText(
        QString::fromStdString(trn("jobs.targetcount", static_cast<long long>(targetIds_.size()),
                                   {targetsText(fleet::targetsWord(targets_))})));
    modules_->setHorizontalHeaderLabels({T("jobreport.module"), T("jobreport.site"), T("jobreport.state"),
                                         T("jobs.c.progress"), T("jobreport.reason")});
    // Works from the values stored in the items alone, so a change of language needs no reading of
    // the registry.
    for (int r = 0; r < jobs_->count(); ++r) {
        QListWidgetItem* item = jobs_->item(r);
        const auto action = static_cast<fleet::Action>(item->data(Qt::UserRole + 1).toInt());
        const auto state = static_cast<fleet::JobState>(item->data(Qt::UserRole + 2).toInt());
        const int64_t created = item->data(Qt::UserRole + 3).toLongLong();
        // The last three texts go in with a single arg call, so a "%1" inside one of them is not
        // taken as the place for the next. A creation time of 0 means that none is known and
        // leaves its place empty.
        item->setText(T("jobs.item").arg(item->data(Qt::UserRole).toLongLong())
                          .arg(toQString(actionText(action)), toQString(jobStateText(state)),
                               created ? toQString(localTime(created)) : QString()));
        item->setToolTip(item->text());
    }
    if (shown_) {
        heading_->setText(T("jobs.heading").arg(shown_).arg(toQString(actionText(job_.action)),
                                                            toQString(targetsText(job_.targets)),
                                                            toQString(viaText(job_)), toQString(jobStateText(job_.state))));
        totals_->setText(toQString(totalsText(fleet::totalsOf(progress_))));
    } else {
        // Without a job, the rows left by the one shown before are removed as well.
        heading_->setText(T("jobs.nojob"));
        totals_->clear();
        modules_->setRowCount(0);
    }
    updateButtons();
}

} // namespace arvel
