/*
 * Runs one fleet job on a thread of its own and takes each module through its phases over a link,
 * by bridge or by USB. start() waits for runJob() to load and check the job; then runBridge()
 * starts several workers at once, or runUsb() serves modules one after another. In both cases
 * workOn() asks a ModuleRun for the current phase, has ModuleWork carry it out and hands the
 * outcome back. The registry is used on the job's thread alone: other threads queue their calls
 * with db() and wait until serve() has run them. The mutex m_ guards the queue, the workers, the
 * module list, the IDs taken and the first problem.
 */
#include "linkjobrunner.h"

#include "modulelink.h"

#include "formats/base64.h"
#include "formats/settingsfile.h"
#include "link/commands.h"
#include "link/portdiscovery.h"
#include "model/compare.h"
#include "model/recordtext.h"
#include "rules/moduleid.h"
#include "sites/configdetails.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

namespace arvel::fleet {

using sites::SiteRegistry;

// One registry call on its way from db() to serve(). Both hold it by shared pointer, and `done`
// and `ok` are written and read under m_.
struct DbCall {
    std::function<void(SiteRegistry&)> call;
    bool done = false;
    // Stays false when the call ran into a registry fault, and also when it was never run because
    // an earlier problem had already ended the job.
    bool ok = false;
};

// Filled by prepare() before any worker exists and dropped by runJob() after the last one is
// joined. Workers read it without a lock, so it must not change in between.
struct LinkJobRunner::Job {
    JobSpec spec;
    PlanOptions plan;
    ChangeSet set;
    // Built by prepare() for Action::Compare; null for the other actions.
    std::unique_ptr<Configuration> reference;
    std::string host;
    uint16_t port = 0;
    size_t parallel = 4;
    std::string usbPort;
    // Keyed by module ID. Each ModuleWork keeps a pointer to its entry, so the map must stay as it
    // is while modules are worked on.
    std::map<std::string, sites::Site> sites;
};

// A module being served. Over the bridge it has its own thread; over USB sequence() does the work
// itself and `thread` stays empty.
struct LinkJobRunner::Worker {
    // Position in modules_, which keeps its size and order for the whole run.
    size_t index = 0;
    Step step = Step::Run;
    // Set and moved out under m_ once the worker is in the list, because stop() and fail()
    // interrupt through it from other threads. Null means the worker has let go of its link.
    std::shared_ptr<ModuleLink> link;
    std::thread thread;
    bool finished = false;
};

namespace {

// What a message of the link says went wrong with a module.
PhaseOutcome failure(const char* why, std::string detail = {})
{
    PhaseOutcome o;
    o.ok = false;
    o.reason = why;
    o.detail = std::move(detail);
    return o;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::vector<std::string> pathsOf(const std::vector<ConfigDifference>& diffs)
{
    std::vector<std::string> out;
    for (const ConfigDifference& d : diffs)
        out.push_back(d.path);
    return out;
}

// A module holds neither the notes nor, in its image, the Plexa user list.
CompareOptions moduleComparison()
{
    CompareOptions o;
    o.notes = false;
    o.users = false;
    return o;
}

// A module without a site gives empty values, so a change that needs one is left for
// applyChangeSet() to report.
SiteValues siteValuesOf(const sites::Site* site)
{
    if (!site)
        return {};
    return {site->name, site->phone, site->customer, site->address, site->moduleId};
}

// HOST[:PORT]; false when the port is not 1..65535.
bool splitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port)
{
    // "bridge:4001" gives host "bridge" and port 4001, and "bridge" alone takes the default port.
    // Text with more than one colon, such as "::1", is taken whole as the host. The outputs are
    // written before the checks, so ignore them when the result is false.
    host = text;
    port = defaultPort;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || text.find(':') != colon)
        return !host.empty();
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    // At most five digits also keeps std::stoi from overflowing: the largest text let through is
    // 99999, which the range check then turns down.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return false;
    const int n = std::stoi(digits);
    if (n < 1 || n > 65535)
        return false;
    port = static_cast<uint16_t>(n);
    return !host.empty();
}

// Versions are kept as ten times their value: 25 becomes "2.5" and 30 becomes "3.0".
std::string versionText(int tenTimes)
{
    return std::to_string(tenTimes / 10) + "." + std::to_string(tenTimes % 10);
}

} // namespace

// One module's work through its phases, on the worker's thread.
class ModuleWork {
public:
    // One object serves one module for one run, because later phases use what earlier ones left
    // here: the identity, the configuration read and the target.
    ModuleWork(LinkJobRunner& runner, LinkJobRunner::Job& job, ModuleLink& link, std::string moduleId)
        : r_(runner), job_(job), link_(link), id_(std::move(moduleId))
    {
        const auto s = job_.sites.find(id_);
        site_ = s == job_.sites.end() ? nullptr : &s->second;
    }

