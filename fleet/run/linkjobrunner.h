// The runner of jobs over real links: over the bridge several modules at once, each with a
// link of its own; on USB one module after another on one port. Each module's work follows
// the planner (fleet/job.h): the phases of its action, the `written` mark in the registry
// before a write frame goes, never a second write by one job.
//
// The registry is opened by the runner on a thread of its own, and every call to it is made
// there (a database connection belongs to the thread that opened it); the modules' workers
// hand their calls over and wait. A registry that fails stops the job with the reason: what
// the registry kept stands, and a resume goes on from there.
#pragma once

#include "jobrunner.h"

#include "fleet/changeset.h"
#include "link/clock.h"
#include "sites/registry.h"
#include "storage/backups.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace arvel::fleet {

struct DbCall;
class ModuleWork;

// What a run needs of the program's settings; the window and arvelctl fill it from theirs.
struct RunnerSettings {
    std::string registryUrl;               // the registry the jobs are in
    sites::OpenOptions registryOptions{};
    std::string bridgeHost;                // the settings' Bridge/Host, host[:port]
    uint16_t bridgePort = 8080;            // the bridge's module port when the host names none
    std::array<uint8_t, 8> linkKeyIv{};    // the link key's initial vector (the settings' one)
    std::string commPassword = "583920";   // the communication password a read gives
    // Backups/Enabled: what a module holds is kept by this before it is written (empty: off).
    std::function<BackupResult(const DatabaseImage& image, uint8_t board, const std::string& moduleId)> backup{};
    int dialAttempts = 40;                 // handshakes two seconds apart: then "not at the bridge"
    int64_t commandMs = 180000;            // one command's longest wait (the link's milliseconds)
    int64_t identifyMs = 90000;            // identification's longest wait
    int64_t usbPollMs = 1000;              // USB: how often the port is looked for
    std::function<int64_t()> now{};        // seconds since 1970 (the registry's times); empty: the system's
};

class LinkJobRunner : public JobRunner {
public:
    LinkJobRunner(JobObserver& observer, RunnerSettings settings, Clock& clock = systemClock());
    ~LinkJobRunner() override;   // stops a run and waits for its end
    LinkJobRunner(const LinkJobRunner&) = delete;
    LinkJobRunner& operator=(const LinkJobRunner&) = delete;

    // `why` on a refusal: a message key, then after a line break what it names when anything.
    // RunOptions::parallel 0 or less: the job's own.
    bool start(int64_t jobId, const RunOptions& options, std::string* why) override;
    void stop() override;
    bool running() const override { return running_; }

    // Until the run has ended (after the observer's last call).
    void wait();
    // Why the last run ended before its modules did (a message key, "" when it did not), and
    // what it names (the registry's own words).
    std::string problem() const;
    std::string problemDetail() const;
    // The modules as the last run left them.
    std::vector<ModuleProgress> modules() const;

    struct Job;

private:
    friend class ModuleWork;
    struct Worker;

    void runJob(int64_t jobId, RunOptions options, std::shared_ptr<std::promise<std::string>> verdict);
    std::string prepare(sites::SiteRegistry& r, int64_t jobId, const RunOptions& options);
    void runBridge(sites::SiteRegistry& r);
    void runUsb(sites::SiteRegistry& r);
    void serve(sites::SiteRegistry& r, std::unique_lock<std::mutex>& l);
    void workOn(Worker& w);
    void sequence();   // USB: one module after another

    // A registry call from a worker, made on the runner's thread. False when the registry
    // failed (the job is then stopping); `call` says what it answered.
    bool db(const std::function<void(sites::SiteRegistry&)>& call);
    // A module's progress as it now is: kept in the registry and told.
    bool keep(const ModuleProgress& m, Phase phase, int percent, bool tellFinished = false);
    void tell(const ModuleProgress& m, Phase phase, int percent);
    void fail(const std::string& key, const std::string& detail);
    int64_t now() const;

    JobObserver& observer_;
    RunnerSettings settings_;
    Clock& clock_;
    std::unique_ptr<Job> job_;

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::deque<std::shared_ptr<DbCall>> calls_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::set<std::string> taken_;   // modules this run has worked on: never twice in one run
    std::vector<ModuleProgress> modules_;
    std::string problem_, problemDetail_;
};

} // namespace arvel::fleet
