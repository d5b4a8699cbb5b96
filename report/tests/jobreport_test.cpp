// The report of a job: each module's fields before and after as the pages name them, or why
// it failed; secrets never shown; outside text unable to break the HTML or the CSV's rows.
#include "report/jobreport.h"

#include "translation/translations.h"
#include "formats/csv.h"
#include "fleet/changeset.h"

#include <gtest/gtest.h>

#include <string>

using namespace arvel;

namespace {

// The mark is a change set's first line, so the newline is added here and the fields can follow
// directly.
const std::string kMark = std::string(fleet::kChangeSetMark) + "\n";

// The job both tests start from. The angle brackets in its targets try the HTML escaping, and the
// literal station key is a secret that must turn up in neither output. The way to reach the
// modules is left at its default, which the report words as "bridge".
fleet::JobSpec applyJob()
{
    fleet::JobSpec j;
    j.id = 12;
    j.action = fleet::Action::Apply;
    j.changeSet = kMark + "board = arvel\nSmtpStruct.siteName = {site.name}\nGprsCfgStruct.stationKey = \"ABCDEFGH12345678\"\n";
    j.targets = "group:Szkoły <podstawowe>";
    j.parallel = 8;
    j.createdBy = "jan@biuro";
    j.createdAt = 1798761600;   // 2027-01-01 00:00 UTC
    j.state = fleet::JobState::Finished;
    // 3723 seconds are 1 h 2 min 3 s, so the report shows 01:02: its times stop at the minute.
    j.finishedAt = 1798761600 + 3723;
    return j;
}

fleet::ModuleProgress module(const char* id, fleet::ModuleState state, const char* reason = "", const char* detail = "")
{
    fleet::ModuleProgress m;
    m.moduleId = id;
    m.state = state;
    m.reason = reason;
    m.detail = detail;
    m.attempts = 1;
    return m;
}

struct JobReportTest : ::testing::Test {
    // The language is shared state that makeJobReport reads without being handed it. Setting it
    // before each test keeps the switch to Polish below from reaching another test.
    void SetUp() override { setLanguage(LangEnglish); }
};

TEST_F(JobReportTest, EachModuleSaysBeforeAndAfterOrWhyItFailed)
{
    fleet::ModuleProgress done = module("ARV2024000000117", fleet::ModuleState::Done);
    // One line per changed field: path, value before and value after, parted by tabs. The quotes
    // belong to the values. The station key arrives already masked on both sides.
    done.changes = "SmtpStruct.siteName\t\"Stary\"\t\"Szkoła & <przedszkole>\"\n"
                   "GprsCfgStruct.stationKey\t\"\u2022\u2022\u2022\u2022\"\t\"\u2022\u2022\u2022\u2022\"\n";
    done.finishedAt = 1798761660;
    const fleet::ModuleProgress failed =
        module("ARV2024000000231", fleet::ModuleState::Failed, fleet::reason::kWrongPassword);
    const fleet::ModuleProgress refused =
        module("ARV2023000000904", fleet::ModuleState::Failed, fleet::reason::kRefusedValue, "SmtpStruct.siteName: too long");
    // Done with no changes recorded: it counts as done, yet has no field to list.
    const fleet::ModuleProgress untouched = module("ARV2022000000077", fleet::ModuleState::Done);
    // Only two of the four modules have a site, so the report also has to manage without one.
    const std::map<std::string, JobReportSite> sites = {{"ARV2024000000117", {"Szkoła <b>nr 1</b>", 0}},
                                                        {"ARV2024000000231", {"Hala", 0}}};
    const JobReport r = makeJobReport(applyJob(), {done, failed, refused, untouched}, sites);

    EXPECT_EQ(r.title, "Report of job 12");
    EXPECT_EQ(r.totals.done, 2);
    EXPECT_EQ(r.totals.failed, 2);
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(r.modules.size(), 4u);
    // The field is named as its page names it; the secret only says it changed.
    ASSERT_EQ(r.modules[0].fields.size(), 2u);
    EXPECT_EQ(r.modules[0].fields[0].path, "SmtpStruct.siteName");
    EXPECT_NE(r.modules[0].fields[0].caption, "SmtpStruct.siteName");
    EXPECT_EQ(r.modules[0].fields[0].after, "\"Szkoła & <przedszkole>\"");
    EXPECT_TRUE(r.modules[0].fields[1].secret);
    // Both sides are the same mask, so the secret flag is what tells the reader that the value
    // changed.
    EXPECT_EQ(r.modules[0].fields[1].before, r.modules[0].fields[1].after);
    EXPECT_TRUE(r.modules[0].reasonText.empty());
    EXPECT_EQ(r.modules[1].reasonText, "wrong password");
    // The reason's words come first, then a colon and the module's detail, which may hold colons
    // itself.
    EXPECT_EQ(r.modules[2].reasonText, "refused value: SmtpStruct.siteName: too long");

    const std::string html = jobReportHtml(r);
    for (const char* expected : {"Report of job 12", "jan@biuro", "2027-01-01 00:00", "2027-01-01 01:02",
                                 "group Szkoły &lt;podstawowe&gt;", "bridge, 8 at once", "Szkoła &lt;b&gt;nr 1&lt;/b&gt;",
                                 "&quot;Szkoła &amp; &lt;przedszkole&gt;&quot;", "wrong password", "No field needed a change."})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    EXPECT_EQ(html.find("<b>nr 1"), std::string::npos);
    // The key stands in clear in the job's change set, so this also proves that the change set is
    // not copied into the report.
    EXPECT_EQ(html.find("ABCDEFGH12345678"), std::string::npos);
    // A failed module that changed nothing has no section of changed fields.
    EXPECT_EQ(html.find("<h3>ARV2024000000231"), std::string::npos);

    // One CSV row per changed field, one per module that changed none; the site's name and the
    // values quoted so that their commas and quotes stay in their cells.
    const std::string csv = jobReportCsv(r);
    // The CSV opens with the three bytes of the UTF-8 byte order mark. They are cut off before
    // parsing, or they would stick to the first header cell.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    const CsvTable table = readCsv(csv.substr(3));
    ASSERT_EQ(table.error, CsvError::None) << table.errorLine;
    std::vector<std::vector<std::string>> rows;
    for (const CsvRow& row : table.rows)
        rows.push_back(row.fields);
    // One header row, two for the first module's fields, and one each for the wrong password, the
    // refused value and the untouched module: 1 + 2 + 3 = 6.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "job");
    EXPECT_EQ(rows[1][2], "ARV2024000000117");
    EXPECT_EQ(rows[1][3], "Szkoła <b>nr 1</b>");
    EXPECT_EQ(rows[1][7], "SmtpStruct.siteName");
    EXPECT_EQ(rows[1][9], "\"Szkoła & <przedszkole>\"");
    EXPECT_EQ(rows[1][11], "2027-01-01 00:01");
    // Rows 1 and 2 belong to the first module, so the first failed one is row 3.
    EXPECT_EQ(rows[3][4], "failed");
    EXPECT_EQ(rows[3][5], "wrong password");
    EXPECT_EQ(rows[3][6], "");
    EXPECT_EQ(csv.find("ABCDEFGH12345678"), std::string::npos);
}

TEST_F(JobReportTest, HeadingFollowsTheActionAndTheLanguage)
{
    fleet::JobSpec audit = applyJob();
    audit.action = fleet::Action::Audit;
    audit.changeSet.clear();
    audit.minVersion = 34;
    // The job still says 8 in parallel, but over USB the heading must read "one after another".
    audit.via = fleet::JobVia::Usb;
    audit.targets = "search:Kraków";
    audit.state = fleet::JobState::Stopped;
    // Zero means not finished, shown as a dash instead of a date in 1970.
    audit.finishedAt = 0;
    fleet::ModuleProgress old = module("PLX2023000000562", fleet::ModuleState::Failed, fleet::reason::kBelowVersion, "3.2");
    const JobReport r = makeJobReport(audit, {old, module("PLX2024000000018", fleet::ModuleState::Pending)}, {});
    // Looks a heading line up by its caption. A missing caption gives "(none)", so the check fails
    // with a readable text.
    auto value = [&r](const char* caption) {
        for (const auto& [c, v] : r.heading)
            if (c == caption)
                return v;
        return std::string("(none)");
    };
    // The version is kept as a whole number, its last digit being the minor part: 34 reads 3.4.
    EXPECT_EQ(value("Lowest version"), "3.4");
    EXPECT_EQ(value("Sites"), "search \"Kraków\"");
    EXPECT_EQ(value("How"), "USB, one after another");
    EXPECT_EQ(value("Finished"), "\u2014");
    EXPECT_EQ(value("State"), "stopped");
    EXPECT_EQ(r.modules[0].reasonText, "firmware below the version asked for: 3.2");
    // Only a change set's job lists changed fields.
    EXPECT_EQ(jobReportHtml(r).find("Changed fields"), std::string::npos);

    // The texts are fixed when the report is made, so a new one is needed after the switch.
    setLanguage(LangPolish);
    const JobReport pl = makeJobReport(audit, {old}, {});
    EXPECT_EQ(pl.title, "Raport zadania nr 12");
    EXPECT_EQ(pl.modules[0].stateText, "nieudane");
}

} // namespace
