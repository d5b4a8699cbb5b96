// The bridge client, the remote connection's worker and a whole remote session,
// all against the bridge emulator on loopback sockets (free ports), with the
// module emulator dialled in over TCP as a module on GPRS/LTE would be.
#include "remote/bridgeclient.h"
#include "remote/operatorthread.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"

#include "link/commands.h"
#include "link/komunikacja.h"

#include "model/configuration.h"
#include "model/image.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "tests/support/linkrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace arvel;
using namespace arvel::sim;
using arvel::testing::LinkRecorder;
using arvel::testing::eventually;
namespace fs = std::filesystem;

namespace {

// All three values are 16 characters long. The handshake spoken by hand below sends kModuleId just
// as it stands, with no padding, so a replacement must keep that length.
const std::string kServiceId = "SERVICEID0000042";
const std::string kModuleId = "ARVREMOTE0000007";
const std::string kKey = "0123456789abcdef";

// A port nobody listens on.
uint16_t closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes bind pick a free one. The socket never
    // listens, so a later connect to that number is refused at once instead of timing out.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname reads len as the size of the buffer and writes back the size used, so it must be
    // set before the call.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Both ports are asked for as 0, so each bridge gets free ones and the real numbers must be read
// from the running object. A failed start is recorded with ADD_FAILURE, because a function that
// returns a value cannot use ASSERT, and the bridge is still returned.
std::unique_ptr<BridgeSimulator> startBridge(const std::string& registry = {}, int idleTimeoutMs = 5 * 60 * 1000)
{
    BridgeSimOptions o;
    o.modulePort = 0;
    o.servicePort = 0;
    o.serviceId = kServiceId;
    o.registryFile = registry;
    o.idleTimeoutMs = idleTimeoutMs;
    auto b = std::make_unique<BridgeSimulator>(o);
    if (!b->start())
        ADD_FAILURE() << b->error();
    return b;
}

// Takes the ports from a bridge that has already started. A second bridge has ports of its own, so
// the settings must be fetched again for it, as the registry test does after its restart.
BridgeSettings settingsOf(const BridgeSimulator& b)
{
    BridgeSettings s;
    s.host = "127.0.0.1";
    s.modulePort = b.modulePort();
    s.servicePort = b.servicePort();
    s.serviceId = kServiceId;
    return s;
}

// Messages of the communication thread and of the operator thread.
class Recorder : public LinkRecorder, public OperatorObserver {
public:
    // Forwards to LinkRecorder, so what the operator thread reports lands in the same lists as the
    // messages of the communication thread and one test can check both.
    void showMessage(const std::string& id, const std::string& text) override { LinkRecorder::showMessage(id, text); }
    void beep(Beep kind) override { LinkRecorder::beep(kind); }
    void runCommTask() override
    {
        // The hook runs before the count goes up and without the lock held. A test that sees
        // handOvers reach 1 therefore knows that the hook has returned, and the hook may start
        // work that reports to this same recorder.
        if (handOver)
            handOver();
        std::lock_guard<std::mutex> g(m);
        ++handOvers;
    }
    void finished() override
    {
        std::lock_guard<std::mutex> g(m);
        ++finishes;
    }