    PhaseOutcome run(Phase phase, Step step, const std::function<void(int)>& tick);

private:
    PhaseOutcome connect();
    PhaseOutcome identify();
    PhaseOutcome read(const std::function<void(int)>& tick, bool first);
    PhaseOutcome backup();
    PhaseOutcome applyChange();
    PhaseOutcome markWritten();
    PhaseOutcome write(const std::function<void(int)>& tick);
    PhaseOutcome verify(Step step);
    PhaseOutcome readRecords(bool events, const std::function<void(int)>& tick);
    PhaseOutcome setClock();
    PhaseOutcome compareReference();
    PhaseOutcome audit();
    // What an exchange that did not say it was done means.
    PhaseOutcome unanswered(const std::string& said);
    int64_t ms() const { return r_.settings_.commandMs; }

    LinkJobRunner& r_;
    LinkJobRunner::Job& job_;
    ModuleLink& link_;
    std::string id_;
    const sites::Site* site_ = nullptr;
    ModuleIdentity identity_;
    // `before_` is the first read and `target_` a copy of it with the change set applied.
    // `target_` stays null in a run that did not go through ApplyChange, and that is how read()
    // and verify() recognise a resume.
    std::unique_ptr<Configuration> before_, target_;
    // Set when the module already holds every value asked for. The phases MarkWritten and Write
    // then succeed without doing anything, so the module gets no written mark.
    bool nothingToWrite_ = false;
    bool writtenElsewhere_ = false;
};

PhaseOutcome ModuleWork::run(Phase phase, Step step, const std::function<void(int)>& tick)
{
    switch (phase) {
    case Phase::Connect: return connect();
    case Phase::Identify: return identify();
    case Phase::ReadConfig: return read(tick, true);
    case Phase::Backup: return backup();
    case Phase::ApplyChange: return applyChange();
    case Phase::MarkWritten: return markWritten();
    case Phase::Write: return write(tick);
    case Phase::ReadBack: return read(tick, false);
    case Phase::Verify: return verify(step);
    case Phase::ReadEvents: return readRecords(true, tick);
    case Phase::ReadLog: return readRecords(false, tick);
    case Phase::SetClock: return setClock();
    case Phase::ReadClock:
        return link_.waitStatuses(1, ms()) ? PhaseOutcome{} : unanswered("");
    case Phase::CompareReference: return compareReference();
    case Phase::Audit: return audit();
    }
    // Reached only by a value that is none of the phases listed, as every case returns.
    return failure(reason::kNoAnswer);
}

// The order matters: a link that was interrupted may have ended as well, and must count as
// stopped. workOn() makes a module pending again for kStopped and kLinkLost, while kNoAnswer goes
// to the ModuleRun as a failed phase.
PhaseOutcome ModuleWork::unanswered(const std::string& said)
{
    if (link_.interrupted())
        return failure(reason::kStopped);
    if (link_.ended())
        return failure(reason::kLinkLost);
    return failure(reason::kNoAnswer, said);
}

PhaseOutcome ModuleWork::connect()
{
    if (job_.spec.via == JobVia::Usb)
        return {};   // the module on the port was opened when it came
    if (!site_ || site_->linkKey.empty())
        return failure(reason::kNoLinkKey);
    // The site's own board wins when it is known (0 or more). Otherwise the change set decides:
    // with a site board of -1, a Plexa set gives 1 and any other gives 0.
    const int board = site_->board >= 0 ? site_->board : job_.set.board == ChangeBoard::Plexa ? 1 : 0;
    std::string detail;
    const auto dialled =
        link_.dial(job_.host, job_.port, id_, ScrambleKey::fromText(site_->linkKey, r_.settings_.linkKeyIv), board,
                   r_.settings_.dialAttempts, &detail);
    switch (dialled) {
    case ModuleLink::Dial::Connected: return {};
    case ModuleLink::Dial::Interrupted: return failure(reason::kStopped);
    case ModuleLink::Dial::NotThere:
    case ModuleLink::Dial::NoBridge: break;
    }
    return failure(reason::kNotAtBridge, detail);
}

