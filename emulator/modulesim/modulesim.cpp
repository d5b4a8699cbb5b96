/*
 * Runs an emulated module on one worker thread behind a set of public calls. Each start call
 * rebuilds the module's state, then opens one way in: a pseudo-terminal, a transport of the
 * caller's, or a dialled bridge connection. The worker takes a command block, and its first byte
 * decides which part answers; the parts share the SimContext that Impl derives from. One run can
 * be under way at a time, and stop joins the worker before the bridge client and the terminal are
 * taken down.
 */
#include "modulesim.h"
#include "ptyline.h"
#include "pty.h"
#include "simconfiguration.h"
#include "simcontext.h"
#include "simeventlog.h"
#include "simstatus.h"
#include "simsms.h"
#include "simuserlist.h"
#include "simvoice.h"

#include "link/commands.h"

#include "emulator/bridgesim/bridgesim.h"
#include "remote/bridgeclient.h"


#include <algorithm>
#include <array>
#include <thread>

namespace arvel::sim {

// The emulated module: its parts, the line or the bridge it is reached through, and the
// thread that takes each command and hands it to the part that answers it.
struct ModuleSimulator::Impl : SimContext {
    ModuleSimOptions o;
    PtyEnd pty;
    PtyLine line;
    SimConfiguration configuration;
    SimStatus status;
    SimEventLog eventLog;
    SimUserList userList;
    SimVoice voice;
    SimSms sms;

    std::thread thread;
    ByteTransport* external = nullptr;  // caller's transport in place of the pseudo-terminal
    std::string slaveName;
    std::string startError;
    int startErrno = 0;
    std::atomic<bool> dialledIn{false};
    std::unique_ptr<TCPBridgeClient> bridgeClient;  // while dialling the bridge
    std::string dialError;  // guarded by m

    // The base is built before o, so opts.clock and opts.log are read before opts is moved away.
    // Later initialisers use o, pty, configuration and status, so those fields must stay declared
    // ahead of their users.
    explicit Impl(ModuleSimOptions opts)
        : SimContext(opts.clock ? *opts.clock : systemClock(), opts.log), o(std::move(opts)),
          line(*this, pty, o.paced, [this](const char* why) { portAway(why); }), configuration(*this, o),
          status(*this), eventLog(*this), userList(*this), voice(*this, o.voiceDir), sms(*this, configuration, status)
    {
        link.setUsbTransport(&line);
        link.portFound = true;
        link.drainAfterSend = false;
    }

    // ---- pseudo-terminal ----
    bool openPty(std::string* error, int* errorNumber = nullptr);
    void closePty();
    // The port goes away (restart, dropped line) and comes back after restartDownMs.
    void portAway(const char* why);

    // ---- serving ----
    // The module's memory as it is at power-on: image, events, log, users, clock.
    void prepareState();
    void serve();
    // Takes one command block and answers it; false when none came.
    bool serveCommand(uint8_t* cmd, size_t capacity, const ReceiveOptions& options);
    void handle(const uint8_t* cmd, int length);
    void bridgeLoop(BridgeDialOptions b);
};

// Serves the first opening and each return after portAway. The device name may differ each time,
// so it is read again; portUp comes last because serve takes no command while it is false.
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
    // With a caller's transport or the bridge there is no terminal to close, so the event is only
    // logged and aborted and portUp stay as they are.
    if (external) {
        say(std::string("would go away now: ") + why);
        return;
    }
    aborted = true;
    say(std::string("port away: ") + why);
    closePty();
    const int64_t until = clock->nowMs() + o.restartDownMs;
    // Sleeps in steps of at most 50 ms so that stop() is noticed soon: a restartDownMs of 120 is
    // waited out as about 50, 50 and 20.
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
        // portAway leaves this set, so it is cleared before the next command; otherwise an earlier
        // drop would still mark the new transfer as aborted.
        aborted = false;
        if (serveCommand(cmd.data(), cmd.size() - 1, idle))
            faults.dropCountdown = -1;
    }
}

