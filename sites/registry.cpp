// The registry on Qt SQL: one schema for SQLite and PostgreSQL, every query with bound
// parameters, every change one transaction. Changes are written so that doing one
// again changes nothing (upserts, merges that skip known records), which lets a change
// be tried once more on a fresh connection when the server went away in between.
#include "registry.h"

#include "dburl.h"
#include "history.h"

#include "storage/fileio.h"
#include "translation/systemerror.h"
#include "formats/usercsv.h"
#include "translation/translations.h"
#include "model/recordtext.h"
#include "ui/userfolders.h"
#include "qt/qtstring.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

namespace arvel::sites {

namespace {


// Qt keeps connections by name for the whole process, and adding a name again replaces the earlier
// connection. A fresh number per registry keeps them apart, also when two threads open one at the
// same time.
std::atomic<int> connectionCounter{0};

// Records per INSERT: few round trips, well below the parameter limits of both databases.
constexpr int kRowsPerInsert = 500;

// The schema of each version, in order; a database is brought forward one step at a time.
// Placeholders: {ID} an automatic key column, {BLOB} a byte string; a statement that
// begins with {PG} is PostgreSQL's alone.
const char* const kSchemaSteps[][20] = {
    {   // version 1
        "CREATE TABLE IF NOT EXISTS sites ("
        " module_id TEXT PRIMARY KEY,"
        " name TEXT NOT NULL DEFAULT '', customer TEXT NOT NULL DEFAULT '',"
        " address TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '',"
        " phone TEXT NOT NULL DEFAULT '', link_key TEXT NOT NULL DEFAULT '',"
        " board INTEGER NOT NULL DEFAULT -1, firmware INTEGER NOT NULL DEFAULT 0,"
        " hardware INTEGER NOT NULL DEFAULT 0, struct_version INTEGER NOT NULL DEFAULT 0,"
        " last_contact BIGINT NOT NULL DEFAULT 0, last_via INTEGER NOT NULL DEFAULT 0,"
        " last_read BIGINT NOT NULL DEFAULT 0, last_write BIGINT NOT NULL DEFAULT 0,"
        " last_backup TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE IF NOT EXISTS events ("
        " id {ID}, module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE CASCADE,"
        " stamp BIGINT NOT NULL, record {BLOB} NOT NULL, UNIQUE (module_id, record))",
        "CREATE INDEX IF NOT EXISTS events_by_time ON events (module_id, stamp, id)",
        "CREATE TABLE IF NOT EXISTS logs ("
        " id {ID}, module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE CASCADE,"
        " stamp BIGINT NOT NULL, record {BLOB} NOT NULL, UNIQUE (module_id, record))",
        "CREATE INDEX IF NOT EXISTS logs_by_time ON logs (module_id, stamp, id)",
        nullptr,
    },
    {   // version 2: a module's history is the sequence it stores, equal records and all
        // (version 1 kept each record's bytes once, so equal events of one read collapsed).
        // The tables are made again without the uniqueness, every record kept with its id.
        "CREATE TABLE events_v2 ("
        " id {ID}, module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE CASCADE,"
        " stamp BIGINT NOT NULL, record {BLOB} NOT NULL)",
        "INSERT INTO events_v2 (id, module_id, stamp, record) SELECT id, module_id, stamp, record FROM events",
        "{PG}SELECT setval(pg_get_serial_sequence('events_v2', 'id'), COALESCE((SELECT max(id) FROM events_v2), 0) + 1, false)",
        "DROP TABLE events",
        "ALTER TABLE events_v2 RENAME TO events",
        "CREATE INDEX IF NOT EXISTS events_by_time ON events (module_id, stamp, id)",
        "CREATE INDEX IF NOT EXISTS events_in_order ON events (module_id, id)",
        "CREATE TABLE logs_v2 ("
        " id {ID}, module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE CASCADE,"
        " stamp BIGINT NOT NULL, record {BLOB} NOT NULL)",
        "INSERT INTO logs_v2 (id, module_id, stamp, record) SELECT id, module_id, stamp, record FROM logs",
        "{PG}SELECT setval(pg_get_serial_sequence('logs_v2', 'id'), COALESCE((SELECT max(id) FROM logs_v2), 0) + 1, false)",
        "DROP TABLE logs",
        "ALTER TABLE logs_v2 RENAME TO logs",
        "CREATE INDEX IF NOT EXISTS logs_by_time ON logs (module_id, stamp, id)",
        "CREATE INDEX IF NOT EXISTS logs_in_order ON logs (module_id, id)",
        nullptr,
    },
    {   // version 3: groups of sites, and jobs over many modules with each module's result
        "CREATE TABLE groups ("
        " name TEXT NOT NULL, module_id TEXT NOT NULL REFERENCES sites(module_id) ON DELETE CASCADE,"
        " PRIMARY KEY (name, module_id))",
        "CREATE INDEX groups_by_module ON groups (module_id)",
        "CREATE TABLE jobs ("
        " id {ID}, action TEXT NOT NULL, change_set TEXT NOT NULL DEFAULT '', targets TEXT NOT NULL DEFAULT '',"
        " parallel INTEGER NOT NULL DEFAULT 1, via TEXT NOT NULL DEFAULT 'bridge',"
        " reference TEXT NOT NULL DEFAULT '', min_version INTEGER NOT NULL DEFAULT 0,"
        " created_by TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL DEFAULT 0,"
        " state TEXT NOT NULL DEFAULT 'running', finished_at BIGINT NOT NULL DEFAULT 0)",
        // A job's modules stay with the job when a site goes: the job says what was done.
        "CREATE TABLE job_modules ("
        " job_id BIGINT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE, module_id TEXT NOT NULL,"
        " state TEXT NOT NULL DEFAULT 'pending', written INTEGER NOT NULL DEFAULT 0,"
        " attempts INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '', detail TEXT NOT NULL DEFAULT '',"
        " changes TEXT NOT NULL DEFAULT '', started_at BIGINT NOT NULL DEFAULT 0,"
        " finished_at BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (job_id, module_id))",
        nullptr,
    },
};
// The tables each version makes: where another program's stand (a server database is
// shared), the registry is not brought forward over them.
const std::vector<const char*> kTablesMade[] = {
    {"sites", "events", "logs"},
    {"events_v2", "logs_v2"},
    {"groups", "jobs", "job_modules"},
};
static_assert(std::size(kSchemaSteps) == SiteRegistry::kSchemaVersion);
static_assert(std::size(kTablesMade) == SiteRegistry::kSchemaVersion);

const char* const kSiteColumns =
    "module_id, name, customer, address, notes, phone, link_key, board, firmware, hardware, struct_version,"
    " last_contact, last_via, last_read, last_write, last_backup";

Site siteFrom(const QSqlQuery& q)
{
    Site s;
    s.moduleId = toStdString(q.value(0).toString());
    s.name = toStdString(q.value(1).toString());
    s.customer = toStdString(q.value(2).toString());
    s.address = toStdString(q.value(3).toString());
    s.notes = toStdString(q.value(4).toString());
    s.phone = toStdString(q.value(5).toString());
    s.linkKey = toStdString(q.value(6).toString());
    s.board = q.value(7).toInt();
    s.firmware = q.value(8).toInt();
    s.hardware = q.value(9).toInt();
    s.structVersion = q.value(10).toInt();
    s.lastContact = q.value(11).toLongLong();
    const int via = q.value(12).toInt();
    s.lastVia = via == 1 ? Via::Usb : via == 2 ? Via::Remote : Via::None;
    s.lastRead = q.value(13).toLongLong();
    s.lastWrite = q.value(14).toLongLong();
    s.lastBackup = toStdString(q.value(15).toString());
    return s;
}

// The registry's mark in a SQLite file's header ("ARVL"), set with the schema.
constexpr uint32_t kApplicationId = 0x4152564C;

// What a database holds, as far as the registry is concerned.
enum class Mark {
    Fresh,     // nothing of a registry yet (a new or empty file; a server database without its tables)
    Ours,      // the registry's meta table with its schema version, and its sites table
    Foreign,   // another program's tables where the registry's would go
    Unreadable,
};

// The tables of the database (for SQLite every object, for PostgreSQL those of the current
// schema) tell a registry from an empty database and from another program's.
Mark markOf(QSqlDatabase& db, bool postgres)
{
    QSqlQuery q(db);
    if (!q.exec(postgres ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                         : "SELECT name FROM sqlite_master"))
        return Mark::Unreadable;
    bool meta = false, sites = false, other = false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        meta = meta || name == "meta";
        sites = sites || name == "sites";
        // A server database may hold other tables beside the registry's; a file is the registry's alone.
        other = other || (postgres ? name == "events" || name == "logs" : name != "meta" && name != "sites");
    }
    if (!meta && !sites && (postgres || !other))
        return Mark::Fresh;
    if (!meta || !sites)
        return Mark::Foreign;
    QSqlQuery v(db);
    if (!v.exec("SELECT value FROM meta WHERE key = 'schema_version'") || !v.next())
        return Mark::Foreign;
    return Mark::Ours;
}

// Makes each missing folder of `dir` readable by the user only (mkpath would follow the umask;
// on Windows the user's folders protect what is made in them).
bool makeFolders(const std::filesystem::path& dir, std::string& detail)
{
    // From the root ("/", "C:/") down, which is no folder to make.
    std::filesystem::path at = dir.root_path();
    for (const auto& part : dir.relative_path()) {
        at /= part;
        std::error_code ec;
        if (std::filesystem::create_directory(at, ec)) {
            std::filesystem::permissions(at, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
        } else if (ec) {
            detail = tr("db.nofolder", {utf8Name(at)}) + " (" + systemErrorText(ec) + ")";
            return false;
        }
    }
    return true;
}

// Before the file is opened for writing: a missing one is made (readable by the user only,
// in folders of the user's only); an existing one is taken only when it is empty or carries
// the registry's mark, and anything else is refused untouched (nothing of it is opened for
// writing, so no journal or table is added). Earlier registries carry no mark in the
// header: their meta table tells them, read through a connection that writes nothing.
bool prepareSqliteFile(const std::string& path, Fault& fault, std::string& detail)
{
    fault = Fault::CannotOpen;
    const FilePath file(path);
    std::error_code ec;
    const auto link = std::filesystem::symlink_status(file.path, ec);
    if (!std::filesystem::exists(link)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            detail = tr("db.cannotmake", {path, systemErrorText(ec)});
            return false;
        }
        if (!makeFolders(std::filesystem::absolute(file.path).parent_path(), detail))
            return false;
        std::string why;
        if (!createPrivateFile(file, &why)) {
            detail = tr("db.cannotmake", {path, why});
            return false;
        }
        return true;
    }
    const auto st = std::filesystem::status(file.path, ec);
    if (!std::filesystem::exists(st)) {
        // A link to nothing: SQLite would make its target with the umask's mode.
        detail = tr("db.dangling", {path});
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        detail = path + ": " + tr("file.notregular");
        return false;
    }
    size_t size = 0;
    std::string why;
    const auto header = readFilePrefix(file, 100, size, &why);
    if (!header) {
        detail = tr("db.cannotmake", {path, why});
        return false;
    }
    if (size == 0)
        return true;
    if (header->size() < 100 || std::memcmp(header->data(), "SQLite format 3", 16) != 0) {
        fault = Fault::Damaged;
        detail = tr("db.notsqlite", {path});
        return false;
    }
    const auto& h = *header;
    const uint32_t id = (uint32_t{h[68]} << 24) | (uint32_t{h[69]} << 16) | (uint32_t{h[70]} << 8) | h[71];
    if (id == kApplicationId)
        return true;
    if (id != 0) {
        fault = Fault::Foreign;
        detail = tr("db.foreign", {path});
        return false;
    }
    // Read as a file nobody changes: no lock, no journal, nothing left beside it.
    QString uri = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    uri.replace('%', "%25").replace('?', "%3f").replace('#', "%23");
    const QString name = QString("arvel-sites-probe-%1").arg(++connectionCounter);
    Mark mark = Mark::Unreadable;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase("QSQLITE", name);
        probe.setDatabaseName("file:" + uri + "?immutable=1");
        probe.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        if (probe.open())
            mark = markOf(probe, false);
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    switch (mark) {
    case Mark::Fresh:
    case Mark::Ours: return true;
    case Mark::Foreign:
        fault = Fault::Foreign;
        detail = tr("db.foreign", {path});
        return false;
    case Mark::Unreadable: break;
    }
    fault = Fault::Damaged;
    detail = tr("db.notsqlite", {path});
    return false;
}

} // namespace