PhaseOutcome ModuleWork::identify()
{
    if (!link_.waitIdentified(r_.settings_.identifyMs))
        return link_.interrupted() ? failure(reason::kStopped) : failure(reason::kNoAnswer);
    identity_ = link_.identity();
    const std::string answered = cleanModuleId(identity_.moduleId);
    // Checked before anything is recorded, so that another module's versions are not stored under
    // this ID.
    if (answered != id_)
        return failure(reason::kOtherModule, answered);
    const auto via = link_.remote() ? sites::Via::Remote : sites::Via::Usb;
    const sites::Identification seen{id_, identity_.boardType, identity_.firmwareVersion, identity_.hardwareVersion,
                                     identity_.structVersion, via, r_.now()};
    // Recorded ahead of the two checks below, so the registry keeps what was seen even of a module
    // that is then refused.
    if (!r_.db([&](SiteRegistry& reg) { reg.recordIdentification(seen); }))
        return failure(reason::kStopped);
    if (identity_.structTooNew)
        return failure(reason::kTooNew, versionText(identity_.structVersion));
    if (job_.spec.action == Action::Apply && !fitsBoard(job_.set.board, identity_.boardType))
        return failure(reason::kWrongBoard, boardWord(job_.set.board));
    return {};
}

PhaseOutcome ModuleWork::read(const std::function<void(int)>& tick, bool first)
{
    Configuration& c = link_.config();
    // A read back gives the password the write has just set; the first read (and a read back
    // after a resume) the one of the settings.
    if (first || !target_)
        putAnsi(c.comm.commPassword, r_.settings_.commPassword, 6);
    // IDS_582 counts as a refused password only over the bridge and while the link is up. If the
    // link has ended, the same message goes on to unanswered() and becomes a lost link.
    auto refused = [this](const std::string& said) {
        // Through the bridge a wrong password gets no image.
        return said == "IDS_580" || (said == "IDS_582" && link_.remote() && !link_.ended());
    };
    std::string said = link_.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"}, ms(), tick);
    if (refused(said) && !first && !target_) {
        // A module written before the job stopped holds the password the set gave it.
        Configuration given(c);
        // Asked again only when the set really gives another password, since repeating the same
        // one would be refused again. The set is applied to a copy, so only the password is
        // carried over into the link's configuration.
        if (applyChangeSet(given, job_.set, siteValuesOf(site_)).ok() &&
            std::memcmp(given.comm.commPassword, c.comm.commPassword, sizeof c.comm.commPassword) != 0) {
            std::memcpy(c.comm.commPassword, given.comm.commPassword, sizeof c.comm.commPassword);
            said = link_.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"}, ms(), tick);
        }
    }
    if (refused(said))
        return failure(reason::kWrongPassword);
    if (said != "IDS_133")
        return unanswered(said);
    // The read back must not touch `before_`, which stands for the module as it was before the
    // write; nor is it recorded as a read.
    if (first) {
        before_ = std::make_unique<Configuration>(c);
        if (!r_.db([&](SiteRegistry& reg) { reg.recordRead(id_, r_.now()); }))
            return failure(reason::kStopped);
    }
    return {};
}

PhaseOutcome ModuleWork::backup()
{
    if (!r_.settings_.backup)
        return {};   // backups are off
    const uint8_t board = identity_.boardType;
    // The keeper captures `this`, so the link may call it only while this ModuleWork lives.
    // workOn() sees to that: the link outlives the work, but no exchange runs after it.
    link_.backupKeeper = [this, board](const DatabaseImage& image) { return r_.settings_.backup(image, board, id_); };
    if (!link_.runBackup(ms()))
        return unanswered("");
    // An exchange that went through is not enough: without a path to the stored copy the phase
    // fails, even if no problem was named.
    if (!link_.backupProblem.empty() || link_.backupPath.empty())
        return failure(reason::kNoBackup, link_.backupProblem);
    return {};
}

// Needs the first read, as it works on a copy of `before_`. Only the first fault is reported, and
// nothing has been sent to the module yet.
PhaseOutcome ModuleWork::applyChange()
{
    target_ = std::make_unique<Configuration>(*before_);
    const ApplyResult applied = applyChangeSet(*target_, job_.set, siteValuesOf(site_));
    if (!applied.ok()) {
        const ChangeFault& f = applied.faults.front();
        if (f.reason.key() == "fleet.apply.nosite")
            return failure(reason::kNoSiteValue, f.reason.text());
        return failure(reason::kRefusedValue, f.path + ": " + f.reason.text());
    }
    // Compares the two configurations as a whole, so a side effect on a setting the set does not
    // name also stops the module here.
    const std::vector<std::string> beyond = changesBeyondSet(*before_, *target_, job_.set);
    if (!beyond.empty())
        return failure(reason::kMoreThanAsked, joined(beyond));
    // If a set names three values and the module holds all three, none has changed and the write
    // is skipped. One that differs is enough to write.
    nothingToWrite_ = std::none_of(applied.applied.begin(), applied.applied.end(),
                                   [](const AppliedChange& a) { return a.changed(); });
    PhaseOutcome o;
    o.changes = appliedChangesText(applied.applied);
    return o;
}

