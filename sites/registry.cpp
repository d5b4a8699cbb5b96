// The registry on Qt SQL: one schema for SQLite and PostgreSQL, every query with bound
// parameters, every change one transaction. Changes are written so that doing one
// again changes nothing (upserts, merges that skip known records), which lets a change
// be tried once more on a fresh connection when the server went away in between.
#include "registry.h"

#include "dburl.h"

#include "config/settingsfile_io.h"
#include "config/systemerror.h"
#include "config/translations.h"
#include "ui/userfolders.h"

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

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

namespace arvel::sites {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

std::atomic<int> connectionCounter{0};

// Records per INSERT: few round trips, well below the parameter limits of both databases.
constexpr int kRowsPerInsert = 500;

// The schema of each version, in order; a database is brought forward one step at a time.
// Placeholders: {ID} an automatic key column, {BLOB} a byte string.
const char* const kSchemaSteps[][6] = {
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
};
static_assert(std::size(kSchemaSteps) == SiteRegistry::kSchemaVersion);

const char* const kSiteColumns =
    "module_id, name, customer, address, notes, phone, link_key, board, firmware, hardware, struct_version,"
    " last_contact, last_via, last_read, last_write, last_backup";

Site siteFrom(const QSqlQuery& q)
{
    Site s;
    s.moduleId = ss(q.value(0).toString());
    s.name = ss(q.value(1).toString());
    s.customer = ss(q.value(2).toString());
    s.address = ss(q.value(3).toString());
    s.notes = ss(q.value(4).toString());
    s.phone = ss(q.value(5).toString());
    s.linkKey = ss(q.value(6).toString());
    s.board = q.value(7).toInt();
    s.firmware = q.value(8).toInt();
    s.hardware = q.value(9).toInt();
    s.structVersion = q.value(10).toInt();
    s.lastContact = q.value(11).toLongLong();
    const int via = q.value(12).toInt();
    s.lastVia = via == 1 ? Via::Usb : via == 2 ? Via::Remote : Via::None;
    s.lastRead = q.value(13).toLongLong();
    s.lastWrite = q.value(14).toLongLong();
    s.lastBackup = ss(q.value(15).toString());
    return s;
}

// Makes the file (and its folder) readable by the user only, when it is not there yet.
bool prepareSqliteFile(const std::string& path, std::string& detail)
{
    const QFileInfo info(qs(path));
    if (info.exists())
        return true;
    const QString dir = info.absolutePath();
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir)) {
            detail = tr("db.nofolder", {ss(dir)});
            return false;
        }
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::string why;
    if (!createPrivateFile(path, &why)) {
        detail = tr("db.cannotmake", {path, why});
        return false;
    }
    return true;
}

} // namespace

struct SiteRegistry::Impl {
    DbTarget target;
    OpenOptions options;
    QString connection;
    QSqlDatabase db;
    Fault fault = Fault::None;
    std::string detail;
    bool schemaAccepted = false;

    bool postgres() const { return target.kind == DbTarget::Kind::Postgres; }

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

