// The report of a job: its heading (the action, who started it, when, which sites, how it ran,
// the totals) and, per module, what became of it: before → after of each field the job
// changed, named and valued as the pages show them, or the reason it failed. Plain data made
// from what the registry keeps, in the language chosen; the window and arvelctl write it as
// PDF (its HTML through the report's PDF writer) or CSV.
#pragma once

#include "fleet/job.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace arvel {

// What the registry knows of a module's site, for the report.
struct JobReportSite {
    std::string name;
    int board = -1;   // 0 Arvel, 1 Plexa, -1 never identified
};

struct JobReportField {
    std::string path;      // as a dump line prints it ("OptStruct.flagsA#2" for one box)
    std::string caption;   // as the pages name it, with the page
    std::string before, after;
    bool secret = false;   // both say only that it changed
};

struct JobReportModule {
    std::string moduleId;
    std::string siteName;
    fleet::ModuleState state = fleet::ModuleState::Pending;
    std::string stateText;
    std::string reasonText;   // why it failed or stopped, with what the reason names; empty when done
    int attempts = 0;
    int64_t startedAt = 0, finishedAt = 0;
    std::vector<JobReportField> fields;
};

struct JobReport {
    int64_t id = 0;
    fleet::Action action = fleet::Action::Apply;
    std::string title;          // "Raport zadania nr 12"
    // The heading's lines: caption and value, in order.
    std::vector<std::pair<std::string, std::string>> heading;
    fleet::JobTotals totals;
    std::vector<JobReportModule> modules;
};

// How the report writes a time (seconds since 1970): the caller's clock and zone. Without
// one, UTC as "yyyy-mm-dd hh:mm".
using TimeText = std::function<std::string(int64_t)>;
std::string utcTimeText(int64_t t);

// The words of a job's parts in the language chosen.
std::string actionText(fleet::Action a);
std::string jobStateText(fleet::JobState s);
std::string moduleStateText(fleet::ModuleState s);
std::string targetsText(const std::string& targets);
std::string viaText(const fleet::JobSpec& job);
std::string totalsText(const fleet::JobTotals& t);
// Why a module failed or stopped: the reason's words and, after them, what it names.
std::string reasonText(const fleet::ModuleProgress& m);

// The report of `job` over `modules` as the registry keeps them; `sites` names them.
JobReport makeJobReport(const fleet::JobSpec& job, const std::vector<fleet::ModuleProgress>& modules,
                        const std::map<std::string, JobReportSite>& sites, const TimeText& timeText = {});

// As HTML for the PDF writer, and as CSV (UTF-8 behind a byte-order mark, comma separated, one
// row per changed field, or per module that changed none, the headings as machines read them).
std::string jobReportHtml(const JobReport& report, const TimeText& timeText = {});
std::string jobReportCsv(const JobReport& report, const TimeText& timeText = {});

} // namespace arvel

namespace arvel::sites {
class SiteRegistry;
}

namespace arvel {

// The report of job `id` as `registry` keeps it, its sites named from the registry; nullopt
// when the registry fails (its fault says why) or has no such job (its fault None).
std::optional<JobReport> jobReportOf(sites::SiteRegistry& registry, int64_t id, const TimeText& timeText = {});

} // namespace arvel
