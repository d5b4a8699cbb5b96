/*
 * Carries one conversation with a module, over a port or through the bridge service. Either way of
 * connecting creates comm_ and then waits until obs_ has seen the module identify itself; the run
 * methods use comm_ unchecked, so they need a successful connect first. Commands go out through
 * the queue of comm_, answers are awaited on obs_, and those waits end at deadline_ at the latest.
 */
#include "modulesession.h"

#include "link/portdiscovery.h"
#include "remote/remotelink.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <chrono>
#include <thread>

using namespace arvel;

namespace arvelctl {

// The callback keeps a pointer to this session, so the object must stay at its address as long as
// config_ may call it.
ModuleSession::ModuleSession(Io& io, SteadyTime deadline) : io_(io), deadline_(deadline)
{
    config_->NewConfiguration();
    config_->statusMessage = [this](const std::string& text) { obs_.showMessage("", text); };
}

// The order matters: the farewell needs a running link, and the communication thread is stopped
// before the bridge connection it works over is closed.
ModuleSession::~ModuleSession()
{
    if (comm_ && bridge_ && comm_->linkRunning() && !late()) {
        // The module hears that the remote session ends.
        comm_->clearQueue();
        comm_->queueCommand(CMD_END_REMOTE);
        // The wait is the shorter of the time left and five seconds: with two seconds left it
        // lasts two, with a minute left five.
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

Exit ModuleSession::connect(const QString& portOption)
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

// `silent` is the message for a module that never identified itself. An ended session is tested
// first, so a module that identified itself and then hung up still counts as a failure.
Exit ModuleSession::waitIdentified(const QString& silent)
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
    // The result of the second wait is not used: a module that identified itself but sent no
    // status by the deadline is still accepted.
    return Ok;
}

Exit ModuleSession::connectBridge(const QString& bridge, const QString& id, const QString& key, int boardType,
                                  int waitSeconds, bool verbose)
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
    // The time is tested after an attempt, so even zero seconds gives one try. A failed connection
    // ends the loop at once; other refusals are retried. With five seconds and instant answers,
    // the tries fall at about 0, 2, 4 and 6 seconds.
    for (;;) {
        r = bridge_->bridgeConnect(host, port, bridgeId(id.toStdString()), bridgeDeviceType(boardType));
        if (verbose)
            io_.err << txt("cli.module.verbose.answer",
                           {printable(r == BRIDGE_FAILED ? bridge_->lastError() : bridgeResultText(r))})
                    << "\n";
        if (r == BRIDGE_OK || r == BRIDGE_FAILED || SteadyClock::now() >= until || interrupted())
            break;
        bridge_->bridgeDisconnect();
        // Twenty slices of 100 ms make the two-second pause, so an interruption is noticed within
        // about a tenth of a second.
        for (int i = 0; i < 20 && !interrupted(); ++i)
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
    comm_ = std::make_unique<Komunikacja>(obs_, *config_);
    // The key goes to the link here; the bridge connection above was given only the ID and the
    // device type.
    startRemoteLink(*bridge_, *comm_, ScrambleKey::fromText(key.toStdString(), kDefaultScrambleIv));
    return waitIdentified(txt("cli.module.noanswer.bridge", {toQString(tr("IDS_568"))}));
}

std::string ModuleSession::run(int code, int arg, const std::set<std::string>& outcomes)
{
    return run({{code, arg}}, outcomes);
}

std::string ModuleSession::run(std::initializer_list<std::pair<int, int>> commands,
                               const std::set<std::string>& outcomes)
{
    // The mark is taken before anything is queued, so a reply that comes at once still falls after
    // it.
    const size_t from = obs_.messageCount();
    comm_->clearQueue();
    for (const auto& [code, arg] : commands)
        comm_->queueCommand(code, arg);
    return obs_.waitMessage(from, outcomes, deadline_);
}

bool ModuleSession::runQuiet(int code, int arg)
{
    const int before = obs_.statuses();
    comm_->clearQueue();
    comm_->queueCommand(code, arg);
    // Two further statuses are awaited, not one: from a count of 7, the wait is over at 9.
    return obs_.waitUntil(deadline_, [&] { return obs_.statuses_ >= before + 2; });
}

// An empty outcome stands for no reply. One that begins with "IDS_" is a translation key and is
// looked up; other text is printed as it came.
Exit failWith(Io& io, const std::string& outcome, const char* doing)
{
    if (outcome.empty())
        io.err << "arvelctl: " << txt("cli.module.noreply", {txt(doing)}) << "\n";
    else
        io.err << "arvelctl: " << printable(outcome.rfind("IDS_", 0) == 0 ? tr(outcome) : outcome) << "\n";
    return Failed;
}

// Keys are translated before printCaptioned sees them, since it aligns the values by the length of
// the captions shown.
void printCaptionKeys(Io& io, const Captioned& lines)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [key, value] : lines)
        rows.emplace_back(txt(key), value);
    printCaptioned(io, rows);
}

} // namespace arvelctl
