#include "pgtestdb.h"

#include "sites/registry.h"
#include "translation/translations.h"
#include "tests/support/runprogram.h"
#include "tests/support/testplatform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

using namespace arvel::sites;

namespace {

// A 64-byte event record at the given time with code and parameter.
std::vector<uint8_t> event(int day, int second, int code, int p1 = 0, uint8_t listMark = 0)
{
    // Month, hour and minute are fixed, so day, second, code and parameter alone tell two records
    // apart. For example event(2, 0, 5, 1) stands for 2026-03-02 10:20:00 with code 5 in byte 7
    // and parameter 1 in byte 9. Bytes not set here stay zero.
    std::vector<uint8_t> r(kEventBytes, 0);
    r[0] = listMark;
    r[1] = 26;   // 2026
    r[2] = 3;
    r[3] = static_cast<uint8_t>(day);
    r[4] = 10;
    r[5] = 20;
    r[6] = static_cast<uint8_t>(second);
    r[7] = static_cast<uint8_t>(code);
    r[9] = static_cast<uint8_t>(p1);
    return r;
}

// Lays the records end to end, as mergeEvents takes them: a pointer to the first byte and a record
// count, so the count passed must match the number of records joined here.
std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> out;
    for (const auto& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Whole records in a byte block; the integer division would drop a partial record at the end.
int count(const std::vector<uint8_t>& bytes, size_t size) { return static_cast<int>(bytes.size() / size); }

enum class Backend { Sqlite, Postgres };

class RegistryTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam() == Backend::Sqlite) {
            url_ = "sqlite:" + dir_.filePath("sub/sites.sqlite").toStdString();
        } else {
            std::string why;
            const std::string socket = test::pgSocketDir(why, ARVEL_PG_STATE);
            if (socket.empty())
                GTEST_SKIP() << "PostgreSQL cases skipped: " << why;
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (char& c : name)
                c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
            pgName_ = "t_" + name;
            url_ = test::freshPgDatabase(socket, pgName_, why);
            ASSERT_FALSE(url_.empty()) << why;
        }
        reg_ = openOk();
    }

    std::unique_ptr<SiteRegistry> openOk()
    {
        // ASSERT macros return without a value and cannot stand in a function that returns one. A
        // failed open is therefore recorded with EXPECT, and the null pointer goes to the caller.
        Fault f;
        std::string detail;
        auto r = SiteRegistry::open(url_, f, detail);
        EXPECT_TRUE(r) << detail;
        return r;
    }

    QTemporaryDir dir_;
    std::string url_;
    std::string pgName_;   // the PostgreSQL database of the test
    std::unique_ptr<SiteRegistry> reg_;
};

TEST_P(RegistryTest, ContactsReadsWritesAndDetailsKeepEachOther)
{
    ASSERT_TRUE(reg_->recordIdentification({"ARV0000000000001", 1, 23, 10, 40, Via::Usb, 1000}));
    ASSERT_TRUE(reg_->saveDetails("ARV0000000000001", {.name = "Hala", .customer = "Żuraw S.A.", .address = {},
                                                       .notes = "klucz u portiera", .phone = "+48600100200",
                                                       .linkKey = "Ab12Cd34Ef56Gh78"}));
    ASSERT_TRUE(reg_->recordRead("ARV0000000000001", 1100));
    ASSERT_TRUE(reg_->recordWrite("ARV0000000000001", 1150, "/b/ARV_1.tvk"));
    // A write without a backup: the backup before stays the site's newest.
    ASSERT_TRUE(reg_->recordWrite("ARV0000000000001", 1200, ""));
    // A later contact over the bridge with new firmware: versions follow, the details stay.
    ASSERT_TRUE(reg_->recordIdentification({"ARV0000000000001", 1, 24, 10, 40, Via::Remote, 1300}));
    ASSERT_TRUE(reg_->saveDetails("ARV0000000000001", {.address = "ul. Krótka 1"}));

    auto other = openOk();   // what a second program sees
    const auto s = other->site("ARV0000000000001");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Hala");
    EXPECT_EQ(s->customer, "Żuraw S.A.");
    EXPECT_EQ(s->address, "ul. Krótka 1");
    EXPECT_EQ(s->notes, "klucz u portiera");
    EXPECT_EQ(s->phone, "+48600100200");
    EXPECT_EQ(s->linkKey, "Ab12Cd34Ef56Gh78");
    EXPECT_EQ(s->board, 1);
    EXPECT_EQ(s->firmware, 24);
    EXPECT_EQ(s->hardware, 10);
    EXPECT_EQ(s->structVersion, 40);
    EXPECT_EQ(s->lastContact, 1300);
    EXPECT_EQ(s->lastVia, Via::Remote);
    EXPECT_EQ(s->lastRead, 1100);
    EXPECT_EQ(s->lastWrite, 1200);
    EXPECT_EQ(s->lastBackup, "/b/ARV_1.tvk");

    ASSERT_TRUE(other->saveDetails("B", {.name = "Sklep"}));
    const auto all = reg_->list();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].moduleId, "ARV0000000000001");
    EXPECT_EQ((*all)[1].board, -1);   // known only from its details

    EXPECT_FALSE(reg_->site("nope"));
    EXPECT_EQ(reg_->fault(), Fault::None);
}