    // Both counters change under the lock while the operator thread runs, so tests read them
    // through get().
    int handOvers = 0, finishes = 0;
    // Must be set before the operator thread starts, since runCommTask reads it without the lock.
    std::function<void()> handOver;
};

// A clock whose sleeps wait until the test opens the gate; time moves by what was slept.
class GateClock : public FakeClock {
public:
    void sleepMs(int64_t ms) override
    {
        std::unique_lock<std::mutex> g(gm_);
        // The predicate covers both orders: a sleep that begins after open() passes straight
        // through, and an early wake-up goes back to waiting.
        cv_.wait(g, [this] { return open_; });
        // The mutex guards only the gate, so it is released before the fake time is moved on.
        g.unlock();
        FakeClock::sleepMs(ms);
    }
    // The gate stays open for good: nothing sets the flag back, so later sleeps only advance the
    // fake time.
    void open()
    {
        std::lock_guard<std::mutex> g(gm_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex gm_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace

// ---- answer codes and handshakes ----

TEST(BridgeClient, AnswerLinesMapToCodesAndTexts)
{
    // Each row is checked three ways: line to code, code to text, and the same line sent by the
    // bridge as the end of a real handshake. The line is compared whole, so "OK " with a trailing
    // space is not OK.
    struct Case {
        const char* line;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"OK", BRIDGE_OK, "OK"},
        {"LIMIT", BRIDGE_LIMIT, "LIMIT"},
        {"DEVICE_NOT_FOUND", BRIDGE_DEVICE_NOT_FOUND, "DEVICE_NOT_FOUND"},
        {"ALREADY_REGISTERED", BRIDGE_ALREADY_REGISTERED, "ALREADY_REGISTERED"},
        {"NOT_REGISTERED", BRIDGE_NOT_REGISTERED, "NOT_REGISTERED"},
        {"NOT_BINDED", BRIDGE_NOT_BINDED, "NOT_BINDED"},
        {"BAD_DEVICE_TYPE", BRIDGE_BAD_DEVICE_TYPE, "BAD_DEVICE_TYPE"},
        {"BAD_TCP_KEY", BRIDGE_BAD_TCP_KEY, "BAD_TCP_KEY"},
        {"BAD_DEVICE_ID", BRIDGE_BAD_DEVICE_ID, "BAD_DEVICE_ID"},
        // Exact comparison: anything else is another problem.
        {"ok", BRIDGE_OTHER_PROBLEM, "OTHER_PROBLEM"},
        {"OK ", BRIDGE_OTHER_PROBLEM, "OTHER_PROBLEM"},
        {"ALREADY_CONNECTED", BRIDGE_OTHER_PROBLEM, "OTHER_PROBLEM"},
        {"%$#garbage", BRIDGE_OTHER_PROBLEM, "OTHER_PROBLEM"},
    };
    // No ID is registered here, yet the "OK" row still connects: setAnswer decides the reply, not
    // the registry.
    auto bridge = startBridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(bridgeResultFromLine(c.line), c.code);
        EXPECT_EQ(bridgeResultText(c.code), c.text);
        // The same line through a real handshake.
        bridge->setAnswer(c.line);
        TCPBridgeClient client;
        EXPECT_EQ(client.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
                  c.code);
        client.bridgeDisconnect();
    }
    // Code 3 has a text although no line in the table leads to it. A number without a meaning,
    // such as 42, gives an empty text.
    EXPECT_EQ(bridgeResultText(3), "CONNECTION_REFUSE");
    EXPECT_EQ(bridgeResultText(42), "");
}

// The steps build on each other: the ID is registered, then the module waits, then the two are
// paired, then the manager leaves. Moving a step changes the answers of those after it.
TEST(BridgeClient, HandshakeIsCheckedByTheService)
{
    auto bridge = startBridge();
    ASSERT_TRUE(bridge->registerId(kModuleId));
    // Nobody dialled in with that ID yet.
    TCPBridgeClient manager;
    EXPECT_EQ(manager.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
              BRIDGE_DEVICE_NOT_FOUND);
    manager.bridgeDisconnect();
    // A module of an unregistered ID is refused; a registered one waits for its manager.
    TCPBridgeClient stranger, module;
    EXPECT_EQ(stranger.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId("ARVUNKNOWN000001"),
                                     moduleDialInType(0)),
              BRIDGE_NOT_REGISTERED);
    EXPECT_EQ(module.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), moduleDialInType(0)),
              BRIDGE_OK);
    // The module's OK does not prove that the bridge already lists it as waiting, so the test
    // polls before it sends managers that depend on it.
    EXPECT_TRUE(eventually([&] { return bridge->moduleWaiting(kModuleId); }));
    // A Plexa manager does not get an Arvel module; an unknown device type is refused.
    EXPECT_EQ(manager.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(1)),
              BRIDGE_BAD_DEVICE_TYPE);
    manager.bridgeDisconnect();
    EXPECT_EQ(manager.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), "0000000000000099"),
              BRIDGE_BAD_DEVICE_TYPE);
    manager.bridgeDisconnect();

    // A wrong enciphered answer: the handshake spoken by hand.
    TcpSocket raw;
    ASSERT_TRUE(raw.connectTo("127.0.0.1", bridge->modulePort()));
    // The opening message is 35 bytes: 16 of device type, 3 of "1.1" and 16 of module ID. Only
    // then does the bridge send its 8-byte challenge.
    const std::string head = bridgeDeviceType(0) + "1.1" + kModuleId;
    ASSERT_TRUE(raw.putBytes(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
    std::array<uint8_t, 8> challenge{};
    ASSERT_TRUE(raw.readExact(challenge.data(), 8));
    BridgeId answer = bridgeAnswer(bridgeId(kModuleId), challenge);
    // Flipping one bit keeps the answer at its full length, so the bridge has a complete but wrong
    // answer to judge and does not wait for more bytes.
    answer[15] ^= 1;
    ASSERT_TRUE(raw.putBytes(answer.data(), answer.size()));
    // value_or turns a missing line into "?", so a time-out shows up as a plain mismatch in the
    // report.
    EXPECT_EQ(raw.readLine().value_or("?"), "BAD_TCP_KEY");
    raw.close();

    // The right answer pairs the two, and bytes pass both ways.
    ASSERT_EQ(manager.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
              BRIDGE_OK);
    // The waiting module outlived the refused managers and the wrong answer above: this handshake
    // pairs with the same connection, which has not dialled in again.
    EXPECT_TRUE(bridge->paired(kModuleId));
    ASSERT_TRUE(manager.socket().writeLine("ping"));
    EXPECT_EQ(module.socket().readLine().value_or("?"), "ping");
    ASSERT_TRUE(module.socket().writeLine("pong"));
    EXPECT_EQ(manager.socket().readLine().value_or("?"), "pong");
    // A second manager for a module in use is turned away.
    TCPBridgeClient second;
    EXPECT_EQ(second.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
              BRIDGE_LIMIT);
    // The manager hangs up: the module's connection ends too.
    manager.bridgeDisconnect();
    // The hang-up has to travel through the bridge to the module's socket, so it is polled for and
    // not expected at once.
    EXPECT_TRUE(eventually([&] { return !module.connected(); }));
}

// A manager that pairs and then says nothing must not hold its module for ever: after
// the idle time the session is closed, and the module can be reached again.
TEST(BridgeClient, ASilentSessionIsClosedAfterTheIdleTime)
{
    auto bridge = startBridge({}, 300);
    ASSERT_TRUE(bridge->registerId(kModuleId));
    TCPBridgeClient module, manager;
    ASSERT_EQ(module.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), moduleDialInType(0)),
              BRIDGE_OK);
    ASSERT_TRUE(eventually([&] { return bridge->moduleWaiting(kModuleId); }));
    ASSERT_EQ(manager.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
              BRIDGE_OK);
    // Traffic keeps the session open past the idle time.
    for (int i = 0; i < 4; ++i) {
        // Each pause is half the idle time of 300 ms, but the four together last 600 ms. The
        // session survives only if every message starts the idle time afresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(manager.socket().writeLine("ping"));
        EXPECT_EQ(module.socket().readLine().value_or("?"), "ping");
    }
    EXPECT_TRUE(bridge->paired(kModuleId));
    EXPECT_EQ(bridge->stats().idleCloses, 0);
    // Silence ends it: both sides are hung up, and the module may dial in again.
    EXPECT_TRUE(eventually([&] { return !manager.connected() && !module.connected(); }, 5000));
    // One closed session counts once, although two connections were hung up.
    EXPECT_EQ(bridge->stats().idleCloses, 1);
    EXPECT_FALSE(bridge->paired(kModuleId));
    // The client object is used again for the second dial-in, so its dead connection is dropped
    // first.
    module.bridgeDisconnect();
    ASSERT_EQ(module.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), moduleDialInType(0)),
              BRIDGE_OK);
    ASSERT_TRUE(eventually([&] { return bridge->moduleWaiting(kModuleId); }));
    TCPBridgeClient next;
    // A fresh manager gets through, so the idle close released the module's place as well as the
    // sockets.
    EXPECT_EQ(next.bridgeConnect("127.0.0.1", bridge->modulePort(), bridgeId(kModuleId), bridgeDeviceType(0)),
              BRIDGE_OK);
}