struct SiteRegistry::Impl {
    DbTarget target;
    OpenOptions options;
    QString connection;
    QSqlDatabase db;
    Fault fault = Fault::None;
    std::string detail;
    // Set once prepareSchema has committed. Until then connect leaves the file's journal mode
    // alone.
    bool schemaAccepted = false;

    bool postgres() const { return target.kind == DbTarget::Kind::Postgres; }

    // Order matters: Qt can remove a connection cleanly only when no QSqlDatabase object refers to
    // it any more, so the member is closed and emptied first.
    ~Impl()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    bool ok()
    {
        fault = Fault::None;
        detail.clear();
        return true;
    }

    // The database's refusal as a fault the user can be told about, in the database's own
    // words on one line (Qt's "QPSQL: Unable to connect" beside them says nothing more).
    bool fail(const QSqlError& e)
    {
        const QString text = e.text().trimmed();
        const QString own = e.databaseText().simplified();
        detail = toStdString(own.isEmpty() ? e.driverText().simplified() : own);
        const QString native = e.nativeErrorCode();
        const QString lower = text.toLower();
        if (!postgres()) {
            // SQLite's result codes: 5 busy, 6 locked, 8 read-only, 11 corrupt, 26 not a database.
            if (native == "5" || native == "6" || lower.contains("locked") || lower.contains("busy"))
                fault = Fault::Busy;
            else if (native == "8" || lower.contains("readonly") || lower.contains("read-only"))
                fault = Fault::ReadOnly;
            else if (native == "11" || native == "26" || lower.contains("not a database") ||
                     lower.contains("malformed") || lower.contains("corrupt"))
                fault = Fault::Damaged;
            else
                fault = Fault::Failed;
        } else if (native == "57014" || native == "55P03") {
            // The statement or its lock wait outlived the caller's deadline (statement_timeout).
            fault = Fault::TimedOut;
        } else {
            fault = e.type() == QSqlError::ConnectionError || !db.isOpen() || lower.contains("server closed") ||
                            lower.contains("terminating connection") || lower.contains("no connection") ||
                            lower.contains("could not connect") || lower.contains("connection")
                        ? Fault::Lost
                        : Fault::Failed;
        }
        return false;
    }
    bool fail(const QSqlQuery& q) { return fail(q.lastError()); }