// The memory is a sequence: every record of a read is kept, equal ones each (three restarts
// before the clock was set, two equal notices in one second), and a record read again in a
// later read is kept once. Records without a set clock come first, then by time.
TEST_P(RegistryTest, EventHistoryKeepsEveryRecordOfTheMemoryOnce)
{
    const std::string id = "ARV0000000000001";
    auto noClock = event(0, 0, 26, 1);
    noClock[1] = 0;
    // A read of 6 records of which only 3 are different (version 1 kept those 3).
    const auto first = join({noClock, noClock, noClock, event(1, 10, 41), event(1, 10, 41), event(2, 0, 5, 1, 0xFF)});
    MergeResult m = reg_->mergeEvents(id, first.data(), 6);
    ASSERT_TRUE(m.ok) << reg_->detail();
    EXPECT_EQ(m.added, 6);
    // The same read again: nothing new.
    m = reg_->mergeEvents(id, first.data(), 6);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 0);
    // The memory grew by a restart equal to the three: the read ends with it, one more is kept.
    const auto grown = join({noClock, noClock, noClock, event(1, 10, 41), event(1, 10, 41), event(2, 0, 5, 1), noClock});
    m = reg_->mergeEvents(id, grown.data(), 7);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 1);
    // Its last two records, read again (now carrying the list-start mark): nothing new.
    const auto lastTwo = join({event(2, 0, 5, 1, 0xFF), noClock});
    EXPECT_EQ(reg_->mergeEvents(id, lastTwo.data(), 2).added, 0);
    // A cleared memory with a new event: kept beside the earlier ones.
    const auto cleared = join({event(3, 0, 7, 0, 0xFF)});
    EXPECT_EQ(reg_->mergeEvents(id, cleared.data(), 1).added, 1);

    const auto all = reg_->events(id);
    ASSERT_TRUE(all);
    ASSERT_EQ(count(*all, kEventBytes), 8);
    const int codes[] = {26, 26, 26, 26, 41, 41, 5, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ((*all)[i * kEventBytes + 7], codes[i]) << i;
        EXPECT_EQ((*all)[i * kEventBytes], 0) << i;   // the list mark is not kept
    }
    const auto recent = reg_->events(id, 20260302000000);
    ASSERT_TRUE(recent);
    EXPECT_EQ(count(*recent, kEventBytes), 2);
    EXPECT_EQ(*reg_->eventCount(id), 8);
    // Another module's history is its own.
    ASSERT_TRUE(reg_->mergeEvents("OTHER", first.data(), 6).ok);
    EXPECT_EQ(*reg_->eventCount(id), 8);
    EXPECT_EQ(*reg_->eventCount("OTHER"), 6);
}

// The whole memory read after only its last records were: the older records are added, the
// last ones not again; then the last records read again add nothing.
TEST_P(RegistryTest, WholeMemoryAfterItsLastRecords)
{
    const std::string id = "ARV0000000000001";
    std::vector<std::vector<uint8_t>> memory;
    for (int i = 0; i < 150; ++i)
        memory.push_back(event(1 + i / 60, i % 60, 1 + i % 80));
    const auto whole = join(memory);
    const auto last100 = std::vector<uint8_t>(whole.end() - 100 * kEventBytes, whole.end());
    EXPECT_EQ(reg_->mergeEvents(id, last100.data(), 100).added, 100);
    EXPECT_EQ(reg_->mergeEvents(id, whole.data(), 150).added, 50);
    EXPECT_EQ(reg_->mergeEvents(id, last100.data(), 100).added, 0);
    const auto all = reg_->events(id);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, whole);   // in the module's order
}

// An import in one change: rows giving different fields, a site named twice (the later
// row wins), more rows than one statement takes; a field not given stays as it was.
TEST_P(RegistryTest, ManySitesInOneChangeKeepWhatEachRowGives)
{
    ASSERT_TRUE(reg_->saveDetails("S0001", {.name = "old", .notes = "kept"}));
    std::vector<std::pair<std::string, SiteDetails>> rows;
    for (int i = 1; i <= 1200; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "S%04d", i);
        SiteDetails d;
        d.name = "site " + std::to_string(i);
        if (i % 3 == 0)
            d.phone = "+48" + std::to_string(600000000 + i);
        rows.emplace_back(id, d);
    }
    rows.emplace_back("S0002", SiteDetails{.customer = "later"});
    rows.emplace_back("S0002", SiteDetails{.customer = "latest"});
    ASSERT_TRUE(reg_->saveDetails(rows)) << reg_->detail();
    const auto all = reg_->list();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1200u);
    EXPECT_EQ((*all)[0].name, "site 1");
    EXPECT_EQ((*all)[0].notes, "kept");
    EXPECT_EQ((*all)[1].customer, "latest");
    EXPECT_EQ((*all)[1].name, "site 2");
    EXPECT_EQ((*all)[1199].name, "site 1200");
    EXPECT_EQ((*all)[1199].phone, "+48600001200");
    EXPECT_EQ((*all)[1198].phone, "");
}

TEST_P(RegistryTest, FullLogMergesOnceAndGoesWithTheSite)
{
    const std::string id = "PLX0000000000009";
    // A full log: 16,990 records, each minute a different record, in batches of the insert size and a tail.
    const int n = 16990;
    std::vector<uint8_t> log(static_cast<size_t>(n) * kLogBytes, 0);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = log.data() + static_cast<size_t>(i) * kLogBytes;
        r[1] = 25;
        r[2] = static_cast<uint8_t>(1 + i / (31 * 24 * 60) % 12);
        r[3] = static_cast<uint8_t>(1 + i / (24 * 60) % 28);
        r[4] = static_cast<uint8_t>(i / 60 % 24);
        r[5] = static_cast<uint8_t>(i % 60);
        r[28] = static_cast<uint8_t>(i);
        r[30] = static_cast<uint8_t>(i >> 8);
    }
    MergeResult m = reg_->mergeLog(id, log.data(), n);
    ASSERT_TRUE(m.ok) << reg_->detail();
    EXPECT_EQ(m.added, n);
    m = reg_->mergeLog(id, log.data() + 100 * kLogBytes, n - 100);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 0);
    const auto back = reg_->log(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(count(*back, kLogBytes), n);
    // Equal records of one read (a clock not set, the values steady) are each kept.
    const std::vector<uint8_t> steady(5 * kLogBytes, 0);
    EXPECT_EQ(reg_->mergeLog("PLX0000000000010", steady.data(), 5).added, 5);
    EXPECT_EQ(reg_->mergeLog("PLX0000000000010", steady.data(), 5).added, 0);

    ASSERT_TRUE(reg_->mergeEvents(id, join({event(1, 1, 1)}).data(), 1).ok);
    EXPECT_TRUE(reg_->remove(id));
    EXPECT_FALSE(reg_->site(id));
    EXPECT_EQ(count(*reg_->log(id), kLogBytes), 0);
    EXPECT_EQ(*reg_->eventCount(id), 0);
    EXPECT_FALSE(reg_->remove(id));
    EXPECT_EQ(reg_->fault(), Fault::None);
}