// The steps share one registry and run in order: the second ADD_DEVICE is refused because the
// first succeeded, and the second REMOVE_DEVICE because the ID is already gone.
TEST(BridgeClient, ServiceRequestsKeepTheRegistry)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // registry.
    const fs::path dir = fs::temp_directory_path() / ("arvel-bridge-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "registry.txt").string();
    // A registry left by an earlier run would change the first answers, where the ID must still be
    // unknown.
    fs::remove(file);
    auto bridge = startBridge(file);
    const BridgeSettings s = settingsOf(*bridge);
    TCPBridgeClient client;
    struct Step {
        const char* word;
        const char* id;
        int board;
        const char* answer;
    };
    const Step steps[] = {
        {"CHECK_DEVICE", "ARVEL00000251215", 0, "NOT_REGISTERED"},
        {"ADD_DEVICE", "ARVEL00000251215", 0, "OK"},
        {"ADD_DEVICE", "ARVEL00000251215", 0, "ALREADY_REGISTERED"},
        {"CHECK_DEVICE", "ARVEL00000251215", 0, "OK"},
        {"ADD_DEVICE", "PLX123", 1, "OK"},  // IDs of any length
        {"REMOVE_DEVICE", "ARVEL00000251215", 0, "OK"},
        {"REMOVE_DEVICE", "ARVEL00000251215", 0, "NOT_REGISTERED"},
        {"FORMAT_DISK", "PLX123", 1, "OTHER_PROBLEM"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::string(st.word) + " " + st.id);
        EXPECT_EQ(client.bridgeRequest(s, st.word, st.id, st.board), st.answer);
        // Every request opens a connection of its own and closes it again, whatever the answer
        // was, so one client can serve the whole table.
        EXPECT_FALSE(client.connected());
    }
    // All eight steps count, including those answered with a refusal and the unknown word
    // FORMAT_DISK.
    EXPECT_EQ(bridge->stats().serviceRequests, 8);
    // The family went in network order: the Plexa ID is kept with family 6.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "PLX123 6\n");
    // The first bridge is stopped before the second one loads the same file, so what the second
    // knows can only have come from the disk.
    bridge->stop();
    auto again = startBridge(file);
    EXPECT_TRUE(again->isRegistered("PLX123"));
    EXPECT_FALSE(again->isRegistered("ARVEL00000251215"));

    // A wrong service identity, and a refused handshake's text as the answer.
    BridgeSettings wrong = settingsOf(*again);
    wrong.serviceId = "SOMEBODYELSE0000";
    EXPECT_EQ(client.bridgeRequest(wrong, "CHECK_DEVICE", "PLX123", 1), "BAD_DEVICE_ID");
    again->setAnswer("LIMIT");
    EXPECT_EQ(client.bridgeRequest(settingsOf(*again), "CHECK_DEVICE", "PLX123", 1), "LIMIT");
    // Both calls failed in the handshake, before a request was taken, and the count began at zero
    // with the new bridge.
    EXPECT_EQ(again->stats().serviceRequests, 0);
    BridgeSettings nowhere = settingsOf(*again);
    nowhere.servicePort = closedPort();
    // Nobody at the address: no answer, and a reason in the program's language.
    setLanguage(LangEnglish);
    EXPECT_EQ(client.bridgeRequest(nowhere, "CHECK_DEVICE", "PLX123", 1), "");
    EXPECT_EQ(client.lastError(), "cannot connect to 127.0.0.1:" + std::to_string(nowhere.servicePort) +
                                      ": connection refused");
    // The same failure is repeated to show that the reason is put together in the language set at
    // the time of the call.
    setLanguage(LangGerman);
    EXPECT_EQ(client.bridgeRequest(nowhere, "CHECK_DEVICE", "PLX123", 1), "");
    EXPECT_EQ(client.lastError(), "keine Verbindung zu 127.0.0.1:" + std::to_string(nowhere.servicePort) +
                                      ": Verbindung abgelehnt");
    // The language is a global setting, so it is put back to the Polish that the later tests use.
    setLanguage(LangPolish);
    fs::remove_all(dir);
}

