// A job: one action over many modules, and what became of each module. Plain data and pure
// functions: whoever drives the links (over the bridge, several at once, or on USB one after
// another) asks the planner what to do with a module next and hands back what happened; the
// registry keeps the results. Time is given by the caller (seconds since 1970).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::fleet {

enum class Action { Apply, ReadEvents, ReadLog, SetClock, Compare, Audit };
// The words the registry and the command line use: "apply", "read-events", "read-log",
// "set-clock", "compare", "audit".
const char* actionWord(Action a);
std::optional<Action> actionFromWord(std::string_view word);

enum class JobVia { Bridge, Usb };
const char* viaWord(JobVia v);   // "bridge", "usb"
std::optional<JobVia> viaFromWord(std::string_view word);

enum class JobState { Running, Stopped, Finished };
const char* jobStateWord(JobState s);   // "running", "stopped", "finished"
std::optional<JobState> jobStateFromWord(std::string_view word);

enum class ModuleState { Pending, Running, Done, Failed };
const char* moduleStateWord(ModuleState s);   // "pending", "running", "done", "failed"
std::optional<ModuleState> moduleStateFromWord(std::string_view word);

// How a job's modules were chosen, as the registry keeps it (JobSpec::targets): "group:NAME",
// "search:TEXT" or "ids" (a selection, or IDs given one by one).
enum class TargetKind { Group, Search, Ids };
struct Targets {
    TargetKind kind = TargetKind::Ids;
    std::string text;   // the group's name or the search's text
};
std::string targetsWord(const Targets& t);
Targets targetsFromWord(std::string_view word);

// What a job is asked to do, as the registry keeps it.
struct JobSpec {
    int64_t id = 0;                 // given by the registry
    Action action = Action::Apply;
    std::string changeSet;          // apply: the change set's text
    std::string targets;            // how the modules were chosen ("group:Szkoły", "search:…", "ids")
    int parallel = 4;               // bridge: modules at once
    JobVia via = JobVia::Bridge;
    std::string reference;          // compare: the reference file's bytes, base64
    int minVersion = 0;             // audit: firmware below this (ten times the shown number)
    std::string createdBy;          // user@host
    int64_t createdAt = 0;
    JobState state = JobState::Running;
    int64_t finishedAt = 0;
};

// One module of a job.
struct ModuleProgress {
    std::string moduleId;
    ModuleState state = ModuleState::Pending;
    // Set once a write frame went out to the module: it is never written again by this job.
    bool written = false;
    int attempts = 0;
    std::string reason;             // a translation key (see reasons below), empty when done
    std::string detail;             // what the reason names (a field, a version), as it is
    std::string changes;            // apply: appliedChangesText of what the write changed
    int64_t startedAt = 0;
    int64_t finishedAt = 0;
};

// Why a module failed or stopped: translation keys of data/texts/fleet.tsv.
namespace reason {
inline constexpr const char* kWrongPassword = "fleet.reason.password";
inline constexpr const char* kNotAtBridge = "fleet.reason.notatbridge";     // no dial-in in time
inline constexpr const char* kRefusedValue = "fleet.reason.refusedvalue";   // detail: the field and why
inline constexpr const char* kMoreThanAsked = "fleet.reason.morethanasked"; // detail: the fields
inline constexpr const char* kVerifyDiffers = "fleet.reason.verifydiffers";
inline constexpr const char* kWrittenVerifyDiffers = "fleet.reason.writtenverifydiffers";
inline constexpr const char* kNoLinkKey = "fleet.reason.nolinkkey";
inline constexpr const char* kNoModuleId = "fleet.reason.nomoduleid";
inline constexpr const char* kOtherModule = "fleet.reason.othermodule";     // detail: the ID that answered
inline constexpr const char* kLinkLost = "fleet.reason.linklost";
inline constexpr const char* kStopped = "fleet.reason.stopped";
inline constexpr const char* kNoBackup = "fleet.reason.nobackup";
inline constexpr const char* kWrongBoard = "fleet.reason.wrongboard";
inline constexpr const char* kTooNew = "fleet.reason.toonew";               // a newer configuration structure
inline constexpr const char* kNoSiteValue = "fleet.reason.nositevalue";     // detail: what the site lacks
inline constexpr const char* kNoAnswer = "fleet.reason.noanswer";
inline constexpr const char* kBelowVersion = "fleet.reason.belowversion";   // audit: detail the version
inline constexpr const char* kDiffers = "fleet.reason.differs";             // compare: detail the fields
} // namespace reason
// Every reason above, for the checks that the table has them all.
const std::vector<const char*>& allReasons();

