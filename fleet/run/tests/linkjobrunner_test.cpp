// The runner of jobs against the emulators: modules dialling the bridge emulator, each worked on
// by a link of its own, several at once; and modules plugged in one after another on one port.
// The registry is a real one (SQLite in a temporary folder, the PostgreSQL test server).
#include "fleet/run/linkjobrunner.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "formats/base64.h"
#include "formats/settingsfile.h"
#include "model/configuration.h"
#include "model/image.h"
#include "model/recordtext.h"
#include "sites/tests/pgtestdb.h"
#include "storage/backups.h"
#include "translation/translations.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

using namespace arvel;
using namespace arvel::fleet;
using namespace arvel::sim;
namespace fs = std::filesystem;

namespace {

// What the job tells, and a wait for it.
class Recorder : public JobObserver {
public:
    void moduleChanged(int64_t, const ModuleProgress& m, Phase phase, int) override
    {
        std::function<void(const ModuleProgress&, Phase)> hook;
        {
            std::lock_guard g(m_);
            phases[m.moduleId].push_back(phase);
            hook = onChange;
        }
        if (hook)
            hook(m, phase);
    }
    void waitingForModule(int64_t) override
    {
        std::function<void(int)> hook;
        int n;
        {
            std::lock_guard g(m_);
            n = ++waits;
            hook = onWaiting;
        }
        cv_.notify_all();
        if (hook)
            hook(n);
    }
    void moduleFinished(int64_t, const ModuleProgress& m) override
    {
        std::function<void(const ModuleProgress&)> hook;
        {
            std::lock_guard g(m_);
            finished.push_back(m);
            hook = onFinished;
        }
        cv_.notify_all();
        if (hook)
            hook(m);
    }
    void jobChanged(int64_t, JobState state) override
    {
        std::lock_guard g(m_);
        states.push_back(state);
        cv_.notify_all();
    }
    std::vector<ModuleProgress> finishedNow()
    {
        std::lock_guard g(m_);
        return finished;
    }

    std::function<void(const ModuleProgress&, Phase)> onChange;
    std::function<void(const ModuleProgress&)> onFinished;
    std::function<void(int)> onWaiting;
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, std::vector<Phase>> phases;
    std::vector<ModuleProgress> finished;
    std::vector<JobState> states;
    int waits = 0;
};

// The runner's own waits for a command and an identification keep their real length on the
// fast clock: a busy machine is slow in real time, not in the link's.
void patient(RunnerSettings& s)
{
    s.commandMs = RunnerSettings{}.commandMs * 10;
    s.identifyMs = RunnerSettings{}.identifyMs * 10;
}

std::string moduleIdOf(int i)
{
    char id[17];
    std::snprintf(id, sizeof id, "ARVJOB%010u", static_cast<unsigned>(i));
    return id;
}
std::string linkKeyOf(int i)
{
    char key[17];
    std::snprintf(key, sizeof key, "k3y%013u", static_cast<unsigned>(i));
    return key;
}

int writeFrames(const ModuleSimulator& m)
{
    const ModuleSimStats s = m.stats();
    return s.wholeWrites + s.diffWrites + s.diffRejected;
}

// A change set of two fields: one value for every module, one the site's own name.
const char* kChangeSet = "# ArvelLTE change set 1\n"
                         "board = arvel\n"
                         "TimesStruct.ringTime = 41\n"
                         "SmtpStruct.siteName = {site.name}\n";

enum class Db { Sqlite, Postgres };

class JobOverTheBridge : public ::testing::TestWithParam<Db> {
protected:
    // The link's and the emulators' pauses run ten times faster: the sockets' waits shrink
    // with them, and twenty modules at once on a busy machine (or under a sanitizer) still
    // answer in time.
    SystemClock fast{10.0};
    fs::path dir = arvel::testing::makeTempDir("arvel-jobs");
    std::string url;
    std::string pgServer, pgDatabase;   // on the PostgreSQL test server
    std::unique_ptr<BridgeSimulator> bridge;
    std::vector<std::unique_ptr<ModuleSimulator>> modules;
    std::unique_ptr<sites::SiteRegistry> registry;
    Recorder rec;