TEST(BridgeClient, NewLinkKeyIsSixteenHexDigits)
{
    char a[17], b[17];
    // Filling the buffer with 'x' first means that the zero found at a[16] must have been written
    // by newLinkKey.
    std::memset(a, 'x', sizeof a);
    newLinkKey(a);
    newLinkKey(b);
    EXPECT_EQ(a[16], '\0');
    EXPECT_EQ(std::strlen(a), 16u);
    EXPECT_TRUE(std::all_of(a, a + 16, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    EXPECT_STRNE(a, b);
    // One star stands for each character, so the length still shows: 16 here, and four for the
    // operator password in the next test.
    EXPECT_EQ(maskSecret(a), "****************");
}

// ---- the operator thread on an injected clock ----

TEST(OperatorThread, RefusedHandshakesAreCountedToFortyAfterTheWait)
{
    setLanguage(LangPolish);
    auto bridge = startBridge();
    bridge->setAnswer("DEVICE_NOT_FOUND");
    FakeClock clock;
    Recorder rec;
    // Holds the fake time of the first IDS_105 message. A plain integer will do, because the test
    // reads it only after op.join().
    int64_t firstAttemptAt = -1;
    rec.onMessage = [&](const std::string& id) {
        if (id == "IDS_105" && firstAttemptAt < 0)
            firstAttemptAt = clock.nowMs();
    };
    TCPBridgeClient client;
    std::atomic<int> progress{0};
    OperatorThread op(client, rec, clock);
    op.setProgress(&progress);
    OperatorParams p;
    p.host = "127.0.0.1";
    p.port = bridge->modulePort();
    p.moduleId = bridgeId(kModuleId);
    p.userPassword = "7294";
    op.start(p);
    EXPECT_TRUE(op.running());
    // The waits cost no real time on the fake clock, but the 40 handshakes run over real sockets,
    // hence the generous limit.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::finishes) == 1; }, 60000));
    op.join();
    EXPECT_FALSE(op.running());

    const auto texts = rec.get(&Recorder::texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), tr("IDS_101") + "**** connect");  // the password never shows
    std::vector<std::string> attempts;
    for (const auto& t : texts)
        if (t.rfind(tr("IDS_105"), 0) == 0)
            attempts.push_back(t);
    ASSERT_EQ(attempts.size(), 40u);
    for (int n = 1; n <= 40; ++n)
        EXPECT_EQ(attempts[static_cast<size_t>(n - 1)],
                  tr("IDS_105") + "DEVICE_NOT_FOUND" + tr("IDS_106") + std::to_string(n) + "/40)");
    const auto messages = rec.get(&Recorder::messages);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "IDS_524");
    EXPECT_EQ(messages.back(), "IDS_525");
    // waitSeconds was left at its default, which gives the 19 seconds. The time is exactly 19000,
    // so the first attempt is reported before its own two-second pause.
    EXPECT_EQ(firstAttemptAt, 19000);  // not one handshake during the 19-second wait
    EXPECT_EQ(bridge->stats().managerHandshakes, 40);
    EXPECT_EQ(rec.get(&Recorder::handOvers), 0);
    EXPECT_EQ(rec.get(&Recorder::errorBeeps), 1);
    // The bar moves one step for each second of waiting and two for each attempt: 19 + 80 = 99.
    EXPECT_EQ(progress.load(), 19 + 40 * 2);
    // The sum is 101000 ms: 19000 of waiting, 80000 for the forty attempts and a last 2000 before
    // the end.
    EXPECT_EQ(clock.totalSlept(), 19000 + 40 * 2000 + 2000);
}