// A command that arrives while stop() is under way is dropped unanswered, and the result is false
// as for an empty or failed block. Past that check n is at least 1, which handle needs to read
// cmd[0].
bool ModuleSimulator::Impl::serveCommand(uint8_t* cmd, size_t capacity, const ReceiveOptions& options)
{
    const int n = receiveBlock(link, cmd, capacity, options);
    if (n <= 0 || !running)
        return false;
    // Read once, so the test and the sleep use the same value even if setSlowMs changes it in
    // between.
    const int slow = faults.slowMs;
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
        const std::string id = configuration.moduleId();
        // Read on each dial, as the ID is, so a changed identity counts from the next connection.
        // Board byte 3 gives 1; any other, such as 2, gives 0.
        const int board = configuration.boardByte() == 3 ? 1 : 0;
        const int r = client.bridgeConnect(b.host, b.port, bridgeId(id), moduleDialInType(board));
        if (r == BRIDGE_OK) {
            // A key text in the options wins over the one in the configuration image. The choice
            // is made after each accepted dial, so a key changed in the image is picked up here at
            // the next connection.
            const std::string key = b.keyText.empty() ? configuration.linkKeyText() : b.keyText;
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
            // bridgeError() reads this text from another thread, hence the lock. Only a failed
            // dial writes it, so the last failure stays readable after a later success.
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
        // The lock is let go before the switch: CMD_ENTER_PIN takes m again below, and locking a
        // std::mutex twice in one thread would deadlock.
        std::lock_guard<std::mutex> g(m);
        ++stats.commands;
        stats.lastCommand = code;
    }
    if (code != CMD_STATUS)
        say(std::string("command ") + commandName(code));
    switch (code) {
    case CMD_IDENTIFY: configuration.identify(); break;
    case CMD_STATUS: status.answer(); break;
    case CMD_READ_CONFIG: configuration.read(cmd); break;
    case CMD_WRITE_CONFIG: configuration.write(cmd, false); break;
    case CMD_WRITE_CONFIG_DIFF: configuration.write(cmd, true); break;
    case CMD_READ_EVENTS: eventLog.readEvents(cmd[1] != 0); break;
    case CMD_CLEAR_EVENTS: eventLog.clearEvents(); break;
    case CMD_READ_LOG: eventLog.readLog(cmd[1] != 0); break;
    case CMD_DELETE_LOG: eventLog.deleteLog(); break;
    case CMD_SET_CLOCK: status.setClock(cmd); break;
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
    case CMD_NETMONITOR_OFF: status.setNetMonitor(code == CMD_NETMONITOR_ON); break;
    case CMD_VIRTUAL_SMS: sms.answer(cmd, length); break;
    case CMD_SELF_TEST:
    case CMD_INPUT_RESISTANCE: status.selfTest(code == CMD_SELF_TEST); break;
    case CMD_OUTPUT_ON:
    case CMD_OUTPUT_OFF: status.switchOutput(cmd[1], code == CMD_OUTPUT_ON); break;
    case CMD_MODULE_RESTART:
    // A restart is acknowledged first and called off if that fails; for CMD_START_UPDATE the &&
    // never reaches ack. Both then keep the port up another 100 ms before portAway, which holds
    // this thread, and so all commands, until the port is back.
    case CMD_START_UPDATE: {
        if (code == CMD_MODULE_RESTART && !ack(1))
            break;
        status.restart();
        clock->sleepMs(100);
        portAway(code == CMD_MODULE_RESTART ? "restart" : "bootloader");
        break;
    }
    case CMD_WRITE_ID: configuration.writeId(cmd); break;
    case CMD_VOICE_FILE: voice.receive(cmd); break;
    case CMD_WRITE_USERS: userList.write(cmd); break;
    case CMD_READ_USERS: userList.read(); break;
    case CMD_CLEAR_USERS: userList.clear(); break;
    case CMD_KEYFOB_LEARN: status.learnKeyFobs(cmd[1] != 0); break;
    case CMD_RESET_CODES: configuration.resetCodes(); break;  // the frame alone: no answer
    default:
        break;  // end of remote session, close: nothing to answer
    }
}

// ---------------------------------------------------------------------------

