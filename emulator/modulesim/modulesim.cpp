#include "modulesim_impl.h"

#include "config/localtime.h"

#include <thread>

namespace arvel::sim {

bool ModuleSimulator::Impl::openPty(std::string* error, int* errorNumber)
{
    if (!pty.open(o.linkPath, error, errorNumber))
        return false;
    slaveName = pty.deviceName();
    line.reset();
    portUp = true;
    return true;
}

void ModuleSimulator::Impl::closePty()
{
    portUp = false;
    pty.close();
}

void ModuleSimulator::Impl::portAway(const char* why)
{
    if (external) {
        say(std::string("would go away now: ") + why);
        return;
    }
    aborted = true;
    say(std::string("port away: ") + why);
    closePty();
    const int64_t until = clock->nowMs() + o.restartDownMs;
    while (running && clock->nowMs() < until)
        clock->sleepMs(std::min<int64_t>(50, until - clock->nowMs()));
    if (!running)
        return;
    std::string err;
    if (!openPty(&err))
        say("cannot reopen: " + err);
    else
        say("port back: " + slaveName);
}

void ModuleSimulator::Impl::serve()
{
    // Between commands the module asks for the next one every 50 ms, and never gives up.
    ReceiveOptions idle;
    idle.cancelOnSyncFailure = false;
    idle.syncTimeoutMs = 50;
    std::array<uint8_t, 256> cmd{};
    while (running) {
        if (!portUp) {
            clock->sleepMs(50);
            continue;
        }
        aborted = false;
        if (serveCommand(cmd.data(), cmd.size() - 1, idle))
            dropCountdown = -1;
    }
}

bool ModuleSimulator::Impl::serveCommand(uint8_t* cmd, size_t capacity, const ReceiveOptions& options)
{
    const int n = receiveBlock(link, cmd, capacity, options);
    if (n <= 0 || !running)
        return false;
    const int slow = slowMs;
    if (slow > 0)
        clock->sleepMs(slow);
    handle(cmd, n);
    return true;
}

// A module on GPRS/LTE: dial the bridge, serve whoever is paired with it, dial again.
void ModuleSimulator::Impl::bridgeLoop(BridgeDialOptions b)
{
    TCPBridgeClient& client = *bridgeClient;
    while (running) {
        std::string id;
        int board;
        {
            std::lock_guard<std::mutex> g(m);
            id = moduleId;
            board = boardByte == 3 ? 1 : 0;
        }
        const int r = client.bridgeConnect(b.host, b.port, bridgeId(id), moduleDialInType(board));
        if (r == BRIDGE_OK) {
            const std::string key = b.keyText.empty() ? keyFromImage() : b.keyText;
            client.socket().setFixedReadTimeout(false);
            link.linkKey = ScrambleKey::fromText(key, kDefaultScrambleIv);
            link.setBridgeTransport(&client.socket());
            link.remoteMode = true;
            dialledIn = true;
            say("dialled in to the bridge at " + b.host + ":" + std::to_string(b.port));
            std::array<uint8_t, 256> cmd{};
            while (running && client.connected())
                serveCommand(cmd.data(), cmd.size() - 1, ReceiveOptions{});
            dialledIn = false;
            link.setBridgeTransport(nullptr);
            say("bridge connection ended");
        } else {
            std::lock_guard<std::mutex> g(m);
            dialError = r == BRIDGE_FAILED ? client.lastError() : bridgeResultText(r);
        }
        client.bridgeDisconnect();
        const int64_t until = clock->nowMs() + b.redialMs;
        while (running && clock->nowMs() < until)
            clock->sleepMs(std::min<int64_t>(50, until - clock->nowMs()));
    }
}

void ModuleSimulator::Impl::handle(const uint8_t* cmd, int length)
{
    const int code = cmd[0];
    {
        std::lock_guard<std::mutex> g(m);
        ++stats.commands;
        stats.lastCommand = code;
    }
    if (code != CMD_STATUS)
        say(std::string("command ") + commandName(code));
    switch (code) {
    case CMD_IDENTIFY: {
        IdentityRecord r{};
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.identifies;
            r.board = static_cast<uint8_t>(boardByte);
            r.structVersion = structVersion;
            std::memcpy(r.moduleId, moduleId.data(), std::min<size_t>(16, moduleId.size()));
        }
        r.firmwareVersion = o.firmwareVersion;
        r.hardwareVersion = o.hardwareVersion;
        std::memcpy(r.text1, o.text1.data(), std::min(o.text1.size(), sizeof r.text1));
        const std::string software = !o.text2.empty() ? o.text2
                                     : r.board == 3   ? "PlexaLTE/PS emulator"
                                                      : "ArvelLTE/PS emulator";
        std::strncpy(r.text2, software.c_str(), sizeof r.text2 - 1);
        sendBlock(link, reinterpret_cast<const uint8_t*>(&r), sizeof r);
        break;
    }
    case CMD_STATUS: {
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.statusRequests;
        }
        const auto answer = statusAnswer();
        sendBlock(link, answer.data(), answer.size());
        break;
    }
    case CMD_READ_CONFIG: {
        char given[7] = {};
        std::memcpy(given, cmd + 1, 6);
        char want[7] = {};
        std::strncpy(want, o.password.c_str(), 6);
        // Through the bridge the password is not answered: a wrong one gets no image.
        if (std::memcmp(given, want, 6) != 0) {
            {
                std::lock_guard<std::mutex> g(m);
                ++stats.readsRefused;
            }
            if (!link.remoteMode)
                sendAck(link, 2);
            break;
        }
        if (!link.remoteMode && !ack(1))
            break;
        std::vector<uint8_t> copy;
        {
            std::lock_guard<std::mutex> g(m);
            copy = image;
            ++stats.reads;
        }
        armDrop();
        sendBlock(link, copy.data(), copy.size());
        break;
    }
    case CMD_WRITE_CONFIG: writeConfig(cmd, false); break;
    case CMD_WRITE_CONFIG_DIFF: writeConfig(cmd, true); break;
    case CMD_READ_EVENTS: readEvents(cmd[1] != 0); break;
    case CMD_CLEAR_EVENTS: {
        {
            std::lock_guard<std::mutex> g(m);
            events.clear();
        }
        ack(1);
        break;
    }
    case CMD_READ_LOG: readLog(cmd[1] != 0); break;
    case CMD_DELETE_LOG: {
        {
            std::lock_guard<std::mutex> g(m);
            logRecords.clear();
        }
        ack(1);
        break;
    }
    case CMD_SET_CLOCK: {
        std::tm tm{};
        tm.tm_year = cmd[1] + 100;
        tm.tm_mon = cmd[2] - 1;
        tm.tm_mday = cmd[3];
        tm.tm_hour = cmd[4];
        tm.tm_min = cmd[5];
        tm.tm_sec = cmd[6];
        {
            std::lock_guard<std::mutex> g(m);
            setModuleTime(tm);
            ++stats.clockSets;
        }
        ack(1);
        break;
    }
    case CMD_ENTER_PIN:
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.pinEntries;
        }
        ack(1);
        break;
    case CMD_TEST_EMAIL:
    case CMD_TEST_SMS:
    case CMD_MODEM_RESTART:
        ack(1);
        break;
    case CMD_NETMONITOR_ON:
    case CMD_NETMONITOR_OFF: {
        {
            std::lock_guard<std::mutex> g(m);
            netMonitor = code == CMD_NETMONITOR_ON;
        }
        ack(1);
        break;
    }
    case CMD_VIRTUAL_SMS: {
        char text[161] = {};
        std::memcpy(text, cmd + 1, std::min(length - 1, 160));
        const std::string reply = smsReply(text);
        sendBlock(link, reinterpret_cast<const uint8_t*>(reply.c_str()), reply.size() + 1);
        break;
    }
    case CMD_SELF_TEST:
    case CMD_INPUT_RESISTANCE: {
        bool failure;
        {
            std::lock_guard<std::mutex> g(m);
            failure = failures[0] || failures[1] || failures[2];
        }
        std::string report = code == CMD_SELF_TEST
                                 ? std::string("Modem: OK\r\nKarta SIM: OK\r\nZasilanie: 12.3V\r\n") +
                                       (failure ? "Wyjscia: blad\r\n" : "Wyjscia: OK\r\n")
                                 : "I1: 2.2k I2: 2.2k I3: open I4: 2.2k I5: 2.2k I6: 2.2k I7: 4.7k I8: 4.7k\r\nCzujnik: 12.1V\r\n";
        sendBlock(link, reinterpret_cast<const uint8_t*>(report.c_str()), report.size() + 1);
        break;
    }
    case CMD_OUTPUT_ON:
    case CMD_OUTPUT_OFF: {
        std::lock_guard<std::mutex> g(m);
        const int n = cmd[1];
        if (n >= 0 && n < 4) {
            if (code == CMD_OUTPUT_ON)
                outputs = static_cast<uint8_t>(outputs | 1 << n);
            else
                outputs = static_cast<uint8_t>(outputs & ~(1 << n));
        }
        break;
    }
    case CMD_MODULE_RESTART:
    case CMD_START_UPDATE: {
        if (code == CMD_MODULE_RESTART && !ack(1))
            break;
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.restarts;
            outputs = 0;
            netMonitor = false;
            learning = false;
        }
        clock->sleepMs(100);
        portAway(code == CMD_MODULE_RESTART ? "restart" : "bootloader");
        break;
    }
    case CMD_WRITE_ID: {
        char id[17] = {};
        std::memcpy(id, cmd + 1, 16);
        {
            std::lock_guard<std::mutex> g(m);
            moduleId = id;
        }
        ack(1);
        break;
    }
    case CMD_VOICE_FILE: voiceFile(cmd); break;
    case CMD_WRITE_USERS: writeUsers(cmd); break;
    case CMD_READ_USERS: readUsers(); break;
    case CMD_CLEAR_USERS: {
        std::lock_guard<std::mutex> g(m);
        userCount = 0;
        break;
    }
    case CMD_KEYFOB_LEARN: {
        std::lock_guard<std::mutex> g(m);
        learning = cmd[1] != 0;
        break;
    }
    case CMD_RESET_CODES: resetCodes(); break;  // the frame alone: no answer
    default:
        break;  // end of remote session, close: nothing to answer
    }
}

