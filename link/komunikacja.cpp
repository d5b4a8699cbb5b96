#include "komunikacja.h"

#include "blocktransfer.h"
#include "portdiscovery.h"
#include "serialport.h"

#include "model/configuration.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "formats/userlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arvel {

namespace {

int32_t readI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string zeroText(const uint8_t* p, size_t max)
{
    size_t n = 0;
    while (n < max && p[n])
        ++n;
    return ansiToUtf8(std::string(reinterpret_cast<const char*>(p), n));
}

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

// ---------------------------------------------------------------------------
// Command queue

bool Komunikacja::queueCommand(int code, int arg)
{
    {
        std::lock_guard<std::mutex> g(queueMutex_);
        if (code == CMD_STATUS &&
            std::any_of(queue_.begin(), queue_.end(), [](const auto& e) { return e.first == CMD_STATUS; }))
            return true;
        if (queue_.size() < static_cast<size_t>(kQueueCapacity)) {
            queue_.emplace_back(code, arg);
            queueLength_ = static_cast<int>(queue_.size());
            return true;
        }
    }
    // Told outside the lock: the observer may hand the message to another thread. A status
    // request that finds no room is not missed: the next command queues it again.
    if (code != CMD_STATUS) {
        say("IDS_QUEUE_FULL");
        observer_.beep(Beep::Error);
    }
    return false;
}

int Komunikacja::takeCommand(int& arg)
{
    std::lock_guard<std::mutex> g(queueMutex_);
    if (queue_.empty()) {
        arg = 0;
        return 0;
    }
    const auto [code, a] = queue_.front();
    queue_.pop_front();
    queueLength_ = static_cast<int>(queue_.size());
    arg = a;
    return code;
}

void Komunikacja::clearQueue()
{
    std::lock_guard<std::mutex> g(queueMutex_);
    queue_.clear();
    queueLength_ = 0;
}

int Komunikacja::queueLength() const
{
    return queueLength_;
}

// ---------------------------------------------------------------------------
// Port, discovery, start and stop

void Komunikacja::setExplicitPort(const std::string& port)
{
    std::lock_guard<std::mutex> g(portMutex_);
    explicitPort_ = port;
}

void Komunikacja::discoverPort()
{
    if (link_.remoteMode)
        return;
    std::string explicitPort;
    {
        std::lock_guard<std::mutex> g(portMutex_);
        explicitPort = explicitPort_;
    }
    const PortChoice c = findModulePort(explicitPort);
    {
        std::lock_guard<std::mutex> g(portMutex_);
        portName_ = c.device;
        portDetail_ = c.detail;
    }
    link_.portFound = c.found;
}

void Komunikacja::setDiscoveryOn(bool on)
{
    discoveryOn_ = on;
}

std::string Komunikacja::portName() const
{
    std::lock_guard<std::mutex> g(portMutex_);
    return portName_;
}

std::string Komunikacja::portDetail() const
{
    std::lock_guard<std::mutex> g(portMutex_);
    return portDetail_;
}

bool Komunikacja::openPort(const std::string& port, std::string* detail)
{
    auto p = std::make_unique<TCommPort>();
    try {
        p->SetPortName(port);
        p->SetBaudRate(115200);
        p->Open();
    } catch (const ECommError& e) {
        if (detail)
            *detail = describeOpenError(port, e.osError());
        return false;
    }
    link_.setUsbTransport(nullptr);
    serial_ = std::make_unique<SerialTransport>(*p, link_);
    commPort_ = std::move(p);
    link_.setUsbTransport(serial_.get());
    return true;
}

void Komunikacja::destroyPort()
{
    link_.setUsbTransport(nullptr);
    serial_.reset();
    commPort_.reset();  // the destructor closes and swallows errors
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
// Frames

void Komunikacja::setCommandText(std::string CommandTexts::*field, std::string value)
{
    std::lock_guard lock(textsMutex_);
    texts_.*field = std::move(value);
}

CommandTexts Komunikacja::commandTexts() const
{
    std::lock_guard lock(textsMutex_);
    return texts_;
}

size_t Komunikacja::buildCommand(int code, int arg, uint8_t* frame)
{
    const CommandTexts texts = commandTexts();
    FrameInputs in;
    in.remoteMode = link_.remoteMode;
    int frameCode = code;
    switch (code) {
    case CMD_READ_CONFIG:
        observer_.busy(true);
        if (link_.remoteMode)
            observer_.progressOn(ProgressColour::Receiving);
        in.commPassword = texts.commPassword.empty() ? fieldAnsi(config_.comm.commPassword) : texts.commPassword;
        break;
    case CMD_WRITE_CONFIG: {
        const bool backup = std::exchange(backupBeforeWrite_, false);
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        if (observer_.buildImage(config_) == 0)
            return 0;
        const auto held = moduleImage();
        const WriteConfirm answer = held ? observer_.confirmWrite(config_, *held) : WriteConfirm::NothingToShow;
        if (answer == WriteConfirm::Declined) {
            observer_.busy(false);
            observer_.progressOff();
            return 0;
        }
        observer_.busy(true);
        in.imageLength = static_cast<uint16_t>(DB_IMAGE_SIZE);
        if (!statusWantsWholeImage(buffers_.statusRecord) && !fullWriteRequired_) {
            const int d = config_.DatabaseDiff();
            if (d == 0) {
                // Changes the user has just confirmed go whole even when the image matches
                // the one built last (a save to a file in between): "nothing changed" would be wrong.
                if (answer != WriteConfirm::Confirmed) {
                    observer_.beep(Beep::Information);
                    if (!observer_.askWriteUnchanged()) {
                        observer_.busy(false);
                        observer_.progressOff();
                        return 0;
                    }
                    observer_.busy(true);
                }
            } else if (d > 0 && d <= static_cast<int>(DB_DIFF_SIZE)) {
                frameCode = CMD_WRITE_CONFIG_DIFF;
                in.imageLength = static_cast<uint16_t>(d);
            }
        }
        // The write goes ahead: what the module holds is kept first; no backup, no write.
        if (backup && !observer_.backupModuleImage(held.get(), kBackupBeforeWrite)) {
            observer_.busy(false);
            observer_.progressOff();
            return 0;
        }
        pendingDiffLength_ = frameCode == CMD_WRITE_CONFIG_DIFF ? in.imageLength : 0;
        in.imageCrc = DatabaseCrc(config_.image.bytes(), DB_IMAGE_SIZE - 4);
        break;
    }
    case CMD_READ_EVENTS:
    case CMD_READ_LOG:
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Receiving);
        break;
    case CMD_WRITE_USERS: {
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        in.userCount = static_cast<uint16_t>(std::clamp(config_.userCount, 0, PLEXA_MAX_USERS));
        for (size_t i = 0; i < 3; ++i)
            std::memcpy(in.userListHeader[i].data(), config_.users.plexa.entries[i].phone, 16);
        break;
    }
    case CMD_SET_CLOCK:
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        in.clock = clockSource ? clockSource() : localClockNow();
        break;
    case CMD_VIRTUAL_SMS:
        observer_.progressOn(ProgressColour::Sending);
        in.virtualSmsText = texts.virtualSms;
        break;
    case CMD_WRITE_ID:
        observer_.progressOn(ProgressColour::Sending);
        in.moduleId = texts.moduleId;
        break;
    case CMD_TEST_SMS:
        in.testSmsText = texts.testSms;
        break;
    case CMD_VOICE_FILE:
        in.voiceFileSize = buffers_.voiceFileSize;
        in.voiceFileName = buffers_.voiceFileName;
        break;
    default:
        break;
    }
    return buildCommandFrame(frameCode, arg, in, frame);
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

void Komunikacja::exchangeAck(int seconds, const char* okId, const char* failId, bool errorBeepOnFail)
{
    const int a = waitAck(link_, seconds);
    if (a == 1) {
        say(okId);
        observer_.beep(Beep::Information);
    } else {
        if (failId)
            say(failId);
        if (errorBeepOnFail)
            observer_.beep(Beep::Error);
    }
}

bool Komunikacja::exchangeReadConfig()
{
    observer_.activity(Activity::Receiving, true);
    observer_.progressOn(ProgressColour::Receiving);
    say("IDS_579");
    auto done = [this] {
        observer_.progressOff();
        observer_.busy(false);
        observer_.activity(Activity::Idle, true);
    };
    if (!link_.remoteMode && waitAck(link_, 10) == 2) {
        say("IDS_580");
        observer_.beep(Beep::Error);
        done();
        return false;
    }
    observer_.progressOn(ProgressColour::Receiving);
    // Received aside: an incomplete read leaves the current image and the records as they were.
    auto scratch = std::make_unique<Configuration>();
    const int n = receiveBlock(link_, scratch->image.bytes(), DB_IMAGE_SIZE);
    if (n == static_cast<int>(DB_IMAGE_SIZE)) {
        // Every complete image is taken (no CRC check). A module of another layout
        // may lack a label: DatabaseToStructs then fills the records before it and
        // keeps the others, as a file load does. The message comes once the
        // records and pages hold the image, so whoever reacts to it sees what was read.
        setModuleImage(&scratch->image);
        if (!readAside_) {
            config_.image = scratch->image;
            config_.DatabaseToStructs();
            observer_.configurationRead();
            say("IDS_133");
            observer_.beep(Beep::Information);
        }
    } else {
        say("IDS_582");
        observer_.beep(Beep::Error);
    }
    done();
    return n == static_cast<int>(DB_IMAGE_SIZE);
}

void Komunikacja::setModuleImage(const DatabaseImage* image)
{
    std::lock_guard lock(imageMutex_);
    if (image)
        moduleImage_ = std::make_unique<DatabaseImage>(*image);
    else
        moduleImage_.reset();
}

bool Komunikacja::moduleImageKnown() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ != nullptr;
}

std::unique_ptr<DatabaseImage> Komunikacja::moduleImage() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ ? std::make_unique<DatabaseImage>(*moduleImage_) : nullptr;
}

