/*
 * Runs one module's session for a job by turning what the dialling and link threads report into
 * answers a worker can block on. Callbacks change flags, counters or the message list under m_ and
 * notify cv_; the worker sleeps in waitUntil or, while dialling, on the dialler's `over`. A
 * session begins with dial or openUsb, goes on with waitIdentified, then sends commands through
 * run and runBackup. Both take a snapshot before queuing, so an earlier answer is not mistaken for
 * the new one. writeFrom, beforeWrite and backupKeeper must be set before the command that uses
 * them.
 */
#include "modulelink.h"

#include "link/commands.h"
#include "remote/remotelink.h"

#include <algorithm>

namespace arvel::fleet {

namespace {
// How often a wait looks at the link's progress and at an interrupt (the link's milliseconds).
constexpr int64_t kTickMs = 250;
} // namespace

// What the operator thread tells while it dials: only whether the bridge paired the two, and
// its last answer. Nothing is shown: the job says what became of the module.
class ModuleLink::Dialler : public OperatorObserver {
public:
    explicit Dialler(ModuleLink& link) : link_(link) {}

    void showMessage(const std::string& id, const std::string& text) override
    {
        std::lock_guard g(link_.m_);
        if (id == "IDS_105" || id == "IDS_109")
            lastAnswer = text;
        if (id == "IDS_109")
            unreachable = true;
    }
    // The link is started before m_ is taken, because its own callbacks need that mutex. A failed
    // start still sets `over`, with handedOver false, so dial wakes and reports a failure instead
    // of waiting on.
    void runCommTask() override
    {
        const bool started = startRemoteLink(*link_.client_, *link_.comm_, key);
        std::lock_guard g(link_.m_);
        handedOver = started;
        over = true;
        link_.cv_.notify_all();
    }
    // Leaves handedOver as it is: after a successful hand-over the result stays Connected, and
    // without one dial sees a failure.
    void finished() override
    {
        std::lock_guard g(link_.m_);
        over = true;
        link_.cv_.notify_all();
    }

    // The key must be set before the operator thread starts; the fields below are shared with it
    // and guarded by the link's m_.
    ScrambleKey key{};
    bool over = false, handedOver = false, unreachable = false;
    std::string lastAnswer;

private:
    ModuleLink& link_;
};

ModuleLink::ModuleLink(Clock& clock) : clock_(clock)
{
    config_->NewConfiguration();
    comm_ = std::make_unique<Komunikacja>(static_cast<CommObserver&>(*this), *config_, clock_);
}

// The order matters: the dialling thread ends first, since it uses client_ and comm_, and the
// bridge connection is closed last, since the link runs over it. The link's thread must be stopped
// here in the body, because its callbacks use m_ and cv_, which are destroyed before comm_.
ModuleLink::~ModuleLink()
{
    if (op_) {
        op_->terminate();
        op_->join();
    }
    if (client_ && comm_->linkRunning() && !stop_ && !ended()) {
        // The module hears that the remote session ends, and is free for the next manager.
        comm_->clearQueue();
        comm_->queueCommand(CMD_END_REMOTE);
        waitUntil(5000, [this] { return ended_; });
    }
    // Whatever exchange still runs is abandoned now, not after the window's grace time.
    comm_->link().portFault = true;
    comm_->stopCommThread(true);
    if (client_)
        client_->bridgeDisconnect();
}

ModuleLink::Dial ModuleLink::dial(const std::string& host, uint16_t port, const std::string& moduleId,
                                  const ScrambleKey& linkKey, int boardType, int attempts, std::string* detail)
{
    client_ = std::make_unique<TCPBridgeClient>(clock_);
    dialler_ = std::make_unique<Dialler>(*this);
    dialler_->key = linkKey;
    op_ = std::make_unique<OperatorThread>(*client_, *dialler_, clock_);
    OperatorParams p;
    p.host = host;
    p.port = port;
    p.moduleId = bridgeId(moduleId);
    p.boardType = boardType;
    // A module of a job is at the bridge already or dials in meanwhile: no wait for an SMS.
    p.waitSeconds = 0;
    p.attempts = attempts;
    // An interrupt that came before op_ existed had no thread to terminate, so it is caught here.
    if (stop_)
        return Dial::Interrupted;
    op_->start(p);
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return dialler_->over; });
    }
    op_->join();
    std::lock_guard g(m_);
    if (detail)
        *detail = dialler_->lastAnswer;
    if (stop_)
        return Dial::Interrupted;
    // Success is tested first: `unreachable` is never cleared, so an early failed attempt must not
    // hide a later pairing.
    if (dialler_->handedOver)
        return Dial::Connected;
    return dialler_->unreachable ? Dial::NoBridge : Dial::NotThere;
}

