#include "fleet/job.h"

#include "translation/translations.h"

#include <gtest/gtest.h>

#include <map>

using namespace arvel;
using namespace arvel::fleet;

namespace {

ModuleProgress module(std::string id, ModuleState state = ModuleState::Pending, bool written = false)
{
    ModuleProgress m;
    m.moduleId = std::move(id);
    m.state = state;
    m.written = written;
    return m;
}

} // namespace

// Done modules are skipped; not done and never written: run; written: only read back and
// compared, never written again, whatever the state; failed ones only when asked.
TEST(JobPlanner, ResumeRules)
{
    const struct {
        ModuleState state;
        bool written;
        bool retry;
        Step step;
    } cases[] = {
        {ModuleState::Done, false, false, Step::Skip},      {ModuleState::Done, true, true, Step::Skip},
        {ModuleState::Pending, false, false, Step::Run},    {ModuleState::Running, false, false, Step::Run},
        {ModuleState::Pending, true, false, Step::Verify},  {ModuleState::Running, true, false, Step::Verify},
        {ModuleState::Failed, false, false, Step::Skip},    {ModuleState::Failed, true, false, Step::Skip},
        {ModuleState::Failed, false, true, Step::Run},      {ModuleState::Failed, true, true, Step::Verify},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(moduleStateWord(k.state)) + (k.written ? " written" : "") + (k.retry ? " retry" : ""));
        EXPECT_EQ(nextStep(module("A", k.state, k.written), {k.retry}), k.step);
    }
    // What a verification does: no phase that sends anything to the module.
    for (Action a : {Action::Apply, Action::SetClock}) {
        const auto phases = phasesOf(a, Step::Verify);
        for (Phase p : {Phase::MarkWritten, Phase::Write, Phase::SetClock})
            EXPECT_EQ(std::count(phases.begin(), phases.end(), p), 0) << actionWord(a) << " " << phaseWord(p);
    }
    // Every run that writes marks it before it writes.
    for (Action a : {Action::Apply, Action::SetClock}) {
        const auto phases = phasesOf(a, Step::Run);
        const auto mark = std::find(phases.begin(), phases.end(), Phase::MarkWritten);
        const auto write = std::find_if(phases.begin(), phases.end(),
                                        [](Phase p) { return p == Phase::Write || p == Phase::SetClock; });
        ASSERT_NE(write, phases.end());
        EXPECT_LT(mark, write) << actionWord(a);
    }
}