PhaseOutcome ModuleWork::markWritten()
{
    if (nothingToWrite_)
        return {};
    bool mine = false;
    // The mark is stored before the frame is sent, so a run cut off in the middle of a write
    // leaves a trace for the next one. Capturing the local by reference works because db() returns
    // only when the call has been run or turned down.
    if (!r_.db([&](SiteRegistry& reg) { mine = reg.markWritten(job_.spec.id, id_); }))
        return failure(reason::kStopped);
    // Marked already: another run of this job wrote it; it is only read back and compared.
    writtenElsewhere_ = !mine;
    return {};
}

PhaseOutcome ModuleWork::write(const std::function<void(int)>& tick)
{
    if (nothingToWrite_ || writtenElsewhere_)
        return {};
    // The link gets a plain pointer; `target_` stays owned here and must live until the exchange
    // is over.
    link_.writeFrom = target_.get();
    // The last look before the frame goes: the image built against what the module holds.
    link_.beforeWrite = [this](const Configuration& built, const DatabaseImage& moduleImage) {
        // Starting from a copy of `built` makes everything outside the image equal. Only what
        // DatabaseToStructs() unpacks from the module's image can then show up as a difference.
        Configuration held(built);
        held.image = moduleImage;
        held.DatabaseToStructs();
        return changesBeyondSet(held, built, job_.set).empty();
    };
    const std::string said = link_.run(CMD_WRITE_CONFIG, 0, {"IDS_573", "IDS_578"}, ms(), tick);
    if (said != "IDS_573") {
        // Told apart from a missing answer: the module was reachable, but the check in beforeWrite
        // turned the write down.
        if (link_.declined())
            return failure(reason::kMoreThanAsked);
        return unanswered(said);
    }
    const std::string backupPath = link_.backupPath;
    const sites::SiteDetails learnt = sites::detailsFromConfiguration(*target_);
    // The module has confirmed the write by now. If the registry fails here the module goes back
    // to pending rather than failed, with its written mark kept, and details are saved only when
    // the write itself was recorded.
    if (!r_.db([&](SiteRegistry& reg) {
            // The site keeps the link key and the number the module now holds.
            if (reg.recordWrite(id_, r_.now(), backupPath) && sites::anyDetail(learnt))
                reg.saveDetails(id_, learnt);
        }))
        return failure(reason::kStopped);
    return {};
}

PhaseOutcome ModuleWork::verify(Step step)
{
    const Configuration& read = link_.config();
    // In a full run the target is known, so the whole configuration is compared and not just the
    // values of the set.
    if (step == Step::Run && target_) {
        const auto diffs = compareConfigurations(*target_, read, moduleComparison());
        return diffs.empty() ? PhaseOutcome{} : failure(reason::kVerifyDiffers, joined(pathsOf(diffs)));
    }
    // After a resume: what the set asks for must be what the module holds.
    Configuration check(read);
    // Applies the set to a copy of what was read: a value that still changes is one the module
    // does not hold. If the set asks for 5, a module with 5 adds nothing and one with 3 adds the
    // path. A value that cannot be applied counts as differing too.
    const ApplyResult applied = applyChangeSet(check, job_.set, siteValuesOf(site_));
    std::vector<std::string> differ;
    for (const AppliedChange& a : applied.applied)
        if (a.changed())
            differ.push_back(a.path);
    if (!applied.ok())
        differ.push_back(applied.faults.front().path);
    return differ.empty() ? PhaseOutcome{} : failure(reason::kVerifyDiffers, joined(differ));
}

PhaseOutcome ModuleWork::readRecords(bool events, const std::function<void(int)>& tick)
{
    // The whole memory: the registry keeps each record once, however often it is read.
    const std::string done = events ? "IDS_563" : "IDS_145";
    const std::string said =
        link_.run(events ? CMD_READ_EVENTS : CMD_READ_LOG, 1, {done, events ? "IDS_561" : "IDS_143"}, ms(), tick);
    if (said != done)
        return unanswered(said);
    const LinkBuffers& b = link_.comm().buffers();
    const int count = events ? b.eventCount : b.logCount;
    const uint8_t* records = events ? b.events.data() : b.log.data();
    // The records stay in the link's buffers while the job's thread merges them; this thread waits
    // in db(), so nothing overwrites them meanwhile. With no records the registry is not called.
    if (count > 0 && !r_.db([&](SiteRegistry& reg) {
            events ? reg.mergeEvents(id_, records, count) : reg.mergeLog(id_, records, count);
        }))
        return failure(reason::kStopped);
    return {};
}