    void SetUp() override
    {
        setLanguage(LangEnglish);
        if (GetParam() == Db::Postgres) {
            std::string why;
            const std::string server = sites::test::pgSocketDir(why, ARVEL_PG_STATE);
            if (server.empty())
                GTEST_SKIP() << why;
            // A database of each test's own: the tests run side by side.
            std::string name = "fleetrun_";
            for (const char c : std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                if (std::isalpha(static_cast<unsigned char>(c)))
                    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            pgServer = server;
            pgDatabase = name.substr(0, 60);
            url = sites::test::freshPgDatabase(server, pgDatabase, why);
            ASSERT_FALSE(url.empty()) << why;
        } else {
            url = "sqlite:" + (dir / "sites.sqlite").string();
        }
        sites::Fault f;
        std::string detail;
        registry = sites::SiteRegistry::open(url, f, detail);
        ASSERT_TRUE(registry) << detail;
        BridgeSimOptions b;
        b.modulePort = 0;
        b.servicePort = 0;
        bridge = std::make_unique<BridgeSimulator>(b);
        ASSERT_TRUE(bridge->start()) << bridge->error();
    }

    void TearDown() override
    {
        for (auto& m : modules)
            m->stop();
        if (bridge)
            bridge->stop();
        registry.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A statement of the test server's administrator, on a connection of the calling thread.
    void admin(const std::string& sql)
    {
        static std::atomic<int> n{0};
        const QString name = QString("pg-admin-job-%1").arg(++n);
        {
            QSqlDatabase db = sites::test::pgConnection(pgServer, "postgres", name);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QString::fromStdString(sql))) << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A module dialling the bridge, and its site in the registry.
    ModuleSimulator& addModule(int i, const std::string& password = "583920")
    {
        ModuleSimOptions o;
        o.clock = &fast;
        o.moduleId = moduleIdOf(i);
        o.password = password;
        o.eventCount = 40;
        o.logCount = 0;
        modules.push_back(std::make_unique<ModuleSimulator>(o));
        EXPECT_TRUE(bridge->registerId(o.moduleId));
        // The module dials with the link key its configuration holds; the site knows it.
        BridgeDialOptions d;
        d.port = bridge->modulePort();
        d.redialMs = 200;
        EXPECT_TRUE(modules.back()->startBridge(d));
        addSite(i, modules.back()->linkKeyText());
        return *modules.back();
    }
    void addSite(int i, const std::string& key)
    {
        sites::SiteDetails d;
        d.name = "Obiekt " + std::to_string(i);
        if (!key.empty())
            d.linkKey = key;
        ASSERT_TRUE(registry->saveDetails(moduleIdOf(i), d)) << registry->detail();
    }
    void waitDialledIn()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (auto& m : modules)
            while (!bridge->moduleWaiting(m->moduleId()) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    int64_t createJob(Action action, const std::vector<std::string>& ids, int parallel = 4, const char* changeSet = kChangeSet)
    {
        JobSpec spec;
        spec.action = action;
        spec.changeSet = action == Action::Apply ? changeSet : "";
        spec.targets = "ids";
        spec.parallel = parallel;
        spec.via = JobVia::Bridge;
        spec.createdBy = "test@host";
        spec.createdAt = 1700000000;
        const auto id = registry->createJob(spec, ids);
        EXPECT_TRUE(id) << registry->detail();
        return id.value_or(0);
    }

    RunnerSettings settings()
    {
        RunnerSettings s;
        s.registryUrl = url;
        s.bridgeHost = "127.0.0.1:" + std::to_string(bridge->modulePort());
        s.linkKeyIv = kDefaultScrambleIv;
        s.dialAttempts = 3;
        patient(s);
        s.backup = [this](const DatabaseImage& image, uint8_t board, const std::string& id) {
            std::tm tm{};
            tm.tm_year = 127;
            tm.tm_mday = 1;
            return BackupStore((dir / "backups").string()).save(image, board, id, tm, "before the job");
        };
        return s;
    }

    void run(LinkJobRunner& runner, int64_t job, RunOptions options = {})
    {
        options.parallel = 0;
        std::string why;
        ASSERT_TRUE(runner.start(job, options, &why)) << why;
        runner.wait();
        EXPECT_EQ(runner.problem(), "") << runner.problemDetail();
    }

    // After a resume: every module done was written once; one that is not was marked, then
    // stopped before its frame went, and is never sent it again, which is said.
    void expectEachWrittenOnceAtMost(int64_t job)
    {
        const auto rows = kept(job);
        for (size_t i = 0; i < modules.size(); ++i) {
            const ModuleProgress& p = rows.at(moduleIdOf(static_cast<int>(i) + 1));
            const int frames = writeFrames(*modules[i]);
            EXPECT_LE(frames, 1) << p.moduleId << " written twice";
            if (p.state == ModuleState::Done) {
                EXPECT_EQ(frames, 1) << p.moduleId;
            } else {
                const ModuleSimStats st = modules[i]->stats();
                EXPECT_EQ(p.reason, reason::kWrittenVerifyDiffers)
                    << p.moduleId << " in " << phaseWord(rec.phases[p.moduleId].back()) << "; the module served "
                    << st.commands << " commands, " << st.reads << " reads, " << st.identifies << " identifications";
                EXPECT_EQ(frames, 0) << p.moduleId;
            }
        }
    }

    std::map<std::string, ModuleProgress> kept(int64_t job)
    {
        std::map<std::string, ModuleProgress> out;
        const auto rows = registry->jobModules(job);
        EXPECT_TRUE(rows) << registry->detail();
        for (const ModuleProgress& m : rows.value_or(std::vector<ModuleProgress>{}))
            out[m.moduleId] = m;
        return out;
    }
};

// The image a module should hold after the set: what it held, the set applied through the
// records, the image built again.
std::vector<uint8_t> expectedAfter(const std::vector<uint8_t>& before, const std::string& siteName)
{
    Configuration c;
    c.NewConfiguration();
    std::memcpy(c.image.bytes(), before.data(), DB_IMAGE_SIZE);
    c.DatabaseToStructs();
    const ChangeSetParse set = parseChangeSet(kChangeSet);
    SiteValues site;
    site.name = siteName;
    EXPECT_TRUE(applyChangeSet(c, set.set, site).ok());
    c.StructsToDatabase();
    return {c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE};
}

} // namespace

TEST_P(JobOverTheBridge, ChangeSetReachesEveryModuleAndEachFailureSaysWhy)
{
    std::vector<std::string> ids;
    std::vector<std::vector<uint8_t>> before;
    for (int i = 1; i <= 20; ++i) {
        addModule(i, i == 7 ? "111111" : "583920");   // module 7 has another password
        ids.push_back(moduleIdOf(i));
        before.push_back(modules.back()->image());
    }
    addSite(21, "");                  // a site the bridge cannot be asked for: no link key
    addSite(22, linkKeyOf(22));       // a module that never dials in
    ids.push_back(moduleIdOf(21));
    ids.push_back(moduleIdOf(22));
    waitDialledIn();
    const int64_t job = createJob(Action::Apply, ids);

    LinkJobRunner runner(rec, settings(), fast);
    run(runner, job);

    const auto rows = kept(job);
    for (int i = 1; i <= 20; ++i) {
        const ModuleSimulator& m = *modules[static_cast<size_t>(i - 1)];
        const ModuleProgress& p = rows.at(moduleIdOf(i));
        if (i == 7) {
            EXPECT_EQ(p.state, ModuleState::Failed);
            EXPECT_EQ(p.reason, reason::kWrongPassword);
            EXPECT_FALSE(p.written);
            EXPECT_EQ(writeFrames(m), 0);
            EXPECT_EQ(m.image(), before[6]);
            continue;
        }
        EXPECT_EQ(p.state, ModuleState::Done)
            << p.moduleId << " " << p.reason << " " << p.detail << " in " << phaseWord(rec.phases.at(p.moduleId).back());
        EXPECT_TRUE(p.written);
        EXPECT_EQ(writeFrames(m), 1) << p.moduleId;
        EXPECT_EQ(m.stats().diffWrites, 1) << "the difference write fits two fields";
        // Only the two fields and the checksum changed.
        const std::vector<uint8_t> after = m.image();
        EXPECT_EQ(after, expectedAfter(before[static_cast<size_t>(i - 1)], "Obiekt " + std::to_string(i)));
        size_t differing = 0;
        for (size_t b = 0; b < DB_IMAGE_SIZE; ++b)
            differing += after[b] != before[static_cast<size_t>(i - 1)][b];
        EXPECT_LE(differing, 2u + 2u + std::string("Obiekt 20").size()) << p.moduleId;
        EXPECT_NE(p.changes.find("TimesStruct.ringTime"), std::string::npos) << p.changes;
        // Kept before the write, and the site knows when it was written.
        const auto site = registry->site(p.moduleId);
        ASSERT_TRUE(site);
        EXPECT_GT(site->lastWrite, 0);
        EXPECT_FALSE(site->lastBackup.empty());
    }
    EXPECT_EQ(rows.at(moduleIdOf(21)).reason, reason::kNoLinkKey);
    EXPECT_EQ(rows.at(moduleIdOf(22)).reason, reason::kNotAtBridge);
    EXPECT_EQ(BackupStore((dir / "backups").string()).list().size(), 19u);

    const auto spec = registry->job(job);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->state, JobState::Finished);
    EXPECT_EQ(outcomeOf(runner.modules()), JobOutcome::SomeFailed);
    // Each module told its end once; each module's progress was told phase by phase in order.
    EXPECT_EQ(rec.finishedNow().size(), 22u);
    const std::vector<Phase>& seen = rec.phases.at(moduleIdOf(3));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), Phase::Verify);
}

