/*
 * Turns a job and its modules' progress into a translated report, then writes that report as HTML
 * or CSV. makeJobReport() does the interpreting: it fills the heading, finds each module's site
 * and expands the stored changes into captioned before and after values. The two writers only lay
 * out the finished JobReport, which holds plain text, so escaping for HTML or CSV is left to them.
 * Heading, state and reason texts are translated when the report is made, the captions of the HTML
 * tables when it is written, so the language should not change between the two steps.
 */
#include "jobreport.h"
#include "html.h"

#include "model/compare.h"
#include "rules/fieldnames.h"
#include "model/records.h"
#include "translation/translations.h"
#include "events/csv.h"
#include "fleet/changeset.h"

#include <cstdio>

namespace arvel {

namespace {

constexpr const char* kDash = "\u2014";

// A version is kept in tenths: 47 gives "4.7" and 120 gives "12.0".
std::string versionText(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d", v / 10, v % 10);
    return buf;
}

// The board a module's fields are named for: its site's, else the change set's.
int boardOf(const JobReportSite* site, int setBoard) { return site && site->board >= 0 ? site->board : setBoard; }

// The record a path begins with, as the comparison names it.
std::string recordOf(const std::string& path) { return path.substr(0, path.find_first_of(".[")); }

// Rebuilds the changes kept with a module as differences and lets showDifferences() name and
// format them. One kept change can give several rows, for instance one per tick box.
std::vector<JobReportField> changedFields(const std::string& kept, int board)
{
    std::vector<JobReportField> out;
    for (const fleet::AppliedChange& a : fleet::parseAppliedChanges(kept)) {
        ConfigDifference d;
        // The record is the path up to the first dot or bracket: "OptStruct.flagsA#2" gives
        // "OptStruct".
        d.record = recordOf(a.path);
        d.path = a.path;
        d.oldValue = fleet::dumpValueOf(a.oldValue);
        d.newValue = fleet::dumpValueOf(a.newValue);
        d.secret = a.secret;
        // As the lists of differences show it: a set of tick boxes box by box, a secret "changed".
        for (const ShownDifference& shown : showDifferences({d}, board))
            out.push_back({a.path, shown.caption, shown.before, shown.after, shown.secret});
    }
    return out;
}

// Zero stands for a time that has not come, such as the end of a running job, and is shown as a
// dash.
std::string timeOr(const TimeText& timeText, int64_t t)
{
    if (!t)
        return kDash;
    // An empty std::function throws when called, so it is tested first and UTC used instead.
    return timeText ? timeText(t) : utcTimeText(t);
}

} // namespace

// Worked example: 1709210040 is day 19782 and 45240 seconds. Shifted, the day is 739250, which
// gives era 5, day of era 8765, year of era 23, day of year 365, month index 11, and so 2024-02-29
// 12:34.
std::string utcTimeText(int64_t t)
{
    // Days to a civil date (proleptic Gregorian), so that no zone of the machine counts.
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    // The division above rounds down for negative times too, so secs stays within 0 to 86399: t =
    // -1 is day -1 with 86399 seconds, 1969-12-31 23:59.
    const int64_t secs = t - days * 86400;
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years starting in March the leap day comes
    // last and does not shift the other months.
    days += 719468;
    // An era is 400 years, always 146097 days. Subtracting 146096 first makes the division round
    // down for days before year 0.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Year within the era, 0 to 399; the corrections take out the leap days before dividing by
    // 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Five months from March on have 153 days together, which the
    // formula spreads as 31, 30, 31, 30, 31.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // Index 0 to 9 is March to December, 10 and 11 are January and February, which belong to the
    // next calendar year; the year below adds that one.
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[96];
    // Seconds are dropped, not rounded: 12:34:59 is written as 12:34.
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60));
    return buf;
}

// The translation key is a fixed prefix plus the word the fleet code uses, so a new action or
// state also needs its text under that key. The CSV writes the bare word instead.
std::string actionText(fleet::Action a) { return tr(std::string("jobs.action.") + fleet::actionWord(a)); }
std::string jobStateText(fleet::JobState s) { return tr(std::string("jobs.state.") + fleet::jobStateWord(s)); }
std::string moduleStateText(fleet::ModuleState s) { return tr(std::string("jobs.module.") + fleet::moduleStateWord(s)); }