TEST(OperatorThread, CancelledWhileWaitingTriesNoHandshake)
{
    setLanguage(LangPolish);
    auto bridge = startBridge();
    // On a plain fake clock the 19 seconds would be over before the test could cancel. The gate
    // holds the thread in its first sleep until terminate() has been called.
    GateClock clock;
    Recorder rec;
    TCPBridgeClient client;
    OperatorThread op(client, rec, clock);
    OperatorParams p;
    p.host = "127.0.0.1";
    p.port = bridge->modulePort();
    p.moduleId = bridgeId(kModuleId);
    op.start(p);
    // This message shows that the thread is really under way, so the cancel meets a running wait
    // and not a thread that has yet to start.
    ASSERT_TRUE(eventually([&] { return rec.count("IDS_101") == 1; }));
    op.terminate();  // the button pressed again while the module dials in
    clock.open();
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::finishes) == 1; }));
    op.join();
    EXPECT_EQ(bridge->stats().managerHandshakes, 0);
    EXPECT_EQ(op.attemptsMade(), 0);
    EXPECT_EQ(rec.count("IDS_524"), 0);
    // The closing message comes even after a cancel, but without the IDS_524 that goes before it
    // when dialling fails.
    EXPECT_EQ(rec.count("IDS_525"), 1);
    EXPECT_FALSE(op.running());
}