    // A value outside the registry's rules: refused before the database sees it.
    bool acceptable(std::string_view moduleId, const SiteDetails& details = {})
    {
        const ValueFault v = checkSiteValues(moduleId, details);
        if (v == ValueFault::None)
            return true;
        fault = Fault::BadValue;
        detail = tr(valueFaultTextId(v));
        return false;
    }

    bool exec(QSqlQuery& q)
    {
        // A prepare that failed (PostgreSQL prepares on the server, where it may wait for a
        // lock past the deadline) leaves its error: executing would only send garbage.
        if (q.lastError().isValid() || !q.exec())
            return fail(q);
        return true;
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return fail(q);
        return true;
    }

    // Turns the schema's placeholders into the types of the open database. Both id forms grow with
    // each insert, which records uses to keep records with equal stamps in the order they arrived.
    QString dialect(QString sql) const
    {
        sql.replace("{ID}", postgres() ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
        sql.replace("{BLOB}", postgres() ? "BYTEA" : "BLOB");
        return sql;
    }

    // Milliseconds left before the caller's deadline (-1: none set).
    int64_t msLeft() const
    {
        if (options.deadline == std::chrono::steady_clock::time_point::max())
            return -1;
        const auto left = options.deadline - std::chrono::steady_clock::now();
        // Both databases take the time as a 32-bit number of milliseconds.
        return std::clamp<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0,
                                   std::numeric_limits<int32_t>::max());
    }

    // Before each piece of work: no statement may wait past the caller's deadline (for a
    // lock another connection holds, or a server that does not answer).
    bool withinDeadline()
    {
        const int64_t left = msLeft();
        if (left < 0)
            return true;
        if (left == 0) {
            fault = Fault::TimedOut;
            detail = tr("db.timedout");
            return false;
        }
        QSqlQuery q(db);
        if (postgres() ? !q.exec(QString("SET statement_timeout = %1").arg(left))
                       : !q.exec(QString("PRAGMA busy_timeout = %1").arg(std::min<int64_t>(left, options.busyTimeoutMs))))
            return fail(q);
        return true;
    }

    bool connect()
    {
        if (postgres()) {
            db.setHostName(toQString(target.host));
            if (target.port)
                db.setPort(target.port);
            db.setUserName(toQString(target.user));
            db.setDatabaseName(toQString(target.database));
            // libpq waits at least 2 s for a connection; without a deadline, 5 s.
            const int64_t left = msLeft();
            if (left == 0) {
                fault = Fault::TimedOut;
                detail = tr("db.timedout");
                return false;
            }
            const int64_t seconds = left < 0 ? 5 : std::clamp<int64_t>((left + 999) / 1000, 2, 5);
            db.setConnectOptions(QString("connect_timeout=%1").arg(seconds));
        } else {
            db.setDatabaseName(toQString(target.path));
            db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
        }
        if (!db.open()) {
            fail(db.lastError());
            if (fault != Fault::Damaged && fault != Fault::Busy)
                fault = Fault::CannotOpen;
            return false;
        }
        if (postgres()) {
            // "already exists, skipping" and the like are no news to the user.
            QSqlQuery q(db);
            q.exec("SET client_min_messages TO WARNING");
        } else {
            // A damaged file shows here, on the first read; nothing has been written yet.
            QSqlQuery q(db);
            if (!q.exec("PRAGMA foreign_keys = ON") || !q.exec("SELECT count(*) FROM sqlite_master"))
                return fail(q);
            if (schemaAccepted)
                useWal();
        }
        return withinDeadline();
    }

    // Changes the file's header: only once the file is known to be this program's.
    void useWal()
    {
        // The journal mode cannot change to WAL inside a transaction, so prepareSchema calls this
        // after its commit. A failure is ignored, since the database works in its old mode too.
        QSqlQuery q(db);
        q.exec("PRAGMA journal_mode = WAL");   // stays as it is on a file that cannot be written
        q.exec("PRAGMA synchronous = NORMAL");
    }