bool ModuleLink::openUsb(const std::string& device, std::string* detail)
{
    comm_->setExplicitPort(device);
    const OpenResult r = comm_->start(device);
    if (!r.ok && detail)
        *detail = r.detail;
    return r.ok;
}

// `pred` runs with m_ held, so it must read the fields directly; calling ended() or declined() in
// it would deadlock. `tick` runs with m_ released. Waits are cut into slices: 600 ms without a
// result is slept as 250, 250 and 100, with a tick after each.
bool ModuleLink::waitUntil(int64_t ms, const std::function<bool()>& pred, const std::function<void()>& tick)
{
    const int64_t end = clock_.nowMs() + ms;
    std::unique_lock l(m_);
    for (;;) {
        // Tested before the interrupt and the deadline, so a result that has already arrived still
        // counts.
        if (pred())
            return true;
        if (stop_)
            return false;
        const int64_t left = end - clock_.nowMs();
        if (left <= 0)
            return false;
        clock_.waitFor(l, cv_, std::min(left, kTickMs), [&] { return pred() || stop_.load(); });
        if (tick) {
            l.unlock();
            tick();
            l.lock();
        }
    }
}

bool ModuleLink::waitIdentified(int64_t ms)
{
    // The wait also succeeds when the link ended, so identified_ decides the answer.
    return waitUntil(ms, [this] { return identified_ || ended_; }) && identified_;
}

ModuleIdentity ModuleLink::identity()
{
    std::lock_guard g(m_);
    return identity_;
}

std::string ModuleLink::run(int code, int arg, const std::set<std::string>& outcomes, int64_t ms,
                            const std::function<void(int)>& tick)
{
    // A command whose frame could not go out is dropped by the link unseen: one that only
    // reads or sets the clock is queued again (twice at most); a write is not, it fails at once.
    for (int attempt = 0;; ++attempt) {
        size_t from;
        int lossesBefore;
        {
            std::lock_guard g(m_);
            // messages_ is never emptied; with 12 messages held, the search starts at index 12 and
            // skips the answers to earlier commands.
            from = messages_.size();
            lossesBefore = losses_;
            refused_ = false;
        }
        const int droppedBefore = comm_->commandsDropped();
        comm_->clearQueue();
        comm_->queueCommand(code, arg);
        std::string found;
        bool dropped = false;
        waitUntil(
            ms,
            [&] {
                // Looked at before the end, refusal and loss checks, so an answer followed at once
                // by a lost connection is still returned.
                for (size_t i = from; i < messages_.size(); ++i)
                    if (outcomes.count(messages_[i])) {
                        found = messages_[i];
                        return true;
                    }
                if (comm_->commandsDropped() > droppedBefore && comm_->lastDroppedCommand() == code) {
                    dropped = true;
                    return true;
                }
                return ended_ || refused_ || losses_ > lossesBefore;
            },
            [&] {
                if (tick)
                    tick(comm_->transferProgress());
            });
        // Only a dropped command without an answer goes round again, and attempts 0, 1 and 2 make
        // three queuings at most.
        if (!dropped || !found.empty() || code == CMD_WRITE_CONFIG || attempt == 2 || stop_)
            return found;
    }
}