// A driver of a job of eight modules, stopped half-way (one module in the middle of its
// write, one failing after its write), resumed, then resumed with the failed ones retried:
// every module is written once and never twice, and the job ends with all done.
TEST(JobPlanner, StoppedAndResumedJobWritesEveryModuleOnce)
{
    std::vector<ModuleProgress> job;
    for (int i = 0; i < 8; ++i)
        job.push_back(module("ARV" + std::to_string(i)));
    std::map<std::string, int> writes;
    std::map<std::string, bool> holds;   // whether the module holds the change
    int64_t clock = 1000;

    // Runs the modules the planner gives, `slots` at once; `stopAfter` phases in all, then stops.
    auto run = [&](const PlanOptions& options, int stopAfter, const std::string& failVerifyOf) {
        int phasesDone = 0;
        std::vector<std::string> busy;
        for (size_t i : nextModules(job, busy, job.size(), options)) {
            ModuleRun r(Action::Apply, nextStep(job[i], options), job[i]);
            r.start(++clock);
            while (!r.finished()) {
                if (phasesDone++ == stopAfter) {
                    r.interrupt(++clock);
                    break;
                }
                PhaseOutcome o;
                const std::string& id = job[i].moduleId;
                if (r.current() == Phase::Write) {
                    ++writes[id];
                    holds[id] = id != failVerifyOf;
                }
                if (r.current() == Phase::ApplyChange)
                    o.changes = "TimesStruct.ringTime\t30\t45\n";
                if (r.current() == Phase::Verify && !holds[id])
                    o = {false, reason::kVerifyDiffers, "TimesStruct.ringTime", {}};
                r.advance(o, ++clock);
            }
            job[i] = r.progress();
            if (phasesDone > stopAfter)
                return;
        }
    };

    // Nine phases a module: three done, the fourth stopped between its write and read-back.
    run({}, 3 * 9 + 7, "ARV1");
    EXPECT_EQ(job[0].state, ModuleState::Done);
    EXPECT_EQ(job[1].state, ModuleState::Failed);
    EXPECT_EQ(job[1].reason, reason::kVerifyDiffers);
    EXPECT_EQ(job[3].state, ModuleState::Pending);
    EXPECT_TRUE(job[3].written);
    EXPECT_EQ(job[3].reason, reason::kStopped);
    EXPECT_EQ(job[4].state, ModuleState::Pending);
    EXPECT_FALSE(jobComplete(job));
    EXPECT_EQ(outcomeOf(job), JobOutcome::SomeFailed);

    run({}, 1000, "");
    EXPECT_EQ(job[3].state, ModuleState::Done);   // read back: it had arrived
    EXPECT_EQ(job[3].attempts, 2);
    EXPECT_EQ(job[1].state, ModuleState::Failed);   // not retried unasked
    EXPECT_EQ(job[1].attempts, 1);
    EXPECT_TRUE(jobComplete(job));

    // Retried: written before, so only read back, and it still differs.
    run({true}, 1000, "");
    EXPECT_EQ(job[1].state, ModuleState::Failed);
    EXPECT_EQ(job[1].reason, reason::kWrittenVerifyDiffers);
    EXPECT_EQ(job[1].changes, "TimesStruct.ringTime\t30\t45\n");
    for (const auto& m : job)
        EXPECT_EQ(writes[m.moduleId], 1) << m.moduleId;
    EXPECT_EQ(outcomeOf(job), JobOutcome::SomeFailed);
}

// A failure before anything was sent leaves the module unwritten: a retry runs it whole.
// The times and attempts are the caller's clock's.
TEST(JobPlanner, FailureBeforeTheWriteIsRunAgainWhole)
{
    ModuleRun r(Action::Apply, Step::Run, module("A"));
    r.start(50);
    EXPECT_EQ(r.current(), Phase::Connect);
    r.advance({}, 51);
    r.advance({false, reason::kOtherModule, "ARV999", {}}, 52);
    EXPECT_TRUE(r.finished());
    const ModuleProgress p = r.progress();
    EXPECT_EQ(p.state, ModuleState::Failed);
    EXPECT_FALSE(p.written);
    EXPECT_EQ(p.reason, reason::kOtherModule);
    EXPECT_EQ(p.detail, "ARV999");
    EXPECT_EQ(p.startedAt, 50);
    EXPECT_EQ(p.finishedAt, 52);
    EXPECT_EQ(nextStep(p, {true}), Step::Run);

    ModuleRun again(Action::Apply, Step::Run, p);
    again.start(60);
    EXPECT_EQ(again.progress().attempts, 2);
    EXPECT_TRUE(again.progress().reason.empty());
    EXPECT_EQ(again.progress().state, ModuleState::Running);
}

TEST(JobPlanner, OutcomeSlotsAndArrivals)
{
    using S = ModuleState;
    EXPECT_EQ(outcomeOf({module("A", S::Done), module("B", S::Done)}), JobOutcome::AllDone);
    EXPECT_EQ(outcomeOf({module("A", S::Done), module("B", S::Failed)}), JobOutcome::SomeFailed);
    EXPECT_EQ(outcomeOf({module("A", S::Done), module("B", S::Pending)}), JobOutcome::SomeFailed);
    EXPECT_EQ(outcomeOf({module("A", S::Failed), module("B", S::Pending)}), JobOutcome::NoneDone);
    EXPECT_EQ(outcomeOf({}), JobOutcome::NoneDone);

    const std::vector<ModuleProgress> job = {module("A", S::Done), module("B"), module("C", S::Failed),
                                             module("D", S::Running, true), module("E"), module("F")};
    EXPECT_EQ(nextModules(job, {}, 2), (std::vector<size_t>{1, 3}));
    EXPECT_EQ(nextModules(job, {"B"}, 3), (std::vector<size_t>{3, 4}));
    EXPECT_EQ(nextModules(job, {"B", "D", "E"}, 3), std::vector<size_t>{});
    EXPECT_EQ(nextModules(job, {}, 10, {true}), (std::vector<size_t>{1, 2, 3, 4, 5}));

    // USB one after another: the module plugged in is found by its ID.
    EXPECT_EQ(arrived(job, "A").step, Step::Skip);
    EXPECT_EQ(arrived(job, "D").step, Step::Verify);
    EXPECT_EQ(*arrived(job, "E").index, 4u);
    EXPECT_FALSE(arrived(job, "Z").index);
}