// Whatever way a value comes in, the registry keeps only what its own rules (and so its
// own CSV import) take: a module ID outside the one rule, a NUL (which PostgreSQL cannot
// keep in a text), a text too long are refused whole, with the reason, nothing stored.
TEST_P(RegistryTest, ValuesOutsideTheRulesAreRefusedWhole)
{
    using namespace std::string_literals;
    ASSERT_TRUE(reg_->saveDetails("KEPT", {.name = "kept"}));
    const struct {
        std::string id;
        SiteDetails details;
        ValueFault why;
    } cases[] = {
        {"", {.name = "x"}, ValueFault::ModuleId},
        {std::string(300, 'A'), {}, ValueFault::ModuleId},
        {"ARV\x1b\x07" "0000000001", {}, ValueFault::ModuleId},
        {" ARV0000000001", {}, ValueFault::ModuleId},
        {"Krak\xC3\xB3w", {}, ValueFault::ModuleId},
        {"ARV\x8A" "000000000001", {}, ValueFault::ModuleId},
        {"ARV0000000000002", {.name = "a\0b"s}, ValueFault::Nul},
        {"ARV0000000000002", {.notes = std::string(kMaxText + 1, 'n')}, ValueFault::TooLong},
        {"ARV0000000000002", {.customer = "\xC3("}, ValueFault::NotUtf8},
        {"ARV0000000000002", {.phone = "12ab"}, ValueFault::Phone},
        {"ARV0000000000002", {.linkKey = "short"}, ValueFault::LinkKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.substr(0, 20));
        EXPECT_EQ(checkSiteValues(c.id, c.details), c.why);
        EXPECT_FALSE(reg_->saveDetails({{"ARV0000000000003", {.name = "with it"}}, {c.id, c.details}}));
        EXPECT_EQ(reg_->fault(), Fault::BadValue);
        EXPECT_FALSE(reg_->detail().empty());
    }
    for (const std::string& id : {"ARV\x1b\x07" "0000000001"s, " ARV0000000001"s, "ARV\x8A" "000000000001"s}) {
        EXPECT_FALSE(reg_->recordIdentification({id, 0, 10, 10, 10, Via::Usb, 1}));
        EXPECT_FALSE(reg_->recordRead(id, 1));
        EXPECT_FALSE(reg_->mergeEvents(id, join({event(1, 1, 1)}).data(), 1).ok);
        EXPECT_EQ(reg_->fault(), Fault::BadValue);
    }
    const auto all = reg_->list();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);   // nothing of the refused changes, not even their good rows
    EXPECT_EQ((*all)[0].moduleId, "KEPT");
}

// Two managers and a script change the same site at once, each a program of its own:
// every change is kept.
TEST_P(RegistryTest, WritersAtOnceLoseNothing)
{
    const std::string id = "ARV0000000000001";
    ASSERT_TRUE(reg_->recordIdentification({id, 0, 10, 10, 10, Via::Usb, 1}));
    arvel::testing::ProgramOptions options;
    options.mergeErrors = true;
    options.timeoutMs = 120000;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::vector<arvel::testing::ProgramResult> writers(3);
    std::vector<std::thread> running;
    for (int who = 0; who < 3; ++who)
        running.emplace_back([&, who] {
            writers[static_cast<size_t>(who)] =
                arvel::testing::runProgram({self, "--registry-writer", url_, std::to_string(who)}, options);
        });
    for (std::thread& t : running)
        t.join();
    for (const arvel::testing::ProgramResult& p : writers) {
        ASSERT_TRUE(p.finished);
        EXPECT_EQ(p.status, 0) << p.out;
    }
    const auto s = reg_->site(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "name 19");
    EXPECT_EQ(s->firmware, 29);
    EXPECT_EQ(s->lastVia, Via::Remote);
    // Three records a merge, twenty merges a writer.
    EXPECT_EQ(*reg_->eventCount(id), 3 * 20 * 3);
}