// What the planner says to do with a module when a job runs or resumes.
enum class Step {
    Skip,     // done (or failed, and failures are not retried this time): nothing
    Run,      // the whole action
    Verify,   // written before: read back and compare only, never write again
};
struct PlanOptions {
    bool retryFailed = false;   // --retry-failed: failed modules are taken again
};
Step nextStep(const ModuleProgress& m, const PlanOptions& options = {});

// The steps of one module's work, in order; a driver does them one after another and
// reports each (see advance).
enum class Phase {
    Connect,      // bridge: dial with the site's ID and link key; USB: the module on the port
    Identify,     // the ID must be the site's
    ReadConfig,   // the module's configuration
    Backup,       // kept as the window keeps it (Backups/Enabled)
    ApplyChange,  // the change set applied; the difference must be exactly its fields
    MarkWritten,  // the registry's `written` mark, before anything is sent
    Write,        // the difference write where it fits, as the window does
    ReadBack,
    Verify,       // what was read back against what was meant
    ReadEvents,
    ReadLog,
    SetClock,
    ReadClock,    // set-clock resumed: the clock was set, only looked at
    CompareReference,
    Audit,        // the identity's firmware version against the minimum
};
const char* phaseWord(Phase p);
std::vector<Phase> phasesOf(Action action, Step step);

// What became of one phase.
struct PhaseOutcome {
    bool ok = true;
    std::string reason;   // when not ok: a key of `reason`
    std::string detail;
    std::string changes;  // ApplyChange: what the change set changes
};

// A module's work as the driver goes through it: the phases, where it stands, and the
// module's progress as the registry is to keep it after every phase.
class ModuleRun {
public:
    ModuleRun(Action action, Step step, ModuleProgress progress);
    const ModuleProgress& progress() const { return progress_; }
    Step step() const { return step_; }
    bool finished() const { return at_ >= phases_.size() || failed_; }
    // The phase to do now (only while not finished).
    Phase current() const { return phases_[at_]; }
    // Starts the work: running, one attempt more.
    void start(int64_t now);
    // The current phase's outcome: on to the next phase, done after the last, failed at the
    // first failure (a failure in Verify after a resume names the earlier write).
    void advance(const PhaseOutcome& outcome, int64_t now);
    // The job stopped (the user, the window closed, the cable pulled) before the work ended:
    // the module is pending again, its `written` mark kept, so a resume takes it up by the rules.
    void interrupt(int64_t now, const char* why = reason::kStopped);

private:
    Action action_;
    Step step_;
    std::vector<Phase> phases_;
    size_t at_ = 0;
    bool failed_ = false;
    ModuleProgress progress_;
};

// A job's result over its modules.
enum class JobOutcome {
    AllDone,      // every module done
    SomeFailed,   // some done, some failed or not reached
    NoneDone,     // not one module done
};
JobOutcome outcomeOf(const std::vector<ModuleProgress>& modules);
// How many modules are in each state.
struct JobTotals {
    int modules = 0, done = 0, failed = 0, running = 0, pending = 0;
};
JobTotals totalsOf(const std::vector<ModuleProgress>& modules);
// How far a module's work is (0..100) while it does `phase` of the phases `step` gives it,
// `percent` of that phase done.
int workPercent(Action action, Step step, Phase phase, int percent);
// A job ends (finished) when no module is left to run without asking to retry the failed ones.
bool jobComplete(const std::vector<ModuleProgress>& modules);

// The modules to take next, in the job's order: at most `slots` of those the planner would
// run or verify, leaving out those running now (`busy`). For the bridge, several at once.
std::vector<size_t> nextModules(const std::vector<ModuleProgress>& modules, const std::vector<std::string>& busy,
                                size_t slots, const PlanOptions& options = {});

// USB one after another: a module was plugged in and identified as `moduleId`. Which module
// of the job it is (nullopt: none of them), and what to do with it.
struct Arrival {
    std::optional<size_t> index;
    Step step = Step::Skip;
};
Arrival arrived(const std::vector<ModuleProgress>& modules, std::string_view moduleId, const PlanOptions& options = {});

} // namespace arvel::fleet
