// What runs a job: the interface the window, arvelctl and the runner share. Plain C++ (no Qt);
// the runner runs links on threads of its own and calls the observer from those threads (the
// window hands the calls to its own thread, as it does for the link's observer).
#pragma once

#include "fleet/job.h"

#include <cstdint>
#include <string>

namespace arvel::fleet {

struct RunOptions {
    bool retryFailed = false;          // --retry-failed
    int parallel = 4;                  // bridge: modules at once (the job's own unless given)
    std::string bridgeHost;            // bridge: host[:port]; empty: the settings' Bridge/Host
    std::string usbPort;               // usb: the port path ("" : discovery as the window does)
};

class JobObserver {
public:
    virtual ~JobObserver() = default;
    // A module's progress as the registry now keeps it, and how far its current phase is (0..100).
    virtual void moduleChanged(int64_t jobId, const ModuleProgress& m, Phase phase, int percent) = 0;
    // USB one after another: waiting for the next module to be plugged in.
    virtual void waitingForModule(int64_t /*jobId*/) {}
    // A module finished (USB: the beep and the module's ID are said here).
    virtual void moduleFinished(int64_t /*jobId*/, const ModuleProgress& /*m*/) {}
    virtual void jobChanged(int64_t jobId, JobState state) = 0;
};

class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Starts (or resumes) job `jobId` as the registry holds it; false with `why` (a message key
    // and detail) when it cannot start (no bridge settings, the job finished, another runs).
    virtual bool start(int64_t jobId, const RunOptions& options, std::string* why) = 0;
    // Stops at once: every module running is interrupted (pending again, `written` kept).
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

} // namespace arvel::fleet