// A registry of version 1 (each record's bytes kept once), as the earlier program left it:
// brought forward at open with every site and record kept, in their order; from then on
// equal records of one read are each kept.
TEST_P(RegistryTest, HistoryOfTheEarlierSchemaIsKeptAndBroughtForward)
{
    reg_.reset();
    std::string url = url_;
    QSqlDatabase db;
    const QString conn = "v1-maker";
    if (GetParam() == Backend::Sqlite) {
        url = "sqlite:" + dir_.filePath("v1.sqlite").toStdString();
        db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(dir_.filePath("v1.sqlite"));
    } else {
        std::string why;
        const std::string socket = test::pgSocketDir(why, ARVEL_PG_STATE);
        url = test::freshPgDatabase(socket, "t_v1", why);
        ASSERT_FALSE(url.empty()) << why;
        db = test::pgConnection(socket, "t_v1", conn);
    }
    const bool pg = GetParam() == Backend::Postgres;
    const auto earlier = join({event(1, 0, 5, 0, 0), event(1, 10, 6), event(2, 0, 7)});
    {
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        const QString id = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        const QString blob = pg ? "BYTEA" : "BLOB";
        for (const QString& sql : QStringList{
                 "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                 "INSERT INTO meta VALUES ('schema_version', '1')",
                 "CREATE TABLE sites (module_id TEXT PRIMARY KEY, name TEXT NOT NULL DEFAULT '', customer TEXT NOT NULL"
                 " DEFAULT '', address TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL"
                 " DEFAULT '', link_key TEXT NOT NULL DEFAULT '', board INTEGER NOT NULL DEFAULT -1, firmware INTEGER NOT"
                 " NULL DEFAULT 0, hardware INTEGER NOT NULL DEFAULT 0, struct_version INTEGER NOT NULL DEFAULT 0,"
                 " last_contact BIGINT NOT NULL DEFAULT 0, last_via INTEGER NOT NULL DEFAULT 0, last_read BIGINT NOT NULL"
                 " DEFAULT 0, last_write BIGINT NOT NULL DEFAULT 0, last_backup TEXT NOT NULL DEFAULT '')",
                 "CREATE TABLE events (id " + id + ", module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE"
                 " CASCADE, stamp BIGINT NOT NULL, record " + blob + " NOT NULL, UNIQUE (module_id, record))",
                 "CREATE INDEX events_by_time ON events (module_id, stamp, id)",
                 "CREATE TABLE logs (id " + id + ", module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE"
                 " CASCADE, stamp BIGINT NOT NULL, record " + blob + " NOT NULL, UNIQUE (module_id, record))",
                 "CREATE INDEX logs_by_time ON logs (module_id, stamp, id)",
                 "INSERT INTO sites (module_id, name, link_key) VALUES ('ARV0000000000001', 'Hala', 'Ab12Cd34Ef56Gh78')"}) {
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            q.prepare("INSERT INTO events (module_id, stamp, record) VALUES ('ARV0000000000001', ?, ?)");
            q.addBindValue(QVariant::fromValue<qlonglong>(eventStamp(earlier.data() + i * kEventBytes)));
            q.addBindValue(QByteArray(reinterpret_cast<const char*>(earlier.data() + i * kEventBytes), kEventBytes));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        q.prepare("INSERT INTO logs (module_id, stamp, record) VALUES ('ARV0000000000001', 0, ?)");
        q.addBindValue(QByteArray(kLogBytes, '\x01'));
        ASSERT_TRUE(q.exec());
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(conn);

    Fault f;
    std::string detail;
    auto r = SiteRegistry::open(url, f, detail);
    ASSERT_TRUE(r) << detail;
    EXPECT_EQ(r->site("ARV0000000000001")->name, "Hala");
    EXPECT_EQ(r->site("ARV0000000000001")->linkKey, "Ab12Cd34Ef56Gh78");
    EXPECT_EQ(*r->events("ARV0000000000001"), earlier);
    EXPECT_EQ(count(*r->log("ARV0000000000001"), kLogBytes), 1);
    // The same read again and one that grew by two equal records: those are each kept now,
    // with ids after the earlier ones.
    const auto grown = join({event(1, 0, 5), event(1, 10, 6), event(2, 0, 7), event(3, 0, 9), event(3, 0, 9)});
    EXPECT_EQ(r->mergeEvents("ARV0000000000001", earlier.data(), 3).added, 0);
    EXPECT_EQ(r->mergeEvents("ARV0000000000001", grown.data(), 5).added, 2);
    EXPECT_EQ(*r->events("ARV0000000000001"), grown);
    const std::vector<uint8_t> logs(2 * kLogBytes, 1);
    EXPECT_EQ(r->mergeLog("ARV0000000000001", logs.data(), 2).added, 1);
    r.reset();
    // Opened again: version 2, nothing brought forward twice.
    r = SiteRegistry::open(url, f, detail);
    ASSERT_TRUE(r) << detail;
    EXPECT_EQ(*r->eventCount("ARV0000000000001"), 5);
}

// Groups: a site in any number of them, a group made by its first member and gone with its
// last; an ID of no site refuses the whole addition; a site removed leaves its groups.
TEST_P(RegistryTest, GroupsHoldSitesAndRefuseWhatIsNoSite)
{
    for (const char* id : {"ARV0000000000001", "ARV0000000000002", "ARV0000000000003"})
        ASSERT_TRUE(reg_->saveDetails(id, {.name = std::string("S") + id}));
    ASSERT_TRUE(reg_->addToGroup("Szkoły", {"ARV0000000000001", "ARV0000000000002", "ARV0000000000001"}));
    ASSERT_TRUE(reg_->addToGroup("Szkoły", {"ARV0000000000002"}));   // already in it: once
    ASSERT_TRUE(reg_->addToGroup("Osiedle Zielone", {"ARV0000000000002", "ARV0000000000003"}));
    std::vector<std::string> unknown;
    EXPECT_FALSE(reg_->addToGroup("Szkoły", {"ARV0000000000003", "NOPE", "ARV000000000000X"}, &unknown));
    EXPECT_EQ(reg_->fault(), Fault::None);
    EXPECT_EQ(unknown, (std::vector<std::string>{"NOPE", "ARV000000000000X"}));

    auto other = openOk();
    using Groups = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(*other->groups(), (Groups{{"Osiedle Zielone", 2}, {"Szkoły", 2}}));
    EXPECT_EQ(*other->groupMembers("Szkoły"), (std::vector<std::string>{"ARV0000000000001", "ARV0000000000002"}));
    EXPECT_TRUE(other->groupMembers("Nie ma")->empty());

    ASSERT_TRUE(reg_->removeFromGroup("Szkoły", {"ARV0000000000001", "ARV0000000000003"}));
    ASSERT_TRUE(reg_->remove("ARV0000000000002"));
    EXPECT_EQ(*other->groups(), (Groups{{"Osiedle Zielone", 1}}));

    // Names by their rule, module IDs by the one rule: refused before the database sees them.
    for (const std::string& bad : {std::string(), std::string(" lead"), std::string("trail "), std::string("tab\there"),
                                  std::string("a\u202E") + "b\u202C", std::string(41, 'x'), std::string("\xff")}) {
        EXPECT_FALSE(reg_->addToGroup(bad, {"ARV0000000000001"})) << bad;
        EXPECT_EQ(reg_->fault(), Fault::BadValue) << bad;
    }
    EXPECT_TRUE(validGroupName(std::string(40, 'x')));
    EXPECT_TRUE(validGroupName("Łódź – szkoły"));
    EXPECT_FALSE(reg_->addToGroup("Szkoły", {"bad id "}));
    EXPECT_EQ(reg_->fault(), Fault::BadValue);
    EXPECT_EQ(*other->groups(), (Groups{{"Osiedle Zielone", 1}}));
}

// A job and its modules as every runner sees them: what the job asks kept whole, the modules pending,
// each module's result kept; the `written` mark is set by one caller only and never taken back.
TEST_P(RegistryTest, JobsKeepEachModulesResultAndTheWrittenMark)
{
    arvel::fleet::JobSpec spec;
    spec.action = arvel::fleet::Action::Apply;
    spec.changeSet = "# ArvelLTE change set 1\nboard = any\nTimesStruct.ringTime = 45\n";
    spec.targets = "group:Szkoły";
    spec.parallel = 8;
    spec.via = arvel::fleet::JobVia::Usb;
    spec.createdBy = "jan@laptop";
    spec.createdAt = 1800000000;
    const auto id = reg_->createJob(spec, {"ARV0000000000002", "ARV0000000000001", "ARV0000000000002"});
    ASSERT_TRUE(id) << reg_->detail();
    arvel::fleet::JobSpec audit;
    audit.action = arvel::fleet::Action::Audit;
    audit.minVersion = 24;
    const auto second = reg_->createJob(audit, {"ARV0000000000003"});
    ASSERT_TRUE(second);
    EXPECT_NE(*id, *second);

    auto other = openOk();
    const auto all = other->jobs();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].id, *second);   // the newest first
    EXPECT_EQ((*all)[0].minVersion, 24);
    const auto kept = other->job(*id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->changeSet, spec.changeSet);
    EXPECT_EQ(kept->targets, "group:Szkoły");
    EXPECT_EQ(kept->parallel, 8);
    EXPECT_EQ(kept->via, arvel::fleet::JobVia::Usb);
    EXPECT_EQ(kept->createdBy, "jan@laptop");
    EXPECT_EQ(kept->createdAt, 1800000000);
    EXPECT_EQ(kept->state, arvel::fleet::JobState::Running);
    EXPECT_FALSE(other->job(*id + 100));
    EXPECT_EQ(other->fault(), Fault::None);

    auto modules = other->jobModules(*id);
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->size(), 2u);
    EXPECT_EQ((*modules)[0].moduleId, "ARV0000000000001");
    EXPECT_EQ((*modules)[0].state, arvel::fleet::ModuleState::Pending);

    // Two runs of the job: only one gets to write the module.
    EXPECT_TRUE(reg_->markWritten(*id, "ARV0000000000001"));
    EXPECT_FALSE(other->markWritten(*id, "ARV0000000000001"));
    EXPECT_EQ(other->fault(), Fault::None);
    EXPECT_FALSE(other->markWritten(*id, "ARV0000000000009"));

    arvel::fleet::ModuleProgress m = (*modules)[0];   // as read before the mark: written = false
    m.state = arvel::fleet::ModuleState::Failed;
    m.attempts = 1;
    m.reason = arvel::fleet::reason::kVerifyDiffers;
    m.detail = "TimesStruct.ringTime";
    m.changes = "TimesStruct.ringTime\t30\t45\n";
    m.startedAt = 1800000010;
    m.finishedAt = 1800000020;
    ASSERT_TRUE(other->markModule(*id, m));
    m.moduleId = "ARV0000000000009";
    EXPECT_FALSE(other->markModule(*id, m));
    EXPECT_EQ(other->fault(), Fault::None);
    ASSERT_TRUE(reg_->setJobState(*id, arvel::fleet::JobState::Finished, 1800000030));

    modules = reg_->jobModules(*id);
    ASSERT_TRUE(modules);
    const arvel::fleet::ModuleProgress& got = (*modules)[0];
    EXPECT_EQ(got.state, arvel::fleet::ModuleState::Failed);
    EXPECT_TRUE(got.written) << "the mark is never taken back";
    EXPECT_EQ(got.attempts, 1);
    EXPECT_EQ(got.reason, arvel::fleet::reason::kVerifyDiffers);
    EXPECT_EQ(got.detail, "TimesStruct.ringTime");
    EXPECT_EQ(got.changes, "TimesStruct.ringTime\t30\t45\n");
    EXPECT_EQ(got.startedAt, 1800000010);
    EXPECT_EQ(got.finishedAt, 1800000020);
    EXPECT_EQ(reg_->job(*id)->state, arvel::fleet::JobState::Finished);
    EXPECT_EQ(reg_->job(*id)->finishedAt, 1800000030);
    // A job outlives the sites it went over.
    ASSERT_TRUE(reg_->saveDetails("ARV0000000000001", {.name = "x"}));
    ASSERT_TRUE(reg_->remove("ARV0000000000001"));
    EXPECT_EQ(reg_->jobModules(*id)->size(), 2u);

    // Module IDs by the one rule; texts a database text holds.
    EXPECT_FALSE(reg_->createJob(spec, {"ARV1", "bad\x01id"}));
    EXPECT_EQ(reg_->fault(), Fault::BadValue);
    arvel::fleet::JobSpec nul = spec;
    nul.targets = std::string("a\0b", 3);
    EXPECT_FALSE(reg_->createJob(nul, {"ARV1"}));
    EXPECT_EQ(reg_->fault(), Fault::BadValue);
    EXPECT_EQ(reg_->jobs()->size(), 2u);
}