    // Brings the schema to this program's version inside one transaction; a newer one is refused.
    bool prepareSchema()
    {
        if (!db.transaction())
            return fail(db.lastError());
        auto rollback = [this] {
            const Fault f = fault;
            const std::string d = detail;
            db.rollback();
            fault = f;
            detail = d;
            return false;
        };
        // Another program's tables where the registry's would go are not the registry's.
        if (postgres() && markOf(db, true) == Mark::Foreign) {
            db.rollback();
            fault = Fault::Foreign;
            detail = tr("db.foreign", {target.database});
            return false;
        }
        if (!exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"))
            return rollback();
        int version = 0;
        {
            QSqlQuery q(db);
            q.prepare("SELECT value FROM meta WHERE key = ?");
            q.addBindValue(QString("schema_version"));
            if (!exec(q))
                return rollback();
            if (q.next())
                version = q.value(0).toInt();
        }
        if (version > kSchemaVersion) {
            db.rollback();
            fault = Fault::TooNew;
            detail = tr("db.toonew", {std::to_string(version), std::to_string(kSchemaVersion)});
            return false;
        }
        // A fresh database's or an earlier registry's: none of the tables to be made may stand yet.
        if (version < kSchemaVersion) {
            QSqlQuery q(db);
            if (!q.exec(postgres() ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                                   : "SELECT name FROM sqlite_master WHERE type = 'table'"))
                return fail(q), rollback();
            QStringList present;
            while (q.next())
                present << q.value(0).toString();
            for (int v = version; v < kSchemaVersion; ++v)
                for (const char* table : kTablesMade[v])
                    if (present.contains(table)) {
                        db.rollback();
                        fault = Fault::Foreign;
                        detail = tr("db.foreign", {postgres() ? target.database : target.path});
                        return false;
                    }
        }
        for (int v = version; v < kSchemaVersion; ++v)
            for (const char* const* step = kSchemaSteps[v]; *step; ++step) {
                QString sql = dialect(*step);
                if (sql.startsWith("{PG}")) {
                    if (!postgres())
                        continue;
                    sql.remove(0, 4);
                }
                if (!exec(sql))
                    return rollback();
            }
        // The mark in the file's header, for the files of earlier versions too.
        if (!postgres()) {
            QSqlQuery q(db);
            if (!q.exec("PRAGMA application_id") || !q.next())
                return fail(q), rollback();
            if (q.value(0).toUInt() != kApplicationId &&
                !exec(QString("PRAGMA application_id = %1").arg(static_cast<qint64>(kApplicationId))))
                return rollback();
        }
        if (version < kSchemaVersion) {
            QSqlQuery q(db);
            q.prepare(version == 0 ? "INSERT INTO meta (key, value) VALUES (?, ?)"
                                   : "UPDATE meta SET value = ? WHERE key = ?");
            if (version == 0) {
                q.addBindValue(QString("schema_version"));
                q.addBindValue(QString::number(kSchemaVersion));
            } else {
                q.addBindValue(QString::number(kSchemaVersion));
                q.addBindValue(QString("schema_version"));
            }
            if (!exec(q))
                return rollback();
        }
        if (!db.commit())
            return fail(db.lastError()), rollback();
        schemaAccepted = true;
        if (!postgres())
            useWal();
        return true;
    }

    // One change in one transaction. When a server connection was lost the change is tried
    // once more on a fresh connection (every change here may be done twice).
    bool change(const std::function<bool()>& work)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!db.isOpen() && !connect())
                return false;
            if (!withinDeadline())
                return false;
            if (!db.transaction()) {
                fail(db.lastError());
            } else if (work()) {
                if (db.commit())
                    return ok();
                fail(db.lastError());
                if (db.isOpen())
                    db.rollback();
            } else {
                // A connection the server ended has nothing to roll back (Qt would say so on stderr).
                const Fault f = fault;
                const std::string d = detail;
                if (db.isOpen())
                    db.rollback();
                fault = f;
                detail = d;
            }
            if (!(postgres() && serverGone()))
                return false;
        }
        return false;
    }

    // A read; tried once more on a fresh connection when the server went away.
    template <class F>
    auto read(F&& work) -> decltype(work())
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!db.isOpen() && !connect())
                return std::nullopt;
            if (!withinDeadline())
                return std::nullopt;
            auto r = work();
            if (r) {
                ok();
                return r;
            }
            if (!(postgres() && serverGone()))
                return r;
        }
        return std::nullopt;
    }

    // After a failure: whether the connection is dead (then closed, so the next use opens it).
    bool serverGone()
    {
        QSqlQuery probe(db);
        if (db.isOpen() && probe.exec("SELECT 1"))
            return false;
        const Fault f = fault;
        const std::string d = detail;
        db.close();
        fault = f == Fault::Failed ? Fault::Lost : f;
        detail = d;
        return true;
    }

    bool ensureSite(const std::string& moduleId)
    {
        QSqlQuery q(db);
        q.prepare("INSERT INTO sites (module_id) VALUES (?) ON CONFLICT (module_id) DO NOTHING");
        q.addBindValue(toQString(moduleId));
        return exec(q);
    }

    // Inserts `rows` (records of `size` bytes) in their order, a few hundred a statement.
    bool insertRecords(const char* table, const QString& id, const std::vector<const QByteArray*>& rows,
                       int64_t (*stamp)(const uint8_t*))
    {
        QSqlQuery q(db);
        int prepared = 0;
        for (size_t start = 0; start < rows.size(); start += kRowsPerInsert) {
            const int n = static_cast<int>(std::min<size_t>(kRowsPerInsert, rows.size() - start));
            if (n != prepared) {
                QString sql = QString("INSERT INTO %1 (module_id, stamp, record) VALUES ").arg(table);
                for (int i = 0; i < n; ++i)
                    sql += i ? ",(?,?,?)" : "(?,?,?)";
                if (!q.prepare(sql))
                    return fail(q);
                prepared = n;
            }
            for (int i = 0; i < n; ++i) {
                const QByteArray& bytes = *rows[start + static_cast<size_t>(i)];
                q.bindValue(i * 3, id);
                q.bindValue(i * 3 + 1,
                            QVariant::fromValue<qlonglong>(stamp(reinterpret_cast<const uint8_t*>(bytes.constData()))));
                q.bindValue(i * 3 + 2, bytes);
            }
            if (!exec(q))
                return false;
        }
        return true;
    }

    // A read merged into the module's history: aligned with the end of what is kept (see
    // history.h), the records not kept yet are added in their order; equal records of one
    // read are each kept. Done under the site's lock, so that two programs merging at once
    // align with each other's records.
    MergeResult merge(const char* table, const std::string& moduleId, const uint8_t* records, int count,
                      size_t size, int64_t (*stamp)(const uint8_t*), bool dropListMark)
    {
        MergeResult result;
        if (!acceptable(moduleId))
            return result;
        std::vector<QByteArray> read;
        read.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            QByteArray bytes(reinterpret_cast<const char*>(records + static_cast<size_t>(i) * size),
                             static_cast<qsizetype>(size));
            // The list-start mark moves with the module's list: not part of a record.
            if (dropListMark)
                bytes[0] = 0;
            read.push_back(std::move(bytes));
        }
        result.ok = change([&] {
            result.added = 0;
            if (!ensureSite(moduleId))
                return false;
            const QString id = toQString(moduleId);
            QSqlQuery q(db);
            if (postgres()) {
                q.prepare("SELECT module_id FROM sites WHERE module_id = ? FOR UPDATE");
                q.addBindValue(id);
                if (!exec(q))
                    return false;
            }
            // The end of what is kept, as long as the read at most.
            q.setForwardOnly(true);
            q.prepare(QString("SELECT record FROM %1 WHERE module_id = ? ORDER BY id DESC LIMIT ?").arg(table));
            q.addBindValue(id);
            q.addBindValue(count);
            if (!exec(q))
                return false;
            std::vector<QByteArray> kept;
            while (q.next())
                kept.push_back(q.value(0).toByteArray());
            std::reverse(kept.begin(), kept.end());
            // Equal records share a number.
            std::unordered_map<std::string, int> numbers;
            auto number = [&numbers](const QByteArray& r) {
                return numbers.emplace(r.toStdString(), static_cast<int>(numbers.size())).first->second;
            };
            std::vector<int> keptNumbers, readNumbers;
            for (const QByteArray& r : kept)
                keptNumbers.push_back(number(r));
            for (const QByteArray& r : read)
                readNumbers.push_back(number(r));
            const StoredBlock block = alignRead(keptNumbers, readNumbers);
            // The block stands at the very end of what is kept. Older records in front of it
            // go in front of it: the block is taken out and the whole read put in its place,
            // so that the kept sequence ends with this read as the next read will expect.
            if (block.begin > 0) {
                QSqlQuery del(db);
                del.prepare(QString("DELETE FROM %1 WHERE id IN (SELECT id FROM %1 WHERE module_id = ?"
                                    " ORDER BY id DESC LIMIT ?)").arg(table));
                del.addBindValue(id);
                del.addBindValue(static_cast<int>(block.end - block.begin));
                if (!exec(del))
                    return false;
            }
            std::vector<const QByteArray*> rows;
            for (size_t i = 0; i < read.size(); ++i)
                if (block.begin > 0 || i >= block.end)
                    rows.push_back(&read[i]);
            if (!insertRecords(table, id, rows, stamp))
                return false;
            result.added = static_cast<int>(read.size() - (block.end - block.begin));
            return true;
        });
        if (!result.ok)
            result.added = 0;
        return result;
    }

    std::optional<std::vector<uint8_t>> records(const char* table, const std::string& moduleId, int64_t since,
                                                size_t size)
    {
        return read([&]() -> std::optional<std::vector<uint8_t>> {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QString("SELECT record FROM %1 WHERE module_id = ? AND stamp >= ? ORDER BY stamp, id").arg(table));
            q.addBindValue(toQString(moduleId));
            q.addBindValue(QVariant::fromValue<qlonglong>(since));
            if (!exec(q))
                return std::nullopt;
            std::vector<uint8_t> out;
            if (q.size() > 0)
                out.reserve(static_cast<size_t>(q.size()) * size);
            while (q.next()) {
                const QByteArray b = q.value(0).toByteArray();
                const size_t at = out.size();
                out.resize(at + size, 0);
                std::memcpy(out.data() + at, b.constData(), std::min(size, static_cast<size_t>(b.size())));
            }
            return out;
        });
    }
};

