// The sites registry as arvelctl reaches it: which database (--db, else Sites/Database
// in the manager's config.ini, else the default file), what `arvelctl module` records in
// it after talking to a module, and the site names the report shows.
#pragma once

#include "command.h"

#include "link/commobserver.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace arvel {
class Configuration;
}
namespace arvel::sites {
class SiteRegistry;
}

namespace arvelctl {

// The registry's name: --db, else Sites/Database of config.ini, else the default file.
std::string registryName(const QString& dbOption);
// The database named by `dbOption` (empty: config.ini or the default). Null after
// printing why it cannot be used; `badOption` then tells a --db that names no usable
// database at all (a usage error).
// No statement of the registry waits past `deadline` (a module command's --timeout).
std::unique_ptr<arvel::sites::SiteRegistry> openSites(
    Io& io, const QString& dbOption, bool* badOption = nullptr,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
// "arvelctl: sites registry: <what failed>: <the database's words>" on stderr, as every
// command says the registry's last fault.
void reportRegistryFault(Io& io, const arvel::sites::SiteRegistry& registry);
// Whether --db names a database at all (its form only; nothing is opened). Prints why not.
bool sitesOptionUsable(Io& io, const QString& dbOption);
// The name the registry (as openSites finds it) keeps for a module's site; empty when it
// knows none. A registry not yet made is not made for this; one that cannot be used is said.
std::string registeredSiteName(Io& io, const QString& dbOption, const std::string& moduleId);
// Sites/Enabled of config.ini (on unless switched off).
bool sitesEnabledInConfig();

// What one `arvelctl module` command learnt.
struct ModuleWork {
    arvel::ModuleIdentity identity;
    bool remote = false;
    bool configRead = false;
    bool configWritten = false;
    // The configuration read or written: its SIM number and link key go to the site.
    const arvel::Configuration* config = nullptr;
    std::string backupPath;       // the backup taken before that write (empty: none was taken)
    const uint8_t* events = nullptr;
    int eventCount = 0;
    const uint8_t* log = nullptr;
    int logCount = 0;
    // The command's own deadline: the registry gets what is left of it, no more.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};
// Records it; a registry that cannot be used is reported on stderr and changes nothing else.
void recordModuleWork(Io& io, const QString& dbOption, const ModuleWork& work);

} // namespace arvelctl
