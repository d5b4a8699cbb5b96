// arvelctl job list, status and report as a user runs them, over jobs the sites registry keeps
// (a SQLite file and the test PostgreSQL server, sites/tests/pgserver.sh).
#include "fleet/changeset.h"
#include "sites/registry.h"

#include "sites/tests/pgtestdb.h"
#include "tests/support/runprogram.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace arvel;
using arvel::testing::arvelctl;
using Result = arvel::testing::ProgramResult;

namespace {

// Output that is not JSON gives a null document, whose array and object are empty. The tests
// therefore assert the exit status or the size before they index into the result.
QJsonDocument json(const Result& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)); }

// Opened as binary so that the PDF's bytes come through unchanged. A file that cannot be opened
// gives an empty string, which then fails the content checks.
std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Returns a null pointer if the registry does not open, after recording the reason; callers assert
// the pointer before they use it.
std::unique_ptr<sites::SiteRegistry> openUrl(const std::string& url)
{
    sites::Fault f;
    std::string detail;
    auto r = sites::SiteRegistry::open(url, f, detail);
    EXPECT_TRUE(r) << detail;
    return r;
}

// A change set's job over three sites: one done (its name changed), one that refused the
// password, one not reached yet.
int64_t seedJob(sites::SiteRegistry& r)
{
    // The comma in the name is there for the CSV report, which must put quotes around such a
    // field. The third site gets no details, so its name column in the status output is expected
    // to be empty.
    EXPECT_TRUE(r.saveDetails("ARV0000000000001", {.name = "Szkoła, nr 1"}));
    EXPECT_TRUE(r.saveDetails("ARV0000000000002", {.name = "Hala"}));
    fleet::JobSpec spec;
    spec.action = fleet::Action::Apply;
    // The change set is built from its mark line, the board and one setting. {site.name} stands
    // for the name of each site, which is why the first module's recorded change ends in that
    // site's own name.
    spec.changeSet = std::string(fleet::kChangeSetMark) + "\nboard = arvel\nSmtpStruct.siteName = {site.name}\n";
    spec.targets = "group:Szkoły";
    spec.createdBy = "jan@biuro";
    spec.createdAt = 1798761600;
    // The first two modules get their progress below; the third keeps the state the job was
    // created with and is later expected as pending with 0 attempts.
    const auto id = r.createJob(spec, {"ARV0000000000001", "ARV0000000000002", "ARV0000000000003"});
    EXPECT_TRUE(id);
    fleet::ModuleProgress done;
    done.moduleId = "ARV0000000000001";
    done.state = fleet::ModuleState::Done;
    done.written = true;
    done.attempts = 1;
    // One line for each change: path, old value and new value, separated by tabs. The JSON status
    // gives the third part as "after", with its quotes kept.
    done.changes = "SmtpStruct.siteName\t\"Stary\"\t\"Szkoła, nr 1\"\n";
    done.finishedAt = 1798761660;
    EXPECT_TRUE(r.markModule(*id, done));
    fleet::ModuleProgress failed;
    failed.moduleId = "ARV0000000000002";
    failed.state = fleet::ModuleState::Failed;
    failed.attempts = 2;
    // The reason is stored as an identifier. The JSON shows it as "fleet.reason.password" and adds
    // the readable "wrong password" beside it; the text output shows only the words.
    failed.reason = fleet::reason::kWrongPassword;
    EXPECT_TRUE(r.markModule(*id, failed));
    return id.value_or(0);
}

// Runs the same test against either storage. SetUp turns the parameter into a registry URL, and
// the test body does not know which backend it has.
class ArvelctlJob : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/arvelctl-job-XXXXXX";
        dir = mkdtemp(tmpl);
        // SQLite needs only a path in the test's directory, so the PostgreSQL steps are passed
        // over.
        if (std::string(GetParam()) == "sqlite") {
            url = "sqlite:" + (dir / "sites.sqlite").string();
            return;
        }
        std::string why;
        // An empty result means that no server is available, with the reason in why. The test is
        // then skipped, not failed, and TearDown still removes the directory.
        const std::string socket = sites::test::pgSocketDir(why, ARVEL_PG_STATE);
        if (socket.empty())
            GTEST_SKIP() << why;
        // A fresh database matters because the test expects the job it seeds to be the only one
        // listed.
        url = sites::test::freshPgDatabase(socket, "arvelctl_job", why);
        if (url.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The URL is put in single quotes because the command is passed as one line, where characters
    // a shell treats specially could otherwise break it up.
    std::string db() const { return " --db '" + url + "'"; }

    fs::path dir;
    std::string url;
};