ModuleSimulator::ModuleSimulator(ModuleSimOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

// The worker must be joined here, since destroying a std::thread that is still joinable ends the
// program.
ModuleSimulator::~ModuleSimulator()
{
    stop();
}

void ModuleSimulator::Impl::prepareState()
{
    configuration.load();
    eventLog.make(o.eventCount, o.logCount);
    userList.make(o.userCount);
    status.start();
}

// During a run a second call changes nothing and returns the path again. When the terminal cannot
// be opened, running stays false and no thread is created, so start can be tried again.
std::string ModuleSimulator::start()
{
    if (d->running)
        return path();
    d->prepareState();
    d->startError.clear();
    d->startErrno = 0;
    if (!d->openPty(&d->startError, &d->startErrno))
        return {};
    // Set before the thread exists: serve tests running at the top of its loop and would return at
    // once if it were still false.
    d->running = true;
    d->link.portFault = false;
    d->thread = std::thread([this] { d->serve(); });
    return path();
}

// The transport is kept by address, so the caller must keep it alive until stop() has returned.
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
    // portAway only tests this for null, so the address of the unused line is enough as a mark.
    d->external = &d->line;  // no pseudo-terminal: restarts only pause
    d->portUp = true;
    d->running = true;
    d->link.portFault = false;
    d->bridgeClient = std::make_unique<TCPBridgeClient>(*d->clock);
    // The options are captured by value because the thread outlives this call.
    d->thread = std::thread([this, options] { d->bridgeLoop(options); });
    return true;
}

bool ModuleSimulator::bridgeDialledIn() const { return d->dialledIn; }

std::string ModuleSimulator::bridgeError() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->dialError;
}

std::string ModuleSimulator::linkKeyText() const { return d->configuration.linkKeyText(); }

// Can be called twice, as by a caller and then the destructor. The fault flag and interrupt() come
// before the join because the worker may still be inside a transfer or a bridge call.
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
    // Only after the join, as bridgeLoop holds a reference to the client until it returns.
    d->bridgeClient.reset();
    d->closePty();
    d->link.portFault = false;
}

// A link path stays the same across restarts, while the device name may change at each reopening.
std::string ModuleSimulator::path() const
{
    return d->o.linkPath.empty() ? d->slaveName : d->o.linkPath;
}

std::string ModuleSimulator::slavePath() const { return d->slaveName; }
std::string ModuleSimulator::error() const { return d->startError; }
int ModuleSimulator::errorNumber() const { return d->startErrno; }
bool ModuleSimulator::running() const { return d->running; }

void ModuleSimulator::setSilent(bool on) { d->faults.silent = on; }
// Counts from the next command received; zero or less means no delay.
void ModuleSimulator::setSlowMs(int ms) { d->faults.slowMs = ms; }
void ModuleSimulator::setRefuseAcks(bool on) { d->faults.refuseAcks = on; }
void ModuleSimulator::dropLineAfter(long bytes) { d->faults.dropAfter = bytes; }
void ModuleSimulator::corruptPackets(int count) { d->faults.corrupt = count; }
void ModuleSimulator::setWholeImageOnly(bool on) { d->status.wholeImageOnly = on; }
void ModuleSimulator::setRadioReceiver(bool present) { d->status.radio = present; }

void ModuleSimulator::setFailureBytes(uint8_t f0, uint8_t f1, uint8_t f2) { d->status.setFailures(f0, f1, f2); }

void ModuleSimulator::pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow)
{
    d->status.pressKeyFob(id, buttons, batteryLow);
}

void ModuleSimulator::setModemReady(bool ready) { d->status.modemReady = ready; }

void ModuleSimulator::setModuleIdentity(int boardByte, uint8_t structVersion)
{
    d->configuration.setIdentity(boardByte, structVersion);
}

std::vector<uint8_t> ModuleSimulator::image() const { return d->configuration.image(); }
void ModuleSimulator::setImage(const std::vector<uint8_t>& image) { d->configuration.setImage(image); }
void ModuleSimulator::setEvents(const std::vector<uint8_t>& records) { d->eventLog.setEvents(records); }
uint8_t ModuleSimulator::outputs() const { return d->status.outputs(); }
std::string ModuleSimulator::moduleId() const { return d->configuration.moduleId(); }

// handle updates commands and lastCommand under the same lock, so the two agree in the copy. The
// byte counts are held outside the struct and filled in here.
ModuleSimStats ModuleSimulator::stats() const
{
    std::lock_guard<std::mutex> g(d->m);
    ModuleSimStats s = d->stats;
    s.bytesIn = d->bytesIn;
    s.bytesOut = d->bytesOut;
    return s;
}

std::vector<std::string> ModuleSimulator::userListText() const { return d->userList.lastLines(); }
std::vector<uint8_t> ModuleSimulator::voiceFile(int slot) const { return d->voice.file(slot); }

} // namespace arvel::sim
