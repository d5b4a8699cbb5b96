// arvelctl module: talks to a connected module through the device link.
#include "command.h"
#include "diffprint.h"
#include "sitesrecord.h"

#include "link/commobserver.h"
#include "link/komunikacja.h"
#include "link/portdiscovery.h"
#include "remote/bridgeclient.h"

#include "config/compare.h"
#include "config/configuration.h"
#include "config/settingsfile_io.h"
#include "config/texts.h"
#include "config/translations.h"
#include "events/csv.h"
#include "ui/pagerules.h"

#include "ui/appsettings.h"

#include "tools/voiceload.h"
#include "tools/voicemessage.h"
#include "qt/qtstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

using namespace arvel;

namespace arvelctl {
namespace {

// Command words, options and placeholders are typed as they are; the descriptions come
// in the run's language.
QString moduleHelp()
{
    return helpText(
        "arvelctl module COMMAND [--port PATH | --bridge HOST[:PORT] --id ID --key KEY] [--timeout SECONDS]",
        {{"", "cli.module.help.timeout"},
         {"info", "cli.module.help.info"},
         {"read -o FILE.tvk [--force]", "cli.module.help.read"},
         {"write FILE.tvk [--diff] [--force] [--no-backup]", "cli.module.help.write"},
         {"", "cli.module.help.backup"},
         {"", "cli.module.help.password"},
         {"diff FILE.tvk [--json] [--show-secrets]", "cli.module.help.diff"},
         {"status [--watch] [--count N] [--json]", "cli.module.help.status"},
         {"events [--last100] [-o RAW] [--csv FILE]", "cli.module.help.events"},
         {"log [--last1000] [-o RAW] [--csv FILE]", "cli.module.help.log"},
         {"users read CSV | users write CSV", "cli.module.help.users"},
         {"clock", "cli.module.help.clock"},
         {"output on|off N", "cli.module.help.output"},
         {"sms TEXT", "cli.module.help.sms"},
         {"test-sms TEXT", "cli.module.help.testsms"},
         {"voice SLOT FILE.amr|FILE.wav", "cli.module.help.voice"},
         {"self-test", "cli.module.help.selftest"},
         {"restart", "cli.module.help.restart"},
         {"reset-codes --yes", "cli.module.help.resetcodes"},
         {"", "cli.module.help.port"},
         {"", "cli.module.help.bridge"},
         {"  --bridge HOST[:PORT] --id ID --key KEY [--wait S] [--board arvel|plexa] [--verbose]", nullptr},
         {"", "cli.module.help.bridgeoptions"},
         {"", "cli.module.help.registry"},
         {"", "cli.module.help.exit"}},
        32);
}

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;
// "No deadline": far enough never to come, near enough for every clock arithmetic.
constexpr std::chrono::hours kNoDeadline{24 * 365};

std::atomic<bool> g_interrupted{false};
void onInterrupt(int) { g_interrupted = true; }

// Collects what the communication thread reports and lets the command wait for it.
class CliObserver : public CommObserver {
public:
    std::function<uint16_t(Configuration&)> imageBuilder;
    std::function<BackupResult(const DatabaseImage&, int purpose)> backupKeeper;

    void showMessage(const std::string& id, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m_);
        messages_.push_back(id.empty() ? text : id);
        texts_.push_back(text);
        cv_.notify_all();
    }
    void identified(const ModuleIdentity& id) override
    {
        std::lock_guard<std::mutex> g(m_);
        identity_ = id;
        identified_ = true;
        cv_.notify_all();
    }
    void connectionLost() override
    {
        std::lock_guard<std::mutex> g(m_);
        ++losses_;
        cv_.notify_all();
    }
    void statusUpdated(StatusRecord& record, const StatusView& view, const std::string& net) override
    {
        std::lock_guard<std::mutex> g(m_);
        record_ = record;
        view_ = view;
        net_ = net;
        ++statuses_;
        cv_.notify_all();
    }
    void netMonitorLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> g(m_);
        reportLines_.push_back(line);
    }
    bool askWriteUnchanged() override
    {
        std::lock_guard<std::mutex> g(m_);
        askedUnchanged_ = true;
        cv_.notify_all();
        return false;  // the command line writes nothing that the module already holds
    }
    uint16_t buildImage(Configuration& config) override
    {
        return imageBuilder ? imageBuilder(config) : config.StructsToDatabase();
    }
    // Before a write goes ahead: what the module holds is kept as the window keeps it; a
    // backup that cannot be made stops the write.
    bool backupModuleImage(const DatabaseImage* image, int purpose) override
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
    void eventsRead(int) override {}
    void virtualSmsReply(const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m_);
        smsReplies_.push_back(text);
        cv_.notify_all();
    }
    void connectionEnded(EndCode code) override
    {
        std::lock_guard<std::mutex> g(m_);
        ended_ = true;
        endCode_ = code;
        cv_.notify_all();
    }

    // Waits until `pred` holds (checked under the lock), the time is up or the user
    // interrupts. Looks again every 100 ms: a signal handler cannot wake the wait.
    bool waitUntil(SteadyTime until, const std::function<bool()>& pred)
    {
        std::unique_lock<std::mutex> g(m_);
        for (;;) {
            if (g_interrupted)
                return false;
            if (pred())
                return true;
            const auto now = SteadyClock::now();
            if (now >= until)
                return false;
            cv_.wait_for(g, std::min<SteadyClock::duration>(until - now, std::chrono::milliseconds(100)));
        }
    }
    // Waits for one of the message ids (or texts) after `from`; returns it, or "" on time-out/loss.
    std::string waitMessage(size_t from, const std::set<std::string>& ids, SteadyTime until)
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

    size_t messageCount()
    {
        std::lock_guard<std::mutex> g(m_);
        return messages_.size();
    }
    std::vector<std::string> textsFrom(size_t from)
    {
        std::lock_guard<std::mutex> g(m_);
        return {texts_.begin() + static_cast<long>(std::min(from, texts_.size())), texts_.end()};
    }
    int losses()
    {
        return losses_;
    }
    int statuses()
    {
        std::lock_guard<std::mutex> g(m_);
        return statuses_;
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> messages_, texts_, reportLines_, smsReplies_;
    ModuleIdentity identity_;
    bool identified_ = false;
    bool askedUnchanged_ = false;
    bool backupFailed_ = false;
    std::string backupPath_, backupProblem_;
    int losses_ = 0;
    int statuses_ = 0;
    StatusRecord record_{};
    StatusView view_;
    std::string net_;
    bool ended_ = false;
    EndCode endCode_ = EndCode::Stopped;
};