// ---------------------------------------------------------------------------

ModuleSimulator::ModuleSimulator(ModuleSimOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

ModuleSimulator::~ModuleSimulator()
{
    stop();
}

// The module's memory as it is at power-on: image, events, log, users, clock.
void ModuleSimulator::Impl::prepareState()
{
    loadImage();
    makeEvents();
    makeLog();
    makeUsers();
    startedMs = clock->nowMs();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localTime(now, tm);
    setModuleTime(tm);
}

std::string ModuleSimulator::start()
{
    if (d->running)
        return path();
    d->prepareState();
    d->startError.clear();
    d->startErrno = 0;
    if (!d->openPty(&d->startError, &d->startErrno))
        return {};
    d->running = true;
    d->link.portFault = false;
    d->thread = std::thread([this] { d->serve(); });
    return path();
}

bool ModuleSimulator::startOn(ByteTransport& transport, bool bridge, const ScrambleKey& linkKey)
{
    if (d->running)
        return false;
    d->prepareState();
    d->external = &transport;
    if (bridge) {
        d->link.setBridgeTransport(&transport);
        d->link.remoteMode = true;
        d->link.linkKey = linkKey;
    } else {
        d->link.setUsbTransport(&transport);
    }
    d->portUp = true;
    d->running = true;
    d->link.portFault = false;
    d->thread = std::thread([this] { d->serve(); });
    return true;
}

bool ModuleSimulator::startBridge(const BridgeDialOptions& options)
{
    if (d->running)
        return false;
    d->prepareState();
    d->external = &d->line;  // no pseudo-terminal: restarts only pause
    d->portUp = true;
    d->running = true;
    d->link.portFault = false;
    d->bridgeClient = std::make_unique<TCPBridgeClient>(*d->clock);
    d->thread = std::thread([this, options] { d->bridgeLoop(options); });
    return true;
}

bool ModuleSimulator::bridgeDialledIn() const { return d->dialledIn; }

std::string ModuleSimulator::bridgeError() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->dialError;
}