TEST_P(JobOverTheBridge, StoppedHalfWayAndResumedWritesEveryModuleOnceAndNoneTwice)
{
    std::vector<std::string> ids;
    for (int i = 1; i <= 20; ++i) {
        addModule(i);
        ids.push_back(moduleIdOf(i));
    }
    waitDialledIn();
    const int64_t job = createJob(Action::Apply, ids);

    {
        LinkJobRunner runner(rec, settings(), fast);
        // Stopped while the sixth module finishes: the others are at every phase of their work.
        std::atomic<int> finished{0};
        rec.onFinished = [&runner, &finished](const ModuleProgress&) {
            if (++finished == 6)
                runner.stop();
        };
        run(runner, job);
        rec.onFinished = nullptr;
    }
    ASSERT_EQ(registry->job(job)->state, JobState::Stopped);
    auto rows = kept(job);
    int done = 0, interruptedAfterMark = 0;
    for (const auto& [id, p] : rows) {
        EXPECT_NE(p.state, ModuleState::Running) << id;
        EXPECT_NE(p.state, ModuleState::Failed) << id << " " << p.reason;
        done += p.state == ModuleState::Done;
        interruptedAfterMark += p.state == ModuleState::Pending && p.written;
    }
    EXPECT_GE(done, 6);
    EXPECT_LT(done, 20);

    // Resumed later, as a user does: the modules whose sessions the stop ended have dialled in again.
    waitDialledIn();
    LinkJobRunner again(rec, settings(), fast);
    run(again, job);
    ASSERT_EQ(registry->job(job)->state, JobState::Finished);
    expectEachWrittenOnceAtMost(job);
    (void)interruptedAfterMark;
    // A finished job does not start again.
    std::string why;
    EXPECT_FALSE(again.start(job, {}, &why));
    EXPECT_EQ(why.substr(0, why.find('\n')), "fleet.run.finished");
}