// The module's configuration is read aside when unknown, then kept by the observer;
// when it declines to go on, what was queued after the backup is dropped.
void Komunikacja::runBackup(int purpose, uint8_t* frame)
{
    if (!moduleImageKnown())
        readConfigAside(frame);
    // Before a write the user first sees what changes: the backup is kept only once the
    // write goes ahead (buildCommand).
    if (purpose == kBackupBeforeWrite && queueLength() > 0) {
        backupBeforeWrite_ = true;
        return;
    }
    const auto held = moduleImage();
    if (!observer_.backupModuleImage(held.get(), purpose))
        clearQueue();
}

// The module's configuration into moduleImage_ alone; false when it could not be read.
bool Komunikacja::readConfigAside(uint8_t* frame)
{
    readAside_ = true;
    bool read = false;
    const size_t length = buildCommand(CMD_READ_CONFIG, 0, frame);
    if (length == 0 || link_.portFault || sendBlock(link_, frame, length) < 1) {
        ++errorCount_;
        observer_.busy(false);
    } else {
        errorCount_ = 0;
        read = exchangeReadConfig();
    }
    readAside_ = false;
    return read;
}

void Komunikacja::exchangeWriteConfig(int code)
{
    observer_.activity(Activity::Sending, true);
    say("IDS_572");
    int s;
    if (code == CMD_WRITE_CONFIG_DIFF)
        s = sendBlock(link_, config_.diffBuffer.data(), static_cast<size_t>(pendingDiffLength_));
    else
        s = sendBlock(link_, config_.image.bytes(), DB_IMAGE_SIZE);
    // The state is settled before the outcome is told.
    if (s > 0 && waitAck(link_, 10) == 1) {
        fullWriteRequired_ = false;
        setModuleImage(&config_.image);
        observer_.beep(Beep::Information);
        say("IDS_573");
    } else {
        // A write that failed part-way leaves the module's image unknown.
        setModuleImage(nullptr);
        config_.ClearImage();
        config_.InitDatabaseHeader();
        fullWriteRequired_ = true;
        observer_.beep(Beep::Error);
        say("IDS_578");
    }
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

void Komunikacja::exchangeStatus()
{
    if (link_.remoteMode)
        say("IDS_583");
    else
        observer_.progressOff();
    std::array<uint8_t, kStatusAnswerCapacity + 1> answer{};
    const int n = receiveBlock(link_, answer.data(), kStatusAnswerCapacity);
    if (n < 1) {
        ++errorCount_;
        link_.linkDrain();
        return;
    }
    std::memcpy(&buffers_.statusRecord, answer.data(), sizeof(StatusRecord));
    if (buffers_.statusRecord.networkFlags & 0x80) {
        const size_t avail = n > static_cast<int>(kNetMonitorOffset) ? static_cast<size_t>(n) - kNetMonitorOffset : 0;
        buffers_.netMonitorText = netMonitorText(answer.data() + kNetMonitorOffset, avail, netMonitorTimestamp());
    } else {
        buffers_.netMonitorText.clear();
    }
    std::array<uint8_t, 8> hardTypes{};
    for (size_t i = 0; i < 8; ++i)
        hardTypes[i] = config_.input.inputs[i].hardType;
    try {
        const StatusView view = decodeStatus(buffers_.statusRecord, hardTypes);
        observer_.statusUpdated(buffers_.statusRecord, view, buffers_.netMonitorText);
    } catch (...) {
        say("IDS_171");
    }
    if (link_.remoteMode)
        say("IDS_584");
}

void Komunikacja::exchangeReadEvents()
{
    std::fill(buffers_.events.begin(), buffers_.events.end(), 0);
    buffers_.eventCount = 0;
    observer_.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool ok = false;
    if (receiveBlock(link_, c, 4) == 4) {
        count = readI32(c);
        sayText("IDS_560", tr("IDS_560") + std::to_string(count));
        sleep(200);
        ok = true;
        const int lastPage = std::clamp(count / 100, 0, static_cast<int>(LinkBuffers::kEventRecords / 100) - 1);
        for (int i = 0; i <= lastPage; ++i) {
            const int r = receiveBlock(link_, buffers_.events.data() + LinkBuffers::kEventPage * static_cast<size_t>(i),
                                       LinkBuffers::kEventPage);
            if (r != static_cast<int>(LinkBuffers::kEventPage)) {
                say("IDS_561");
                count = 0;
                ok = false;
                break;
            }
            const double pages = count / 100.0;
            observer_.progressWindow(true, count < 1 ? 100 : std::clamp(static_cast<int>(100.0 * i / pages), 0, 100));
        }
        // The count is in place before the outcome is told: whoever acts on the
        // message reads the buffer.
        buffers_.eventCount = std::clamp<int32_t>(count, 0, static_cast<int32_t>(LinkBuffers::kEventRecords));
        if (ok) {
            observer_.beep(Beep::Information);
            say("IDS_563");
        } else {
            observer_.beep(Beep::Error);
        }
    }
    observer_.progressWindow(false, 100);
    if (count > 0)
        observer_.eventsRead(buffers_.eventCount);
    observer_.progressOff();
    observer_.busy(false);
}

void Komunikacja::exchangeReadLog()
{
    observer_.activity(Activity::Receiving, true);
    std::fill(buffers_.log.begin(), buffers_.log.end(), 0);
    buffers_.logCount = 0;
    buffers_.logReported = 0;
    observer_.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool failed = true;
    if (receiveBlock(link_, c, 4) == 4) {
        count = readI32(c);
        buffers_.logReported = std::max<int32_t>(count, 0);
        failed = false;
        sayText("IDS_142", tr("IDS_142") + std::to_string(count));
        sleep(200);
        if (count > 0) {
            // Pages that would not fit whole in the array are not asked for (no module sends
            // them): at most 48 pages of 350 records, so a whole log brings 16,800 at most.
            constexpr int kRecordsPerPage = static_cast<int>(LinkBuffers::kLogPage / LinkBuffers::kLogRecord);
            constexpr int kPages = static_cast<int>(LinkBuffers::kLogBytes / LinkBuffers::kLogPage);
            const int lastPage = std::min(count / kRecordsPerPage, kPages - 1);
            for (int i = 0; i <= lastPage; ++i) {
                const int r = receiveBlock(link_, buffers_.log.data() + LinkBuffers::kLogPage * static_cast<size_t>(i),
                                           LinkBuffers::kLogPage);
                if (r < 0) {
                    say("IDS_143");
                    count = 0;
                    failed = true;
                    break;
                }
                observer_.progressWindow(true, 100 * (i + 1) / (lastPage + 1));
            }
            if (!failed)
                count = std::min(count, (lastPage + 1) * kRecordsPerPage);
        }
        buffers_.logCount = failed ? 0 : std::max<int32_t>(count, 0);
        if (!failed) {
            observer_.beep(Beep::Information);
            say("IDS_145");
            if (buffers_.logReported > buffers_.logCount)
                sayText("IDS_LOG_NOT_ALL", tr("IDS_LOG_NOT_ALL", {std::to_string(buffers_.logCount),
                                                                  std::to_string(buffers_.logReported)}));
        } else {
            observer_.beep(Beep::Error);
        }
    }
    observer_.progressWindow(false, 100);
    if (!failed && count > 0)
        observer_.logsRead(buffers_.logCount);
    observer_.progressOff();
    observer_.activity(Activity::Idle, true);
    observer_.busy(false);
}

void Komunikacja::exchangeWriteUsers()
{
    observer_.busy(true);
    observer_.activity(Activity::Sending, true);
    say("IDS_150");
    const int count = std::clamp(config_.userCount, 0, PLEXA_MAX_USERS);
    const auto blocks = UserListToText(std::span<const PlexaUser>(config_.plexaUsers.data(), config_.plexaUsers.size()), count);
    bool ok = true;
    for (size_t i = 0; i < blocks.size() && ok; ++i) {
        const std::string& b = blocks[i];
        const size_t keep = std::min(b.size(), buffers_.userListText.size());
        std::memcpy(buffers_.userListText.data(), b.data(), keep);
        if (sendBlock(link_, reinterpret_cast<const uint8_t*>(b.data()), b.size()) < 0)
            ok = false;
        else if (b.back() != '\0')
            sleep(500);  // after every full block; the last one (with the end line) is answered at once
    }
    if (ok) {
        if (link_.remoteMode)
            sleep(1000);
        ok = waitAck(link_, 5) > 0;
    }
    if (ok) {
        say("IDS_153");
        observer_.beep(Beep::Information);
    } else {
        say("IDS_156");
        observer_.beep(Beep::Error);
    }
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

void Komunikacja::exchangeReadUsers()
{
    observer_.busy(true);
    observer_.progressOn(ProgressColour::Receiving);
    observer_.activity(Activity::Receiving, true);
    uint8_t header[53] = {};
    const int r = receiveBlock(link_, header, 52);
    bool ok = false;
    if (r < 0) {
        say("IDS_170");
    } else {
        uint32_t count = 0;
        std::memcpy(&count, header + 48, 4);
        sayText("IDS_157", tr("IDS_157") + std::to_string(count));
        bool received = false;
        size_t textLength = 0;
        if (r >= 1 && count <= static_cast<uint32_t>(PLEXA_MAX_USERS)) {
            if (count == 0) {
                received = true;
            } else {
                std::vector<uint8_t> chunk(11001);
                for (;;) {
                    const int n = receiveBlock(link_, chunk.data(), 11000);
                    if (n < 4)
                        break;
                    uint32_t b = 0;
                    std::memcpy(&b, chunk.data(), 4);
                    if (b > 11000)
                        break;
                    received = true;
                    const size_t take = std::min<size_t>({b, static_cast<size_t>(n) - 4, buffers_.userListText.size() - textLength});
                    std::memcpy(buffers_.userListText.data() + textLength, chunk.data() + 4, take);
                    textLength += take;
                    if (b <= 9999)
                        break;
                }
            }
        }
        if (received) {
            // Parsed aside, so a failed read leaves the page's list alone. The
            // header's count is the number of users; the text may go on
            // with the end line "1001,,,a,", which parses as one more entry.
            std::vector<PlexaUser> users(PLEXA_MAX_USERS);
            const std::string_view text(buffers_.userListText.data(), textLength);
            UserListFromText(text.substr(0, text.find('\0')), users);
            // The module's list replaces the whole table: nothing of the list held before
            // stays behind its end.
            std::copy(users.begin(), users.end(), config_.plexaUsers.begin());
            config_.userCount = static_cast<int>(count);
            for (size_t i = 0; i < 3; ++i)
                std::memcpy(config_.users.plexa.entries[i].phone, header + 16 * i, 16);
            observer_.userListRead();
            say("IDS_167");
            observer_.beep(Beep::Information);
            ok = true;
        } else {
            say("IDS_170");
        }
    }
    if (!ok)
        observer_.beep(Beep::Error);
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

void Komunikacja::exchangeVoiceFile()
{
    observer_.activity(Activity::Sending, true);
    const size_t size = std::min<size_t>(buffers_.voiceFileSize, buffers_.voiceFile.size());
    size_t pos = 0;
    bool ok = true;
    for (size_t i = 0; i < size / 1024; ++i) {
        if (sendBlock(link_, buffers_.voiceFile.data() + pos, 1024) < 0) {
            ok = false;
            break;
        }
        pos += 1024;
        sleep(100);
    }
    // After a failed piece the rest would land at the wrong place: it is not sent.
    if (ok && size % 1024 && sendBlock(link_, buffers_.voiceFile.data() + pos, size % 1024) < 0)
        ok = false;
    observer_.activity(Activity::Idle, true);
    if (ok) {
        say("IDS_190");
    } else {
        observer_.beep(Beep::Error);
        say("IDS_148");
    }
}

void Komunikacja::exchangeSelfTest()
{
    observer_.busy(true);
    observer_.activity(Activity::Testing, true);
    sleep(4000);
    std::array<uint8_t, 1025> report{};
    const int n = receiveBlock(link_, report.data(), 1024);
    if (n < 1) {
        observer_.beep(Beep::Error);
    } else {
        const std::string text = zeroText(report.data(), static_cast<size_t>(n));
        buffers_.selfTestReport = text;
        buffers_.netMonitorText = text;
        observer_.netMonitorLine(text);
        if (text.find("blad") != std::string::npos) {
            observer_.beep(Beep::Error);
            const std::string msg = tr("selftest.failed");
            observer_.netMonitorLine(msg);
            sayText("selftest.failed", msg);
        } else {
            observer_.beep(Beep::Information);
            say("selftest.ok");
        }
    }
    observer_.activity(Activity::Idle, true);
    observer_.busy(false);
}

void Komunikacja::exchangeVirtualSms()
{
    std::array<uint8_t, 1025> reply{};
    for (int i = 0; i < 3; ++i) {
        const int n = receiveBlock(link_, reply.data(), 1024);
        if (n >= 0) {
            observer_.virtualSmsReply(zeroText(reply.data(), static_cast<size_t>(n)));
            observer_.beep(Beep::Information);
            break;
        }
    }
    observer_.progressOff();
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