// A registry of the schema before groups and jobs (version 2) is brought forward at open with
// every site, group-less, and its history kept; the tables are there for groups and jobs.
// On a shared server, another program's table where one of them would go refuses the
// registry and stays as it is.
TEST_P(RegistryTest, RegistryBeforeGroupsAndJobsIsBroughtForward)
{
    const std::string id = "ARV0000000000001";
    ASSERT_TRUE(reg_->saveDetails(id, {.name = "Hala", .linkKey = "Ab12Cd34Ef56Gh78"}));
    const auto records = join({event(1, 0, 5), event(1, 0, 5), event(2, 0, 7)});
    ASSERT_TRUE(reg_->mergeEvents(id, records.data(), 3).ok);
    reg_.reset();
    const bool pg = GetParam() == Backend::Postgres;
    // What version 2 left: this version's tables less the three new ones.
    auto downgrade = [&](const QStringList& extra) {
        QSqlDatabase db;
        std::string why;
        if (pg) {
            db = test::pgConnection(test::pgSocketDir(why, ARVEL_PG_STATE), pgName_, "v2-maker");
        } else {
            db = QSqlDatabase::addDatabase("QSQLITE", "v2-maker");
            db.setDatabaseName(dir_.filePath("sub/sites.sqlite"));
        }
        {
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& sql : QStringList{"DROP TABLE job_modules", "DROP TABLE jobs", "DROP TABLE groups",
                                                  "UPDATE meta SET value = '2' WHERE key = 'schema_version'"} + extra)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("v2-maker");
    };
    downgrade({});
    {
        auto r = openOk();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->site(id)->linkKey, "Ab12Cd34Ef56Gh78");
        EXPECT_EQ(*r->events(id), records);
        EXPECT_TRUE(r->groups()->empty());
        ASSERT_TRUE(r->addToGroup("Hale", {id}));
        const auto job = r->createJob({}, {id});
        ASSERT_TRUE(job) << r->detail();
        EXPECT_TRUE(r->markWritten(*job, id));
    }
    auto again = openOk();   // opened again: nothing brought forward twice
    ASSERT_TRUE(again);
    EXPECT_EQ(*again->groupMembers("Hale"), std::vector<std::string>{id});
    again.reset();
    if (!pg)
        return;
    downgrade({"CREATE TABLE jobs (invoice INTEGER)", "INSERT INTO jobs VALUES (7)"});
    Fault f;
    std::string detail;
    EXPECT_FALSE(SiteRegistry::open(url_, f, detail));
    EXPECT_EQ(f, Fault::Foreign) << detail;
    std::string why;
    QSqlDatabase db = test::pgConnection(test::pgSocketDir(why, ARVEL_PG_STATE), pgName_, "v2-check");
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT invoice FROM jobs"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
        ASSERT_TRUE(q.exec("SELECT value FROM meta WHERE key = 'schema_version'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "2");
        EXPECT_FALSE(q.exec("SELECT 1 FROM groups"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("v2-check");
}

// The suffix makes the test names readable and also becomes part of the PostgreSQL database name
// built in SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

// ---- faults of a SQLite file ----

QByteArray fileHash(const QString& path)
{
    // A file that cannot be read gives an empty array, which never equals the 32 bytes of a real
    // hash.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(RegistrySqlite, NewFileIsTheUsersOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/deeper/still/sites.sqlite");
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
    ASSERT_TRUE(r) << detail;
    ASSERT_TRUE(r->saveDetails("A", {.linkKey = "Ab12Cd34Ef56Gh78"}));
    // The user's alone (on Windows by the protection of the user's own folders), every
    // folder it made too, not only the last one.
    if (const auto mode = arvel::testing::fileMode(path.toStdString())) {
        EXPECT_EQ(*mode & 0777, 0600u);
        for (const char* folder : {"new", "new/deeper", "new/deeper/still"})
            EXPECT_EQ(arvel::testing::fileMode(dir.filePath(folder).toStdString()).value_or(0) & 0777, 0700u) << folder;
    }
    // A link to nothing is refused: SQLite would make its target readable by everyone.
    const QString dangling = dir.filePath("dangling.sqlite");
    std::error_code linkError;
    std::filesystem::create_symlink(dir.filePath("nowhere/target.sqlite").toStdString(), dangling.toStdString(), linkError);
    if (!linkError) {
        EXPECT_FALSE(SiteRegistry::open("sqlite:" + dangling.toStdString(), f, detail));
        EXPECT_EQ(f, Fault::CannotOpen);
        EXPECT_NE(detail.find("dangling.sqlite"), std::string::npos) << detail;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    }
}

// Another program's SQLite file is never opened as the registry: not even `list` adds a
// table or switches its journal. Empty files and the registry's own (this version's,
// marked in the header, and an earlier one, known by its meta table) are taken.
TEST(RegistrySqlite, OnlyAnEmptyFileOrTheRegistrysOwnIsTaken)
{
    QTemporaryDir dir;
    auto make = [&](const QString& name, const QStringList& sql) {
        const QString path = dir.filePath(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : sql)
                EXPECT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("maker");
        return path;
    };
    const QString foreignSites = make("other.db", {"CREATE TABLE sites (id INTEGER, colour TEXT)",
                                                   "INSERT INTO sites VALUES (1, 'red')"});
    const QString foreignWal = make("wal.db", {"PRAGMA journal_mode = WAL", "CREATE TABLE notes (t TEXT)"});
    const QString foreignId = make("marked.db", {"PRAGMA application_id = 1234", "CREATE TABLE meta (key TEXT, value TEXT)"});
    const QString empty = make("empty.db", {"PRAGMA user_version = 0", "VACUUM"});
    for (const QString& path : {foreignSites, foreignWal, foreignId}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = fileHash(path);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        Fault f;
        std::string detail;
        EXPECT_FALSE(SiteRegistry::open("sqlite:" + path.toStdString(), f, detail));
        EXPECT_EQ(f, Fault::Foreign) << detail;
        EXPECT_EQ(fileHash(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);   // no journal left beside it
    }
    Fault f;
    std::string detail;
    for (const QString& path : {empty, dir.filePath("zero.db")}) {
        QFile(path).open(QIODevice::WriteOnly | QIODevice::Append);
        auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
        ASSERT_TRUE(r) << detail;
        ASSERT_TRUE(r->saveDetails("A", {.name = "kept"}));
    }
    // What this version makes carries the registry's mark in the header: taken again.
    QFile made(empty);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.read(72).mid(68).toHex(), QByteArray("4152564c"));
    made.close();
    auto again = SiteRegistry::open("sqlite:" + empty.toStdString(), f, detail);
    ASSERT_TRUE(again) << detail;
    EXPECT_EQ(again->site("A")->name, "kept");
}

// A caller's deadline bounds every statement: another connection holding a table lock
// (or another program the file) makes the change fail in time, said as such, and nothing
// of it is stored; it used to wait for the lock as long as it was held.
TEST_P(RegistryTest, NoStatementWaitsPastTheCallersDeadline)
{
    const std::string id = "ARV0000000000001";
    ASSERT_TRUE(reg_->mergeEvents(id, join({event(1, 0, 1)}).data(), 1).ok);
    const bool pg = GetParam() == Backend::Postgres;
    QSqlDatabase holder;
    {
        std::string why;
        if (pg) {
            holder = test::pgConnection(test::pgSocketDir(why, ARVEL_PG_STATE), pgName_, "lock-holder");
        } else {
            holder = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
            holder.setDatabaseName(dir_.filePath("sub/sites.sqlite"));
        }
        ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
    }
    QSqlQuery lock(holder);
    ASSERT_TRUE(lock.exec(pg ? "BEGIN" : "BEGIN IMMEDIATE"));
    if (pg) {
        ASSERT_TRUE(lock.exec("LOCK TABLE events IN ACCESS EXCLUSIVE MODE"));
    }
    Fault f;
    std::string detail;
    OpenOptions options;
    options.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    auto r = SiteRegistry::open(url_, f, detail, options);
    ASSERT_TRUE(r) << detail;
    const auto began = std::chrono::steady_clock::now();
    const MergeResult m = r->mergeEvents(id, join({event(1, 0, 1), event(1, 1, 2)}).data(), 2);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(r->fault(), pg ? Fault::TimedOut : Fault::Busy) << r->detail();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    // Once the deadline has passed, nothing more is even tried.
    EXPECT_FALSE(r->recordRead(id, 5));
    EXPECT_EQ(r->fault(), Fault::TimedOut);
    ASSERT_TRUE(lock.exec("ROLLBACK"));
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("lock-holder");
    EXPECT_EQ(*reg_->eventCount(id), 1);
}

// A server database may hold other tables beside the registry's; where the registry's
// tables would go another program's stand, it is refused and they stay as they are.
TEST(RegistryPostgres, AnotherProgramsTablesAreLeftAlone)
{
    std::string why;
    const std::string socket = test::pgSocketDir(why, ARVEL_PG_STATE);
    if (socket.empty())
        GTEST_SKIP() << "PostgreSQL cases skipped: " << why;
    for (const char* name : {"t_foreign", "t_beside"}) {
        const std::string url = test::freshPgDatabase(socket, name, why);
        ASSERT_FALSE(url.empty()) << why;
        const bool foreign = std::string(name) == "t_foreign";
        {
            QSqlDatabase db = test::pgConnection(socket, name, "pg-maker");
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(foreign ? "CREATE TABLE sites (id INTEGER, colour TEXT)" : "CREATE TABLE invoices (n INTEGER)"));
            ASSERT_TRUE(q.exec(foreign ? "INSERT INTO sites VALUES (1, 'red')" : "INSERT INTO invoices VALUES (7)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("pg-maker");
        Fault f;
        std::string detail;
        auto r = SiteRegistry::open(url, f, detail);
        if (foreign) {
            EXPECT_FALSE(r);
            EXPECT_EQ(f, Fault::Foreign) << detail;
        } else {
            ASSERT_TRUE(r) << detail;
            ASSERT_TRUE(r->saveDetails("A", {.name = "kept"}));
        }
        QSqlDatabase db = test::pgConnection(socket, name, "pg-check");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(foreign ? "SELECT colour FROM sites" : "SELECT n FROM invoices"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), foreign ? "red" : "7");
        EXPECT_EQ(q.exec("SELECT 1 FROM meta"), !foreign);
        r.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("pg-check");
    }
}

TEST(RegistrySqlite, DamagedOrNewerFileIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    Fault f;
    std::string detail;
    // A damaged file: garbage where the database header should be.
    const QString damaged = dir.filePath("damaged.sqlite");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Two pages' worth of the letter x: long enough to hold a header, but without the
        // signature that starts every SQLite database.
        out.write(QByteArray(8192, 'x'));
    }
    // The hash before and after the refused open shows that not one byte was rewritten, so the
    // user's file is still there for a repair.
    const QByteArray before = fileHash(damaged);
    EXPECT_FALSE(SiteRegistry::open("sqlite:" + damaged.toStdString(), f, detail));
    EXPECT_EQ(f, Fault::Damaged) << detail;
    EXPECT_FALSE(detail.empty());
    EXPECT_EQ(fileHash(damaged), before);

    // A registry of a newer program: refused, not migrated.
    const QString newer = dir.filePath("newer.sqlite");
    {
        // The registry goes out of scope at the end of this block, so its connection is closed
        // before the version is changed by hand.
        auto r = SiteRegistry::open("sqlite:" + newer.toStdString(), f, detail);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->saveDetails("A", {.name = "kept"}));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // With a rollback journal the change goes into the main file itself, the only one fileHash
        // covers, and not into a separate -wal file.
        ASSERT_TRUE(q.exec("PRAGMA journal_mode = DELETE"));
        ASSERT_TRUE(q.exec("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is why
    // both live in the block above.
    QSqlDatabase::removeDatabase("newer");
    const QByteArray newerBefore = fileHash(newer);
    EXPECT_FALSE(SiteRegistry::open("sqlite:" + newer.toStdString(), f, detail));
    EXPECT_EQ(f, Fault::TooNew);
    // The message has to name the version found.
    EXPECT_NE(detail.find("99"), std::string::npos) << detail;
    EXPECT_EQ(fileHash(newer), newerBefore);
}

TEST(RegistrySqlite, LockedFileFailsTheChangeAndKeepsWhatWasStored)
{
    QTemporaryDir dir;
    const std::string url = "sqlite:" + dir.filePath("sites.sqlite").toStdString();
    Fault f;
    std::string detail;
    OpenOptions quick;
    // The save below is bound to meet a lock, so the wait for it is kept to 50 ms.
    quick.busyTimeoutMs = 50;
    auto r = SiteRegistry::open(url, f, detail, quick);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->saveDetails("A", {.name = "before"}));
    {
        // Another program holds the file for writing.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName(dir.filePath("sites.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Takes the write lock at once, without changing anything. Other connections can still
        // read but cannot write until the ROLLBACK.
        ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
        EXPECT_FALSE(r->saveDetails("A", {.name = "during"}));
        EXPECT_EQ(r->fault(), Fault::Busy) << r->detail();
        const auto read = r->site("A");   // reading goes on meanwhile
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, "before");
        ASSERT_TRUE(q.exec("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase("holder");
    // The same registry object works again once the lock is gone; a Busy fault does not spoil it.
    EXPECT_TRUE(r->saveDetails("A", {.name = "after"}));
    EXPECT_EQ(r->site("A")->name, "after");
}

TEST(RegistrySqlite, ReadOnlyFileIsReadButNotWritten)
{
    if (arvel::testing::runningAsAdministrator())
        GTEST_SKIP() << "root writes any file: a read-only file cannot be shown as root";
    QTemporaryDir dir;
    const QString path = dir.filePath("sites.sqlite");
    Fault f;
    std::string detail;
    {
        auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->saveDetails("A", {.name = "kept"}));
    }
    ::chmod(path.toLocal8Bit().constData(), 0400);
    ::chmod(dir.path().toLocal8Bit().constData(), 0500);
    auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
    if (r) {
        EXPECT_EQ(r->site("A")->name, "kept");
        EXPECT_FALSE(r->saveDetails("A", {.name = "lost"}));
        EXPECT_EQ(r->fault(), Fault::ReadOnly) << r->detail();
    } else {
        EXPECT_TRUE(f == Fault::ReadOnly || f == Fault::CannotOpen) << detail;
    }
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
}

// ---- a server that goes away ----

TEST(RegistryPostgres, ConnectionCutMidWorkIsTakenUpAgainAndNothingIsLost)
{
    std::string why;
    const std::string socket = test::pgSocketDir(why, ARVEL_PG_STATE);
    if (socket.empty())
        GTEST_SKIP() << "PostgreSQL cases skipped: " << why;
    const std::string url = test::freshPgDatabase(socket, "t_cut", why);
    ASSERT_FALSE(url.empty()) << why;
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open(url, f, detail);
    ASSERT_TRUE(r) << detail;
    const auto first = join({event(1, 0, 1), event(1, 1, 2)});
    ASSERT_TRUE(r->mergeEvents("A", first.data(), 2).ok);

    // The server ends every other connection (as a restart or a dropped network does).
    {
        QSqlDatabase admin = test::pgConnection(socket, "t_cut", "admin-cut");
        ASSERT_TRUE(admin.open());
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                           " WHERE datname = 't_cut' AND pid <> pg_backend_pid()"));
        admin.close();
    }
    QSqlDatabase::removeDatabase("admin-cut");

    const auto second = join({event(1, 1, 2), event(1, 2, 3)});
    const MergeResult m = r->mergeEvents("A", second.data(), 2);
    ASSERT_TRUE(m.ok) << r->detail();
    EXPECT_EQ(m.added, 1);
    EXPECT_EQ(*r->eventCount("A"), 3);

    // No server at all: a clear refusal, not a hang.
    auto none = SiteRegistry::open("postgresql://arvel@/t_cut?host=" + socket + "/missing", f, detail);
    EXPECT_FALSE(none);
    EXPECT_EQ(f, Fault::CannotOpen);
    EXPECT_FALSE(detail.empty());
}

} // namespace

// One writer of WritersAtOnceLoseNothing (the test program started again with --registry-writer):
// 0 edits the name, 1 records contacts, 2 only merges events; each merges events of its own.
int runRegistryWriter(const std::string& url, int who)
{
    const std::string id = "ARV0000000000001";
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open(url, f, detail);
    if (!r) {
        std::fprintf(stderr, "open: %s\n", detail.c_str());
        return 1;
    }
    for (int i = 0; i < 20; ++i) {
        bool ok = true;
        if (who == 0)
            ok = r->saveDetails(id, {.name = "name " + std::to_string(i)});
        else if (who == 1)
            ok = r->recordIdentification({id, 0, 10 + i, 10, 10, Via::Remote, 100 + i});
        // Each writer's reads are its own stretch of records: none may be lost or doubled.
        const auto records = join({event(1 + who, i, 1), event(4 + who, i, 2), event(7 + who, i, 3)});
        ok = ok && r->mergeEvents(id, records.data(), 3).ok;
        if (!ok) {
            std::fprintf(stderr, "writer %d: %s\n", who, r->detail().c_str());
            return 1;
        }
    }
    return 0;
}

// The window and arvelctl say a refusal by these keys: each its own words in every language.
TEST(RegistryFaults, EveryRefusalHasItsOwnWordsInEveryLanguage)
{
    EXPECT_STREQ(faultTextId(Fault::None), "");
    std::set<std::string> keys;
    for (int f = static_cast<int>(Fault::BadUrl); f <= static_cast<int>(Fault::TimedOut); ++f) {
        const std::string key = faultTextId(static_cast<Fault>(f));
        SCOPED_TRACE(key);
        EXPECT_TRUE(key.starts_with("sites.fault."));
        EXPECT_TRUE(keys.insert(key).second);
        for (int lang = 1; lang <= arvel::kLanguageCount; ++lang)
            EXPECT_FALSE(arvel::builtinTranslations().cell(key, lang).empty()) << "language " << lang;
    }
}