SiteRegistry::SiteRegistry(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
SiteRegistry::~SiteRegistry() = default;

std::string SiteRegistry::defaultUrl()
{
    return "sqlite:" + toStdString(userDataFolder() + "/sites.sqlite");
}

std::unique_ptr<SiteRegistry> SiteRegistry::open(const std::string& url, Fault& fault, std::string& detail,
                                                 OpenOptions options)
{
    auto d = std::make_unique<Impl>();
    d->options = options;
    const auto target = parseDbUrl(url, detail);
    if (!target) {
        fault = Fault::BadUrl;
        return nullptr;
    }
    d->target = *target;
    if (!d->postgres() && !prepareSqliteFile(d->target.path, fault, detail))
        return nullptr;
    d->connection = QString("arvel-sites-%1").arg(++connectionCounter);
    d->db = QSqlDatabase::addDatabase(d->postgres() ? "QPSQL" : "QSQLITE", d->connection);
    if (!d->db.isValid()) {
        fault = Fault::CannotOpen;
        detail = tr("db.nodriver", {d->postgres() ? "PostgreSQL" : "SQLite"});
        return nullptr;
    }
    if (!d->connect() || !d->prepareSchema()) {
        fault = d->fault;
        detail = d->detail;
        return nullptr;
    }
    fault = Fault::None;
    detail.clear();
    return std::unique_ptr<SiteRegistry>(new SiteRegistry(std::move(d)));
}

Fault SiteRegistry::fault() const { return d_->fault; }
const std::string& SiteRegistry::detail() const { return d_->detail; }
bool SiteRegistry::isPostgres() const { return d_->postgres(); }

std::optional<std::vector<Site>> SiteRegistry::list()
{
    return d_->read([this]() -> std::optional<std::vector<Site>> {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        if (!q.exec(QString("SELECT %1 FROM sites ORDER BY module_id").arg(kSiteColumns)))
            return d_->fail(q), std::nullopt;
        std::vector<Site> out;
        while (q.next())
            out.push_back(siteFrom(q));
        return out;
    });
}

std::optional<Site> SiteRegistry::site(const std::string& moduleId)
{
    bool found = false;
    auto r = d_->read([&]() -> std::optional<std::optional<Site>> {
        QSqlQuery q(d_->db);
        q.prepare(QString("SELECT %1 FROM sites WHERE module_id = ?").arg(kSiteColumns));
        q.addBindValue(toQString(moduleId));
        if (!d_->exec(q))
            return std::nullopt;
        found = q.next();
        return found ? std::optional<Site>(siteFrom(q)) : std::optional<Site>();
    });
    return r ? *r : std::nullopt;
}

bool SiteRegistry::recordIdentification(const Identification& id)
{
    if (!d_->acceptable(id.moduleId))
        return false;
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO sites (module_id, board, firmware, hardware, struct_version, last_contact, last_via)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (module_id) DO UPDATE SET"
                  " board = excluded.board, firmware = excluded.firmware, hardware = excluded.hardware,"
                  " struct_version = excluded.struct_version, last_contact = excluded.last_contact,"
                  " last_via = excluded.last_via");
        q.addBindValue(toQString(id.moduleId));
        q.addBindValue(id.board);
        q.addBindValue(id.firmware);
        q.addBindValue(id.hardware);
        q.addBindValue(id.structVersion);
        q.addBindValue(QVariant::fromValue<qlonglong>(id.at));
        q.addBindValue(static_cast<int>(id.via));
        return d_->exec(q);
    });
}

bool SiteRegistry::recordRead(const std::string& moduleId, int64_t at)
{
    if (!d_->acceptable(moduleId))
        return false;
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO sites (module_id, last_read) VALUES (?, ?)"
                  " ON CONFLICT (module_id) DO UPDATE SET last_read = excluded.last_read");
        q.addBindValue(toQString(moduleId));
        q.addBindValue(QVariant::fromValue<qlonglong>(at));
        return d_->exec(q);
    });
}

bool SiteRegistry::recordWrite(const std::string& moduleId, int64_t at, const std::string& backupPath)
{
    if (!d_->acceptable(moduleId))
        return false;
    return d_->change([&] {
        QSqlQuery q(d_->db);
        if (backupPath.empty()) {
            q.prepare("INSERT INTO sites (module_id, last_write) VALUES (?, ?)"
                      " ON CONFLICT (module_id) DO UPDATE SET last_write = excluded.last_write");
        } else {
            q.prepare("INSERT INTO sites (module_id, last_write, last_backup) VALUES (?, ?, ?)"
                      " ON CONFLICT (module_id) DO UPDATE SET last_write = excluded.last_write,"
                      " last_backup = excluded.last_backup");
        }
        q.addBindValue(toQString(moduleId));
        q.addBindValue(QVariant::fromValue<qlonglong>(at));
        if (!backupPath.empty())
            q.addBindValue(toQString(backupPath));
        return d_->exec(q);
    });
}

bool SiteRegistry::saveDetails(const std::string& moduleId, const SiteDetails& details)
{
    return saveDetails({{moduleId, details}});
}