std::string ModuleSimulator::linkKeyText() const { return d->keyFromImage(); }

void ModuleSimulator::stop()
{
    if (!d->running && !d->thread.joinable())
        return;
    d->running = false;
    d->link.portFault = true;  // ends a transfer under way
    if (d->bridgeClient)
        d->bridgeClient->interrupt();
    if (d->thread.joinable())
        d->thread.join();
    d->bridgeClient.reset();
    d->closePty();
    d->link.portFault = false;
}

std::string ModuleSimulator::path() const
{
    return d->o.linkPath.empty() ? d->slaveName : d->o.linkPath;
}

std::string ModuleSimulator::slavePath() const { return d->slaveName; }
std::string ModuleSimulator::error() const { return d->startError; }
int ModuleSimulator::errorNumber() const { return d->startErrno; }
bool ModuleSimulator::running() const { return d->running; }

void ModuleSimulator::setSilent(bool on) { d->silent = on; }
void ModuleSimulator::setSlowMs(int ms) { d->slowMs = ms; }
void ModuleSimulator::setRefuseAcks(bool on) { d->refuseAcks = on; }
void ModuleSimulator::dropLineAfter(long bytes) { d->dropAfter = bytes; }
void ModuleSimulator::corruptPackets(int count) { d->corrupt = count; }
void ModuleSimulator::setWholeImageOnly(bool on) { d->wholeImageOnly = on; }
void ModuleSimulator::setRadioReceiver(bool present) { d->radio = present; }