// A set that gives the modules a new communication password: a module written before the job
// stopped holds it, and a resume reads it back with that password instead of calling it wrong.
TEST_P(JobOverTheBridge, AResumedModuleIsReadBackWithThePasswordTheSetGaveIt)
{
    const char* set = "# ArvelLTE change set 1\n"
                      "board = arvel\n"
                      "TimesStruct.ringTime = 41\n"
                      "CommStruct.commPassword = \"246810\"\n";
    ModuleSimulator& m = addModule(1, "246810");
    auto held = std::make_unique<Configuration>();
    held->NewConfiguration();
    const std::vector<uint8_t> before = m.image();
    std::memcpy(held->image.bytes(), before.data(), DB_IMAGE_SIZE);
    held->DatabaseToStructs();
    ASSERT_TRUE(applyChangeSet(*held, parseChangeSet(set).set, {}).ok());
    held->StructsToDatabase();
    m.setImage({held->image.bytes(), held->image.bytes() + DB_IMAGE_SIZE});
    waitDialledIn();
    const int64_t job = createJob(Action::Apply, {moduleIdOf(1)}, 4, set);
    ASSERT_TRUE(registry->markWritten(job, moduleIdOf(1)));
    ASSERT_TRUE(registry->setJobState(job, JobState::Stopped));

    LinkJobRunner runner(rec, settings(), fast);
    run(runner, job);
    const ModuleProgress p = kept(job).at(moduleIdOf(1));
    EXPECT_EQ(p.state, ModuleState::Done) << p.reason << " " << p.detail;
    EXPECT_EQ(writeFrames(m), 0);
}

