// arvelctl job run and job resume: one action over many modules, through the bridge several at
// once or on USB one after another, each module's result kept in the sites registry. Progress
// goes to stderr line by line, the totals at the end; the exit status says all done (0), some
// not (1) or none done (5).
#include "cliobserver.h"
#include "command.h"
#include "jobcommand.h"
#include "sitesrecord.h"

#include "fleet/changeset.h"
#include "fleet/run/linkjobrunner.h"
#include "fleet/run/managersettings.h"
#include "formats/base64.h"
#include "model/configuration.h"
#include "qt/qtstring.h"
#include "rules/moduleid.h"
#include "sites/registry.h"
#include "sites/search.h"
#include "translation/translations.h"
#include "ui/appsettings.h"

#include <QSysInfo>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <cstdlib>
#include <deque>
#include <mutex>

using namespace arvel;
using namespace arvel::fleet;

namespace arvelctl {

namespace {

// The runner's reports, told on its threads, printed by the command's own thread.
class ProgressLines : public JobObserver {
public:
    void moduleChanged(int64_t, const ModuleProgress&, Phase, int) override {}
    void waitingForModule(int64_t) override { push(txt("cli.jobrun.waiting")); }
    void moduleFinished(int64_t, const ModuleProgress& m) override
    {
        QString line = toQString(m.moduleId) + ": " + txt(m.state == ModuleState::Done ? "cli.jobrun.done" : "cli.jobrun.failed");
        if (m.state != ModuleState::Done && !m.reason.empty())
            line += " (" + toQString(tr(m.reason)) + (m.detail.empty() ? "" : ": " + printable(m.detail)) + ")";
        push(line, usb);
    }
    void jobChanged(int64_t, JobState) override {}

    // Prints what came, until `over` holds.
    void printUntil(Io& io, const std::function<bool()>& over)
    {
        for (;;) {
            std::deque<std::pair<QString, bool>> lines;
            {
                std::unique_lock l(m_);
                cv_.wait_for(l, std::chrono::milliseconds(100), [&] { return !lines_.empty(); });
                lines.swap(lines_);
            }
            for (const auto& [line, beep] : lines)
                io.err << (beep ? "\a" : "") << line << "\n";
            io.err.flush();
            if (lines.empty() && over())
                return;
            if (interrupted())
                stopAsked = true;
            if (stopAsked && onStop) {
                onStop();
                onStop = nullptr;
            }
        }
    }