TEST(OperatorThread, UnreachableBridgeEndsTheDialling)
{
    setLanguage(LangPolish);
    FakeClock clock;
    Recorder rec;
    TCPBridgeClient client;
    OperatorThread op(client, rec, clock);
    OperatorParams p;
    p.host = "127.0.0.1";
    p.port = closedPort();
    p.moduleId = bridgeId(kModuleId);
    op.start(p);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::finishes) == 1; }));
    op.join();
    const auto messages = rec.get(&Recorder::messages);
    // A bridge that cannot be reached is not retried like a refusal: one IDS_109 takes the place
    // of the forty IDS_105 lines, and the same two closing messages follow.
    EXPECT_EQ(messages, (std::vector<std::string>{"IDS_101", "IDS_109", "IDS_524", "IDS_525"}));
    EXPECT_EQ(op.attemptsMade(), 1);
}

// ---- whole remote sessions over real sockets ----

class RemoteSession : public ::testing::Test {
protected:
    // The link's pauses run a hundred times faster; the sockets' time-outs are real.
    SystemClock fast{100.0};
    std::unique_ptr<BridgeSimulator> bridge = startBridge();
    std::unique_ptr<ModuleSimulator> module;
    Recorder rec;
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
    std::unique_ptr<Komunikacja> comm;
    TCPBridgeClient client;
    std::unique_ptr<OperatorThread> op;

    // The order matters: an ID must be registered before its module dials in, or the bridge
    // answers NOT_REGISTERED, and the module must be waiting before a manager calls, or the answer
    // is DEVICE_NOT_FOUND.
    void SetUp() override
    {
        setLanguage(LangPolish);
        config->NewConfiguration();
        ASSERT_TRUE(bridge->registerId(kModuleId));
        ModuleSimOptions o;
        o.clock = &fast;
        o.moduleId = kModuleId;
        o.eventCount = 0;
        o.logCount = 0;
        module = std::make_unique<ModuleSimulator>(o);
        BridgeDialOptions d;
        d.port = bridge->modulePort();
        d.keyText = kKey;
        d.redialMs = 200;
        ASSERT_TRUE(module->startBridge(d));
        ASSERT_TRUE(eventually([&] { return bridge->moduleWaiting(kModuleId); })) << module->bridgeError();
        comm = std::make_unique<Komunikacja>(rec, *config, fast);
    }

    // Takes things down from the user to the used. The operator thread goes first, as it could
    // still hand over a connection; then the link, which works on the client's socket; the module
    // and the bridge last. comm must be reset here, because client is declared after it and would
    // otherwise be destroyed first. The null checks cover a test that stopped early at a failed
    // ASSERT.
    void TearDown() override
    {
        if (op)
            op->terminate();
        op.reset();
        if (comm)
            comm->stopCommThread(false);
        comm.reset();
        module->stop();
        bridge->stop();
    }

    // Dials through the operator thread (no wait) and hands the connection to the link.
    void connectWithKey(const std::string& key)
    {
        // The key is captured by value because the hook stays in rec after this method has
        // returned. The fault flag is attached before startRemote, so a socket failure can reach
        // the link from its first byte.
        rec.handOver = [this, key] {
            client.socket().setFaultFlag(&comm->link().portFault);
            comm->startRemote(client.socket(), ScrambleKey::fromText(key, kDefaultScrambleIv));
        };
        op = std::make_unique<OperatorThread>(client, rec, fast);
        OperatorParams p;
        p.host = "127.0.0.1";
        p.port = bridge->modulePort();
        p.moduleId = bridgeId(kModuleId);
        // SetUp has already seen the module waiting at the bridge, so the pause that gives it time
        // to dial in is not needed.
        p.waitSeconds = 0;
        op->start(p);
        ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::handOvers) == 1; })) << ::testing::PrintToString(rec.get(&Recorder::messages));
        // The operator thread ends here but its connection does not: the socket stays open and now
        // serves the link.
        op->join();
        EXPECT_FALSE(op->running());
        EXPECT_TRUE(client.connected());
    }

    // Passes on at least the given number of messages, so an ID that was already shown satisfies
    // it at once.
    bool waitFor(const std::string& id, int times = 1) { return eventually([&] { return rec.count(id) >= times; }); }
    void run(int code)
    {
        // Commands still in the queue are dropped first, so the given one does not have to wait
        // behind them.
        comm->clearQueue();
        comm->queueCommand(code);
    }
};

