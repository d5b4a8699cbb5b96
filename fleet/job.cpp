#include "job.h"

#include <algorithm>
#include <array>
#include <utility>

namespace arvel::fleet {

namespace {

template <typename E, size_t N>
const char* wordOf(const std::array<std::pair<E, const char*>, N>& table, E value)
{
    for (const auto& [e, w] : table)
        if (e == value)
            return w;
    return "";
}

template <typename E, size_t N>
std::optional<E> fromWord(const std::array<std::pair<E, const char*>, N>& table, std::string_view word)
{
    for (const auto& [e, w] : table)
        if (word == w)
            return e;
    return std::nullopt;
}

constexpr std::array<std::pair<Action, const char*>, 6> kActions{{{Action::Apply, "apply"},
                                                                  {Action::ReadEvents, "read-events"},
                                                                  {Action::ReadLog, "read-log"},
                                                                  {Action::SetClock, "set-clock"},
                                                                  {Action::Compare, "compare"},
                                                                  {Action::Audit, "audit"}}};
constexpr std::array<std::pair<JobVia, const char*>, 2> kVias{{{JobVia::Bridge, "bridge"}, {JobVia::Usb, "usb"}}};
constexpr std::array<std::pair<JobState, const char*>, 3> kJobStates{
    {{JobState::Running, "running"}, {JobState::Stopped, "stopped"}, {JobState::Finished, "finished"}}};
constexpr std::array<std::pair<ModuleState, const char*>, 4> kModuleStates{{{ModuleState::Pending, "pending"},
                                                                           {ModuleState::Running, "running"},
                                                                           {ModuleState::Done, "done"},
                                                                           {ModuleState::Failed, "failed"}}};
constexpr std::array<std::pair<Phase, const char*>, 15> kPhases{{{Phase::Connect, "connect"},
                                                                {Phase::Identify, "identify"},
                                                                {Phase::ReadConfig, "read-config"},
                                                                {Phase::Backup, "backup"},
                                                                {Phase::ApplyChange, "apply-change"},
                                                                {Phase::MarkWritten, "mark-written"},
                                                                {Phase::Write, "write"},
                                                                {Phase::ReadBack, "read-back"},
                                                                {Phase::Verify, "verify"},
                                                                {Phase::ReadEvents, "read-events"},
                                                                {Phase::ReadLog, "read-log"},
                                                                {Phase::SetClock, "set-clock"},
                                                                {Phase::ReadClock, "read-clock"},
                                                                {Phase::CompareReference, "compare-reference"},
                                                                {Phase::Audit, "audit"}}};

} // namespace

const char* actionWord(Action a) { return wordOf(kActions, a); }
std::optional<Action> actionFromWord(std::string_view w) { return fromWord(kActions, w); }
const char* viaWord(JobVia v) { return wordOf(kVias, v); }
std::optional<JobVia> viaFromWord(std::string_view w) { return fromWord(kVias, w); }
const char* jobStateWord(JobState s) { return wordOf(kJobStates, s); }
std::optional<JobState> jobStateFromWord(std::string_view w) { return fromWord(kJobStates, w); }
const char* moduleStateWord(ModuleState s) { return wordOf(kModuleStates, s); }
std::optional<ModuleState> moduleStateFromWord(std::string_view w) { return fromWord(kModuleStates, w); }
const char* phaseWord(Phase p) { return wordOf(kPhases, p); }

std::string targetsWord(const Targets& t)
{
    switch (t.kind) {
    case TargetKind::Group: return "group:" + t.text;
    case TargetKind::Search: return "search:" + t.text;
    case TargetKind::Ids: break;
    }
    return "ids";
}

Targets targetsFromWord(std::string_view word)
{
    for (const auto& [kind, prefix] : {std::pair{TargetKind::Group, std::string_view("group:")},
                                       std::pair{TargetKind::Search, std::string_view("search:")}})
        if (word.substr(0, prefix.size()) == prefix)
            return {kind, std::string(word.substr(prefix.size()))};
    return {};
}

const std::vector<const char*>& allReasons()
{
    static const std::vector<const char*> all = {
        reason::kWrongPassword, reason::kNotAtBridge, reason::kRefusedValue, reason::kMoreThanAsked,
        reason::kVerifyDiffers, reason::kWrittenVerifyDiffers, reason::kNoLinkKey, reason::kNoModuleId,
        reason::kOtherModule,   reason::kLinkLost,    reason::kStopped,      reason::kNoBackup,
        reason::kWrongBoard,    reason::kTooNew,      reason::kNoSiteValue,  reason::kNoAnswer,
        reason::kBelowVersion,  reason::kDiffers};
    return all;
}

Step nextStep(const ModuleProgress& m, const PlanOptions& options)
{
    switch (m.state) {
    case ModuleState::Done: return Step::Skip;
    case ModuleState::Failed:
        if (!options.retryFailed)
            return Step::Skip;
        break;
    case ModuleState::Pending:
    case ModuleState::Running: break;
    }
    // A write went out: whether it arrived is only ever read, never sent again.
    return m.written ? Step::Verify : Step::Run;
}

std::vector<Phase> phasesOf(Action action, Step step)
{
    using P = Phase;
    if (step == Step::Skip)
        return {};
    const bool verify = step == Step::Verify;
    switch (action) {
    case Action::Apply:
        if (verify)
            return {P::Connect, P::Identify, P::ReadBack, P::Verify};
        return {P::Connect, P::Identify, P::ReadConfig, P::Backup, P::ApplyChange,
                P::MarkWritten, P::Write, P::ReadBack, P::Verify};
    case Action::SetClock:
        if (verify)
            return {P::Connect, P::Identify, P::ReadClock};
        return {P::Connect, P::Identify, P::MarkWritten, P::SetClock};
    case Action::ReadEvents: return {P::Connect, P::Identify, P::ReadEvents};
    case Action::ReadLog: return {P::Connect, P::Identify, P::ReadLog};
    case Action::Compare: return {P::Connect, P::Identify, P::ReadConfig, P::CompareReference};
    case Action::Audit: return {P::Connect, P::Identify, P::Audit};
    }
    return {};
}

ModuleRun::ModuleRun(Action action, Step step, ModuleProgress progress)
    : action_(action), step_(step), phases_(phasesOf(action, step)), progress_(std::move(progress))
{
}

void ModuleRun::start(int64_t now)
{
    progress_.state = ModuleState::Running;
    ++progress_.attempts;
    progress_.reason.clear();
    progress_.detail.clear();
    progress_.startedAt = now;
    progress_.finishedAt = 0;
    if (phases_.empty()) {
        progress_.state = ModuleState::Done;
        progress_.finishedAt = now;
    }
}

void ModuleRun::advance(const PhaseOutcome& outcome, int64_t now)
{
    if (finished())
        return;
    const Phase phase = phases_[at_];
    if (!outcome.ok) {
        failed_ = true;
        progress_.state = ModuleState::Failed;
        progress_.reason = outcome.reason;
        // After a resume the verification concerns a write of an earlier run.
        if (step_ == Step::Verify && phase == Phase::Verify && outcome.reason == reason::kVerifyDiffers)
            progress_.reason = reason::kWrittenVerifyDiffers;
        progress_.detail = outcome.detail;
        progress_.finishedAt = now;
        return;
    }
    if (phase == Phase::MarkWritten)
        progress_.written = true;
    if (phase == Phase::ApplyChange)
        progress_.changes = outcome.changes;
    if (++at_ == phases_.size()) {
        progress_.state = ModuleState::Done;
        progress_.reason.clear();
        progress_.detail.clear();
        progress_.finishedAt = now;
    }
}

void ModuleRun::interrupt(int64_t now, const char* why)
{
    if (finished())
        return;
    failed_ = true;   // this run is over; the module's state says what a resume does
    progress_.state = ModuleState::Pending;
    progress_.reason = why;
    progress_.detail.clear();
    progress_.finishedAt = now;
}

JobOutcome outcomeOf(const std::vector<ModuleProgress>& modules)
{
    const auto done = std::count_if(modules.begin(), modules.end(),
                                    [](const ModuleProgress& m) { return m.state == ModuleState::Done; });
    if (done == 0)
        return JobOutcome::NoneDone;
    return static_cast<size_t>(done) == modules.size() ? JobOutcome::AllDone : JobOutcome::SomeFailed;
}

JobTotals totalsOf(const std::vector<ModuleProgress>& modules)
{
    JobTotals t;
    for (const ModuleProgress& m : modules) {
        ++t.modules;
        switch (m.state) {
        case ModuleState::Done: ++t.done; break;
        case ModuleState::Failed: ++t.failed; break;
        case ModuleState::Running: ++t.running; break;
        case ModuleState::Pending: ++t.pending; break;
        }
    }
    return t;
}

int workPercent(Action action, Step step, Phase phase, int percent)
{
    const std::vector<Phase> phases = phasesOf(action, step);
    const auto at = std::find(phases.begin(), phases.end(), phase);
    if (at == phases.end())
        return 0;
    const int index = static_cast<int>(at - phases.begin());
    const int count = static_cast<int>(phases.size());
    return (index * 100 + std::clamp(percent, 0, 100)) / count;
}

bool jobComplete(const std::vector<ModuleProgress>& modules)
{
    return std::none_of(modules.begin(), modules.end(),
                        [](const ModuleProgress& m) { return nextStep(m) != Step::Skip; });
}

std::vector<size_t> nextModules(const std::vector<ModuleProgress>& modules, const std::vector<std::string>& busy,
                                size_t slots, const PlanOptions& options)
{
    std::vector<size_t> out;
    const size_t free = slots > busy.size() ? slots - busy.size() : 0;
    for (size_t i = 0; i < modules.size() && out.size() < free; ++i) {
        if (std::find(busy.begin(), busy.end(), modules[i].moduleId) != busy.end())
            continue;
        // A module that runs now in this process counts as busy; one marked running by a run
        // that stopped is taken up again.
        if (nextStep(modules[i], options) != Step::Skip)
            out.push_back(i);
    }
    return out;
}

Arrival arrived(const std::vector<ModuleProgress>& modules, std::string_view moduleId, const PlanOptions& options)
{
    Arrival a;
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].moduleId == moduleId) {
            a.index = i;
            a.step = nextStep(modules[i], options);
            break;
        }
    return a;
}

} // namespace arvel::fleet