    // The database's refusal as a fault the user can be told about.
    bool fail(const QSqlError& e)
    {
        const QString text = e.text().trimmed();
        detail = ss(text);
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

    bool exec(QSqlQuery& q)
    {
        if (!q.exec())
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

    QString dialect(QString sql) const
    {
        sql.replace("{ID}", postgres() ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
        sql.replace("{BLOB}", postgres() ? "BYTEA" : "BLOB");
        return sql;
    }

    bool connect()
    {
        if (postgres()) {
            db.setHostName(qs(target.host));
            if (target.port)
                db.setPort(target.port);
            db.setUserName(qs(target.user));
            db.setDatabaseName(qs(target.database));
            db.setConnectOptions("connect_timeout=5");
        } else {
            db.setDatabaseName(qs(target.path));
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
        return true;
    }

    // Changes the file's header: only once the file is known to be this program's.
    void useWal()
    {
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
        for (int v = version; v < kSchemaVersion; ++v)
            for (const char* const* step = kSchemaSteps[v]; *step; ++step)
                if (!exec(dialect(*step)))
                    return rollback();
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
            if (!db.transaction()) {
                fail(db.lastError());
            } else if (work()) {
                if (db.commit())
                    return ok();
                fail(db.lastError());
                db.rollback();
            } else {
                const Fault f = fault;
                const std::string d = detail;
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
        if (probe.exec("SELECT 1"))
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
        q.addBindValue(qs(moduleId));
        return exec(q);
    }

    MergeResult merge(const char* table, const std::string& moduleId, const uint8_t* records, int count,
                      size_t size, int64_t (*stamp)(const uint8_t*), bool dropListMark)
    {
        MergeResult result;
        result.ok = change([&] {
            result.added = 0;
            if (!ensureSite(moduleId))
                return false;
            const QString id = qs(moduleId);
            QSqlQuery q(db);
            int prepared = 0;
            for (int start = 0; start < count; start += kRowsPerInsert) {
                const int n = std::min(kRowsPerInsert, count - start);
                if (n != prepared) {
                    QString sql = QString("INSERT INTO %1 (module_id, stamp, record) VALUES ").arg(table);
                    for (int i = 0; i < n; ++i)
                        sql += i ? ",(?,?,?)" : "(?,?,?)";
                    sql += " ON CONFLICT (module_id, record) DO NOTHING";
                    if (!q.prepare(sql))
                        return fail(q);
                    prepared = n;
                }
                for (int i = 0; i < n; ++i) {
                    const uint8_t* r = records + static_cast<size_t>(start + i) * size;
                    QByteArray bytes(reinterpret_cast<const char*>(r), static_cast<qsizetype>(size));
                    if (dropListMark)
                        bytes[0] = 0;
                    q.bindValue(i * 3, id);
                    q.bindValue(i * 3 + 1, QVariant::fromValue<qlonglong>(stamp(r)));
                    q.bindValue(i * 3 + 2, bytes);
                }
                if (!exec(q))
                    return false;
                result.added += std::max(0, q.numRowsAffected());
            }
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
            q.addBindValue(qs(moduleId));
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
    return "sqlite:" + ss(userDataFolder() + "/sites.sqlite");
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
    if (!d->postgres() && !prepareSqliteFile(d->target.path, detail)) {
        fault = Fault::CannotOpen;
        return nullptr;
    }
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
        q.addBindValue(qs(moduleId));
        if (!d_->exec(q))
            return std::nullopt;
        found = q.next();
        return found ? std::optional<Site>(siteFrom(q)) : std::optional<Site>();
    });
    return r ? *r : std::nullopt;
}

bool SiteRegistry::recordIdentification(const Identification& id)
{
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO sites (module_id, board, firmware, hardware, struct_version, last_contact, last_via)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (module_id) DO UPDATE SET"
                  " board = excluded.board, firmware = excluded.firmware, hardware = excluded.hardware,"
                  " struct_version = excluded.struct_version, last_contact = excluded.last_contact,"
                  " last_via = excluded.last_via");
        q.addBindValue(qs(id.moduleId));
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
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO sites (module_id, last_read) VALUES (?, ?)"
                  " ON CONFLICT (module_id) DO UPDATE SET last_read = excluded.last_read");
        q.addBindValue(qs(moduleId));
        q.addBindValue(QVariant::fromValue<qlonglong>(at));
        return d_->exec(q);
    });
}

bool SiteRegistry::recordWrite(const std::string& moduleId, int64_t at, const std::string& backupPath)
{
    return d_->change([&] {
        QSqlQuery q(d_->db);
        q.prepare("INSERT INTO sites (module_id, last_write, last_backup) VALUES (?, ?, ?)"
                  " ON CONFLICT (module_id) DO UPDATE SET last_write = excluded.last_write,"
                  " last_backup = excluded.last_backup");
        q.addBindValue(qs(moduleId));
        q.addBindValue(QVariant::fromValue<qlonglong>(at));
        q.addBindValue(qs(backupPath));
        return d_->exec(q);
    });
}

bool SiteRegistry::saveDetails(const std::string& moduleId, const SiteDetails& details)
{
    return saveDetails({{moduleId, details}});
}

bool SiteRegistry::saveDetails(const std::vector<std::pair<std::string, SiteDetails>>& rows)
{
    return d_->change([&] {
        for (const auto& [moduleId, details] : rows) {
            if (!d_->ensureSite(moduleId))
                return false;
            // Only the fields given: another program's change to the others stays.
            const std::pair<const char*, const std::optional<std::string>*> fields[] = {
                {"name", &details.name},   {"customer", &details.customer}, {"address", &details.address},
                {"notes", &details.notes}, {"phone", &details.phone},       {"link_key", &details.linkKey}};
            for (const auto& [column, value] : fields) {
                if (!*value)
                    continue;
                QSqlQuery q(d_->db);
                q.prepare(QString("UPDATE sites SET %1 = ? WHERE module_id = ?").arg(column));
                q.addBindValue(qs(**value));
                q.addBindValue(qs(moduleId));
                if (!d_->exec(q))
                    return false;
            }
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
                                "DELETE FROM sites WHERE module_id = ?"}) {
            q.prepare(sql);
            q.addBindValue(qs(moduleId));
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
    return d_->records("logs", moduleId, 0, kLogBytes);
}

std::optional<int64_t> SiteRegistry::eventCount(const std::string& moduleId)
{
    return d_->read([&]() -> std::optional<int64_t> {
        QSqlQuery q(d_->db);
        q.prepare("SELECT count(*) FROM events WHERE module_id = ?");
        q.addBindValue(qs(moduleId));
        if (!d_->exec(q) || !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    });
}

namespace {
int64_t stampOf(const uint8_t* p, bool seconds)
{
    const int year = p[1];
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

bool validModuleId(std::string_view id)
{
    if (id.empty() || id.size() > 16 || id.front() == ' ' || id.back() == ' ')
        return false;
    for (unsigned char c : id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

std::string cleanModuleId(std::string_view raw)
{
    if (const size_t nul = raw.find('\0'); nul != std::string_view::npos)
        raw = raw.substr(0, nul);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\xFF'))
        raw.remove_suffix(1);
    while (!raw.empty() && raw.front() == ' ')
        raw.remove_prefix(1);
    return std::string(raw);
}

std::string maskedKey(std::string_view key) { return key.empty() ? std::string() : std::string(8, '*'); }

} // namespace arvel::sites