bool SiteRegistry::saveDetails(const std::vector<std::pair<std::string, SiteDetails>>& rows)
{
    for (const auto& [moduleId, details] : rows)
        if (!d_->acceptable(moduleId, details))
            return false;
    // Only the fields given: another program's change to the others stays. Rows that give
    // the same fields go in together, a few hundred to a prepared statement (an import of
    // 100,000 sites took two minutes on a server one row and field at a time).
    static const char* const kColumns[] = {"name", "customer", "address", "notes", "phone", "link_key"};
    auto fieldsOf = [](const SiteDetails& d) {
        return std::array<const std::optional<std::string>*, 6>{&d.name,  &d.customer, &d.address,
                                                                &d.notes, &d.phone,    &d.linkKey};
    };
    auto maskOf = [&](const SiteDetails& d) {
        unsigned mask = 0;
        const auto f = fieldsOf(d);
        for (size_t i = 0; i < f.size(); ++i)
            if (*f[i])
                mask |= 1u << i;
        return mask;
    };
    return d_->change([&] {
        QSqlQuery q(d_->db);
        unsigned preparedMask = ~0u;
        int preparedRows = 0;
        // Writes rows [from, to), which give the same fields and name each site once.
        auto write = [&](size_t from, size_t to) {
            const unsigned mask = maskOf(rows[from].second);
            const int n = static_cast<int>(to - from);
            if (mask != preparedMask || n != preparedRows) {
                QString columns = "module_id", set;
                int perRow = 1;
                for (size_t i = 0; i < std::size(kColumns); ++i)
                    if (mask & (1u << i)) {
                        columns += QString(", ") + kColumns[i];
                        set += QString(set.isEmpty() ? "" : ", ") + kColumns[i] + " = excluded." + kColumns[i];
                        ++perRow;
                    }
                QString one = "(?";
                for (int i = 1; i < perRow; ++i)
                    one += ",?";
                one += ")";
                QString sql = "INSERT INTO sites (" + columns + ") VALUES " + one;
                for (int r = 1; r < n; ++r)
                    sql += "," + one;
                sql += set.isEmpty() ? " ON CONFLICT (module_id) DO NOTHING" : " ON CONFLICT (module_id) DO UPDATE SET " + set;
                if (!q.prepare(sql))
                    return d_->fail(q);
                preparedMask = mask;
                preparedRows = n;
            }
            int at = 0;
            for (size_t r = from; r < to; ++r) {
                q.bindValue(at++, toQString(rows[r].first));
                for (const std::optional<std::string>* field : fieldsOf(rows[r].second))
                    if (*field)
                        q.bindValue(at++, toQString(**field));
            }
            return d_->exec(q);
        };
        std::set<std::string_view> batch;
        size_t from = 0;
        for (size_t r = 0; r <= rows.size(); ++r) {
            const bool flush = r == rows.size() || r - from == static_cast<size_t>(kRowsPerInsert) ||
                               maskOf(rows[r].second) != maskOf(rows[from].second) || batch.count(rows[r].first);
            if (flush && r > from) {
                if (!write(from, r))
                    return false;
                from = r;
                batch.clear();
            }
            if (r < rows.size())
                batch.insert(rows[r].first);
        }
        return true;
    });
}

bool SiteRegistry::remove(const std::string& moduleId)
{
    int removed = 0;
    const bool done = d_->change([&] {
        QSqlQuery q(d_->db);
        // The history goes with the site (also where the foreign keys are not enforced).
        for (const char* sql : {"DELETE FROM events WHERE module_id = ?", "DELETE FROM logs WHERE module_id = ?",
                                "DELETE FROM groups WHERE module_id = ?", "DELETE FROM sites WHERE module_id = ?"}) {
            q.prepare(sql);
            q.addBindValue(toQString(moduleId));
            if (!d_->exec(q))
                return false;
        }
        removed = q.numRowsAffected();
        return true;
    });
    return done && removed > 0;
}

MergeResult SiteRegistry::mergeEvents(const std::string& moduleId, const uint8_t* records, int count)
{
    return d_->merge("events", moduleId, records, count, kEventBytes, &eventStamp, true);
}

MergeResult SiteRegistry::mergeLog(const std::string& moduleId, const uint8_t* records, int count)
{
    return d_->merge("logs", moduleId, records, count, kLogBytes, &logStamp, false);
}

std::optional<std::vector<uint8_t>> SiteRegistry::events(const std::string& moduleId, int64_t since)
{
    return d_->records("events", moduleId, since, kEventBytes);
}

std::optional<std::vector<uint8_t>> SiteRegistry::log(const std::string& moduleId)
{
    // Stamps are never negative, so since 0 returns the whole log, undated records included.
    return d_->records("logs", moduleId, 0, kLogBytes);
}

std::optional<int64_t> SiteRegistry::eventCount(const std::string& moduleId)
{
    return d_->read([&]() -> std::optional<int64_t> {
        QSqlQuery q(d_->db);
        q.prepare("SELECT count(*) FROM events WHERE module_id = ?");
        q.addBindValue(toQString(moduleId));
        if (!d_->exec(q) || !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    });
}

// ---- groups ----

namespace {

bool wellFormedText(std::string_view s);

// Module IDs by the one rule, each once, in their order.
std::vector<std::string> distinct(const std::vector<std::string>& ids)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& id : ids)
        if (seen.insert(id).second)
            out.push_back(id);
    return out;
}

} // namespace

bool SiteRegistry::addToGroup(const std::string& name, const std::vector<std::string>& moduleIds,
                              std::vector<std::string>* unknown)
{
    if (unknown)
        unknown->clear();
    if (!validGroupName(name)) {
        d_->fault = Fault::BadValue;
        d_->detail = tr("fleet.groupname");
        return false;
    }
    const std::vector<std::string> ids = distinct(moduleIds);
    for (const std::string& id : ids)
        if (!d_->acceptable(id))
            return false;
    std::vector<std::string> missing;
    const bool done = d_->change([&] {
        missing.clear();
        QSqlQuery known(d_->db);
        known.prepare("SELECT 1 FROM sites WHERE module_id = ?");
        QSqlQuery add(d_->db);
        add.prepare("INSERT INTO groups (name, module_id) VALUES (?, ?) ON CONFLICT (name, module_id) DO NOTHING");
        for (const std::string& id : ids) {
            known.addBindValue(toQString(id));
            if (!d_->exec(known))
                return false;
            if (!known.next()) {
                missing.push_back(id);
                continue;
            }
            add.addBindValue(toQString(name));
            add.addBindValue(toQString(id));
            if (!d_->exec(add))
                return false;
        }
        if (missing.empty())
            return true;
        // An ID that names no site: nothing of the change is kept, and no fault of the database.
        d_->fault = Fault::None;
        d_->detail.clear();
        return false;
    });
    if (unknown)
        *unknown = missing;
    return done;
}