std::string targetsText(const std::string& targets)
{
    // The stored word is parsed again on each call. A group or a search shows its text; a list of
    // ids gets only a general phrase, without the ids.
    const fleet::Targets t = fleet::targetsFromWord(targets);
    switch (t.kind) {
    case fleet::TargetKind::Group: return tr("jobs.targets.group", {t.text});
    case fleet::TargetKind::Search: return tr("jobs.targets.search", {t.text});
    case fleet::TargetKind::Ids: break;
    }
    return tr("jobs.targets.ids");
}

std::string viaText(const fleet::JobSpec& job)
{
    if (job.via == fleet::JobVia::Usb)
        return tr("jobs.via.usb");
    // The number of modules handled in parallel is told only for a job through the bridge.
    return tr("jobs.via.bridge", {std::to_string(job.parallel)});
}

std::string totalsText(const fleet::JobTotals& t)
{
    // The values go in without names, so their order has to match the translated text.
    return tr("jobs.totals", {std::to_string(t.done), std::to_string(t.failed), std::to_string(t.running),
                              std::to_string(t.pending), std::to_string(t.modules)});
}

// The reason is a translation key, the detail is text shown as it is. With both the result is
// "words: detail"; without a reason it is the detail alone, which may be empty.
std::string reasonText(const fleet::ModuleProgress& m)
{
    if (m.reason.empty())
        return m.detail;
    const std::string words = tr(m.reason);
    return m.detail.empty() ? words : words + ": " + m.detail;
}

JobReport makeJobReport(const fleet::JobSpec& job, const std::vector<fleet::ModuleProgress>& modules,
                        const std::map<std::string, JobReportSite>& sites, const TimeText& timeText)
{
    JobReport r;
    r.id = job.id;
    r.action = job.action;
    r.title = tr("jobreport.title", {std::to_string(job.id)});
    r.totals = fleet::totalsOf(modules);
    // Adds a translated caption and its value to the heading; the order of the calls is the order
    // of the lines.
    auto line = [&r](const char* key, std::string value) { r.heading.emplace_back(tr(key), std::move(value)); };
    line("jobreport.action", actionText(job.action));
    // Only an audit compares versions, so only its heading has a minimum.
    if (job.action == fleet::Action::Audit)
        line("jobreport.minversion", versionText(job.minVersion));
    line("jobreport.by", job.createdBy.empty() ? kDash : job.createdBy);
    line("jobreport.created", timeOr(timeText, job.createdAt));
    line("jobreport.finished", timeOr(timeText, job.finishedAt));
    line("jobreport.targets", targetsText(job.targets));
    line("jobreport.via", viaText(job));
    line("jobreport.state", jobStateText(job.state));
    line("jobreport.totals", totalsText(r.totals));

    // Only the board is taken from the change set here. It decides the field names for modules
    // whose site is unknown or was never identified.
    const fleet::ChangeSetParse set = fleet::parseChangeSet(job.changeSet);
    const int setBoard = set.set.board == fleet::ChangeBoard::Plexa ? BoardPlexa : BoardArvel;
    for (const fleet::ModuleProgress& m : modules) {
        JobReportModule out;
        out.moduleId = m.moduleId;
        const auto site = sites.find(m.moduleId);
        // Points into the caller's map, which stays unchanged during the loop. A module without a
        // site still gets its entry, with an empty site name.
        const JobReportSite* s = site == sites.end() ? nullptr : &site->second;
        out.siteName = s ? s->name : std::string();
        out.state = m.state;
        out.stateText = moduleStateText(m.state);
        // A finished module shows no reason, even if its progress still holds a detail.
        out.reasonText = m.state == fleet::ModuleState::Done ? std::string() : reasonText(m);
        out.attempts = m.attempts;
        out.startedAt = m.startedAt;
        out.finishedAt = m.finishedAt;
        out.fields = changedFields(m.changes, boardOf(s, setBoard));
        r.modules.push_back(std::move(out));
    }
    return r;
}