    bool usb = false;   // the beep of a module done, as the window gives it
    bool stopAsked = false;
    std::function<void()> onStop;

private:
    void push(const QString& line, bool beep = false)
    {
        std::lock_guard g(m_);
        lines_.emplace_back(line, beep);
        cv_.notify_all();
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::pair<QString, bool>> lines_;
};

Exit usage(Io& io);

QString reasonLine(const std::string& why)
{
    // A message key, then after a line break what it names.
    const auto nl = why.find('\n');
    const QString text = toQString(tr(why.substr(0, nl)));
    return nl == std::string::npos ? text : text + ": " + printable(why.substr(nl + 1));
}

RunnerSettings settingsFor(const QString& db)
{
    AppSettings app;
    app.load();
    return runnerSettingsOf(app, registryName(db));
}

// Runs (or resumes) the job and prints how it went; the exit status by the modules' outcome.
Exit runJob(Io& io, const QString& db, int64_t jobId, const RunOptions& options, bool usb)
{
    catchInterrupts();
    ProgressLines lines;
    lines.usb = usb;
    LinkJobRunner runner(lines, settingsFor(db));
    std::string why;
    if (!runner.start(jobId, options, &why)) {
        io.err << "arvelctl: " << reasonLine(why) << "\n";
        return Failed;
    }
    io.err << txt("cli.jobrun.started", {QString::number(jobId)}) << "\n";
    lines.onStop = [&runner] { runner.stop(); };
    lines.printUntil(io, [&runner] { return !runner.running(); });
    runner.wait();
    const std::vector<ModuleProgress> modules = runner.modules();
    const JobTotals t = totalsOf(modules);
    io.out << txt("cli.jobrun.totals", {QString::number(jobId), QString::number(t.done), QString::number(t.failed),
                                        QString::number(t.pending + t.running), QString::number(t.modules)})
           << "\n";
    if (!runner.problem().empty())
        io.err << "arvelctl: " << txt("cli.jobrun.registry", {toQString(tr(runner.problem())), printable(runner.problemDetail())})
               << "\n";
    if (lines.stopAsked || t.pending + t.running > 0)
        io.err << txt("cli.jobrun.resume", {QString::number(jobId)}) << "\n";
    switch (outcomeOf(modules)) {
    case JobOutcome::AllDone: return Ok;
    case JobOutcome::SomeFailed: return Failed;
    case JobOutcome::NoneDone: break;
    }
    return NoneDone;
}

bool parallelOption(Io& io, QStringList& args, int& parallel)
{
    bool given = false;
    const QString text = takeOption(args, "--parallel", &given);
    if (!given)
        return true;
    bool ok = false;
    parallel = text.toInt(&ok);
    if (!ok || parallel < 1 || parallel > 64) {
        io.err << "arvelctl: " << txt("cli.jobrun.parallel", {printable(text)}) << "\n";
        return false;
    }
    return true;
}

// How a run goes, the same for run and resume: --parallel, --bridge, --port, --retry-failed.
// False after saying why the line is wrong.
bool takeRunOptions(Io& io, QStringList& args, RunOptions& options)
{
    options.parallel = 0;   // the job's own
    if (!parallelOption(io, args, options.parallel))
        return false;
    options.bridgeHost = toStdString(takeOption(args, "--bridge"));
    options.usbPort = toStdString(takeOption(args, "--port"));
    options.retryFailed = takeFlag(args, "--retry-failed");
    return true;
}

// --help: the verbs' help, done.
bool helpAsked(Io& io, QStringList& args)
{
    if (!takeFlag(args, "--help") && !takeFlag(args, "-h"))
        return false;
    io.out << txt("cli.jobrun.help") << "\n";
    return true;
}

// Everything but what the line names a job's modules by: a usage error.
bool noOtherOption(Io& io, const QStringList& args)
{
    for (const QString& a : args)
        if (a.startsWith("-")) {
            io.err << "arvelctl: " << txt("cli.sites.unknownoption", {printable(a)}) << "\n";
            return false;
        }
    return true;
}

std::string whoRuns()
{
    const char* user = std::getenv("USER");
    if (!user)
        user = std::getenv("USERNAME");
    return std::string(user ? user : "?") + "@" + toStdString(QSysInfo::machineHostName());
}

Exit jobRun(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (helpAsked(io, args))
        return Ok;
    const QString db = takeOption(args, "--db");
    const QString changeFile = takeOption(args, "--change");
    const QString referenceFile = takeOption(args, "--reference");
    const QString minVersion = takeOption(args, "--min-version");
    bool byGroup = false, bySearch = false;
    const QString group = takeOption(args, "--group", &byGroup);
    const QString search = takeOption(args, "--search", &bySearch);
    RunOptions options;
    if (!takeRunOptions(io, args, options))
        return Usage;
    const int parallel = options.parallel;
    const bool usb = takeFlag(args, "--usb-sequence");
    if (!noOtherOption(io, args) || args.isEmpty())
        return usage(io);
    const auto action = actionFromWord(toStdString(args.takeFirst()));
    if (!action)
        return usage(io);
    if ((byGroup + bySearch + !args.isEmpty()) != 1 || (*action == Action::Apply) != !changeFile.isEmpty() ||
        (*action == Action::Compare) != !referenceFile.isEmpty() || (*action == Action::Audit) != !minVersion.isEmpty())
        return usage(io);
    if (usb && !options.bridgeHost.empty())
        return usage(io);

    JobSpec spec;
    spec.action = *action;
    spec.via = usb ? JobVia::Usb : JobVia::Bridge;
    spec.parallel = parallel > 0 ? parallel : 4;
    spec.createdBy = whoRuns();
    spec.createdAt = static_cast<int64_t>(std::time(nullptr));
    if (*action == Action::Apply) {
        const auto bytes = readInput(io, changeFile, 1u << 20);
        if (!bytes)
            return FileError;
        const std::string text(bytes->constData(), static_cast<size_t>(bytes->size()));
        const ChangeSetParse parsed = parseChangeSet(text);
        for (const ChangeFault& f : parsed.faults)
            io.err << "arvelctl: " << printable(changeFile) << ":" << f.line << ": " << toQString(f.reason.text()) << "\n";
        if (!parsed.ok())
            return FileError;
        spec.changeSet = text;
    }
    if (*action == Action::Compare) {
        Configuration reference;
        reference.NewConfiguration();
        if (!loadSettings(io, referenceFile, reference).ok)
            return FileError;
        const auto bytes = readInput(io, referenceFile, 1u << 20);
        if (!bytes)
            return FileError;
        spec.reference = toBase64({reinterpret_cast<const uint8_t*>(bytes->constData()), static_cast<size_t>(bytes->size())});
    }
    if (*action == Action::Audit) {
        bool ok = false;
        const double v = minVersion.toDouble(&ok);
        if (!ok || v <= 0 || v > 25.5) {
            io.err << "arvelctl: " << txt("cli.jobrun.version", {printable(minVersion)}) << "\n";
            return Usage;
        }
        spec.minVersion = static_cast<int>(v * 10 + 0.5);
    }

    bool badOption = false;
    auto registry = openSites(io, db, &badOption);
    if (!registry)
        return badOption ? Usage : Failed;
    std::vector<std::string> ids;
    Targets targets;
    if (byGroup) {
        targets = {TargetKind::Group, toStdString(group)};
        const auto members = registry->groupMembers(targets.text);
        if (!members) {
            reportRegistryFault(io, *registry);
            return Failed;
        }
        ids = *members;
    } else if (bySearch) {
        targets = {TargetKind::Search, toStdString(search)};
        const auto all = registry->list();
        if (!all) {
            reportRegistryFault(io, *registry);
            return Failed;
        }
        const sites::SiteSearch finder(*all);
        for (int i : finder.match(targets.text))
            ids.push_back((*all)[static_cast<size_t>(i)].moduleId);
    } else {
        for (const QString& a : args) {
            const std::string id = cleanModuleId(toStdString(a));
            if (!validModuleId(id)) {
                io.err << "arvelctl: " << txt("cli.sites.moduleid", {printable(a)}) << "\n";
                return Usage;
            }
            ids.push_back(id);
        }
    }
    if (ids.empty()) {
        io.err << "arvelctl: " << txt("cli.jobrun.nosites") << "\n";
        return NoneDone;
    }
    spec.targets = targetsWord(targets);
    const auto jobId = registry->createJob(spec, ids);
    if (!jobId) {
        reportRegistryFault(io, *registry);
        return Failed;
    }
    registry.reset();   // the runner opens its own
    return runJob(io, db, *jobId, options, usb);
}

Exit jobResume(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (helpAsked(io, args))
        return Ok;
    const QString db = takeOption(args, "--db");
    RunOptions options;
    if (!takeRunOptions(io, args, options))
        return Usage;
    bool ok = false;
    const qlonglong jobId = args.size() == 1 ? args.first().toLongLong(&ok) : 0;
    if (!noOtherOption(io, args) || !ok || jobId < 1)
        return usage(io);
    if (!sitesOptionUsable(io, db))
        return Usage;
    bool usb = false;
    {
        auto registry = openSites(io, db);
        if (!registry)
            return Failed;
        const auto job = registry->job(jobId);
        usb = job && job->via == JobVia::Usb;
    }
    return runJob(io, db, jobId, options, usb);
}

Exit usage(Io& io)
{
    io.err << txt("cli.jobrun.help") << "\n";
    return Usage;
}

} // namespace

static JobVerb run("run", "run ACTION [OPTION...] (--group NAME | --search TEXT | ID...)", "cli.job.help.run", jobRun);
static JobVerb resume("resume", "resume JOB [--parallel N] [--bridge HOST[:PORT]] [--retry-failed]", "cli.job.help.resume",
                      jobResume);

} // namespace arvelctl