bool SiteRegistry::removeFromGroup(const std::string& name, const std::vector<std::string>& moduleIds)
{
    if (!validGroupName(name)) {
        d_->fault = Fault::BadValue;
        d_->detail = tr("fleet.groupname");
        return false;
    }
    for (const std::string& id : moduleIds)
        if (!d_->acceptable(id))
            return false;
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("DELETE FROM groups WHERE name = ? AND module_id = ?");
        for (const std::string& id : distinct(moduleIds)) {
            q.addBindValue(toQString(name));
            q.addBindValue(toQString(id));
            if (!d_->exec(q))
                return false;
        }
        return true;
    });
}

std::optional<std::vector<std::pair<std::string, int>>> SiteRegistry::groups()
{
    return d_->read([this]() -> std::optional<std::vector<std::pair<std::string, int>>> {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        if (!q.exec("SELECT name, count(*) FROM groups GROUP BY name ORDER BY name"))
            return d_->fail(q), std::nullopt;
        std::vector<std::pair<std::string, int>> out;
        while (q.next())
            out.emplace_back(toStdString(q.value(0).toString()), q.value(1).toInt());
        return out;
    });
}

std::optional<std::vector<std::string>> SiteRegistry::groupMembers(const std::string& name)
{
    return d_->read([&]() -> std::optional<std::vector<std::string>> {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        q.prepare("SELECT module_id FROM groups WHERE name = ? ORDER BY module_id");
        q.addBindValue(toQString(name));
        if (!d_->exec(q))
            return std::nullopt;
        std::vector<std::string> out;
        while (q.next())
            out.push_back(toStdString(q.value(0).toString()));
        return out;
    });
}

// ---- jobs ----

namespace {

const char* const kJobColumns =
    "id, action, change_set, targets, parallel, via, reference, min_version, created_by, created_at, state, finished_at";
const char* const kJobModuleColumns =
    "module_id, state, written, attempts, reason, detail, changes, started_at, finished_at";

fleet::JobSpec jobFrom(const QSqlQuery& q)
{
    fleet::JobSpec j;
    j.id = q.value(0).toLongLong();
    // A word this program does not know (a later one's) reads as the nearest it knows.
    j.action = fleet::actionFromWord(toStdString(q.value(1).toString())).value_or(fleet::Action::Audit);
    j.changeSet = toStdString(q.value(2).toString());
    j.targets = toStdString(q.value(3).toString());
    j.parallel = q.value(4).toInt();
    j.via = fleet::viaFromWord(toStdString(q.value(5).toString())).value_or(fleet::JobVia::Bridge);
    j.reference = toStdString(q.value(6).toString());
    j.minVersion = q.value(7).toInt();
    j.createdBy = toStdString(q.value(8).toString());
    j.createdAt = q.value(9).toLongLong();
    j.state = fleet::jobStateFromWord(toStdString(q.value(10).toString())).value_or(fleet::JobState::Stopped);
    j.finishedAt = q.value(11).toLongLong();
    return j;
}

fleet::ModuleProgress moduleFrom(const QSqlQuery& q)
{
    fleet::ModuleProgress m;
    m.moduleId = toStdString(q.value(0).toString());
    m.state = fleet::moduleStateFromWord(toStdString(q.value(1).toString())).value_or(fleet::ModuleState::Pending);
    m.written = q.value(2).toInt() != 0;
    m.attempts = q.value(3).toInt();
    m.reason = toStdString(q.value(4).toString());
    m.detail = toStdString(q.value(5).toString());
    m.changes = toStdString(q.value(6).toString());
    m.startedAt = q.value(7).toLongLong();
    m.finishedAt = q.value(8).toLongLong();
    return m;
}

} // namespace

std::optional<int64_t> SiteRegistry::createJob(const fleet::JobSpec& spec, const std::vector<std::string>& moduleIds)
{
    for (const std::string* text : {&spec.changeSet, &spec.targets, &spec.reference, &spec.createdBy})
        if (!wellFormedText(*text)) {
            d_->fault = Fault::BadValue;
            d_->detail = tr(valueFaultTextId(text->find('\0') != std::string::npos ? ValueFault::Nul : ValueFault::NotUtf8));
            return std::nullopt;
        }
    const std::vector<std::string> ids = distinct(moduleIds);
    for (const std::string& id : ids)
        if (!d_->acceptable(id))
            return std::nullopt;
    int64_t id = 0;
    const bool done = d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO jobs (action, change_set, targets, parallel, via, reference, min_version, created_by,"
                  " created_at, state, finished_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) RETURNING id");
        q.addBindValue(QString(fleet::actionWord(spec.action)));
        q.addBindValue(toQString(spec.changeSet));
        q.addBindValue(toQString(spec.targets));
        q.addBindValue(spec.parallel);
        q.addBindValue(QString(fleet::viaWord(spec.via)));
        q.addBindValue(toQString(spec.reference));
        q.addBindValue(spec.minVersion);
        q.addBindValue(toQString(spec.createdBy));
        q.addBindValue(QVariant::fromValue<qlonglong>(spec.createdAt));
        q.addBindValue(QString(fleet::jobStateWord(fleet::JobState::Running)));
        if (!d_->exec(q) || !q.next())
            return d_->fail(q);
        id = q.value(0).toLongLong();
        q.finish();
        QSqlQuery m(d_->db);
        m.prepare("INSERT INTO job_modules (job_id, module_id, state) VALUES (?, ?, 'pending')");
        for (const std::string& module : ids) {
            m.addBindValue(QVariant::fromValue<qlonglong>(id));
            m.addBindValue(toQString(module));
            if (!d_->exec(m))
                return false;
        }
        return true;
    });
    if (!done)
        return std::nullopt;
    return id;
}

std::optional<std::vector<fleet::JobSpec>> SiteRegistry::jobs()
{
    return d_->read([this]() -> std::optional<std::vector<fleet::JobSpec>> {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        if (!q.exec(QString("SELECT %1 FROM jobs ORDER BY id DESC").arg(kJobColumns)))
            return d_->fail(q), std::nullopt;
        std::vector<fleet::JobSpec> out;
        while (q.next())
            out.push_back(jobFrom(q));
        return out;
    });
}

std::optional<fleet::JobSpec> SiteRegistry::job(int64_t id)
{
    auto r = d_->read([&]() -> std::optional<std::optional<fleet::JobSpec>> {
        QSqlQuery q(d_->db);
        q.prepare(QString("SELECT %1 FROM jobs WHERE id = ?").arg(kJobColumns));
        q.addBindValue(QVariant::fromValue<qlonglong>(id));
        if (!d_->exec(q))
            return std::nullopt;
        return q.next() ? std::optional<fleet::JobSpec>(jobFrom(q)) : std::optional<fleet::JobSpec>();
    });
    return r ? *r : std::nullopt;
}

bool SiteRegistry::setJobState(int64_t id, fleet::JobState state, int64_t finishedAt)
{
    int changed = 0;
    const bool done = d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("UPDATE jobs SET state = ?, finished_at = ? WHERE id = ?");
        q.addBindValue(QString(fleet::jobStateWord(state)));
        q.addBindValue(QVariant::fromValue<qlonglong>(finishedAt));
        q.addBindValue(QVariant::fromValue<qlonglong>(id));
        if (!d_->exec(q))
            return false;
        changed = q.numRowsAffected();
        return true;
    });
    return done && changed > 0;
}