std::string jobReportHtml(const JobReport& r, const TimeText& timeText)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(r.title) +
                       "</title>\n<style>\n"
                       "body{font-family:sans-serif;font-size:9pt;}\n"
                       "h1{font-size:16pt;} h2{font-size:12pt;margin-top:14pt;border-bottom:1px solid #888;}\n"
                       "h3{font-size:10pt;margin-top:8pt;margin-bottom:2pt;}\n"
                       "table{border-collapse:collapse;margin-bottom:6pt;}\n"
                       "th,td{border:1px solid #999;padding:2px 4px;vertical-align:top;text-align:left;}\n"
                       "th{background:#e8eef4;font-weight:normal;}\n"
                       "td.failed{color:#b00000;}\n"
                       "</style></head><body>\n";
    // Captions are escaped here, the report's own values where they are inserted; doing both to
    // one text would show the entities themselves.
    auto t = [](const char* key) { return escapeHtml(tr(key)); };
    html += "<h1>" + escapeHtml(r.title) + "</h1>\n<table width=\"100%\">\n";
    for (const auto& [caption, value] : r.heading)
        html += "<tr><th width=\"25%\">" + escapeHtml(caption) + "</th><td>" + escapeHtml(value) + "</td></tr>\n";
    html += "</table>\n";

    // Every module at a glance, then the fields each one's write changed.
    html += "<h2>" + t("jobreport.modules") + "</h2>\n<table width=\"100%\">\n<tr><th>" + t("jobreport.module") +
            "</th><th>" + t("jobreport.site") + "</th><th>" + t("jobreport.state") + "</th><th>" +
            t("jobreport.reason") + "</th><th>" + t("jobreport.attempts") + "</th><th>" + t("jobreport.finished") +
            "</th></tr>\n";
    for (const JobReportModule& m : r.modules) {
        const bool failed = m.state == fleet::ModuleState::Failed;
        html += "<tr><td>" + escapeHtml(m.moduleId) + "</td><td>" + escapeHtml(m.siteName) + "</td><td" +
                (failed ? " class=\"failed\"" : "") + ">" + escapeHtml(m.stateText) + "</td><td>" +
                escapeHtml(m.reasonText) + "</td><td>" + std::to_string(m.attempts) + "</td><td>" +
                escapeHtml(timeOr(timeText, m.finishedAt)) + "</td></tr>\n";
    }
    html += "</table>\n";
    // Only an apply job writes fields, so other actions end after the table of modules.
    if (r.action == fleet::Action::Apply) {
        html += "<h2>" + t("jobreport.changes") + "</h2>\n";
        for (const JobReportModule& m : r.modules) {
            // A module that did not finish is still listed if it has changes recorded; one that
            // finished without any gets the "no change" line below.
            if (m.state != fleet::ModuleState::Done && m.fields.empty())
                continue;
            html += "<h3>" + escapeHtml(m.moduleId) + (m.siteName.empty() ? "" : " \u2014 " + escapeHtml(m.siteName)) +
                    "</h3>\n";
            if (m.fields.empty()) {
                html += "<p>" + t("jobreport.nochange") + "</p>\n";
                continue;
            }
            html += "<table width=\"100%\">\n<tr><th width=\"50%\">" + t("jobreport.field") + "</th><th>" +
                    t("jobreport.before") + "</th><th>" + t("jobreport.after") + "</th></tr>\n";
            for (const JobReportField& f : m.fields)
                html += "<tr><td>" + escapeHtml(f.caption) + "</td><td>" + escapeHtml(f.before) + "</td><td>" +
                        escapeHtml(f.after) + "</td></tr>\n";
            html += "</table>\n";
        }
    }
    html += "</body></html>\n";
    return html;
}

std::string jobReportCsv(const JobReport& r, const TimeText& timeText)
{
    // Column names are fixed, not translated, and match the values in row() by position alone: a
    // new column has to be added in both places.
    const std::vector<std::string> header = {"job",   "action", "module_id", "site",  "state",    "reason",
                                             "field", "path",   "before",    "after", "attempts", "finished_at"};
    // The UTF-8 byte-order mark, by which spreadsheet programs recognise the encoding.
    std::string out = "\xEF\xBB\xBF";
    events::appendCsvRow(out, header);
    for (const JobReportModule& m : r.modules) {
        // Writes one line of twelve columns; without a field its four field columns stay empty.
        auto row = [&](const JobReportField* f) {
            // A missing time is left empty here rather than shown as a dash, so the column holds
            // times only.
            const std::string finished = m.finishedAt ? (timeText ? timeText(m.finishedAt) : utcTimeText(m.finishedAt)) : "";
            events::appendCsvRow(out, {std::to_string(r.id), fleet::actionWord(r.action), m.moduleId, m.siteName,
                                       fleet::moduleStateWord(m.state), m.reasonText, f ? f->caption : "",
                                       f ? f->path : "", f ? f->before : "", f ? f->after : "",
                                       std::to_string(m.attempts), finished});
        };
        // A module without changes still gets one row; one with three changes gets three, each
        // repeating the module's own columns.
        if (m.fields.empty())
            row(nullptr);
        for (const JobReportField& f : m.fields)
            row(&f);
    }
    return out;
}

} // namespace arvel
