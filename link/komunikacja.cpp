#include "komunikacja.h"

#include "blocktransfer.h"
#include "serialport.h"

#include "config/configuration.h"
#include "config/texts.h"
#include "config/translations.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arvel {

namespace {

bool isEndingCode(int code)
{
    return code == CMD_START_UPDATE || code == CMD_END_REMOTE || code == CMD_CLOSE;
}

} // namespace

Komunikacja::Komunikacja(CommObserver& observer, Configuration& config, Clock& clock)
    : observer_(observer), config_(config), link_(clock)
{
}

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
    if (!openPort(port, &r.detail)) {
        r.messageId = "IDS_0";
        return r;
    }
    {
        std::lock_guard<std::mutex> g(portMutex_);
        portName_ = port;
    }
    link_.portFound = true;
    link_.portFault = false;
    stop_ = false;
    connected_ = false;
    linkRunning_ = true;
    thread_ = std::thread([this] { execute(); });
    r.ok = true;
    return r;
}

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
        destroyPort();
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
        destroyPort();
    }
}

// ---------------------------------------------------------------------------
// Helpers of the thread

void Komunikacja::sleep(int ms)
{
    Clock& clock = link_.clock();
    const int64_t end = clock.nowMs() + ms;
    for (;;) {
        if (stop_)
            return;
        const int64_t left = end - clock.nowMs();
        if (left <= 0)
            return;
        clock.sleepMs(std::min<int64_t>(left, 50));
    }
}

void Komunikacja::say(const std::string& id)
{
    observer_.showMessage(id, tr(id));
}

void Komunikacja::sayText(const std::string& id, const std::string& text)
{
    observer_.showMessage(id, text);
}

// ---------------------------------------------------------------------------
// The thread

