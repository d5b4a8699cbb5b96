// What arvelctl module observes of the link to the module, and waits for.
#pragma once

#include "link/commobserver.h"

#include "storage/backups.h"
#include "model/configuration.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace arvelctl {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// From here on an interruption (SIGINT, SIGTERM) ends every wait of the command.
void catchInterrupts();
// Whether the user has interrupted the command.
bool interrupted();

// Collects what the communication thread reports and lets the command wait for it.
class CliObserver : public arvel::CommObserver {
public:
    std::function<uint16_t(arvel::Configuration&)> imageBuilder;
    std::function<arvel::BackupResult(const arvel::DatabaseImage&, int purpose)> backupKeeper;

    void showMessage(const std::string& id, const std::string& text) override;
    void identified(const arvel::ModuleIdentity& id) override;
    void connectionLost() override;
    void statusUpdated(arvel::StatusRecord& record, const arvel::StatusView& view, const std::string& net) override;
    void netMonitorLine(const std::string& line) override;
    bool askWriteUnchanged() override;
    uint16_t buildImage(arvel::Configuration& config) override;
    // Before a write goes ahead: what the module holds is kept as the window keeps it; a
    // backup that cannot be made stops the write.
    bool backupModuleImage(const arvel::DatabaseImage* image, int purpose) override;
    void eventsRead(int) override {}
    void virtualSmsReply(const std::string& text) override;
    void connectionEnded(arvel::EndCode code) override;

    // Waits until `pred` holds (checked under the lock), the time is up or the user
    // interrupts. Looks again every 100 ms: a signal handler cannot wake the wait.
    bool waitUntil(SteadyTime until, const std::function<bool()>& pred);
    // Waits for one of the message ids (or texts) after `from`; returns it, or "" on time-out/loss.
    std::string waitMessage(size_t from, const std::set<std::string>& ids, SteadyTime until);

    size_t messageCount();
    std::vector<std::string> textsFrom(size_t from);
    int losses();
    int statuses();

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> messages_, texts_, reportLines_, smsReplies_;
    arvel::ModuleIdentity identity_;
    bool identified_ = false;
    bool askedUnchanged_ = false;
    bool backupFailed_ = false;
    std::string backupPath_, backupProblem_;
    int losses_ = 0;
    int statuses_ = 0;
    arvel::StatusRecord record_{};
    arvel::StatusView view_;
    std::string net_;
    bool ended_ = false;
    arvel::EndCode endCode_ = arvel::EndCode::Stopped;
};

} // namespace arvelctl