// The words the registry keeps read back, and every reason is in the translation table in
// all seven languages.
TEST(JobModel, WordsAndReasons)
{
    for (Action a : {Action::Apply, Action::ReadEvents, Action::ReadLog, Action::SetClock, Action::Compare, Action::Audit})
        EXPECT_EQ(actionFromWord(actionWord(a)), a);
    for (ModuleState s : {ModuleState::Pending, ModuleState::Running, ModuleState::Done, ModuleState::Failed})
        EXPECT_EQ(moduleStateFromWord(moduleStateWord(s)), s);
    for (JobState s : {JobState::Running, JobState::Stopped, JobState::Finished})
        EXPECT_EQ(jobStateFromWord(jobStateWord(s)), s);
    for (JobVia v : {JobVia::Bridge, JobVia::Usb})
        EXPECT_EQ(viaFromWord(viaWord(v)), v);
    EXPECT_FALSE(actionFromWord("Apply"));
    for (const char* r : allReasons())
        for (int lang = 1; lang <= kLanguageCount; ++lang)
            EXPECT_FALSE(builtinTranslations().cell(r, lang).empty()) << r << " " << lang;
}

// How a job's modules were chosen reads back as it was written; a word of no kind is a selection.
TEST(JobTargets, WordsReadBack)
{
    const Targets cases[] = {{TargetKind::Group, "Szkoły: podstawowe"}, {TargetKind::Search, "group:x"},
                             {TargetKind::Search, ""}, {TargetKind::Ids, ""}};
    for (const Targets& t : cases) {
        const Targets back = targetsFromWord(targetsWord(t));
        EXPECT_EQ(back.kind, t.kind) << targetsWord(t);
        EXPECT_EQ(back.text, t.text) << targetsWord(t);
    }
    EXPECT_EQ(targetsFromWord("later:kind").kind, TargetKind::Ids);
}

// A module's work goes from 0 to 100 over its phases, never back, whichever step it takes;
// the totals count each state.
TEST(JobProgress, WorkPercentAndTotals)
{
    for (Action a : {Action::Apply, Action::SetClock, Action::ReadEvents, Action::Audit})
        for (Step s : {Step::Run, Step::Verify}) {
            int last = -1;
            for (Phase p : phasesOf(a, s))
                for (int percent : {0, 50, 100}) {
                    const int w = workPercent(a, s, p, percent);
                    EXPECT_GE(w, last) << actionWord(a) << " " << phaseWord(p);
                    EXPECT_LE(w, 100);
                    last = w;
                }
            EXPECT_EQ(last, 100) << actionWord(a);
            EXPECT_EQ(workPercent(a, s, phasesOf(a, s).front(), 0), 0);
        }
    // A phase the step does not have (a write in a verification) is no progress.
    EXPECT_EQ(workPercent(Action::Apply, Step::Verify, Phase::Write, 50), 0);
    const JobTotals t = totalsOf({module("A", ModuleState::Done), module("B", ModuleState::Failed),
                                  module("C", ModuleState::Done), module("D", ModuleState::Running), module("E")});
    EXPECT_EQ(t.modules, 5);
    EXPECT_EQ(t.done, 2);
    EXPECT_EQ(t.failed, 1);
    EXPECT_EQ(t.running, 1);
    EXPECT_EQ(t.pending, 1);
}