// One connection for the length of a command, bounded by one deadline for the whole
// command: every wait ends at it, and the link is torn down at once when it has passed.
class Session {
public:
    Session(Io& io, SteadyTime deadline) : io_(io), deadline_(deadline)
    {
        config_->NewConfiguration();
        config_->statusMessage = [this](const std::string& text) { obs_.showMessage("", text); };
    }
    ~Session()
    {
        if (comm_ && bridge_ && comm_->linkRunning() && !late()) {
            // The module hears that the remote session ends.
            comm_->clearQueue();
            comm_->queueCommand(CMD_END_REMOTE);
            obs_.waitUntil(std::min(deadline_, SteadyClock::now() + std::chrono::seconds(5)), [&] { return obs_.ended_; });
        }
        if (comm_) {
            // Whatever exchange still runs is abandoned now (a module that keeps sending
            // would otherwise hold the thread), not after the window's grace time.
            comm_->link().portFault = true;
            comm_->stopCommThread(true);
        }
        if (bridge_)
            bridge_->bridgeDisconnect();
    }

    Configuration& config() { return *config_; }
    CliObserver& observer() { return obs_; }
    Komunikacja& comm() { return *comm_; }
    SteadyTime deadline() const { return deadline_; }
    bool late() const { return g_interrupted || SteadyClock::now() >= deadline_; }

    int connect(const QString& portOption)
    {
        const PortChoice port = findModulePort(portOption.toStdString());
        if (!port.found) {
            io_.err << "arvelctl: " << txt("cli.module.noport", {printable(port.detail)}) << "\n";
            return NoModule;
        }
        comm_ = std::make_unique<Komunikacja>(obs_, *config_);
        comm_->setExplicitPort(port.device);
        const OpenResult r = comm_->start(port.device);
        if (!r.ok) {
            io_.err << "arvelctl: " << toQString(tr(r.messageId)) << "\n  " << printable(r.detail) << "\n";
            return NoModule;
        }
        return waitIdentified(txt("cli.module.noanswer", {printable(port.device), toQString(tr("IDS_571"))}));
    }

    // `silent` says why the module is given up when it does not identify itself in time.
    int waitIdentified(const QString& silent)
    {
        obs_.waitUntil(deadline_, [&] { return obs_.identified_ || obs_.ended_; });
        if (obs_.ended_) {
            io_.err << "arvelctl: "
                    << (obs_.texts_.empty() ? txt("cli.module.ended") : printable(obs_.texts_.back())) << "\n";
            return NoModule;
        }
        if (!obs_.identified_) {
            io_.err << "arvelctl: " << silent << "\n";
            return NoModule;
        }
        // The first status tells whether the module takes only whole images.
        obs_.waitUntil(deadline_, [&] { return obs_.statuses_ > 0; });
        return Ok;
    }