TEST_P(ArvelctlJob, ListStatusAndReportOfAJobTheRegistryKeeps)
{
    // The id outlives the inner block, but the registry does not: the test's own connection is
    // closed before the program opens the same database.
    int64_t id = 0;
    {
        auto r = openUrl(url);
        ASSERT_TRUE(r);
        id = seedJob(*r);
    }
    const std::string job = std::to_string(id);

    const Result list = arvelctl("job list --json" + db());
    ASSERT_EQ(list.status, 0) << list.out;
    ASSERT_EQ(json(list).array().size(), 1) << list.out;
    const QJsonObject listed = json(list).array()[0].toObject();
    EXPECT_EQ(listed["action"].toString(), "apply");
    EXPECT_EQ(listed["targets"].toString(), "group:Szkoły");
    EXPECT_EQ(listed["created_by"].toString(), "jan@biuro");
    EXPECT_EQ(listed["done"].toInt(), 1);
    EXPECT_EQ(listed["failed"].toInt(), 1);
    const Result table = arvelctl("job list" + db());
    EXPECT_NE(table.out.find("group Szkoły"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("done 1, failed 1, running 0, pending 1 of 3"), std::string::npos) << table.out;

    // Not every module done: the status says so in its exit status, as a run of the job would.
    const Result status = arvelctl("job status " + job + db());
    EXPECT_EQ(status.status, 1) << status.out;
    for (const char* expected : {"Report of job", "jan@biuro", "ARV0000000000002\tHala\tfailed\t2\twrong password",
                                 "ARV0000000000003\t\tpending\t0"})
        EXPECT_NE(status.out.find(expected), std::string::npos) << expected << "\n" << status.out;
    const Result statusJson = arvelctl("job status " + job + " --json" + db());
    // The modules come back in the order in which they were given to createJob, so index 0 is the
    // finished one and index 1 the one that refused the password.
    const QJsonArray modules = json(statusJson).object()["modules"].toArray();
    ASSERT_EQ(modules.size(), 3) << statusJson.out;
    EXPECT_EQ(modules[0].toObject()["changes"].toArray()[0].toObject()["after"].toString(), "\"Szkoła, nr 1\"");
    EXPECT_EQ(modules[1].toObject()["reason"].toString(), "fleet.reason.password");
    EXPECT_EQ(modules[1].toObject()["reason_text"].toString(), "wrong password");

    // The report as CSV (the owner's alone: it names sites) and as PDF.
    const fs::path csv = dir / "raport.csv";
    const Result wroteCsv = arvelctl("job report " + job + " -o " + csv.string() + db());
    ASSERT_EQ(wroteCsv.status, 0) << wroteCsv.out;
    const std::string text = readText(csv);
    EXPECT_NE(text.find("\"Szkoła, nr 1\""), std::string::npos) << text;
    EXPECT_NE(text.find("SmtpStruct.siteName"), std::string::npos) << text;
    EXPECT_NE(text.find("wrong password"), std::string::npos) << text;
    struct stat st{};
    ASSERT_EQ(::stat(csv.c_str(), &st), 0);
    // 077 covers the permission bits of group and others. Mode 0600 gives 0 here, while 0644 would
    // leave 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
    const fs::path pdf = dir / "raport.pdf";
    const Result wrotePdf = arvelctl("job report " + job + " -o " + pdf.string() + db());
    ASSERT_EQ(wrotePdf.status, 0) << wrotePdf.out;
    // rfind with start position 0 can only match at the very beginning, so this tests that the
    // file starts with the PDF signature.
    EXPECT_EQ(readText(pdf).rfind("%PDF", 0), 0u);
}

// Runs the test once for each name; the strings must match what SetUp compares the parameter with.
INSTANTIATE_TEST_SUITE_P(Backends, ArvelctlJob, ::testing::Values("sqlite", "postgresql"));

// Wrong lines are usage errors before any registry is opened; a job that is not there is said.
TEST(ArvelctlJobLine, RefusedLinesAndAnAbsentJob)
{
    char tmpl[] = "/tmp/arvelctl-job-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // Appended to every line of the table, so even the bare "job" is run with a registry option
    // and must still be refused for its missing command.
    const std::string db = " --db sqlite:" + (dir / "sites.sqlite").string();
    struct Case {
        const char* line;
        int status;
        const char* says;
    };
    // Two kinds of failure: status 2 for a line that cannot be understood, and status 1 for a
    // well-formed line naming a job the registry does not hold. Job number 0 belongs to the first
    // kind, refused just like "abc", while 99 is looked up.
    const Case cases[] = {
        {"job", 2, "arvelctl job COMMAND"},
        {"job frobnicate", 2, "unknown job command 'frobnicate'"},
        {"job status", 2, "status JOB"},
        {"job status 0", 2, "status JOB"},
        {"job status abc", 2, "status JOB"},
        {"job status 1 --colour", 2, "unknown option '--colour'"},
        {"job list 3", 2, "list [--json]"},
        {"job report 1", 2, "report JOB -o"},
        {"job report 1 -o out.txt", 2, "written as .pdf or .csv, not \"out.txt\""},
        {"job status 99", 1, "no job 99"},
        {"job report 99 -o x.csv", 1, "no job 99"},
    };
    for (const Case& c : cases) {
        const Result r = arvelctl(c.line + db);
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.line << "\n" << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
    const Result help = arvelctl("job --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("report JOB -o FILE.pdf|FILE.csv"), std::string::npos) << help.out;
    fs::remove_all(dir);
}

// Every module done: 0; not one done: 5.
TEST(ArvelctlJobLine, StatusTellsTheOutcome)
{
    char tmpl[] = "/tmp/arvelctl-job-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string url = "sqlite:" + (dir / "sites.sqlite").string();
    auto r = openUrl(url);
    ASSERT_TRUE(r);
    fleet::JobSpec spec;
    spec.action = fleet::Action::SetClock;
    // Two jobs of the same action: in one the only module will be done, in the other none of the
    // two.
    const auto all = r->createJob(spec, {"ARV0000000000001"});
    const auto none = r->createJob(spec, {"ARV0000000000001", "ARV0000000000002"});
    ASSERT_TRUE(all && none);
    fleet::ModuleProgress m;
    m.moduleId = "ARV0000000000001";
    m.state = fleet::ModuleState::Done;
    ASSERT_TRUE(r->markModule(*all, m));
    // The progress record is reused with its module id unchanged. The second module of this job is
    // never marked and stays pending, so the job ends with 0 of 2 done.
    m.state = fleet::ModuleState::Failed;
    m.reason = fleet::reason::kNotAtBridge;
    ASSERT_TRUE(r->markModule(*none, m));
    // Closes the registry before the program is started on the same SQLite file.
    r.reset();
    EXPECT_EQ(arvelctl("job status " + std::to_string(*all) + " --db " + url).status, 0);
    const Result failed = arvelctl("job status " + std::to_string(*none) + " --db " + url);
    // 5 is kept apart from 1, the status expected when at least one module is done but not all of
    // them are.
    EXPECT_EQ(failed.status, 5) << failed.out;
    EXPECT_NE(failed.out.find("not at the bridge"), std::string::npos) << failed.out;
    fs::remove_all(dir);
}

} // namespace

// The test needs its own main because Qt loads its SQL drivers as plugins and wants an application
// object for that. QCoreApplication holds a reference to argc, so it must live until the tests
// have finished.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // Qt SQL's drivers
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