TEST_F(RemoteSession, ReadWriteAndStatusRunThroughTheBridge)
{
    connectWithKey(kKey);
    EXPECT_EQ(rec.count("IDS_104"), 1);
    // Two status messages show that the link keeps polling on its own after identification, with
    // no command queued.
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 2; }));
    EXPECT_EQ(rec.get(&Recorder::identifications), 1);
    EXPECT_TRUE(comm->remoteMode());

    run(CMD_READ_CONFIG);
    ASSERT_TRUE(waitFor("IDS_133"));
    EXPECT_EQ(std::memcmp(config->image.bytes(), module->image().data(), DB_IMAGE_SIZE), 0);

    // A changed name goes back to the module.
    putUtf8(config->input.inputs[2].name, "Brama zdalna");
    // The test changed only the struct and not the image, so the new name reaches the module only
    // if the write command converts the structs itself.
    run(CMD_WRITE_CONFIG);
    ASSERT_TRUE(waitFor("IDS_573")) << ::testing::PrintToString(rec.get(&Recorder::messages));
    // The module's image is decoded in a separate Configuration. Looking at config would only show
    // the name that the test put there.
    auto check = std::make_unique<Configuration>();
    std::memcpy(check->image.bytes(), module->image().data(), DB_IMAGE_SIZE);
    check->DatabaseToStructs();
    EXPECT_EQ(fieldBytes(check->input.inputs[2].name), "Brama zdalna");

    // Counting from the present value shows that polling goes on after the write; the earlier
    // statuses would satisfy a fixed number.
    const int before = rec.get(&Recorder::statuses);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= before + 2; }));
    EXPECT_GT(bridge->stats().relayed, static_cast<long long>(DB_IMAGE_SIZE));

    run(CMD_END_REMOTE);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::RemoteEnded);
    // An end that was asked for is not reported as a lost connection: IDS_604 belongs to the
    // dropped session tested below.
    EXPECT_EQ(rec.count("IDS_604"), 0);
}

TEST_F(RemoteSession, WrongLinkKeyFailsIdentificationNineTimes)
{
    // The bridge handshake does not involve the link key, so the connection succeeds and the
    // mismatch shows only when the link tries to identify the module.
    connectWithKey("fedcba9876543210");
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }, 120000));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::RemoteSyncFailed);
    EXPECT_EQ(rec.get(&Recorder::identifications), 0);
    // Eight failures are reported with IDS_569 and the last one with IDS_568, which makes the nine
    // tries.
    EXPECT_EQ(rec.count("IDS_569"), 8);
    EXPECT_EQ(rec.count("IDS_568"), 1);
}

TEST_F(RemoteSession, DroppedConnectionMidReadLeavesTheConfiguration)
{
    connectWithKey(kKey);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::statuses) >= 1; }));
    putUtf8(config->input.inputs[0].name, "Nie ruszać");
    config->StructsToDatabase();
    // This copy is taken after StructsToDatabase, so it holds the changed name, which the module
    // does not have. Any part of the module's image that slipped in would show in the comparison.
    const std::vector<uint8_t> held(config->image.bytes(), config->image.bytes() + DB_IMAGE_SIZE);
    // The session is dropped about half way through the image.
    run(CMD_READ_CONFIG);
    // The limit is set only once the session is up, so the dial-in and the identification are not
    // cut short.
    bridge->setDropAfter(6000);
    ASSERT_TRUE(eventually([&] { return rec.get(&Recorder::ended); }, 60000));
    EXPECT_EQ(rec.get(&Recorder::endCode), EndCode::PortLost);
    EXPECT_EQ(rec.count("IDS_579"), 1);  // the read had begun
    EXPECT_EQ(rec.count("IDS_133"), 0);
    EXPECT_GE(rec.count("IDS_604"), 1);
    EXPECT_EQ(bridge->stats().drops, 1);
    // Image and structs are checked separately, since a broken read must change neither: what
    // arrived before the drop is discarded.
    EXPECT_EQ(std::memcmp(config->image.bytes(), held.data(), DB_IMAGE_SIZE), 0);
    EXPECT_EQ(fieldBytes(config->input.inputs[0].name), "Nie ruszać");
    EXPECT_FALSE(comm->linkRunning());
}