bool ModuleLink::runBackup(int64_t ms)
{
    int before;
    {
        std::lock_guard g(m_);
        before = backups_;
    }
    comm_->clearQueue();
    comm_->queueCommand(CMD_BACKUP, kBackupBeforeWrite);
    // True means the backup step was reached, not that a file was kept: a failed backup is counted
    // too, and backupProblem tells why.
    return waitUntil(ms, [&] { return backups_ > before || ended_; }) && backups_ > before;
}

bool ModuleLink::waitStatuses(int count, int64_t ms)
{
    int before;
    {
        std::lock_guard g(m_);
        before = statuses_;
    }
    // Counts from the call on: with 7 records seen and `count` 2, it waits for the ninth.
    return waitUntil(ms, [&] { return statuses_ >= before + count || ended_; }) && statuses_ >= before + count;
}

void ModuleLink::interrupt()
{
    stop_ = true;
    if (op_)
        op_->terminate();
    comm_->link().portFault = true;
    // stop_ is set before this lock is taken, so a waiter either sees it in its check or is
    // already asleep when the notify comes.
    std::lock_guard g(m_);
    cv_.notify_all();
}

bool ModuleLink::ended()
{
    std::lock_guard g(m_);
    return ended_;
}

bool ModuleLink::declined()
{
    std::lock_guard g(m_);
    return refused_;
}

// ---- what the link tells ----

void ModuleLink::showMessage(const std::string& id, const std::string& text)
{
    std::lock_guard g(m_);
    // A message without an id is kept by its text, so an outcome can match that text as well.
    messages_.push_back(id.empty() ? text : id);
    cv_.notify_all();
}

void ModuleLink::identified(const ModuleIdentity& identity)
{
    std::lock_guard g(m_);
    identity_ = identity;
    identified_ = true;
    cv_.notify_all();
}

void ModuleLink::connectionLost()
{
    std::lock_guard g(m_);
    ++losses_;
    cv_.notify_all();
}

void ModuleLink::connectionEnded(EndCode)
{
    std::lock_guard g(m_);
    ended_ = true;
    cv_.notify_all();
}

void ModuleLink::statusUpdated(StatusRecord&, const StatusView&, const std::string&)
{
    std::lock_guard g(m_);
    ++statuses_;
    cv_.notify_all();
}

bool ModuleLink::askWriteUnchanged()
{
    // A job writes nothing the module holds already.
    std::lock_guard g(m_);
    // Ends the wait in run with an empty result; declined() then tells this apart from a time-out.
    refused_ = true;
    cv_.notify_all();
    return false;
}

WriteConfirm ModuleLink::confirmWrite(const Configuration& config, const DatabaseImage& moduleImage)
{
    // The hook is called without m_, so it may take its time or query this link. Without a hook
    // the write is not held up.
    if (!beforeWrite || beforeWrite(config, moduleImage))
        return WriteConfirm::NothingToShow;
    std::lock_guard g(m_);
    refused_ = true;
    cv_.notify_all();
    return WriteConfirm::Declined;
}

uint16_t ModuleLink::buildImage(Configuration& config)
{
    // Without writeFrom the image is built from the records the link's configuration already has.
    if (writeFrom)
        copyRecords(*writeFrom, config);
    return config.StructsToDatabase();
}

// A null image counts as a failed backup, while a missing keeper counts as success with an empty
// path. The keeper runs before m_ is taken, so saving a file does not block the waiters.
bool ModuleLink::backupModuleImage(const DatabaseImage* image, int)
{
    BackupResult r;
    if (!image)
        r.detail = "the module's configuration could not be read";
    else if (backupKeeper)
        r = backupKeeper(*image);
    else
        r.ok = true;
    std::lock_guard g(m_);
    backupPath = r.ok ? r.path.string() : std::string();
    backupProblem = r.ok ? std::string() : r.detail;
    // Raised after the path and the problem are stored, under the same lock, so whoever runBackup
    // wakes finds both filled in.
    ++backups_;
    cv_.notify_all();
    return r.ok;
}

} // namespace arvel::fleet
