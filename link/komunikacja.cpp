#include "komunikacja.h"

#include "blocktransfer.h"

#include "model/board.h"
#include "model/configuration.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <cstring>

namespace arvel {

namespace {

// Over the bridge a ninth failed identification ends the connection.
constexpr int kRemoteIdentifyAttempts = 8;

// execute() casts these codes straight to EndCode, so their values must stay equal to its members:
// 31, 59 and 77.
bool isEndingCode(int code)
{
    return code == CMD_START_UPDATE || code == CMD_END_REMOTE || code == CMD_CLOSE;
}

} // namespace

Komunikacja::Komunikacja(CommObserver& observer, Configuration& config, Clock& clock)
    : observer_(observer), config_(config), link_(clock)
{
    ctx_.sendCommand = [this](int code, int arg) { return sendCommand(code, arg); };
}

// Stops the thread before the members it works on go away; destroying a std::thread that is still
// joinable would end the program.
Komunikacja::~Komunikacja()
{
    stop_ = true;
    if (thread_.joinable()) {
        link_.portFault = true;  // ends a running transfer within one byte time-out
        thread_.join();
    }
}

OpenResult Komunikacja::start(const std::string& port)
{
    OpenResult r;
    if (linkRunning_) {
        r.ok = true;
        return r;
    }
    if (thread_.joinable())
        thread_.join();
    link_.remoteMode = false;
    link_.setBridgeTransport(nullptr);
    if (!port_.open(port, &r.detail)) {
        r.messageId = "IDS_0";
        return r;
    }
    port_.setName(port);
    link_.portFound = true;
    link_.portFault = false;
    stop_ = false;
    connected_ = false;
    linkRunning_ = true;
    thread_ = std::thread([this] { execute(); });
    r.ok = true;
    return r;
}

// Unlike start(), returns false when a connection is already running. The bridge is handed on by
// address, so it must stay alive until the thread has ended.
bool Komunikacja::startRemote(ByteTransport& bridge, const ScrambleKey& linkKey)
{
    if (linkRunning_)
        return false;
    if (thread_.joinable())
        thread_.join();
    link_.setBridgeTransport(&bridge);
    link_.linkKey = linkKey;
    link_.remoteMode = true;
    link_.portFault = false;
    stop_ = false;
    connected_ = false;
    linkRunning_ = true;
    thread_ = std::thread([this] { execute(); });
    return true;
}

void Komunikacja::stopCommThread(bool destroy)
{
    stop_ = true;
    // While searching for the module nothing is under way that must finish: end the attempt now.
    if (!connected_)
        link_.portFault = true;
    Clock& clock = link_.clock();
    for (int i = 0; i < 100 && linkRunning_; ++i) {
        if (waitHook)
            waitHook(100);
        else
            clock.sleepMs(100);
    }
    if (linkRunning_)
        link_.portFault = true;  // a transfer still running ends within one byte time-out
    while (linkRunning_ && waitHook)
        waitHook(100);
    if (thread_.joinable())
        thread_.join();
    if (destroy)
        port_.destroy();
}

void Komunikacja::close()
{
    if (thread_.joinable() || linkRunning_) {
        clearQueue();
        queueCommand(CMD_MODULE_RESTART);
        if (waitHook)
            waitHook(1000);
        else
            link_.clock().sleepMs(1000);
        stopCommThread(true);
    } else {
        port_.destroy();
    }
}

// ---------------------------------------------------------------------------
// The thread

void Komunikacja::execute()
{
    clearQueue();
    link_.linkDrain();
    switchDiscovery(false);
    ctx_.errorCount = 0;
    identifyFailures_ = 0;
    EndCode end = EndCode::Stopped;
    bool ended = false;

    while (!stop_ && !ended) {
        if (!connected_) {
            const int id = identifyModule();
            if (id > 0) {
                // The queue was emptied before the identification was told (identifyModule):
                // what the observer queued on hearing it stays.
                ctx_.errorCount = 0;
                connected_ = true;
                identifyFailures_ = 0;
            } else if (id < 0) {
                end = id == -1 ? EndCode::UnsupportedModule : EndCode::UnrecognisedModule;
                break;
            } else if (stop_) {
                break;
            } else if (link_.remoteMode) {
                if (++identifyFailures_ > kRemoteIdentifyAttempts) {
                    ctx_.say("IDS_568");
                    observer_.beep(Beep::Error);
                    end = EndCode::RemoteSyncFailed;
                    break;
                }
                ctx_.sayText("IDS_569", tr("link.sync.attempt", {std::to_string(identifyFailures_),
                                                                 std::to_string(kRemoteIdentifyAttempts)}));
            } else if (!link_.portFault) {
                ctx_.say("IDS_571");
            }
        }

        if (connected_ && queueLength() > 0) {
            int arg = 0;
            const int code = takeCommand(arg);
            if (transfer_.runQueueOnly(code, arg)) {
                // Polling goes on whatever was dropped.
                if (queueLength() == 0)
                    queueCommand(CMD_STATUS);
                continue;
            }
            const int sentCode = sendCommand(code, arg);
            const bool sent = sentCode != 0;
            if (!sent && code != CMD_STATUS) {
                lastDropped_ = code;
                ++commandsDropped_;
            }
            if (isEndingCode(code)) {
                // The user asked to end: end even when the frame did not go out.
                end = static_cast<EndCode>(code);
                ended = true;
                if (code == CMD_CLOSE) {
                    linkRunning_ = false;
                    connected_ = false;
                    port_.destroy();
                    return;
                }
                if (code == CMD_START_UPDATE)
                    switchDiscovery(true);
                break;
            }
            if (sent)
                runExchange(sentCode);
            if (code == CMD_MODULE_RESTART && sent && !connected_)
                continue;  // restarted: identify at once
            queueCommand(CMD_STATUS);
            ctx_.sleep(250);
        } else {
            ctx_.sleep(50);
        }

        if (stop_)
            break;
        if (connected_ && ((!link_.remoteMode && ctx_.errorCount > 2) || link_.portFault ||
                           (link_.remoteMode && ctx_.errorCount > 4)))
            lose();

        if (link_.portFault) {
            if (link_.remoteMode) {
                // No USB port will come back for a bridge connection: end it cleanly.
                ctx_.say("IDS_604");
                observer_.beep(Beep::Error);
                end = EndCode::PortLost;
                break;
            }
            recoverPort();
        }
    }

    connected_ = false;
    observer_.progressOff();
    observer_.connectionEnded(end);
    linkRunning_ = false;
}

void Komunikacja::lose()
{
    connected_ = false;
    observer_.connectionLost();
    observer_.progressOff();
    ctx_.sleep(2500);
    ctx_.say("IDS_604");
    observer_.beep(Beep::Error);
}

void Komunikacja::recoverPort()
{
    port_.destroy();
    switchDiscovery(true);
    link_.portFound = false;
    Clock& clock = link_.clock();
    int64_t nextDiscovery = clock.nowMs();
    while (!stop_ && !link_.portFound) {
        // Discovery runs here too, so a front end without a discovery timer recovers as well.
        if (clock.nowMs() >= nextDiscovery) {
            port_.discover();
            nextDiscovery = clock.nowMs() + 1000;
        }
        if (!link_.portFound)
            ctx_.sleep(200);
    }
    if (stop_ || !link_.portFound)
        return;
    if (port_.open(port_.name(), nullptr))
        link_.portFault = false;
}

void Komunikacja::switchDiscovery(bool on)
{
    port_.setDiscoveryOn(on);
    observer_.discoveryEnabled(on);
}

int Komunikacja::identifyModule()
{
    link_.linkDrain();
    const uint8_t cmd = CMD_IDENTIFY;
    if (sendBlock(link_, &cmd, 1) <= 0)
        return 0;
    uint8_t rec[101] = {};
    if (receiveBlock(link_, rec, 100) <= 0)
        return 0;
    IdentityRecord id;
    std::memcpy(&id, rec, sizeof id);
    if (id.board != 2 && id.board != 3) {
        // Ending only the connection keeps the user's unsaved edits.
        const bool older = id.board == 0 || id.board == 1;
        const char* id = older ? "ident.oldhardware" : "ident.unknowndevice";
        const std::string text = tr(id);
        ctx_.sayText(id, text);
        observer_.beep(Beep::Error);
        observer_.errorBox("IDS_4", text);
        return older ? -1 : -2;
    }
    ctx_.say("IDS_558");
    observer_.beep(Beep::Information);

    ModuleIdentity ident;
    ident.boardType = boardWithIdentityByte(id.board).type;
    ident.firmwareVersion = id.firmwareVersion;
    ident.hardwareVersion = id.hardwareVersion;
    ident.structVersion = id.structVersion;
    ident.moduleId = fieldBytes(id.moduleId, sizeof id.moduleId);
    ident.text1 = ansiToUtf8(fieldBytes(id.text1, sizeof id.text1));
    ident.text2 = ansiToUtf8(fieldBytes(id.text2, sizeof id.text2));
    ident.structTooNew = id.structVersion > DB_STRUCT_VERSION;
    buffers_.identity = ident;

    config_.boardType = ident.boardType;
    config_.setIdentityText(ident.moduleId);
    // The image is cleared and its header built with the versions held so far;
    // the reported firmware and hardware versions reach bytes 5 and 9 at the next
    // InitDatabaseHeader, the reported structure version goes into byte 4 now.
    config_.ClearImage();
    config_.InitDatabaseHeader();
    transfer_.forgetModuleImage();
    config_.moduleFirmwareVersion = ident.firmwareVersion;
    config_.moduleHardwareVersion = ident.hardwareVersion;
    config_.image.structVersion = ident.structVersion;
    // Nothing queued before the module was known goes to it; polling starts, and whatever the
    // observer queues on hearing of the module follows.
    clearQueue();
    queueCommand(CMD_STATUS);
    observer_.identified(ident);
    observer_.beep(Beep::Information);
    return 1;
}

// ---------------------------------------------------------------------------
// Frames and exchanges

int Komunikacja::sendCommand(int code, int arg)
{
    const size_t length = frames_.build(code, arg, frame_.data());
    if (length == 0 || link_.portFault || sendBlock(link_, frame_.data(), length) < 1) {
        ++ctx_.errorCount;
        return 0;
    }
    ctx_.errorCount = 0;
    return frame_[0];
}

void Komunikacja::runExchange(int code)
{
    // A restart takes the port down and brings the connection back: the thread's own.
    if (code == CMD_MODULE_RESTART) {
        exchangeModuleRestart();
        return;
    }
    if (transfer_.run(code) || status_.run(code) || service_.run(code) || data_.run(code))
        return;
    // Outputs, user-list clearing and key-fob learning: the frame alone, nothing follows.
}

void Komunikacja::exchangeModuleRestart()
{
    if (waitAck(link_, 10) != 1)
        return;  // not restarted: polling goes on
    ctx_.say("IDS_603");
    observer_.beep(Beep::Information);
    observer_.activity(Activity::Testing, true);
    switchDiscovery(false);
    if (link_.remoteMode) {
        // No serial port under a bridge connection: only the pause, then a fresh identification.
        ctx_.sleep(8000);
    } else {
        const std::string port = port_.openName();
        port_.destroy();
        ctx_.sleep(8000);
        if (!stop_ && !port_.open(port, nullptr))
            link_.portFault = true;  // recovery takes over once the port shows up again
    }
    switchDiscovery(true);
    observer_.activity(Activity::Idle, false);
    connected_ = false;
}

} // namespace arvel
