// The sites registry: every module a technician looks after, what was learnt about it
// at each contact, the details a person keeps about its site, and the event and log
// records read from it over the years. One data-access layer for the window and
// arvelctl; behind it SQLite (one file, the default) or a shared PostgreSQL server.
// Nothing here raises: every operation says whether it worked, and why not.
#pragma once

#include "rules/moduleid.h"
#include "fleet/job.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::sites {

// How the module was last reached.
enum class Via { None = 0, Usb = 1, Remote = 2 };

struct Site {
    std::string moduleId;           // the module's ID as identification reports it
    std::string name, customer, address, notes;
    std::string phone;              // the SIM card's number in the module
    std::string linkKey;            // 16 characters; a secret
    int board = -1;                 // 0 Arvel, 1 Plexa, -1 never identified
    int firmware = 0;               // x10
    int hardware = 0;               // x10
    int structVersion = 0;          // x10
    int64_t lastContact = 0;        // seconds since 1970 (UTC); 0 never
    Via lastVia = Via::None;
    int64_t lastRead = 0;           // configuration read from the module
    int64_t lastWrite = 0;          // configuration written to the module
    std::string lastBackup;         // the backup taken before that write
};

// The fields a person edits; a field left empty (nullopt) is not touched.
struct SiteDetails {
    std::optional<std::string> name{}, customer{}, address{}, notes{}, phone{}, linkKey{};
};

// What an identification learnt.
struct Identification {
    std::string moduleId;
    int board = 0;
    int firmware = 0, hardware = 0, structVersion = 0;
    Via via = Via::Usb;
    int64_t at = 0;
};

enum class Fault {
    None,
    BadUrl,        // the database name cannot be understood
    CannotOpen,    // the file or server cannot be reached
    Damaged,       // the file is no database (or a damaged one)
    TooNew,        // written by a newer program: refused, left as it is
    ReadOnly,      // the file can be read but not written
    Busy,          // another program holds the file locked
    Lost,          // the server went away
    Failed,        // any other refusal of the database
    BadValue,      // a value outside the registry's rules (see checkSiteValues): nothing stored
    Foreign,       // another program's database (no registry mark): refused, left as it is
    TimedOut,      // no answer before the caller's deadline (a lock held elsewhere, a slow server)
};

// Why a value cannot be kept. One rule for every way into the registry (the window,
// arvelctl, the module's identification, the CSV import), so that whatever the registry
// holds its own export and import take back unchanged.
enum class ValueFault {
    None,
    ModuleId,   // see validModuleId
    Phone,      // not digits with an optional leading '+', at most 16
    LinkKey,    // not 16 letters or digits (empty: none)
    TooLong,    // a text longer than kMaxText bytes
    NotUtf8,
    Nul,        // a NUL character, which a database text cannot hold
};
constexpr size_t kMaxText = 2000;
ValueFault checkSiteValues(std::string_view moduleId, const SiteDetails& details = {});
// The translation key of the reason.
const char* valueFaultTextId(ValueFault fault);
// The translation key of a refusal's words, the window's and arvelctl's ("" for None).
const char* faultTextId(Fault fault);

struct MergeResult {
    bool ok = false;
    int added = 0;                  // records new to the registry
};

// Records as the module stores them: events 64 bytes, log records 32 bytes.
constexpr size_t kEventBytes = 64;
constexpr size_t kLogBytes = 32;

struct OpenOptions {
    int busyTimeoutMs = 3000;   // SQLite: how long a change waits for another program's
    // When the caller's own time ends (a command's --timeout): no statement waits past it,
    // for a lock or a server, and one that would is refused with Fault::TimedOut.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

class SiteRegistry {
public:
    static constexpr int kSchemaVersion = 3;

    // `url`: "sqlite:PATH", a path, "postgresql://USER@HOST[:PORT]/DB" or
    // "postgresql://USER@/DB?host=/socket/dir". Null when it cannot be used; `fault`
    // and `detail` say why. A SQLite file is made (readable by the user only, in folders
    // of the user's only) when missing; an existing file, or a server database, is taken
    // only when it is empty or carries the registry's mark (SQLite's application_id, or
    // the meta table of earlier versions); anything else is refused untouched.
    static std::unique_ptr<SiteRegistry> open(const std::string& url, Fault& fault, std::string& detail,
                                              OpenOptions options = {});
    // The default database: <XDG data home>/ArvelLTEManager/sites.sqlite.
    static std::string defaultUrl();

    ~SiteRegistry();
    SiteRegistry(const SiteRegistry&) = delete;
    SiteRegistry& operator=(const SiteRegistry&) = delete;