PhaseOutcome ModuleWork::setClock()
{
    const std::string said = link_.run(CMD_SET_CLOCK, 0, {"IDS_590"}, ms());
    return said == "IDS_590" ? PhaseOutcome{} : unanswered(said);
}

// Uses the configuration left by the last read and the one reference that all workers share, which
// is only read here.
PhaseOutcome ModuleWork::compareReference()
{
    const auto diffs = compareConfigurations(*job_.reference, link_.config(), moduleComparison());
    return diffs.empty() ? PhaseOutcome{} : failure(reason::kDiffers, joined(pathsOf(diffs)));
}

// Both versions are ten times their value: with a minimum of 25, a module at 24 fails with "2.4"
// and one at 25 passes. The identity comes from the Identify phase, which has to run first.
PhaseOutcome ModuleWork::audit()
{
    if (identity_.firmwareVersion < job_.spec.minVersion)
        return failure(reason::kBelowVersion, versionText(identity_.firmwareVersion));
    return {};
}

// ---------------------------------------------------------------------------

LinkJobRunner::LinkJobRunner(JobObserver& observer, RunnerSettings settings, Clock& clock)
    : observer_(observer), settings_(std::move(settings)), clock_(clock)
{
}

// The job's thread uses the members of this object, so it has to be joined before they go.
LinkJobRunner::~LinkJobRunner()
{
    stop();
    wait();
}

int64_t LinkJobRunner::now() const
{
    return settings_.now ? settings_.now() : static_cast<int64_t>(std::time(nullptr));
}

bool LinkJobRunner::start(int64_t jobId, const RunOptions& options, std::string* why)
{
    if (running_) {
        if (why)
            *why = "fleet.run.busy";
        return false;
    }
    // A job that ended by itself leaves its thread joinable, and assigning a new thread over a
    // joinable one would end the program.
    wait();
    stop_ = false;
    running_ = true;
    {
        std::lock_guard g(m_);
        problem_.clear();
        problemDetail_.clear();
        taken_.clear();
        modules_.clear();
    }
    // Carries the refusal from runJob() back to start(); an empty text means the job is accepted.
    // It is shared because start() may return while the other thread is still inside set_value().
    auto verdict = std::make_shared<std::promise<std::string>>();
    auto said = verdict->get_future();
    thread_ = std::thread([this, jobId, options, verdict] { runJob(jobId, options, verdict); });
    const std::string refusal = said.get();
    if (refusal.empty())
        return true;
    wait();
    if (why)
        *why = refusal;
    return false;
}

void LinkJobRunner::stop()
{
    // Set before the links are interrupted, so a worker between two phases sees it and starts no
    // further one. This does not wait for the workers to end; wait() does.
    stop_ = true;
    std::lock_guard g(m_);
    for (const auto& w : workers_)
        if (w->link)
            w->link->interrupt();
    cv_.notify_all();
}

