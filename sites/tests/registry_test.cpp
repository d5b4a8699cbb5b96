#include "pgtestdb.h"

#include "sites/registry.h"
#include "tests/support/testplatform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

using namespace arvel::sites;

namespace {

// A 64-byte event record at the given time with code and parameter.
std::vector<uint8_t> event(int day, int second, int code, int p1 = 0, uint8_t listMark = 0)
{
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

std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> out;
    for (const auto& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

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
            url_ = test::freshPgDatabase(socket, "t_" + name, why);
            ASSERT_FALSE(url_.empty()) << why;
        }
        reg_ = openOk();
    }

    std::unique_ptr<SiteRegistry> openOk()
    {
        Fault f;
        std::string detail;
        auto r = SiteRegistry::open(url_, f, detail);
        EXPECT_TRUE(r) << detail;
        return r;
    }

    QTemporaryDir dir_;
    std::string url_;
    std::unique_ptr<SiteRegistry> reg_;
};

TEST_P(RegistryTest, ContactsReadsWritesAndDetailsKeepEachOther)
{
    ASSERT_TRUE(reg_->recordIdentification({"ARV0000000000001", 1, 23, 10, 40, Via::Usb, 1000}));
    ASSERT_TRUE(reg_->saveDetails("ARV0000000000001", {.name = "Hala", .customer = "Żuraw S.A.", .address = {},
                                                       .notes = "klucz u portiera", .phone = "+48600100200",
                                                       .linkKey = "Ab12Cd34Ef56Gh78"}));
    ASSERT_TRUE(reg_->recordRead("ARV0000000000001", 1100));
    ASSERT_TRUE(reg_->recordWrite("ARV0000000000001", 1200, "/b/ARV_1.tvk"));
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

TEST_P(RegistryTest, EventHistoryKeepsEachRecordOnceAcrossReads)
{
    const std::string id = "ARV0000000000001";
    // First read: three events; the first of the module's list carries the list mark.
    const auto first = join({event(1, 0, 5, 0, 0xFF), event(1, 10, 6), event(2, 0, 5, 1)});
    MergeResult m = reg_->mergeEvents(id, first.data(), 3);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 3);
    // The same read again: nothing new.
    m = reg_->mergeEvents(id, first.data(), 3);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 0);
    // The memory was cleared meanwhile: the new read holds one old record (now without
    // the list mark, another now with it) and two new ones, one without a set clock.
    auto noClock = event(0, 0, 9);
    noClock[1] = 0;
    const auto second = join({event(1, 10, 6, 0, 0xFF), event(3, 0, 7), noClock});
    m = reg_->mergeEvents(id, second.data(), 3);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.added, 2);

    const auto all = reg_->events(id);
    ASSERT_TRUE(all);
    ASSERT_EQ(count(*all, kEventBytes), 5);
    // Oldest first, the record without a clock before them, the list mark not kept.
    const int codes[] = {9, 5, 6, 5, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*all)[i * kEventBytes + 7], codes[i]) << i;
        EXPECT_EQ((*all)[i * kEventBytes], 0) << i;
    }
    const auto recent = reg_->events(id, 20260302000000);
    ASSERT_TRUE(recent);
    EXPECT_EQ(count(*recent, kEventBytes), 2);
    EXPECT_EQ(*reg_->eventCount(id), 5);
    // Another module's history is its own.
    ASSERT_TRUE(reg_->mergeEvents("OTHER", first.data(), 3).ok);
    EXPECT_EQ(*reg_->eventCount(id), 5);
    EXPECT_EQ(*reg_->eventCount("OTHER"), 3);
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

    ASSERT_TRUE(reg_->mergeEvents(id, join({event(1, 1, 1)}).data(), 1).ok);
    EXPECT_TRUE(reg_->remove(id));
    EXPECT_FALSE(reg_->site(id));
    EXPECT_EQ(count(*reg_->log(id), kLogBytes), 0);
    EXPECT_EQ(*reg_->eventCount(id), 0);
    EXPECT_FALSE(reg_->remove(id));
    EXPECT_EQ(reg_->fault(), Fault::None);
}

// Two managers and a script change the same site at once, each a program of its own:
// every change is kept.
TEST_P(RegistryTest, WritersAtOnceLoseNothing)
{
    const std::string id = "ARV0000000000001";
    ASSERT_TRUE(reg_->recordIdentification({id, 0, 10, 10, 10, Via::Usb, 1}));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int who = 0; who < 3; ++who) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--registry-writer", QString::fromStdString(url_), QString::number(who)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    const auto s = reg_->site(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "name 19");
    EXPECT_EQ(s->firmware, 29);
    EXPECT_EQ(s->lastVia, Via::Remote);
    // 20 shared day-1 records, 20 per writer on days 2..4, 20 shared day-5 records.
    EXPECT_EQ(*reg_->eventCount(id), 20 + 3 * 20 + 20);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

// ---- faults of a SQLite file ----

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(RegistrySqlite, NewFileIsTheUsersOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/sites.sqlite");
    Fault f;
    std::string detail;
    auto r = SiteRegistry::open("sqlite:" + path.toStdString(), f, detail);
    ASSERT_TRUE(r) << detail;
    ASSERT_TRUE(r->saveDetails("A", {.linkKey = "Ab12Cd34Ef56Gh78"}));
    // The user's alone (on Windows by the protection of the user's own folders).
    if (const auto mode = arvel::testing::fileMode(path.toStdString())) {
        EXPECT_EQ(*mode & 0777, 0600u);
    }
    if (const auto mode = arvel::testing::fileMode(dir.filePath("new").toStdString())) {
        EXPECT_EQ(*mode & 0077, 0u);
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
        out.write(QByteArray(8192, 'x'));
    }
    const QByteArray before = fileHash(damaged);
    EXPECT_FALSE(SiteRegistry::open("sqlite:" + damaged.toStdString(), f, detail));
    EXPECT_EQ(f, Fault::Damaged) << detail;
    EXPECT_FALSE(detail.empty());
    EXPECT_EQ(fileHash(damaged), before);

    // A registry of a newer program: refused, not migrated.
    const QString newer = dir.filePath("newer.sqlite");
    {
        auto r = SiteRegistry::open("sqlite:" + newer.toStdString(), f, detail);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->saveDetails("A", {.name = "kept"}));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode = DELETE"));
        ASSERT_TRUE(q.exec("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    const QByteArray newerBefore = fileHash(newer);
    EXPECT_FALSE(SiteRegistry::open("sqlite:" + newer.toStdString(), f, detail));
    EXPECT_EQ(f, Fault::TooNew);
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
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin-cut");
        test::pgAdmin(admin, socket, "t_cut");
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
// 0 edits the name, 1 records contacts, 2 only reads events; each merges events, some shared.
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
        const auto records = join({event(1, i, 1), event(2 + who, i, 2), event(5, i, 3)});
        ok = ok && r->mergeEvents(id, records.data(), 3).ok;
        if (!ok) {
            std::fprintf(stderr, "writer %d: %s\n", who, r->detail().c_str());
            return 1;
        }
    }
    return 0;
}
