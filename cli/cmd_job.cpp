// arvelctl job: the jobs over many modules the sites registry keeps (who ran which action on
// which sites, each module's result): the list, one job's state, its report as PDF or CSV.
// Running a job is a verb another file of this folder registers (jobcommand.h).
#include "command.h"
#include "jobcommand.h"
#include "sitesrecord.h"

#include "translation/translations.h"
#include "fleet/changeset.h"
#include "report/jobreport.h"
#include "sites/registry.h"
#include "qt/qtstring.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <string>
#include <vector>

using namespace arvel;

namespace arvelctl {

namespace {

struct Verb {
    const char* synopsis;
    const char* helpKey;
    CommandFn fn;
};
std::map<std::string, Verb>& verbs()
{
    static std::map<std::string, Verb> v;
    return v;
}

QString jobHelp()
{
    std::vector<HelpLine> lines = {{"list [--json]", "cli.job.help.list"},
                                   {"status JOB [--json]", "cli.job.help.status"},
                                   {"report JOB -o FILE.pdf|FILE.csv", "cli.job.help.report"}};
    for (const auto& [word, v] : verbs())
        lines.push_back({v.synopsis, v.helpKey});
    lines.push_back({"", "cli.sites.help.db"});
    lines.push_back({"", "cli.job.help.exit"});
    return helpText("arvelctl job COMMAND [--db URL]", lines);
}

// As the rest of the tool writes a time: the machine's zone.
std::string localTime(int64_t t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm").toStdString();
}
QString isoTime(int64_t t)
{
    return t ? QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss") : QString();
}

Exit usageOf(Io& io, const QString& synopsis)
{
    io.err << "arvelctl: " << txt("cli.usage") << " arvelctl job " << synopsis << "\n";
    return Usage;
}

Exit noJob(Io& io, const QString& id)
{
    io.err << "arvelctl: " << txt("cli.job.nojob", {printable(id)}) << "\n";
    return Failed;
}

// A job's number: a whole number from 1.
std::optional<int64_t> jobNumber(const QString& word)
{
    bool ok = false;
    const qlonglong n = word.toLongLong(&ok);
    return ok && n > 0 ? std::optional<int64_t>(n) : std::nullopt;
}

// The job's outcome as `job run` says it: every module done, some not, none.
Exit outcomeStatus(const std::vector<fleet::ModuleProgress>& modules)
{
    switch (fleet::outcomeOf(modules)) {
    case fleet::JobOutcome::AllDone: return Ok;
    case fleet::JobOutcome::SomeFailed: return Failed;
    case fleet::JobOutcome::NoneDone: return NoneDone;
    }
    return Failed;
}

Exit cmdList(Io& io, sites::SiteRegistry& r, bool json)
{
    const auto jobs = r.jobs();
    if (!jobs) {
        reportRegistryFault(io, r);
        return Failed;
    }
    QJsonArray a;
    std::vector<std::vector<std::string>> rows;
    for (const fleet::JobSpec& j : *jobs) {
        const auto modules = r.jobModules(j.id);
        if (!modules) {
            reportRegistryFault(io, r);
            return Failed;
        }
        const fleet::JobTotals t = fleet::totalsOf(*modules);
        if (json) {
            a.append(QJsonObject{{"id", static_cast<qint64>(j.id)},
                                 {"action", fleet::actionWord(j.action)},
                                 {"state", fleet::jobStateWord(j.state)},
                                 {"targets", toQString(j.targets)},
                                 {"via", fleet::viaWord(j.via)},
                                 {"created_by", toQString(j.createdBy)},
                                 {"created_at", isoTime(j.createdAt)},
                                 {"finished_at", isoTime(j.finishedAt)},
                                 {"modules", t.modules},
                                 {"done", t.done},
                                 {"failed", t.failed}});
            continue;
        }
        rows.push_back({std::to_string(j.id), actionText(j.action), jobStateText(j.state),
                        j.createdAt ? localTime(j.createdAt) : std::string(), j.createdBy, targetsText(j.targets),
                        totalsText(t)});
    }
    if (json) {
        io.out << jsonText(QJsonDocument(a));
        return Ok;
    }
    // The names and texts come from other users of a shared registry: printed tamed.
    auto line = [&io](const std::vector<std::string>& cells) {
        QStringList l;
        for (const std::string& c : cells)
            l << printable(c);
        io.out << l.join('\t') << "\n";
    };
    line({tr("jobs.c.id"), tr("jobreport.action"), tr("jobreport.state"), tr("jobreport.created"), tr("jobreport.by"),
          tr("jobreport.targets"), tr("jobreport.totals")});
    for (const auto& row : rows)
        line(row);
    return Ok;
}

QJsonObject moduleJson(const fleet::ModuleProgress& m, const JobReportModule& shown)
{
    QJsonArray changes;
    for (const JobReportField& f : shown.fields)
        changes.append(QJsonObject{{"path", toQString(f.path)},
                                   {"field", toQString(f.caption)},
                                   {"before", toQString(f.before)},
                                   {"after", toQString(f.after)}});
    return QJsonObject{{"module_id", toQString(m.moduleId)},
                       {"site", toQString(shown.siteName)},
                       {"state", fleet::moduleStateWord(m.state)},
                       {"written", m.written},
                       {"attempts", m.attempts},
                       {"reason", toQString(m.reason)},
                       {"reason_text", toQString(shown.reasonText)},
                       {"detail", toQString(m.detail)},
                       {"started_at", isoTime(m.startedAt)},
                       {"finished_at", isoTime(m.finishedAt)},
                       {"changes", changes}};
}

// The report of job `id`, or nullopt after saying why there is none.
std::optional<JobReport> reportOf(Io& io, sites::SiteRegistry& r, const QString& word, int64_t id)
{
    auto report = jobReportOf(r, id, localTime);
    if (!report) {
        if (r.fault() != sites::Fault::None)
            reportRegistryFault(io, r);
        else
            noJob(io, word);
    }
    return report;
}

Exit cmdStatus(Io& io, sites::SiteRegistry& r, const QString& word, int64_t id, bool json)
{
    const auto report = reportOf(io, r, word, id);
    if (!report)
        return Failed;
    const auto modules = r.jobModules(id);
    if (!modules) {
        reportRegistryFault(io, r);
        return Failed;
    }
    if (json) {
        const auto job = r.job(id);
        if (!job) {
            reportRegistryFault(io, r);
            return Failed;
        }
        QJsonArray a;
        for (size_t i = 0; i < modules->size() && i < report->modules.size(); ++i)
            a.append(moduleJson((*modules)[i], report->modules[i]));
        const fleet::JobTotals& t = report->totals;
        io.out << jsonText(QJsonDocument(QJsonObject{
            {"id", static_cast<qint64>(id)},
            {"action", fleet::actionWord(job->action)},
            {"state", fleet::jobStateWord(job->state)},
            {"targets", toQString(job->targets)},
            {"via", fleet::viaWord(job->via)},
            {"parallel", job->parallel},
            {"created_by", toQString(job->createdBy)},
            {"created_at", isoTime(job->createdAt)},
            {"finished_at", isoTime(job->finishedAt)},
            {"totals", QJsonObject{{"modules", t.modules}, {"done", t.done}, {"failed", t.failed},
                                   {"running", t.running}, {"pending", t.pending}}},
            {"modules", a}}));
        return outcomeStatus(*modules);
    }
    io.out << printable(report->title) << "\n";
    std::vector<std::pair<QString, QString>> heading;
    for (const auto& [caption, value] : report->heading)
        heading.emplace_back(printable(caption), printable(value));
    printCaptioned(io, heading);
    io.out << "\n";
    auto line = [&io](const std::vector<std::string>& cells) {
        QStringList l;
        for (const std::string& c : cells)
            l << printable(c);
        io.out << l.join('\t') << "\n";
    };
    line({tr("jobreport.module"), tr("jobreport.site"), tr("jobreport.state"), tr("jobreport.attempts"),
          tr("jobreport.reason")});
    for (const JobReportModule& m : report->modules)
        line({m.moduleId, m.siteName, m.stateText, std::to_string(m.attempts), m.reasonText});
    return outcomeStatus(*modules);
}

Exit cmdReport(Io& io, sites::SiteRegistry& r, const QString& word, int64_t id, const QString& out)
{
    const auto report = reportOf(io, r, word, id);
    if (!report)
        return Failed;
    if (out.endsWith(".csv", Qt::CaseInsensitive)) {
        if (!writeOutput(io, out, jobReportCsv(*report, localTime)))
            return FileError;
    } else if (const Exit rc = writePdfReport(io, toQString(jobReportHtml(*report, localTime)), toQString(report->title), out);
               rc != Ok) {
        return rc;
    }
    io.out << txt("cli.tvk.written", {printable(out)}) << "\n";
    return Ok;
}

Exit jobCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << jobHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString word = args.takeFirst();
    if (const auto v = verbs().find(toStdString(word)); v != verbs().end())
        return v->second.fn(args, io);
    if (word != "list" && word != "status" && word != "report") {
        io.err << "arvelctl: " << txt("cli.job.unknown", {printable(word)}) << "\n" << jobHelp();
        return Usage;
    }
    const QString db = takeOption(args, "--db");
    bool toFile = false;
    const QString out = takeOption(args, "-o", &toFile);
    const bool json = takeFlag(args, "--json");
    for (const QString& a : args)
        if (a.startsWith("-")) {
            io.err << "arvelctl: " << txt("cli.sites.unknownoption", {printable(a)}) << "\n" << jobHelp();
            return Usage;
        }
    std::optional<int64_t> id;
    if (word == "list") {
        if (!args.isEmpty() || toFile)
            return usageOf(io, "list [--json]");
    } else if (word == "status") {
        if (args.size() != 1 || toFile || !(id = jobNumber(args.first())))
            return usageOf(io, "status JOB [--json]");
    } else {
        if (args.size() != 1 || json || !toFile || !(id = jobNumber(args.first())))
            return usageOf(io, "report JOB -o FILE.pdf|FILE.csv");
        if (!out.endsWith(".pdf", Qt::CaseInsensitive) && !out.endsWith(".csv", Qt::CaseInsensitive)) {
            io.err << "arvelctl: " << txt("cli.job.reportkind", {printable(out)}) << "\n";
            return Usage;
        }
    }
    bool badOption = false;
    auto registry = openSites(io, db, &badOption);
    if (!registry)
        return badOption ? Usage : Failed;
    if (word == "list")
        return cmdList(io, *registry, json);
    if (word == "status")
        return cmdStatus(io, *registry, args.first(), *id, json);
    return cmdReport(io, *registry, args.first(), *id, out);
}

} // namespace

JobVerb::JobVerb(const char* word, const char* synopsis, const char* helpKey, CommandFn fn)
{
    verbs()[word] = Verb{synopsis, helpKey, fn};
}

static Registrar registrar("job", "cli.summary.job", jobCommand);

} // namespace arvelctl