std::optional<std::vector<fleet::ModuleProgress>> SiteRegistry::jobModules(int64_t jobId)
{
    return d_->read([&]() -> std::optional<std::vector<fleet::ModuleProgress>> {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        q.prepare(QString("SELECT %1 FROM job_modules WHERE job_id = ? ORDER BY module_id").arg(kJobModuleColumns));
        q.addBindValue(QVariant::fromValue<qlonglong>(jobId));
        if (!d_->exec(q))
            return std::nullopt;
        std::vector<fleet::ModuleProgress> out;
        while (q.next())
            out.push_back(moduleFrom(q));
        return out;
    });
}

bool SiteRegistry::markModule(int64_t jobId, const fleet::ModuleProgress& m)
{
    if (!d_->acceptable(m.moduleId))
        return false;
    for (const std::string* text : {&m.reason, &m.detail, &m.changes})
        if (!wellFormedText(*text)) {
            d_->fault = Fault::BadValue;
            d_->detail = tr(valueFaultTextId(text->find('\0') != std::string::npos ? ValueFault::Nul : ValueFault::NotUtf8));
            return false;
        }
    int changed = 0;
    const bool done = d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("UPDATE job_modules SET state = ?, written = CASE WHEN written = 1 THEN 1 ELSE ? END,"
                  " attempts = ?, reason = ?, detail = ?, changes = ?, started_at = ?, finished_at = ?"
                  " WHERE job_id = ? AND module_id = ?");
        q.addBindValue(QString(fleet::moduleStateWord(m.state)));
        q.addBindValue(m.written ? 1 : 0);
        q.addBindValue(m.attempts);
        q.addBindValue(toQString(m.reason));
        q.addBindValue(toQString(m.detail));
        q.addBindValue(toQString(m.changes));
        q.addBindValue(QVariant::fromValue<qlonglong>(m.startedAt));
        q.addBindValue(QVariant::fromValue<qlonglong>(m.finishedAt));
        q.addBindValue(QVariant::fromValue<qlonglong>(jobId));
        q.addBindValue(toQString(m.moduleId));
        if (!d_->exec(q))
            return false;
        changed = q.numRowsAffected();
        return true;
    });
    return done && changed > 0;
}

bool SiteRegistry::markWritten(int64_t jobId, const std::string& moduleId)
{
    if (!d_->acceptable(moduleId))
        return false;
    int changed = 0;
    const bool done = d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("UPDATE job_modules SET written = 1 WHERE job_id = ? AND module_id = ? AND written = 0");
        q.addBindValue(QVariant::fromValue<qlonglong>(jobId));
        q.addBindValue(toQString(moduleId));
        if (!d_->exec(q))
            return false;
        changed = q.numRowsAffected();
        return true;
    });
    return done && changed > 0;
}

namespace {
// Packs the date bytes into one decimal number that sorts by time: 25, 3, 9, 14, 5, 30 from byte 1
// on give 20250309140530, and with seconds false 20250309140500. The number needs 64 bits. Both
// forms have the same number of digits.
int64_t stampOf(const uint8_t* p, bool seconds)
{
    const int year = p[1];
    // A year byte of 0 or 0xFF gives 0 as no date, which sorts before real stamps.
    if (year == 0 || year == 0xFF)
        return 0;
    int64_t v = 2000 + year;
    for (int i = 2; i <= 5; ++i)
        v = v * 100 + p[i];
    return v * 100 + (seconds ? p[6] : 0);
}
} // namespace

int64_t eventStamp(const uint8_t* record) { return stampOf(record, true); }
int64_t logStamp(const uint8_t* record) { return stampOf(record, false); }

bool validLinkKey(std::string_view key)
{
    if (key.size() != 16)
        return false;
    for (unsigned char c : key)
        if (!std::isalnum(c))
            return false;
    return true;
}

namespace {
// What a database text holds: UTF-8 without NUL.
bool wellFormedText(std::string_view s)
{
    return s.find('\0') == std::string_view::npos && wellFormedUtf8(s);
}
} // namespace

bool validGroupName(std::string_view name)
{
    if (!wellFormedText(name))
        return false;
    const QString q = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const QList<uint> points = q.toUcs4();
    if (points.isEmpty() || points.size() > 40 || points.front() == ' ' || points.back() == ' ')
        return false;
    for (uint u : points)
        if (terminalControl(u) || (QChar::isSpace(u) && u != ' '))
            return false;
    return true;
}

ValueFault checkSiteValues(std::string_view moduleId, const SiteDetails& d)
{
    if (!validModuleId(moduleId))
        return ValueFault::ModuleId;
    for (const std::optional<std::string>* text : {&d.name, &d.customer, &d.address, &d.notes, &d.phone, &d.linkKey}) {
        if (!*text)
            continue;
        if ((*text)->find('\0') != std::string::npos)
            return ValueFault::Nul;
        if (!wellFormedUtf8(**text))
            return ValueFault::NotUtf8;
        if ((*text)->size() > kMaxText)
            return ValueFault::TooLong;
    }
    if (d.phone && !validPhoneNumber(*d.phone))
        return ValueFault::Phone;
    if (d.linkKey && !d.linkKey->empty() && !validLinkKey(*d.linkKey))
        return ValueFault::LinkKey;
    return ValueFault::None;
}

const char* valueFaultTextId(ValueFault fault)
{
    switch (fault) {
    case ValueFault::None: break;
    case ValueFault::ModuleId: return "sites.csvfault.1";
    case ValueFault::Phone: return "sites.csvfault.3";
    case ValueFault::LinkKey: return "sites.csvfault.4";
    case ValueFault::TooLong: return "sites.csvfault.5";
    case ValueFault::NotUtf8: return "sites.csvfault.6";
    case ValueFault::Nul: return "sites.csvfault.7";
    }
    return "";
}

const char* faultTextId(Fault fault)
{
    switch (fault) {
    case Fault::None: break;
    case Fault::BadUrl: return "sites.fault.url";
    case Fault::CannotOpen: return "sites.fault.open";
    case Fault::Damaged: return "sites.fault.damaged";
    case Fault::TooNew: return "sites.fault.toonew";
    case Fault::ReadOnly: return "sites.fault.readonly";
    case Fault::Busy: return "sites.fault.busy";
    case Fault::Lost: return "sites.fault.lost";
    case Fault::Failed: return "sites.fault.failed";
    case Fault::BadValue: return "sites.fault.value";
    case Fault::Foreign: return "sites.fault.foreign";
    case Fault::TimedOut: return "sites.fault.timeout";
    }
    return "";
}

// Eight stars whatever the key's length, so the length is not shown either; an empty key stays
// visible as empty.
std::string maskedKey(std::string_view key) { return key.empty() ? std::string() : std::string(8, '*'); }

} // namespace arvel::sites