void LinkJobRunner::wait()
{
    // A call from the job's own thread, for instance out of jobChanged(), returns at once, as a
    // thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

std::string LinkJobRunner::problem() const
{
    std::lock_guard g(m_);
    return problem_;
}

std::string LinkJobRunner::problemDetail() const
{
    std::lock_guard g(m_);
    return problemDetail_;
}

std::vector<ModuleProgress> LinkJobRunner::modules() const
{
    std::lock_guard g(m_);
    return modules_;
}

void LinkJobRunner::fail(const std::string& key, const std::string& detail)
{
    // Under m_.
    if (problem_.empty()) {
        problem_ = key;
        problemDetail_ = detail;
    }
    stop_ = true;
    // The same loop as in stop(), which cannot be called here: it locks m_, and the caller already
    // holds it.
    for (const auto& w : workers_)
        if (w->link)
            w->link->interrupt();
    cv_.notify_all();
}

// The options are taken by value because the job goes on after start() has returned and its
// caller's object may be gone.
void LinkJobRunner::runJob(int64_t jobId, RunOptions options, std::shared_ptr<std::promise<std::string>> verdict)
{
    sites::Fault fault = sites::Fault::None;
    std::string detail;
    std::unique_ptr<SiteRegistry> reg = SiteRegistry::open(settings_.registryUrl, fault, detail, settings_.registryOptions);
    std::string refusal = reg ? prepare(*reg, jobId, options)
                              : std::string(sites::faultTextId(fault)) + (detail.empty() ? "" : "\n" + detail);
    if (!refusal.empty()) {
        // The registry is closed and `running_` cleared before the verdict is given, so the caller
        // can start another job as soon as start() returns false.
        reg.reset();
        running_ = false;
        verdict->set_value(refusal);
        return;
    }
    // Releases start(), so the observer may hear Running before or after start() has returned.
    verdict->set_value({});
    observer_.jobChanged(jobId, JobState::Running);
    if (job_->spec.via == JobVia::Bridge)
        runBridge(*reg);
    else
        runUsb(*reg);

    bool registryLost;
    std::vector<ModuleProgress> modules;
    {
        std::lock_guard g(m_);
        registryLost = !problem_.empty();
        modules = modules_;
    }
    // Finished needs every module done and no stop. A registry failure sets `stop_` through
    // fail(), so it ends as Stopped, and the state is then not written to the registry.
    const JobState state = !stop_ && jobComplete(modules) ? JobState::Finished : JobState::Stopped;
    if (!registryLost && !reg->setJobState(jobId, state, state == JobState::Finished ? now() : 0)) {
        std::lock_guard g(m_);
        problem_ = sites::faultTextId(reg->fault());
        problemDetail_ = reg->detail();
    }
    // `running_` is cleared last: an observer that calls start() from this jobChanged() is still
    // told that a job is running.
    reg.reset();
    job_.reset();
    observer_.jobChanged(jobId, state);
    running_ = false;
}

// Returns an empty text when the job is ready, otherwise a message key and, after a line break, a
// detail, as in "fleet.run.nojob" followed by the number. The checks come before the state is set
// to Running, so a refused job keeps the state it had.
std::string LinkJobRunner::prepare(SiteRegistry& r, int64_t jobId, const RunOptions& options)
{
    auto registryFault = [&r] {
        return std::string(sites::faultTextId(r.fault())) + (r.detail().empty() ? "" : "\n" + r.detail());
    };
    const auto spec = r.job(jobId);
    // The registry gives nothing both for an unknown job and for a failed query; only its fault
    // tells them apart.
    if (!spec)
        return r.fault() == sites::Fault::None ? "fleet.run.nojob\n" + std::to_string(jobId) : registryFault();
    const auto modules = r.jobModules(jobId);
    const auto sites = r.list();
    if (!modules || !sites)
        return registryFault();
    // A finished job runs again only for its failed modules, when they are to be retried.
    if (spec->state == JobState::Finished &&
        (!options.retryFailed || std::none_of(modules->begin(), modules->end(), [](const ModuleProgress& m) {
             return m.state == ModuleState::Failed;
         })))
        return "fleet.run.finished\n" + std::to_string(jobId);
    auto job = std::make_unique<Job>();
    job->spec = *spec;
    job->plan.retryFailed = options.retryFailed;
    // The option wins, then the job's own number, and never less than 1: 8 and 3 give 8, 0 and 3
    // give 3, 0 and 0 give 1. With 0, runBridge() would start no worker and end at once.
    job->parallel = static_cast<size_t>(std::max(1, options.parallel > 0 ? options.parallel : spec->parallel));
    job->usbPort = options.usbPort;
    for (const sites::Site& s : *sites)
        job->sites[s.moduleId] = s;
    if (spec->via == JobVia::Bridge) {
        const std::string host = options.bridgeHost.empty() ? settings_.bridgeHost : options.bridgeHost;
        if (host.empty())
            return "fleet.run.nobridge";
        if (!splitHostPort(host, settings_.bridgePort, job->host, job->port))
            return "fleet.run.bridgehost\n" + host;
    }
    if (spec->action == Action::Apply) {
        const ChangeSetParse parsed = parseChangeSet(spec->changeSet);
        if (!parsed.ok()) {
            const ChangeFault& f = parsed.faults.front();
            return "fleet.run.badchange\n" + std::to_string(f.line) + ": " + f.reason.text();
        }
        job->set = parsed.set;
    }
    if (spec->action == Action::Compare) {
        const auto bytes = fromBase64(spec->reference);
        job->reference = std::make_unique<Configuration>();
        job->reference->NewConfiguration();
        if (!bytes || !loadSettingsFile(*job->reference, *bytes, bytes->size()).ok)
            return "fleet.run.badreference";
    }
    if (!r.setJobState(jobId, JobState::Running))
        return registryFault();
    std::lock_guard g(m_);
    modules_ = *modules;
    job_ = std::move(job);
    return {};
}

// Called with m_ locked and returns with it locked, but lets go of it during each call so that
// workers can queue more and stop() is not held up. Whatever the caller knew of the shared state
// may have changed afterwards.
void LinkJobRunner::serve(SiteRegistry& r, std::unique_lock<std::mutex>& l)
{
    while (!calls_.empty()) {
        const auto c = calls_.front();
        calls_.pop_front();
        // After a problem the calls still waiting are answered with false and not run; leaving
        // them in the queue would block their threads for good.
        bool ok = problem_.empty();
        if (ok) {
            l.unlock();
            c->call(r);
            // The calls return nothing, so a failure inside them is seen only by the registry's
            // fault afterwards.
            ok = r.fault() == sites::Fault::None;
            l.lock();
            if (!ok)
                fail(sites::faultTextId(r.fault()), r.detail());
        }
        c->done = true;
        c->ok = ok;
        cv_.notify_all();
    }
}

// For worker threads and the USB sequencer only, without m_ held. On the job's own thread it would
// wait for a call that only that thread can serve. A stop does not cut the wait short, as the
// queue is served until the workers are done.
bool LinkJobRunner::db(const std::function<void(SiteRegistry&)>& call)
{
    auto c = std::make_shared<DbCall>();
    c->call = call;
    std::unique_lock l(m_);
    if (!problem_.empty())
        return false;
    calls_.push_back(c);
    cv_.notify_all();
    cv_.wait(l, [&] { return c->done; });
    return c->ok;
}

void LinkJobRunner::tell(const ModuleProgress& m, Phase phase, int percent)
{
    observer_.moduleChanged(job_->spec.id, m, phase, percent);
}

bool LinkJobRunner::keep(const ModuleProgress& m, Phase phase, int percent, bool tellFinished)
{
    // The order is registry, then the list in memory, then the observer, so modules() already
    // shows what the observer is told. The list is updated even when the registry turned the call
    // down. m_ is free again when the observer is called.
    const bool kept = db([&](SiteRegistry& r) { r.markModule(job_->spec.id, m); });
    {
        std::lock_guard g(m_);
        for (ModuleProgress& p : modules_)
            if (p.moduleId == m.moduleId)
                p = m;
    }
    tell(m, phase, percent);
    if (tellFinished)
        observer_.moduleFinished(job_->spec.id, m);
    return kept;
}

void LinkJobRunner::workOn(Worker& w)
{
    ModuleProgress progress;
    {
        std::lock_guard g(m_);
        progress = modules_[w.index];
    }
    ModuleRun run(job_->spec.action, w.step, progress);
    run.start(now());
    // A run can be over as soon as it starts. It then has no current phase, so Connect is passed
    // in its place.
    keep(run.progress(), run.finished() ? Phase::Connect : run.current(), 0, run.finished());
    ModuleWork work(*this, *job_, *w.link, progress.moduleId);
    while (!run.finished()) {
        const Phase phase = run.current();
        PhaseOutcome out;
        if (!stop_)
            out = work.run(phase, w.step, [&](int percent) { tell(run.progress(), phase, percent); });
        // `stop_` is looked at again after the phase, so an outcome that arrives during a stop is
        // dropped even if it was good. A lost link ends the work on this module only, and the job
        // goes on with the others.
        if (stop_ || (!out.ok && (out.reason == reason::kStopped || out.reason == reason::kLinkLost))) {
            // Interrupted, not failed: pending again, its `written` mark kept.
            run.interrupt(now(), stop_ || out.reason == reason::kStopped ? reason::kStopped : reason::kLinkLost);
            keep(run.progress(), phase, 0);
            break;
        }
        run.advance(out, now());
        keep(run.progress(), phase, 100, run.finished());
    }
}

void LinkJobRunner::runBridge(SiteRegistry& r)
{
    std::unique_lock l(m_);
    for (;;) {
        serve(r, l);
        for (auto it = workers_.begin(); it != workers_.end();) {
            // The thread sets `finished` under m_ and does not lock it again, so joining here with
            // m_ held cannot block on it.
            if ((*it)->finished) {
                (*it)->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        if (!stop_ && workers_.size() < job_->parallel) {
            const std::vector<std::string> taken(taken_.begin(), taken_.end());
            const std::vector<size_t> next = nextModules(modules_, taken, modules_.size() + taken.size(), job_->plan);
            // The number at once is limited here by the workers still in the list. One that has
            // finished keeps its place until it is joined above.
            for (size_t i = 0; i < next.size() && workers_.size() < job_->parallel; ++i) {
                auto w = std::make_unique<Worker>();
                w->index = next[i];
                w->step = nextStep(modules_[next[i]], job_->plan);
                w->link = std::make_shared<ModuleLink>(clock_);
                // Stays taken for the rest of this run, so a module that goes back to pending
                // after a lost link is not started over and over.
                taken_.insert(modules_[next[i]].moduleId);
                // The worker is allocated on its own, so this pointer holds when the list grows or
                // shrinks. The new thread needs m_ for its first step and so cannot run ahead of
                // the push_back() below.
                Worker* raw = w.get();
                w->thread = std::thread([this, raw] {
                    workOn(*raw);
                    std::shared_ptr<ModuleLink> link;
                    {
                        std::lock_guard g(m_);
                        link = std::move(raw->link);
                    }
                    link.reset();   // the link ends here, not under the runner's lock
                    std::lock_guard g(m_);
                    raw->finished = true;
                    cv_.notify_all();
                });
                workers_.push_back(std::move(w));
            }
        }
        // After a stop no new workers start, but the loop goes on until the running ones are
        // joined, because they may still have registry calls to make.
        if (workers_.empty() && calls_.empty())
            break;
        // A stop needs no condition of its own here: the interrupted links bring their workers to
        // an end, and that wakes the loop.
        cv_.wait(l, [&] {
            return !calls_.empty() ||
                   std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->finished; });
        });
    }
}

void LinkJobRunner::runUsb(SiteRegistry& r)
{
    bool over = false;
    // Waiting for modules to be plugged in blocks, so it has its own thread while this one keeps
    // serving the registry.
    std::thread sequencer([this, &over] {
        sequence();
        std::lock_guard g(m_);
        over = true;
        cv_.notify_all();
    });
    std::unique_lock l(m_);
    for (;;) {
        serve(r, l);
        if (over && calls_.empty())
            break;
        cv_.wait(l, [&] { return !calls_.empty() || over; });
    }
    l.unlock();
    // The thread holds a reference to the local `over`, so it must be joined before this method
    // returns.
    sequencer.join();
}

void LinkJobRunner::sequence()
{
    const int64_t jobId = job_->spec.id;
    // True while some module has neither been taken in this run nor is to be skipped. A module
    // that fails is not waited for again, as its ID stays in taken_.
    auto left = [this] {
        std::lock_guard g(m_);
        return std::any_of(modules_.begin(), modules_.end(), [&](const ModuleProgress& m) {
            return !taken_.count(m.moduleId) && nextStep(m, job_->plan) != Step::Skip;
        });
    };
    auto pause = [this] { clock_.sleepMs(settings_.usbPollMs); };
    while (!stop_ && left()) {
        observer_.waitingForModule(jobId);
        PortChoice port;
        while (!stop_ && !(port = findModulePort(job_->usbPort)).found)
            pause();
        if (stop_)
            break;
        auto w = std::make_unique<Worker>();
        w->link = std::make_shared<ModuleLink>(clock_);
        Worker* raw = w.get();
        {
            // Listed before the port is opened, so that stop() can interrupt a link still waiting
            // for the module to identify itself.
            std::lock_guard g(m_);
            workers_.push_back(std::move(w));
        }
        bool handled = false;
        if (raw->link->openUsb(port.device, nullptr) && raw->link->waitIdentified(settings_.identifyMs)) {
            handled = true;
            const std::string id = cleanModuleId(raw->link->identity().moduleId);
            std::vector<ModuleProgress> modules;
            {
                std::lock_guard g(m_);
                modules = modules_;
            }
            const Arrival a = arrived(modules, id, job_->plan);
            bool again;
            {
                // Looking up the ID and marking it happen under one lock. A stranger or a module
                // to be skipped is not marked.
                std::lock_guard g(m_);
                again = taken_.count(id) > 0;
                if (a.index && !again && a.step != Step::Skip)
                    taken_.insert(id);
            }
            // The module plugged in is not part of this job. The observer is told with a made-up
            // failed entry, and neither the registry nor modules_ is changed.
            if (!a.index) {
                ModuleProgress stranger;
                stranger.moduleId = id;
                stranger.state = ModuleState::Failed;
                stranger.reason = reason::kOtherModule;
                stranger.detail = id;
                observer_.moduleFinished(jobId, stranger);
            } else if (again || a.step == Step::Skip) {
                observer_.moduleFinished(jobId, modules[*a.index]);   // done before: said again
            } else {
                raw->index = *a.index;
                raw->step = a.step;
                workOn(*raw);
            }
        }
        std::shared_ptr<ModuleLink> link;
        {
            // The link is moved out so that it is closed without m_ held. Clearing the list
            // destroys the worker, so `raw` must not be used after this.
            std::lock_guard g(m_);
            link = std::move(raw->link);
            workers_.clear();
        }
        link.reset();
        // Goes back to the search without waiting for the port to disappear, as the same device
        // may answer on the next try.
        if (!handled) {
            pause();   // a port that is no module's yet
            continue;
        }
        // The next one comes once this one has gone.
        while (!stop_ && findModulePort(job_->usbPort).found)
            pause();
    }
}

} // namespace arvel::fleet