    // The same session through the bridge service: the handshake with the module's ID
    // (again every 2 s for up to `waitSeconds` while the module is not there yet), then
    // the link in remote mode over that connection.
    int connectBridge(const QString& bridge, const QString& id, const QString& key, int boardType, int waitSeconds,
                      bool verbose)
    {
        std::string host;
        uint16_t port = 0;
        if (!parseHostPort(bridge, kBridgeModulePort, host, port)) {
            io_.err << "arvelctl: " << txt("cli.module.bridgehost") << "\n";
            return Usage;
        }
        if (verbose)
            io_.err << txt("cli.module.verbose.target", {toQString(host) + ":" + QString::number(port), printable(id),
                                                         toQString(maskSecret(key.toStdString()))})
                    << "\n";
        bridge_ = std::make_unique<TCPBridgeClient>();
        const auto until = SteadyClock::now() + std::chrono::seconds(waitSeconds);
        int r;
        for (;;) {
            r = bridge_->bridgeConnect(host, port, bridgeId(id.toStdString()), bridgeDeviceType(boardType));
            if (verbose)
                io_.err << txt("cli.module.verbose.answer",
                               {printable(r == BRIDGE_FAILED ? bridge_->lastError() : bridgeResultText(r))})
                        << "\n";
            if (r == BRIDGE_OK || r == BRIDGE_FAILED || SteadyClock::now() >= until || g_interrupted)
                break;
            bridge_->bridgeDisconnect();
            for (int i = 0; i < 20 && !g_interrupted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (r == BRIDGE_FAILED) {
            io_.err << "arvelctl: " << toQString(tr("IDS_109")) << " (" << printable(bridge_->lastError()) << ")\n";
            return NoModule;
        }
        if (r != BRIDGE_OK) {
            io_.err << "arvelctl: " << toQString(tr("IDS_105")) << printable(bridgeResultText(r)) << "\n";
            return NoModule;
        }
        bridge_->socket().drain();
        comm_ = std::make_unique<Komunikacja>(obs_, *config_);
        bridge_->socket().setFaultFlag(&comm_->link().portFault);
        comm_->startRemote(bridge_->socket(), ScrambleKey::fromText(key.toStdString(), kDefaultScrambleIv));
        return waitIdentified(txt("cli.module.noanswer.bridge", {toQString(tr("IDS_568"))}));
    }

    // Queues a command and waits, at most until the deadline, for one of the outcome
    // messages. Returns the one that came.
    std::string run(int code, int arg, const std::set<std::string>& outcomes)
    {
        return run({{code, arg}}, outcomes);
    }
    // The same for commands that go together (a backup, then the write it guards).
    std::string run(std::initializer_list<std::pair<int, int>> commands, const std::set<std::string>& outcomes)
    {
        const size_t from = obs_.messageCount();
        comm_->clearQueue();
        for (const auto& [code, arg] : commands)
            comm_->queueCommand(code, arg);
        return obs_.waitMessage(from, outcomes, deadline_);
    }

    // Queues a command without outcome messages; done once two more status records came.
    bool runQuiet(int code, int arg)
    {
        const int before = obs_.statuses();
        comm_->clearQueue();
        comm_->queueCommand(code, arg);
        return obs_.waitUntil(deadline_, [&] { return obs_.statuses_ >= before + 2; });
    }

private:
    Io& io_;
    SteadyTime deadline_;
    std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
    CliObserver obs_;
    std::unique_ptr<TCPBridgeClient> bridge_;
    std::unique_ptr<Komunikacja> comm_;
};

void setPassword(Configuration& c, const QString& password)
{
    if (!password.isEmpty())
        putAnsi(c.comm.commPassword, password.toStdString(), 6);
}

// `doing` is the key of what was under way, for the case that the module says nothing.
int failWith(Io& io, const std::string& outcome, const char* doing)
{
    if (outcome.empty())
        io.err << "arvelctl: " << txt("cli.module.noreply", {txt(doing)}) << "\n";
    else
        io.err << "arvelctl: " << printable(outcome.rfind("IDS_", 0) == 0 ? tr(outcome) : outcome) << "\n";
    return Failed;
}

bool writeBytes(Io& io, const QString& path, const uint8_t* data, size_t n,
                NewFileAccess access = NewFileAccess::Private)
{
    return writeOutput(io, path, std::string_view(reinterpret_cast<const char*>(data), n), access);
}

// Lines of a caption (by its key) and a value.
using Captioned = std::vector<std::pair<const char*, QString>>;
void printCaptionKeys(Io& io, const Captioned& lines)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [key, value] : lines)
        rows.emplace_back(txt(key), value);
    printCaptioned(io, rows);
}

// ---- subcommands ----

int cmdInfo(Session& s, Io& io)
{
    const ModuleIdentity id = s.observer().identity_;
    const QString structure = QString::number(id.structVersion / 10.0, 'f', 1) +
                              (id.structTooNew ? " (" + txt("cli.module.info.toonew") + ")" : QString());
    const Captioned lines = {
        {"cli.module.info.board", id.boardType ? "PlexaLTE/PS (plexa)" : "ArvelLTE/PS (arvel)"},
        {"cli.module.info.firmware", QString::number(id.firmwareVersion / 10.0, 'f', 1)},
        {"cli.module.info.hardware", QString::number(id.hardwareVersion / 10.0, 'f', 1)},
        {"cli.module.info.structure", structure},
        {"cli.module.info.id", printable(id.moduleId)},
        {"cli.module.info.text1", printable(id.text1)},
        {"cli.module.info.text2", printable(id.text2)},
    };
    printCaptionKeys(io, lines);
    return Ok;
}

int cmdRead(Session& s, Io& io, const QString& out, const QString& password)
{
    setPassword(s.config(), password);
    const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
    if (r != "IDS_133")
        return failWith(io, r, "cli.module.doing.read");
    // Kept as read, but never passed on unknowingly: saved, the image gets a fresh
    // checksum and its damage could no longer be seen.
    const auto read = s.comm().moduleImage();
    const bool damaged = read && !ImageCrcValid(*read);
    const SettingsFileSave saved = saveSettingsFile(s.config(), out.toStdString());
    if (!saved.ok) {
        io.err << "arvelctl: " << toQString(tr(saved.messageId)) << ": " << printable(saved.detail) << "\n";
        return FileError;
    }
    io.out << toQString(tr("IDS_133")) << ": " << printable(out) << "\n";
    if (damaged) {
        io.err << "arvelctl: " << toQString(tr("IDS_READ_IMAGE_CRC")) << "\n";
        return DamagedImage;
    }
    return Ok;
}

