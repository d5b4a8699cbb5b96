// The session helper of the arvelctl module subcommands: one connection to the module
// for the length of a command, and the lines they print alike.
#pragma once

#include "qt/qtstring.h"

#include "cliobserver.h"
#include "command.h"

#include "link/komunikacja.h"
#include "remote/bridgeclient.h"

#include "model/configuration.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace arvelctl {

// One connection for the length of a command, bounded by one deadline for the whole
// command: every wait ends at it, and the link is torn down at once when it has passed.
class ModuleSession {
public:
    ModuleSession(Io& io, SteadyTime deadline);
    ~ModuleSession();

    arvel::Configuration& config() { return *config_; }
    CliObserver& observer() { return obs_; }
    arvel::Komunikacja& comm() { return *comm_; }
    SteadyTime deadline() const { return deadline_; }
    bool late() const { return interrupted() || SteadyClock::now() >= deadline_; }

    Exit connect(const QString& portOption);

    // `silent` says why the module is given up when it does not identify itself in time.
    Exit waitIdentified(const QString& silent);

    // The same session through the bridge service: the handshake with the module's ID
    // (again every 2 s for up to `waitSeconds` while the module is not there yet), then
    // the link in remote mode over that connection.
    Exit connectBridge(const QString& bridge, const QString& id, const QString& key, int boardType, int waitSeconds,
                       bool verbose);

    // Queues a command and waits, at most until the deadline, for one of the outcome
    // messages. Returns the one that came.
    std::string run(int code, int arg, const std::set<std::string>& outcomes);
    // The same for commands that go together (a backup, then the write it guards).
    std::string run(std::initializer_list<std::pair<int, int>> commands, const std::set<std::string>& outcomes);

    // Queues a command without outcome messages; done once two more status records came.
    bool runQuiet(int code, int arg);

private:
    Io& io_;
    SteadyTime deadline_;
    std::unique_ptr<arvel::Configuration> config_ = std::make_unique<arvel::Configuration>();
    CliObserver obs_;
    std::unique_ptr<arvel::TCPBridgeClient> bridge_;
    std::unique_ptr<arvel::Komunikacja> comm_;
};

// `doing` is the key of what was under way, for the case that the module says nothing.
Exit failWith(Io& io, const std::string& outcome, const char* doing);

// Lines of a caption (by its key) and a value.
using Captioned = std::vector<std::pair<const char*, QString>>;
void printCaptionKeys(Io& io, const Captioned& lines);

} // namespace arvelctl