// The database goes away half-way (the server ends every connection to it and takes no new
// one): the job stops with the registry's reason, writing no module it could not mark first;
// once it is back, what the registry kept is enough for a resume to finish every module, none
// written twice.
TEST_P(JobOverTheBridge, ARegistryThatGoesAwayStopsTheJobAndAResumeFinishesIt)
{
    if (GetParam() != Db::Postgres)
        GTEST_SKIP() << "a server that ends its connections";
    std::vector<std::string> ids;
    for (int i = 1; i <= 8; ++i) {
        addModule(i);
        ids.push_back(moduleIdOf(i));
    }
    waitDialledIn();
    const int64_t job = createJob(Action::Apply, ids, 2);
    {
        LinkJobRunner runner(rec, settings(), fast);
        std::atomic<int> finished{0};
        rec.onFinished = [&](const ModuleProgress&) {
            if (++finished != 3)
                return;
            admin("ALTER DATABASE \"" + pgDatabase + "\" ALLOW_CONNECTIONS false");
            admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + pgDatabase + "'");
        };
        std::string why;
        ASSERT_TRUE(runner.start(job, {}, &why)) << why;
        runner.wait();
        rec.onFinished = nullptr;
        EXPECT_NE(runner.problem(), "");
        EXPECT_NE(outcomeOf(runner.modules()), JobOutcome::AllDone);
    }
    // Back, and the test's own connection made again.
    admin("ALTER DATABASE \"" + pgDatabase + "\" ALLOW_CONNECTIONS true");
    registry.reset();
    sites::Fault f;
    std::string detail;
    registry = sites::SiteRegistry::open(url, f, detail);
    ASSERT_TRUE(registry) << detail;

    LinkJobRunner again(rec, settings(), fast);
    run(again, job);
    expectEachWrittenOnceAtMost(job);
    EXPECT_EQ(registry->job(job)->state, JobState::Finished);
}

TEST_P(JobOverTheBridge, ReadEventsClockAuditAndCompareEachDoTheirPart)
{
    std::vector<std::string> ids;
    for (int i = 1; i <= 3; ++i) {
        addModule(i);
        ids.push_back(moduleIdOf(i));
    }
    waitDialledIn();

    // The event memory goes into each site's history.
    int64_t job = createJob(Action::ReadEvents, ids);
    {
        LinkJobRunner runner(rec, settings(), fast);
        run(runner, job);
    }
    for (const std::string& id : ids) {
        EXPECT_EQ(kept(job).at(id).state, ModuleState::Done);
        EXPECT_EQ(registry->eventCount(id).value_or(0), 40) << id;
    }

    // The clock of every module is set once.
    job = createJob(Action::SetClock, ids);
    {
        LinkJobRunner runner(rec, settings(), fast);
        run(runner, job);
    }
    for (const auto& m : modules)
        EXPECT_EQ(m->stats().clockSets, 1);
    EXPECT_EQ(outcomeOf(registry->jobModules(job).value()), JobOutcome::AllDone);

    // Firmware below 3.2 (the emulators run 3.1): every module is named with its version.
    JobSpec audit;
    audit.action = Action::Audit;
    audit.minVersion = 32;
    audit.targets = "ids";
    job = registry->createJob(audit, ids).value();
    {
        LinkJobRunner runner(rec, settings(), fast);
        run(runner, job);
    }
    for (const auto& [id, p] : kept(job)) {
        EXPECT_EQ(p.reason, reason::kBelowVersion);
        EXPECT_EQ(p.detail, "3.1");
    }

    // Compared with a reference file: a module that differs names the field; once it holds
    // the reference, it is done.
    Configuration reference;
    reference.NewConfiguration();
    std::memcpy(reference.image.bytes(), modules[0]->image().data(), DB_IMAGE_SIZE);
    reference.DatabaseToStructs();
    reference.times.ringTime = static_cast<uint16_t>(reference.times.ringTime + 1);
    reference.StructsToDatabase();
    JobSpec compare;
    compare.action = Action::Compare;
    compare.targets = "ids";
    compare.reference = toBase64(encodeSettingsFile(reference));
    for (bool holdsIt : {false, true}) {
        if (holdsIt)
            modules[0]->setImage({reference.image.bytes(), reference.image.bytes() + DB_IMAGE_SIZE});
        job = registry->createJob(compare, {ids[0]}).value();
        {
            LinkJobRunner runner(rec, settings(), fast);
            run(runner, job);
        }
        const ModuleProgress p = kept(job).at(ids[0]);
        EXPECT_EQ(p.state, holdsIt ? ModuleState::Done : ModuleState::Failed) << p.reason << " " << p.detail;
        EXPECT_EQ(p.detail, holdsIt ? "" : "TimesStruct.ringTime");
    }
    for (const auto& m : modules)
        EXPECT_EQ(writeFrames(*m), 0);
}