// `backups`: the settings whose backup is kept before the write (null: none is kept).
int cmdWrite(Session& s, Io& io, Configuration& file, bool diff, const QString& password, const AppSettings* backups)
{
    // The password also reads the module aside for its backup.
    setPassword(s.config(), password);
    if (diff) {
        const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
        if (r != "IDS_133")
            return failWith(io, r, "cli.module.doing.readfirst");
    }
    // The file's records go into the image on the communication thread, when the write is built.
    s.observer().imageBuilder = [&file](Configuration& c) {
        c.users = file.users; c.input = file.input; c.out = file.out; c.test = file.test; c.times = file.times;
        c.count = file.count; c.smtp = file.smtp; c.comm = file.comm; c.opt = file.opt; c.gprsCfg = file.gprsCfg;
        c.timr = file.timr; c.aninp = file.aninp; c.wire = file.wire; c.evnt = file.evnt; c.logTxt = file.logTxt;
        c.screen = file.screen; c.logBin = file.logBin; c.hum = file.hum;
        return c.StructsToDatabase();
    };
    CliObserver& o = s.observer();
    if (backups)
        o.backupKeeper = [backups, &s](const DatabaseImage& image, int purpose) {
            return backups->saveModuleBackup(image, s.config().boardType, s.observer().identity_.moduleId,
                                             purpose == kBackupBeforeUpdate);
        };
    const std::set<std::string> outcomes = {"IDS_573", "IDS_578", tr("build.failed")};
    const std::string r = backups ? s.run({{CMD_BACKUP, kBackupBeforeWrite}, {CMD_WRITE_CONFIG, 0}}, outcomes)
                                  : s.run(CMD_WRITE_CONFIG, 0, outcomes);
    if (o.backupFailed_) {
        io.err << "arvelctl: " << toQString(tr("backup.failed", {o.backupProblem_})).replace('\n', ' ') << "\n  "
               << txt("cli.module.write.nobackup") << "\n";
        return Failed;
    }
    if (!o.backupPath_.empty())
        io.out << toQString(tr("backup.saved", {std::filesystem::path(o.backupPath_).filename().string()})) << "\n";
    if (s.observer().askedUnchanged_) {
        io.out << toQString(tr("IDS_559")) << " (" << txt("cli.module.write.unchanged") << ")\n";
        return Ok;
    }
    if (r != "IDS_573")
        return failWith(io, r, "cli.module.doing.write");
    const int d = s.comm().lastWriteDiffLength();
    io.out << toQString(tr("IDS_573")) << " ("
           << (d > 0 ? txtn("cli.module.write.difflist", d / 3) : txt("cli.module.write.whole"))
           << ")\n";
    return Ok;
}

std::vector<std::string> failureTexts(const StatusRecord& r)
{
    return events::failureTexts(r.failures[0], r.failures[1], r.failures[2], events::tableTexts(language()));
}

int cmdDiff(Session& s, Io& io, const Configuration& file, bool json, bool showSecrets, const QString& password)
{
    setPassword(s.config(), password);
    const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
    if (r != "IDS_133") {
        failWith(io, r, "cli.module.doing.read");
        return ReadFailed;
    }
    // The module keeps neither the notes nor (in its image) the Plexa user list.
    CompareOptions options;
    options.showSecrets = showSecrets;
    options.notes = false;
    options.users = false;
    const auto diffs = compareConfigurations(file, s.config(), options);
    printDifferences(diffs, json, file.boardType, io.out);
    return diffs.empty() ? Ok : Failed;
}

QJsonObject statusJson(const CliObserver& o)
{
    QJsonObject j;
    QJsonArray rows;
    for (const auto& r : o.view_.rows)
        rows.append(toQString(r));
    j["rows"] = rows;
    QJsonArray inputs;
    for (const auto& c : o.view_.inputs)
        inputs.append(c.analog ? QJsonValue(toQString(c.text)) : QJsonValue(c.image));
    j["inputs"] = inputs;
    QJsonArray outputs;
    for (int v : o.view_.outputImages)
        outputs.append(v);
    j["outputs"] = outputs;
    j["signal"] = o.view_.signalLevel;
    QJsonArray failures;
    for (const auto& f : failureTexts(o.record_))
        failures.append(toQString(f));
    j["failures"] = failures;
    j["failureBytes"] = QJsonArray{o.record_.failures[0], o.record_.failures[1], o.record_.failures[2]};
    j["wholeImageOnly"] = statusWantsWholeImage(o.record_);
    if (!o.net_.empty())
        j["netmonitor"] = toQString(o.net_);
    return j;
}

// The rows under the captions the online page gives them, then the inputs (0, 1, A for
// an alarm, an analog input's value), the outputs, the failures and the NetMonitor text.
void printStatus(Io& io, const CliObserver& o)
{
    const auto row = [&](int r) { return printable(o.view_.rows[static_cast<size_t>(r)]).trimmed(); };
    QString inputs, outputs, failures;
    for (const auto& c : o.view_.inputs)
        inputs += (c.analog ? printable(c.text) : QString(c.image == 2 ? "A" : c.image ? "1" : "0")) + " ";
    for (int v : o.view_.outputImages)
        outputs += QString::number(v) + " ";
    for (const auto& f : failureTexts(o.record_))
        failures += (failures.isEmpty() ? "" : "; ") + toQString(f);
    Captioned lines = {
        {"online_status.r0", row(0)},  {"online_status.r1", row(1)}, {"online_status.r2", row(2)},
        {"online_status.r3", row(3)},  {"online_status.r4", row(4)}, {"online_status.r5", row(5)},
        {"online_status.r6", row(6)},  {"online_status.r7", row(7)}, {"online_status.r10", row(10)},
        {"cli.module.status.inputs", inputs.trimmed()},
        {"cli.module.status.outputs", outputs.trimmed()},
        {"cli.module.status.failures", failures.isEmpty() ? "-" : failures},
    };
    if (!o.net_.empty())
        lines.emplace_back("netmonitorgroup", printable(o.net_));
    printCaptionKeys(io, lines);
}

int cmdStatus(Session& s, Io& io, bool watch, int count, bool json)
{
    CliObserver& o = s.observer();
    int shown = 0;
    int seen = o.statuses();
    for (;;) {
        // A poll comes every second or so: half a minute without one is a silent module.
        const SteadyTime until = std::min(s.deadline(), SteadyClock::now() + std::chrono::seconds(30));
        if (!o.waitUntil(until, [&] { return o.statuses_ > seen; })) {
            if (g_interrupted || (watch && shown > 0 && SteadyClock::now() >= s.deadline()))
                return Ok;
            return failWith(io, "", "cli.module.doing.status");
        }
        std::lock_guard<std::mutex> g(o.m_);
        seen = o.statuses_;
        if (json)
            io.out << jsonText(QJsonDocument(statusJson(o)), true) << "\n";
        else
            printStatus(io, o);
        io.out.flush();
        ++shown;
        if (!watch || (count > 0 && shown >= count))
            return Ok;
        if (!json)
            io.out << "\n";
    }
}