    // Why the last operation failed (None after a success), and the database's own words.
    Fault fault() const;
    const std::string& detail() const;
    bool isPostgres() const;

    // Every site, by module ID.
    std::optional<std::vector<Site>> list();
    std::optional<Site> site(const std::string& moduleId);   // nullopt: absent or failed (see fault())

    bool recordIdentification(const Identification& id);
    bool recordRead(const std::string& moduleId, int64_t at);
    // A write with no backup before it (`backupPath` empty) leaves the recorded backup:
    // it is still the newest one of the site.
    bool recordWrite(const std::string& moduleId, int64_t at, const std::string& backupPath);
    // Creates the site when it is new.
    bool saveDetails(const std::string& moduleId, const SiteDetails& details);
    // Several sites in one transaction (an import): all or none.
    bool saveDetails(const std::vector<std::pair<std::string, SiteDetails>>& rows);
    // False with Fault::None when there is no such site.
    bool remove(const std::string& moduleId);

    // Merges a read of `count` records into the module's history. The memory is a
    // sequence: the read is aligned with the end of what is kept, so the records read
    // again are kept once and every other record of the read is added, equal ones each
    // (see history.h). The events' list-start mark (byte 0) is not part of a record.
    MergeResult mergeEvents(const std::string& moduleId, const uint8_t* records, int count);
    MergeResult mergeLog(const std::string& moduleId, const uint8_t* records, int count);
    // The history, oldest first (records without a set clock first), as consecutive
    // records. `since`: only records at or after yyyymmddhhmmss (0: all).
    std::optional<std::vector<uint8_t>> events(const std::string& moduleId, int64_t since = 0);
    std::optional<std::vector<uint8_t>> log(const std::string& moduleId);
    std::optional<int64_t> eventCount(const std::string& moduleId);

    // ---- groups: a site in any number of named groups (see validGroupName) ----
    // Adds sites to a group (made by its first member). All or nothing: an ID that names no
    // site of the registry leaves everything as it was, false with Fault::None and the IDs
    // in `unknown`. A site already in the group stays in it once.
    bool addToGroup(const std::string& name, const std::vector<std::string>& moduleIds,
                    std::vector<std::string>* unknown = nullptr);
    // Takes sites out of a group; the group goes with its last member. IDs not in it are no fault.
    bool removeFromGroup(const std::string& name, const std::vector<std::string>& moduleIds);
    // Every group with its number of sites, by name.
    std::optional<std::vector<std::pair<std::string, int>>> groups();
    // The module IDs of a group, in order (empty for a group that has none: there is no such group).
    std::optional<std::vector<std::string>> groupMembers(const std::string& name);

    // ---- jobs: one action over many modules, each module's result kept ----
    // A new job (its state running) with its modules pending, in one change; its id. Every
    // module ID by the one rule; an ID given twice is one module of the job.
    std::optional<int64_t> createJob(const fleet::JobSpec& spec, const std::vector<std::string>& moduleIds);
    // Every job, the newest first; one job (nullopt with Fault::None: no such job).
    std::optional<std::vector<fleet::JobSpec>> jobs();
    std::optional<fleet::JobSpec> job(int64_t id);
    bool setJobState(int64_t id, fleet::JobState state, int64_t finishedAt = 0);
    // The job's modules by module ID.
    std::optional<std::vector<fleet::ModuleProgress>> jobModules(int64_t jobId);
    // Keeps what became of a module (as ModuleRun has it). The `written` mark is never taken
    // back. False with Fault::None when the job has no such module.
    bool markModule(int64_t jobId, const fleet::ModuleProgress& progress);
    // The `written` mark, set just before a write goes out: true only for the one caller that
    // set it, so that two runs of a job never both write a module; false with Fault::None
    // when it was set already (or the job has no such module).
    bool markWritten(int64_t jobId, const std::string& moduleId);

    struct Impl;

private:
    explicit SiteRegistry(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

// The time of a record as yyyymmddhhmmss (events) or yyyymmddhhmm00 (log); 0 without a clock.
int64_t eventStamp(const uint8_t* record);
int64_t logStamp(const uint8_t* record);

// A link key as the bridge takes it: 16 letters or digits.
bool validLinkKey(std::string_view key);
// A group's name: 1 to 40 characters of UTF-8, none of them a control character (nor a line
// or paragraph separator, nor a bidirectional control), no blank at either end.
bool validGroupName(std::string_view name);

// What lists show of a link key: whether one is kept, never any of its characters.
std::string maskedKey(std::string_view key);

} // namespace arvel::sites
