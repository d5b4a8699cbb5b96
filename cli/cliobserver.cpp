#include "cliobserver.h"

#include "translation/translations.h"

#include <atomic>
#include <csignal>

using namespace arvel;

namespace arvelctl {

namespace {
std::atomic<bool> g_interrupted{false};
void onInterrupt(int) { g_interrupted = true; }
} // namespace

void catchInterrupts()
{
    g_interrupted = false;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool interrupted() { return g_interrupted; }

void CliObserver::showMessage(const std::string& id, const std::string& text)
{
    std::lock_guard<std::mutex> g(m_);
    messages_.push_back(id.empty() ? text : id);
    texts_.push_back(text);
    cv_.notify_all();
}

void CliObserver::identified(const ModuleIdentity& id)
{
    std::lock_guard<std::mutex> g(m_);
    identity_ = id;
    identified_ = true;
    cv_.notify_all();
}

void CliObserver::connectionLost()
{
    std::lock_guard<std::mutex> g(m_);
    ++losses_;
    cv_.notify_all();
}

void CliObserver::statusUpdated(StatusRecord& record, const StatusView& view, const std::string& net)
{
    std::lock_guard<std::mutex> g(m_);
    record_ = record;
    view_ = view;
    net_ = net;
    ++statuses_;
    cv_.notify_all();
}

void CliObserver::netMonitorLine(const std::string& line)
{
    std::lock_guard<std::mutex> g(m_);
    reportLines_.push_back(line);
}

bool CliObserver::askWriteUnchanged()
{
    std::lock_guard<std::mutex> g(m_);
    askedUnchanged_ = true;
    cv_.notify_all();
    return false;  // the command line writes nothing that the module already holds
}

uint16_t CliObserver::buildImage(Configuration& config)
{
    return imageBuilder ? imageBuilder(config) : config.StructsToDatabase();
}

bool CliObserver::backupModuleImage(const DatabaseImage* image, int purpose)
{
    BackupResult r;
    if (!image)
        r.detail = tr("backup.noread");
    else if (backupKeeper)
        r = backupKeeper(*image, purpose);
    else
        r.ok = true;
    std::lock_guard<std::mutex> g(m_);
    backupPath_ = r.ok ? r.path.string() : std::string();
    backupProblem_ = r.ok ? std::string() : r.detail;
    backupFailed_ = !r.ok;
    cv_.notify_all();
    return r.ok;
}

void CliObserver::virtualSmsReply(const std::string& text)
{
    std::lock_guard<std::mutex> g(m_);
    smsReplies_.push_back(text);
    cv_.notify_all();
}

void CliObserver::connectionEnded(EndCode code)
{
    std::lock_guard<std::mutex> g(m_);
    ended_ = true;
    endCode_ = code;
    cv_.notify_all();
}

bool CliObserver::waitUntil(SteadyTime until, const std::function<bool()>& pred)
{
    std::unique_lock<std::mutex> g(m_);
    for (;;) {
        if (interrupted())
            return false;
        if (pred())
            return true;
        const auto now = SteadyClock::now();
        if (now >= until)
            return false;
        cv_.wait_for(g, std::min<SteadyClock::duration>(until - now, std::chrono::milliseconds(100)));
    }
}

std::string CliObserver::waitMessage(size_t from, const std::set<std::string>& ids, SteadyTime until)
{
    std::string found;
    const int lossesBefore = losses();
    waitUntil(until, [&] {
        for (size_t i = from; i < messages_.size(); ++i)
            if (ids.count(messages_[i])) {
                found = messages_[i];
                return true;
            }
        return losses_ > lossesBefore || ended_ || askedUnchanged_ || backupFailed_;
    });
    return found;
}

size_t CliObserver::messageCount()
{
    std::lock_guard<std::mutex> g(m_);
    return messages_.size();
}

std::vector<std::string> CliObserver::textsFrom(size_t from)
{
    std::lock_guard<std::mutex> g(m_);
    return {texts_.begin() + static_cast<long>(std::min(from, texts_.size())), texts_.end()};
}

int CliObserver::losses()
{
    return losses_;
}

int CliObserver::statuses()
{
    std::lock_guard<std::mutex> g(m_);
    return statuses_;
}

} // namespace arvelctl