INSTANTIATE_TEST_SUITE_P(Registry, JobOverTheBridge, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return info.param == Db::Sqlite ? "SQLite" : "PostgreSQL"; });

// On USB one after another: modules plugged in turn into the same port, each worked on once it
// identified itself, the job waiting for the next meanwhile; a module of no site of the job is
// named and left alone.
TEST(JobOnUsb, ModulesPluggedInTurnAreEachDoneOnce)
{
    if (!arvel::testing::havePseudoTerminals())
        GTEST_SKIP() << arvel::testing::kNoPseudoTerminals;
    setLanguage(LangEnglish);
    SystemClock fast{10.0};
    const fs::path dir = arvel::testing::makeTempDir("arvel-usbjob");
    const std::string url = "sqlite:" + (dir / "sites.sqlite").string();
    sites::Fault f;
    std::string detail;
    auto registry = sites::SiteRegistry::open(url, f, detail);
    ASSERT_TRUE(registry) << detail;
    const std::vector<int> plugged = {1, 9, 2, 3};   // 9 is no site of the job
    std::vector<std::string> ids;
    for (int i : {1, 2, 3}) {
        sites::SiteDetails d;
        d.name = "Mieszkanie " + std::to_string(i);
        ASSERT_TRUE(registry->saveDetails(moduleIdOf(i), d));
        ids.push_back(moduleIdOf(i));
    }
    JobSpec spec;
    spec.action = Action::Apply;
    spec.changeSet = kChangeSet;
    spec.via = JobVia::Usb;
    spec.targets = "ids";
    const int64_t job = registry->createJob(spec, ids).value();

    Recorder rec;
    RunnerSettings s;
    s.registryUrl = url;
    patient(s);
    LinkJobRunner runner(rec, s, fast);
    RunOptions options;
    options.usbPort = (dir / "ttyModule").string();
    std::string why;
    ASSERT_TRUE(runner.start(job, options, &why)) << why;

    std::vector<std::unique_ptr<ModuleSimulator>> sims;
    auto waitFor = [&](const std::function<bool()>& pred) {
        std::unique_lock l(rec.m_);
        return rec.cv_.wait_for(l, std::chrono::seconds(30), pred);
    };
    for (size_t n = 0; n < plugged.size(); ++n) {
        ASSERT_TRUE(waitFor([&] { return rec.waits == static_cast<int>(n) + 1; })) << "not waiting for module " << n;
        ModuleSimOptions o;
        o.clock = &fast;
        o.moduleId = moduleIdOf(plugged[n]);
        o.linkPath = options.usbPort;
        o.eventCount = 0;
        o.logCount = 0;
        sims.push_back(std::make_unique<ModuleSimulator>(o));
        ASSERT_FALSE(sims.back()->start().empty()) << sims.back()->error();
        ASSERT_TRUE(waitFor([&] { return rec.finished.size() == n + 1; })) << "module " << n << " not finished";
        sims.back()->stop();   // unplugged
    }
    runner.wait();

    const std::vector<ModuleProgress> told = rec.finishedNow();
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[1].moduleId, moduleIdOf(9));
    EXPECT_EQ(told[1].reason, reason::kOtherModule);
    EXPECT_EQ(writeFrames(*sims[1]), 0);
    for (size_t n : {0u, 2u, 3u}) {
        EXPECT_EQ(told[n].state, ModuleState::Done) << told[n].moduleId << " " << told[n].reason;
        EXPECT_EQ(writeFrames(*sims[n]), 1);
    }
    EXPECT_EQ(registry->job(job)->state, JobState::Finished);
    EXPECT_EQ(outcomeOf(registry->jobModules(job).value()), JobOutcome::AllDone);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