void Komunikacja::execute()
{
    clearQueue();
    link_.linkDrain();
    setDiscoveryOn(false);
    observer_.discoveryEnabled(false);
    errorCount_ = 0;
    identifyFailures_ = 0;
    EndCode end = EndCode::Stopped;
    bool ended = false;
    std::array<uint8_t, kMaxCommandFrame + 1> frame{};

    while (!stop_ && !ended) {
        if (!connected_) {
            const int id = identifyModule();
            if (id > 0) {
                errorCount_ = 0;
                connected_ = true;
                clearQueue();
                queueCommand(CMD_STATUS);
                identifyFailures_ = 0;
            } else if (id < 0) {
                end = id == -1 ? EndCode::UnsupportedModule : EndCode::UnrecognisedModule;
                break;
            } else if (stop_) {
                break;
            } else if (link_.remoteMode) {
                if (++identifyFailures_ > 8) {
                    say("IDS_568");
                    observer_.beep(Beep::Error);
                    end = EndCode::RemoteSyncFailed;
                    break;
                }
                sayText("IDS_569", tr("IDS_569") + std::to_string(identifyFailures_) + "/8)");
            } else if (!link_.portFault) {
                say("IDS_571");
            }
        }

        if (connected_ && queueLength() > 0) {
            int arg = 0;
            const int code = takeCommand(arg);
            if (code == CMD_BACKUP || code == CMD_READ_ASIDE) {
                if (code == CMD_BACKUP) {
                    runBackup(arg, frame.data());
                } else {
                    const bool read = readConfigAside(frame.data());
                    const auto held = read ? moduleImage() : nullptr;
                    observer_.configurationReadAside(held.get());
                }
                // Polling goes on whatever was dropped.
                if (queueLength() == 0)
                    queueCommand(CMD_STATUS);
                continue;
            }
            const size_t length = buildCommand(code, arg, frame.data());
            bool sent = false;
            if (length == 0 || link_.portFault || sendBlock(link_, frame.data(), length) < 1) {
                ++errorCount_;
            } else {
                errorCount_ = 0;
                sent = true;
            }
            if (isEndingCode(code)) {
                // The user asked to end: end even when the frame did not go out.
                end = static_cast<EndCode>(code);
                ended = true;
                if (code == CMD_CLOSE) {
                    linkRunning_ = false;
                    connected_ = false;
                    destroyPort();
                    return;
                }
                if (code == CMD_START_UPDATE) {
                    setDiscoveryOn(true);
                    observer_.discoveryEnabled(true);
                }
                break;
            }
            if (sent)
                runExchange(static_cast<int>(frame[0]), arg);
            if (code == CMD_MODULE_RESTART && sent && !connected_)
                continue;  // restarted: identify at once
            queueCommand(CMD_STATUS);
            sleep(250);
        } else {
            sleep(50);
        }

        if (stop_)
            break;
        if (connected_ && ((!link_.remoteMode && errorCount_ > 2) || link_.portFault ||
                           (link_.remoteMode && errorCount_ > 4)))
            lose();

        if (link_.portFault) {
            if (link_.remoteMode) {
                // No USB port will come back for a bridge connection: end it cleanly.
                say("IDS_604");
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
    sleep(2500);
    say("IDS_604");
    observer_.beep(Beep::Error);
}

void Komunikacja::recoverPort()
{
    destroyPort();
    setDiscoveryOn(true);
    observer_.discoveryEnabled(true);
    link_.portFound = false;
    Clock& clock = link_.clock();
    int64_t nextDiscovery = clock.nowMs();
    while (!stop_ && !link_.portFound) {
        // Discovery runs here too, so a front end without a discovery timer recovers as well.
        if (clock.nowMs() >= nextDiscovery) {
            discoverPort();
            nextDiscovery = clock.nowMs() + 1000;
        }
        if (!link_.portFound)
            sleep(200);
    }
    if (stop_ || !link_.portFound)
        return;
    if (openPort(portName(), nullptr))
        link_.portFault = false;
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
        sayText(id, text);
        observer_.beep(Beep::Error);
        observer_.errorBox("IDS_4", text);
        return older ? -1 : -2;
    }
    say("IDS_558");
    observer_.beep(Beep::Information);

    ModuleIdentity ident;
    ident.boardType = id.board == 3 ? 1 : 0;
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
    setModuleImage(nullptr);
    config_.moduleFirmwareVersion = ident.firmwareVersion;
    config_.moduleHardwareVersion = ident.hardwareVersion;
    config_.image.structVersion = ident.structVersion;
    observer_.identified(ident);
    observer_.beep(Beep::Information);
    return 1;
}

// ---------------------------------------------------------------------------
// Exchanges

void Komunikacja::runExchange(int code, int arg)
{
    (void)arg;
    switch (code) {
    case CMD_READ_CONFIG: exchangeReadConfig(); break;
    case CMD_WRITE_CONFIG:
    case CMD_WRITE_CONFIG_DIFF: exchangeWriteConfig(code); break;
    case CMD_STATUS: exchangeStatus(); break;
    case CMD_READ_EVENTS: exchangeReadEvents(); break;
    case CMD_CLEAR_EVENTS: exchangeAck(5, "IDS_600", "IDS_601", true); break;
    case CMD_READ_LOG: exchangeReadLog(); break;
    case CMD_DELETE_LOG: {
        observer_.activity(Activity::Testing, true);
        observer_.busy(true);
        if (waitAck(link_, 10) == 1) {
            say("IDS_173");
            observer_.beep(Beep::Information);
            sleep(2000);
        } else {
            observer_.beep(Beep::Error);
        }
        observer_.busy(false);
        observer_.activity(Activity::Idle, true);
        break;
    }
    case CMD_WRITE_USERS: exchangeWriteUsers(); break;
    case CMD_READ_USERS: exchangeReadUsers(); break;
    case CMD_VOICE_FILE: exchangeVoiceFile(); break;
    case CMD_SET_CLOCK:
        if (waitAck(link_, 2) == 1) {
            observer_.beep(Beep::Information);
            say("IDS_590");
        }
        observer_.busy(false);
        observer_.progressOff();
        break;
    case CMD_ENTER_PIN: exchangeAck(10, "IDS_589", nullptr, false); break;
    case CMD_TEST_SMS: exchangeAck(20, "IDS_86", "IDS_588", true); break;
    case CMD_TEST_EMAIL: exchangeAck(20, "IDS_86a", "IDS_588a", true); break;
    case CMD_NETMONITOR_ON: exchangeAck(3, "IDS_585", nullptr, false); break;
    case CMD_NETMONITOR_OFF: exchangeAck(3, "IDS_586", nullptr, false); break;
    case CMD_VIRTUAL_SMS: exchangeVirtualSms(); break;
    case CMD_SELF_TEST:
    case CMD_INPUT_RESISTANCE: exchangeSelfTest(); break;
    case CMD_MODEM_RESTART:
        if (waitAck(link_, 10) == 1) {
            observer_.activity(Activity::Testing, true);
            say("IDS_602");
            observer_.beep(Beep::Information);
            sleep(2000);
            observer_.activity(Activity::Idle, true);
        } else {
            observer_.beep(Beep::Error);
        }
        break;
    case CMD_MODULE_RESTART: exchangeModuleRestart(); break;
    case CMD_WRITE_ID: {
        const bool ok = waitAck(link_, 1) == 1;
        say(ok ? "id.written" : "id.writefailed");
        observer_.beep(ok ? Beep::Information : Beep::Error);
        observer_.progressOff();
        queueCommand(CMD_WRITE_CONFIG);
        queueCommand(CMD_CLEAR_EVENTS);
        queueCommand(CMD_MODULE_RESTART);
        break;
    }
    case CMD_RESET_CODES:
        // The frame alone, unanswered: what can be told is that it went, and what follows.
        say("IDS_CODES_RESET");
        observer_.beep(Beep::Information);
        break;
    default:
        break;  // outputs, user-list clearing, key-fob learning: the frame alone
    }
}

void Komunikacja::exchangeModuleRestart()
{
    if (waitAck(link_, 10) != 1)
        return;  // not restarted: polling goes on
    say("IDS_603");
    observer_.beep(Beep::Information);
    observer_.activity(Activity::Testing, true);
    setDiscoveryOn(false);
    observer_.discoveryEnabled(false);
    if (link_.remoteMode) {
        // No serial port under a bridge connection: only the pause, then a fresh identification.
        sleep(8000);
    } else {
        const std::string port = commPort_ ? commPort_->portName() : portName();
        destroyPort();
        sleep(8000);
        if (!stop_ && !openPort(port, nullptr))
            link_.portFault = true;  // recovery takes over once the port shows up again
    }
    setDiscoveryOn(true);
    observer_.discoveryEnabled(true);
    observer_.activity(Activity::Idle, false);
    connected_ = false;
}

} // namespace arvel