void ModuleSimulator::setFailureBytes(uint8_t f0, uint8_t f1, uint8_t f2)
{
    std::lock_guard<std::mutex> g(d->m);
    d->failures[0] = f0;
    d->failures[1] = f1;
    d->failures[2] = f2;
}

void ModuleSimulator::pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow)
{
    std::lock_guard<std::mutex> g(d->m);
    d->keyFobId = id;
    d->keyFobButtons = buttons;
    d->keyFobBattery = batteryLow;
}

void ModuleSimulator::setModemReady(bool ready)
{
    d->modemReady = ready;
}

void ModuleSimulator::setModuleIdentity(int boardByte, uint8_t structVersion)
{
    std::lock_guard<std::mutex> g(d->m);
    d->boardByte = boardByte;
    d->structVersion = structVersion;
}

std::vector<uint8_t> ModuleSimulator::image() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->image;
}

void ModuleSimulator::setImage(const std::vector<uint8_t>& image)
{
    std::lock_guard<std::mutex> g(d->m);
    if (image.size() == DB_IMAGE_SIZE)
        d->image = image;
}

void ModuleSimulator::setEvents(const std::vector<uint8_t>& records)
{
    std::lock_guard<std::mutex> g(d->m);
    const size_t n = std::min<size_t>(records.size() / 64, 1200);
    d->events.assign(n, {});
    for (size_t i = 0; i < n; ++i)
        std::memcpy(d->events[i].data(), records.data() + i * 64, 64);
}

uint8_t ModuleSimulator::outputs() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->outputs;
}

std::string ModuleSimulator::moduleId() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->moduleId;
}

ModuleSimStats ModuleSimulator::stats() const
{
    std::lock_guard<std::mutex> g(d->m);
    ModuleSimStats s = d->stats;
    s.bytesIn = d->bytesIn;
    s.bytesOut = d->bytesOut;
    return s;
}

std::vector<std::string> ModuleSimulator::userListText() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->lastUserLines;
}

std::vector<uint8_t> ModuleSimulator::voiceFile(int slot) const
{
    std::lock_guard<std::mutex> g(d->m);
    auto it = d->voice.find(slot);
    return it == d->voice.end() ? std::vector<uint8_t>{} : it->second;
}

} // namespace arvel::sim