int cmdEvents(Session& s, Io& io, bool last100, const QString& raw, const QString& csv)
{
    const std::string r = s.run(CMD_READ_EVENTS, last100 ? 0 : 1, {"IDS_563", "IDS_561"});
    if (r != "IDS_563")
        return failWith(io, r, "cli.module.doing.events");
    const LinkBuffers& b = s.comm().buffers();
    const int n = b.eventCount;
    io.out << toQString(tr("IDS_563")) << ": " << n << "\n";
    if (!raw.isEmpty() && !writeBytes(io, raw, b.events.data(), static_cast<size_t>(n) * LinkBuffers::kEventRecord))
        return FileError;
    if (!csv.isEmpty()) {
        // In the run's language, as `events show` decodes the raw file kept beside it.
        const std::string text =
            events::eventTableCsv(b.events.data(), n, events::tableTexts(language()), s.config().boardType);
        if (!writeBytes(io, csv, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
            return FileError;
    }
    return Ok;
}

int cmdLog(Session& s, Io& io, bool last1000, const QString& raw, const QString& csv)
{
    const std::string r = s.run(CMD_READ_LOG, last1000 ? 0 : 1, {"IDS_145", "IDS_143"});
    if (r != "IDS_145")
        return failWith(io, r, "cli.module.doing.log");
    const LinkBuffers& b = s.comm().buffers();
    const int n = b.logCount;
    io.out << toQString(tr("IDS_145")) << ": " << n << "\n";
    // A full log holds more than one read carries: said, and what came is kept.
    if (b.logReported > n)
        io.err << "arvelctl: " << toQString(tr("IDS_LOG_NOT_ALL", {std::to_string(n), std::to_string(b.logReported)})) << "\n";
    if (!raw.isEmpty() && !writeBytes(io, raw, b.log.data(), static_cast<size_t>(n) * LinkBuffers::kLogRecord))
        return FileError;
    if (!csv.isEmpty()) {
        const std::string text = events::logTableCsv(b.log.data(), n, events::tableTexts(language()));
        if (!writeBytes(io, csv, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
            return FileError;
    }
    return Ok;
}

int cmdUsers(Session& s, Io& io, const QString& mode, const QString& path)
{
    Configuration& c = s.config();
    if (c.boardType != BoardPlexa) {
        io.err << "arvelctl: " << txt("cli.module.users.arvel") << "\n";
        return Failed;
    }
    if (mode == "read") {
        const std::string r = s.run(CMD_READ_USERS, 0, {"IDS_167", "IDS_170"});
        if (r != "IDS_167")
            return failWith(io, r, "cli.module.doing.readusers");
        std::vector<PlexaRow> rows;
        for (int i = 0; i < c.userCount; ++i)
            rows.push_back(plexaRowFromUser(c.plexaUsers[static_cast<size_t>(i)]));
        // The columns named as the file format names them (the import skips this line);
        // a file is read by programs as well, so the heading is not translated.
        const QByteArray text = ("Nr,Nazwa,Numer tel.,Grupa,ID pilota\r\n" + toQString(plexaRowsToCsv(rows))).toUtf8();
        // Names and telephone numbers: a new file is the owner's alone.
        if (!writeBytes(io, path, reinterpret_cast<const uint8_t*>(text.constData()), static_cast<size_t>(text.size()),
                        NewFileAccess::Private))
            return FileError;
        io.out << toQString(tr("IDS_167")).trimmed() << ": " << c.userCount << " -> " << printable(path) << "\n";
        return Ok;
    }
    // A thousand users take some 60 kB; a megabyte leaves room for any spacing.
    const auto read = readInput(io, path, 1u << 20);
    if (!read)
        return FileError;
    // Checked as the window's import checks it: a refused row stops the write, so that
    // nothing goes to the module silently changed.
    const QByteArray& bytes = *read;
    const UserCsvImport file = readUserCsv(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (file.error != CsvError::None) {
        io.err << "arvelctl: " << printable(path) << ":" << file.errorLine << ": "
               << toQString(tr(csvErrorTextId(file.error))) << "\n";
        return FileError;
    }
    for (const UserCsvRefusal& refused : file.refused)
        io.err << "arvelctl: " << printable(path) << ":" << refused.line << ": "
               << toQString(tr(userCsvFaultTextId(refused.fault))) << "\n";
    if (!file.refused.empty())
        return FileError;
    int n = 0;
    for (const UserCsvRow& row : file.rows)
        plexaUserFromRow(plexaRowFromCsv(row), c.plexaUsers[static_cast<size_t>(n++)]);
    c.userCount = n;
    const std::string r = s.run(CMD_WRITE_USERS, 0, {"IDS_153", "IDS_156"});
    if (r != "IDS_153")
        return failWith(io, r, "cli.module.doing.writeusers");
    io.out << toQString(tr("IDS_153")) << ": " << n << "\n";
    return Ok;
}

// The text goes to the module as if it had come by SMS; its answer is printed.
int cmdVirtualSms(Session& s, Io& io, const QString& text)
{
    CliObserver& o = s.observer();
    const std::string ansi = utf8ToAnsi(text.toStdString());
    size_t before;
    int statuses;
    {
        std::lock_guard<std::mutex> g(o.m_);
        before = o.smsReplies_.size();
        statuses = o.statuses_;
    }
    s.comm().clearQueue();
    s.comm().setCommandText(&CommandTexts::virtualSms, ansi);
    s.comm().queueCommand(CMD_VIRTUAL_SMS, 0);
    // Without an answer the exchange ends quietly; two status polls later it surely has.
    o.waitUntil(s.deadline(), [&] { return o.smsReplies_.size() > before || o.statuses_ >= statuses + 2; });
    std::string reply;
    {
        std::lock_guard<std::mutex> g(o.m_);
        if (o.smsReplies_.size() <= before)
            return failWith(io, "", "cli.module.doing.sms");
        reply = o.smsReplies_[before];
    }
    io.out << printable(ansiToUtf8(reply), true) << "\n";
    return Ok;
}

// Loads a prepared voice file into the modem's slot, as the manager's voice buttons do.
int cmdVoice(Session& s, Io& io, int slot, const VoiceLoad& voice)
{
    bool ready;
    {
        std::lock_guard<std::mutex> g(s.observer().m_);
        ready = statusAcceptsVoice(s.observer().record_);
    }
    if (!ready) {
        io.err << "arvelctl: " << toQString(tr("IDS_305")) << "\n";
        return Failed;
    }
    LinkBuffers& b = s.comm().buffers();
    std::memcpy(b.voiceFile.data(), voice.data.constData(), static_cast<size_t>(voice.data.size()));
    b.voiceFileSize = static_cast<uint16_t>(voice.data.size());
    b.voiceFileName = voiceSlotFileName(slot);
    io.out << toQString(tr("IDS_304")) << "\n";
    io.out.flush();
    const std::string r = s.run(CMD_VOICE_FILE, 0, {"IDS_190", "IDS_148"});
    if (r != "IDS_190")
        return failWith(io, r, "cli.module.doing.voice");
    io.out << toQString(tr("IDS_190")) << ": " << toQString(b.voiceFileName) << ", " << voice.data.size() << " B\n";
    return Ok;
}

int cmdSimple(Session& s, Io& io, const QString& word, const QStringList& args)
{
    // Commands done once the module (or, for an unanswered frame, the link) says so.
    static const struct {
        const char* word;
        int code;
        const char* done;   // the message that says it was done
        const char* doing;  // the key of what was under way, for a module that says nothing
    } kDoneWhenSaid[] = {
        {"clock", CMD_SET_CLOCK, "IDS_590", "cli.module.doing.clock"},
        {"restart", CMD_MODULE_RESTART, "IDS_603", "cli.module.doing.restart"},
        {"reset-codes", CMD_RESET_CODES, "IDS_CODES_RESET", "cli.module.doing.resetcodes"},
    };
    for (const auto& c : kDoneWhenSaid) {
        if (word != QLatin1String(c.word))
            continue;
        const std::string r = s.run(c.code, 0, {c.done});
        if (r != c.done)
            return failWith(io, r, c.doing);
        io.out << toQString(tr(c.done)) << "\n";
        return Ok;
    }
    if (word == "output") {
        bool okN = false;
        const int n = args.size() == 2 ? args[1].toInt(&okN) : 0;
        if (args.size() != 2 || (args[0] != "on" && args[0] != "off") || !okN || n < 1 || n > 4) {
            io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module output on|off N (N = 1..4)\n";
            return Usage;
        }
        const bool on = args[0] == "on";
        if (!s.runQuiet(on ? CMD_OUTPUT_ON : CMD_OUTPUT_OFF, n - 1))
            return failWith(io, "", "cli.module.doing.output");
        const bool state = s.observer().view_.outputImages[static_cast<size_t>(n - 1)] == 1;
        io.out << txt(state ? "cli.module.output.on" : "cli.module.output.off", {QString::number(n)}) << "\n";
        return state == on ? Ok : Failed;
    }
    if (word == "test-sms") {
        if (args.isEmpty()) {
            io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module test-sms TEXT\n";
            return Usage;
        }
        s.comm().setCommandText(&CommandTexts::testSms, args.join(' ').toStdString());
        const std::string r = s.run(CMD_TEST_SMS, 0, {"IDS_86", "IDS_588"});
        if (r != "IDS_86")
            return failWith(io, r, "cli.module.doing.testsms");
        io.out << toQString(tr("IDS_86")) << "\n";
        return Ok;
    }
    if (word == "self-test") {
        const std::string r = s.run(CMD_SELF_TEST, 0, {"selftest.ok", "selftest.failed"});
        io.out << printable(s.comm().buffers().selfTestReport, true) << "\n";
        if (r != "selftest.ok")
            return failWith(io, r.empty() ? r : tr(r), "cli.module.doing.selftest");
        io.out << txt("cli.module.selftest.ok") << "\n";
        return Ok;
    }
    io.err << "arvelctl: " << txt("cli.module.unknown", {printable(word)}) << "\n" << moduleHelp();
    return Usage;
}

// A text for one of the module's fields, checked in the bytes it stores (Windows-1250,
// at most maxBytes): never cut or altered on the way. Prints why it does not fit; the
// messages are "<what>.chars" and "<what>.long".
bool moduleTextFits(Io& io, const QString& text, size_t maxBytes, const std::string& what)
{
    const std::string utf8 = text.toStdString();
    const std::string ansi = utf8ToAnsi(utf8);
    if (ansiToUtf8(ansi) != utf8) {
        io.err << "arvelctl: " << txt(what + ".chars") << "\n";
        return false;
    }
    if (ansi.size() > maxBytes) {
        io.err << "arvelctl: " << txt(what + ".long", {QString::number(maxBytes), QString::number(ansi.size())})
               << "\n";
        return false;
    }
    return true;
}

// The module command a word sends (0 for the words that send several or none).
int commandOf(const QString& word)
{
    static const std::pair<const char*, int> kCommands[] = {
        {"read", CMD_READ_CONFIG},   {"write", CMD_WRITE_CONFIG},  {"diff", CMD_READ_CONFIG},
        {"status", CMD_STATUS},      {"events", CMD_READ_EVENTS},  {"log", CMD_READ_LOG},
        {"clock", CMD_SET_CLOCK},    {"sms", CMD_VIRTUAL_SMS},     {"test-sms", CMD_TEST_SMS},
        {"voice", CMD_VOICE_FILE},   {"self-test", CMD_SELF_TEST}, {"restart", CMD_MODULE_RESTART},
        {"reset-codes", CMD_RESET_CODES},
    };
    for (const auto& [w, code] : kCommands)
        if (word == QLatin1String(w))
            return code;
    return 0;
}

// What each command may take once the module answers, when no --timeout is given.
int defaultSeconds(const QString& word)
{
    if (word == "log")
        return 600;
    if (word == "users" || word == "voice")
        return 300;
    if (word == "sms" || word == "test-sms" || word == "self-test")
        return 60;
    return 30;
}

int moduleCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || takeFlag(args, "--help") || takeFlag(args, "-h")) {
        (args.isEmpty() ? io.err : io.out) << moduleHelp();
        return args.isEmpty() && argsIn.isEmpty() ? Usage : Ok;
    }
    const QString port = takeOption(args, "--port");
    const QString bridge = takeOption(args, "--bridge");
    const QString bridgeIdText = takeOption(args, "--id");
    const QString linkKey = secretOption(args, "--key", "ARVEL_LINK_KEY");
    const QString waitText = takeOption(args, "--wait");
    const QString board = takeOption(args, "--board");
    const bool verbose = takeFlag(args, "--verbose");
    // What the command learns goes into the sites registry, as the window keeps it.
    const bool noRegistry = takeFlag(args, "--no-registry") || !sitesEnabledInConfig();
    const QString sitesDb = takeOption(args, "--db");
    if (!noRegistry && !sitesDb.isEmpty() && !sitesOptionUsable(io, sitesDb))
        return Usage;
    if (!bridge.isEmpty()) {
        bool okWait = true;
        const int w = waitText.isEmpty() ? 0 : waitText.toInt(&okWait);
        if (!port.isEmpty() || bridgeIdText.size() != 16 || linkKey.isEmpty() || linkKey.size() > 16 || !okWait ||
            w < 0 || (!board.isEmpty() && board != "arvel" && board != "plexa")) {
            io.err << "arvelctl: " << txt("cli.module.bridgeusage") << "\n";
            return Usage;
        }
    }
    bool hasTimeout = false;
    const QString timeoutText = takeOption(args, "--timeout", &hasTimeout);
    bool timeoutOk = true;
    const int timeout = hasTimeout ? timeoutText.toInt(&timeoutOk) : 0;
    if (hasTimeout && (!timeoutOk || timeout <= 0 || timeout > 86400)) {
        io.err << "arvelctl: " << txt("cli.module.badtimeout") << "\n";
        return Usage;
    }
    if (args.isEmpty()) {
        io.err << moduleHelp();
        return Usage;
    }
    const QString word = args.takeFirst();
    const QString out = takeOption(args, "-o");
    QString password = takeOption(args, "--password");
    const QString passwordFile = takeOption(args, "--password-file");
    const bool force = takeFlag(args, "--force");
    const bool noBackup = takeFlag(args, "--no-backup");
    if (!passwordFile.isEmpty()) {
        // The first line of a small regular file: a FIFO or a device is refused, not waited on.
        const auto read = readInput(io, passwordFile, 4096);
        if (!read)
            return FileError;
        password = QString::fromUtf8(read->left(read->indexOf('\n'))).remove('\r');
    } else if (password.isEmpty()) {
        password = qEnvironmentVariable("ARVEL_PASSWORD");
    }
    const QString csv = takeOption(args, "--csv");
    const bool diff = takeFlag(args, "--diff");
    const bool watch = takeFlag(args, "--watch");
    const bool json = takeFlag(args, "--json");
    const bool last100 = takeFlag(args, "--last100");
    const bool last1000 = takeFlag(args, "--last1000");
    const QString countText = takeOption(args, "--count");
    const int count = countText.toInt();
    if (!password.isEmpty() && password.size() > 6) {
        io.err << "arvelctl: " << txt("cli.module.longpassword") << "\n";
        return Usage;
    }

    // Check the arguments and the files before touching the module.
    auto fileConfig = std::make_unique<Configuration>();
    if (word == "read" && out.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module read -o FILE.tvk [--force]\n";
        return Usage;
    }
    const bool showSecrets = takeFlag(args, "--show-secrets");
    if (word == "write" || word == "diff") {
        if (args.size() != 1) {
            io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module " << word << " FILE.tvk\n";
            return Usage;
        }
        fileConfig->NewConfiguration();
        if (!loadSettings(io, args.first(), *fileConfig).ok)
            return FileError;
    }
    if (word == "users" && (args.size() != 2 || (args[0] != "read" && args[0] != "write"))) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module users read|write FILE.csv\n";
        return Usage;
    }
    // The module's access codes go back to the factory's: only when asked for in so many words.
    if (word == "reset-codes" && !takeFlag(args, "--yes")) {
        io.err << "arvelctl: " << txt("cli.module.resetcodes.confirm") << "\n";
        return Usage;
    }
    if (word == "sms" && args.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module sms TEXT\n";
        return Usage;
    }
    if (word == "sms" && !moduleTextFits(io, args.join(' '), 159, "cli.module.sms"))
        return Usage;
    if (word == "test-sms" && !args.isEmpty() && !moduleTextFits(io, args.join(' '), 49, "cli.module.testsms"))
        return Usage;
    // A voice file is checked (and a WAV file converted) before the module is touched.
    VoiceLoad voice;
    int voiceSlot = 0;
    if (word == "voice") {
        bool okSlot = false;
        voiceSlot = args.size() == 2 ? args[0].toInt(&okSlot) : 0;
        if (!okSlot || voiceSlot < 1 || voiceSlot > kVoiceSlots) {
            io.err << "arvelctl: " << txt("cli.usage")
                   << " arvelctl module voice SLOT FILE.amr|FILE.wav (SLOT = 1..8)\n";
            return Usage;
        }
        voice = loadVoiceFile(args[1], voiceDataDirectory());
        if (voice.converted)
            io.out << toQString(tr("IDS_241")) << "\n";
        if (!voice.ok()) {
            io.err << "arvelctl: " << toQString(tr(voice.messageId.toStdString())) << "\n  "
                   << printable(voice.detail, true).replace("\n", "\n  ") << "\n";
            return FileError;
        }
    }
    static const QStringList known = {"info", "read", "write", "diff", "status", "events", "log", "users", "clock",
                                      "output", "sms", "test-sms", "voice", "self-test", "restart", "reset-codes"};
    if (!known.contains(word)) {
        io.err << "arvelctl: " << txt("cli.module.unknown", {printable(word)}) << "\n" << moduleHelp();
        return Usage;
    }

    // What the module takes only on USB is refused through the bridge, by the link's own table.
    if (!bridge.isEmpty() && commandIsUsbOnly(commandOf(word))) {
        io.err << "arvelctl: " << txt("cli.module.usbonly", {word}) << "\n";
        return Usage;
    }

    g_interrupted = false;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    // One deadline for the whole command: --timeout, or half a minute to find the module
    // and half a minute for its first status, plus what the command itself may take.
    // Watching the status has none unless --timeout is given. The bridge's --wait comes
    // on top: it is the time allowed for the module to dial in.
    const int waitSeconds = waitText.toInt();
    const bool endless = word == "status" && watch && !hasTimeout;
    const int seconds = hasTimeout ? timeout : 60 + defaultSeconds(word);
    const SteadyTime deadline = SteadyClock::now() + (endless ? std::chrono::duration_cast<SteadyClock::duration>(kNoDeadline)
                                                              : std::chrono::seconds(seconds + waitSeconds));
    Session s(io, deadline);
    const int c = bridge.isEmpty() ? s.connect(port)
                                   : s.connectBridge(bridge, bridgeIdText, linkKey, board == "plexa" ? 1 : 0,
                                                     waitSeconds, verbose);
    if (c != Ok)
        return c;
    if ((word == "write" || word == "diff") && fileConfig->boardType != s.config().boardType) {
        const char* which = fileConfig->boardType ? "cli.module.board.fileplexa" : "cli.module.board.filearvel";
        io.err << "arvelctl: " << txt(which) << "\n";
        return Failed;
    }

    const int rc = [&]() -> int {
        if (word == "info")
            return cmdInfo(s, io);
        // A configuration of a newer structure would be saved under this program's structure
        // version, or overwritten whole: refuse, as the window does, unless told to go on.
        if ((word == "read" || word == "write" || word == "diff") && s.observer().identity_.structTooNew && !force) {
            const ModuleIdentity& id = s.observer().identity_;
            io.err << "arvelctl: " << toQString(tr("IDS_557")) << " " << toQString(tr("IDS_552")).trimmed() << " (v"
                   << QString::number(id.structVersion / 10.0, 'f', 1) << "); " << txt("cli.module.force") << "\n";
            return Failed;
        }
        if (word == "read")
            return cmdRead(s, io, out, password);
        if (word == "write") {
            // The manager's settings decide on backups, as in the window.
            AppSettings settings;
            settings.load();
            const bool keep = settings.backupsEnabled && !noBackup;
            return cmdWrite(s, io, *fileConfig, diff, password, keep ? &settings : nullptr);
        }
        if (word == "diff")
            return cmdDiff(s, io, *fileConfig, json, showSecrets, password);
        if (word == "status")
            return cmdStatus(s, io, watch, count, json);
        if (word == "events")
            return cmdEvents(s, io, last100, out, csv);
        if (word == "log")
            return cmdLog(s, io, last1000, out, csv);
        if (word == "users")
            return cmdUsers(s, io, args[0], args[1]);
        if (word == "sms")
            return cmdVirtualSms(s, io, args.join(' '));
        if (word == "voice")
            return cmdVoice(s, io, voiceSlot, voice);
        return cmdSimple(s, io, word, args);
    }();
    if (!noRegistry) {
        ModuleWork work;
        work.identity = s.observer().identity_;
        work.remote = !bridge.isEmpty();
        work.deadline = s.deadline();
        const bool done = rc == Ok;
        work.configRead = done && (word == "read" || word == "diff" || (word == "write" && diff));
        work.configWritten = done && word == "write";
        work.config = &s.config();
        work.backupPath = s.observer().backupPath_;
        const LinkBuffers& b = s.comm().buffers();
        if (done && word == "events") {
            work.events = b.events.data();
            work.eventCount = b.eventCount;
        }
        if (done && word == "log") {
            work.log = b.log.data();
            work.logCount = b.logCount;
        }
        recordModuleWork(io, sitesDb, work);
    }
    return rc;
}

} // namespace

static Registrar registrar("module", "cli.summary.module", moduleCommand);

} // namespace arvelctl
