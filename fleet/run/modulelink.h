// One module's own link while a job works on it: its configuration, its communication thread
// and, over the bridge, its own bridge client dialled as the window's remote connection dials
// (the operator thread, then the hand-over). What the link tells is collected here, and the
// job's worker waits for it on the link's clock, so that every pause and time-out of a test
// runs on a fast clock. Several live side by side, each on threads of its own.
#pragma once

#include "link/clock.h"
#include "link/commobserver.h"
#include "link/komunikacja.h"
#include "model/configuration.h"
#include "remote/bridgeclient.h"
#include "remote/operatorthread.h"
#include "storage/backups.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace arvel::fleet {

class ModuleLink : private CommObserver {
public:
    explicit ModuleLink(Clock& clock);
    ~ModuleLink() override;
    ModuleLink(const ModuleLink&) = delete;
    ModuleLink& operator=(const ModuleLink&) = delete;

    enum class Dial { Connected, NotThere, NoBridge, Interrupted };
    // Dials the bridge with the module's ID until the bridge pairs the two (`attempts`
    // handshakes two seconds apart), then starts the link over that connection with the key.
    // `detail`: the bridge's last answer, or why it could not be reached.
    Dial dial(const std::string& host, uint16_t port, const std::string& moduleId, const ScrambleKey& linkKey,
              int boardType, int attempts, std::string* detail);
    // The module on the USB port `device`; false with `detail` when the port does not open.
    bool openUsb(const std::string& device, std::string* detail);

    // Until the module identified itself (true), the link ended, `ms` passed or an interrupt.
    bool waitIdentified(int64_t ms);
    ModuleIdentity identity();

    // Queues `code` (the queue emptied first) and waits for one of `outcomes` (message ids):
    // the one that came, or "" when the link ended, the write was declined, `ms` passed or the
    // work was interrupted. `tick` is called now and then with the transfer's progress.
    std::string run(int code, int arg, const std::set<std::string>& outcomes, int64_t ms,
                    const std::function<void(int)>& tick = {});
    // The same for a command that says nothing but reaches the observer (the backup).
    bool runBackup(int64_t ms);
    // Until `count` more status records came.
    bool waitStatuses(int count, int64_t ms);

    // From any thread: every wait ends, a dial or an exchange under way is cut short.
    void interrupt();
    bool interrupted() const { return stop_; }
    // The link ended by itself (the connection or the port went away).
    bool ended();
    bool remote() const { return client_ != nullptr; }

    Configuration& config() { return *config_; }
    Komunikacja& comm() { return *comm_; }

    // The backup before a write: kept by this (empty: backups off); the file it made or why not.
    std::function<BackupResult(const DatabaseImage&)> backupKeeper;
    std::string backupPath, backupProblem;
    // The image a write builds: the records of this configuration (set before the write).
    const Configuration* writeFrom = nullptr;
    // The last look before the write goes: false declines it (the write then says nothing).
    std::function<bool(const Configuration& built, const DatabaseImage& moduleImage)> beforeWrite;
    // The last write was declined, or found nothing to write.
    bool declined();

private:
    class Dialler;

    // ---- CommObserver (the link's thread) ----
    void showMessage(const std::string& id, const std::string& text) override;
    void identified(const ModuleIdentity& identity) override;
    void connectionLost() override;
    void connectionEnded(EndCode code) override;
    void statusUpdated(StatusRecord& record, const StatusView& view, const std::string& net) override;
    bool askWriteUnchanged() override;
    WriteConfirm confirmWrite(const Configuration& config, const DatabaseImage& moduleImage) override;
    uint16_t buildImage(Configuration& config) override;
    bool backupModuleImage(const DatabaseImage* image, int purpose) override;

    bool waitUntil(int64_t ms, const std::function<bool()>& pred, const std::function<void()>& tick = {});

    Clock& clock_;
    std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
    std::unique_ptr<TCPBridgeClient> client_;
    std::unique_ptr<Dialler> dialler_;
    std::unique_ptr<OperatorThread> op_;
    std::unique_ptr<Komunikacja> comm_;

    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> stop_{false};
    std::vector<std::string> messages_;
    ModuleIdentity identity_;
    bool identified_ = false;
    bool ended_ = false;
    int losses_ = 0;
    int statuses_ = 0;
    int backups_ = 0;
    bool refused_ = false;   // the write was declined or found nothing to write
};

} // namespace arvel::fleet
