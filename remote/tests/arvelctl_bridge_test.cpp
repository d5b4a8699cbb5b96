// arvelctl through the bridge service as a user runs it: the bridge emulator and a
// module dialled in over TCP run in this process, arvelctl is started as a program.
#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"

#include "model/image.h"
#include "tests/support/runprogram.h"
#include "tests/support/testplatform.h"
#include "fakeservice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace arvel::sim;

namespace {

// The two IDs and the key are 16 characters long, the length the handshake and the --id option
// work with.
const std::string kServiceId = "SERVICEID0000777";
const std::string kModuleId = "ARVCLI0000000042";
const std::string kKey = "k3y0f7h3m0du1e99";

using Result = arvel::testing::ProgramResult;

using arvel::testing::arvelctl;

// Gives each test its own home directory and a fresh bridge simulator, while dialIn() adds a
// module for the tests that need one. arvelctl runs as a separate process, so it reaches the
// simulators over real TCP ports, and SetUp() puts the matching --bridge options into service and
// modules.
class ArvelctlBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager's settings and registry of this test alone, not the user's.
        home = arvel::testing::makeTempDir("arvelctl-bridge-home");
        arvel::testing::useTestHome(home.string().c_str());
        BridgeSimOptions o;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // numbers can be read only after start().
        o.modulePort = 0;
        o.servicePort = 0;
        o.serviceId = kServiceId;
        bridge = std::make_unique<BridgeSimulator>(o);
        ASSERT_TRUE(bridge->start()) << bridge->error();
        service = " --bridge 127.0.0.1:" + std::to_string(bridge->servicePort());
        modules = " --bridge 127.0.0.1:" + std::to_string(bridge->modulePort());
    }
    void TearDown() override
    {
        // module stays null in a test that never dials in. It is stopped before the bridge it is
        // connected to.
        if (module)
            module->stop();
        bridge->stop();
        fs::remove_all(home);
    }
    // Registers the module's ID, starts the module and returns once the bridge lists it as
    // waiting. It returns void because the ASSERT macros leave a function with a plain return.
    void dialIn()
    {
        ASSERT_TRUE(bridge->registerId(kModuleId));
        ModuleSimOptions o;
        o.moduleId = kModuleId;
        o.clock = &fast;
        o.eventCount = 0;
        o.logCount = 0;
        module = std::make_unique<ModuleSimulator>(o);
        BridgeDialOptions d;
        d.port = bridge->modulePort();
        d.keyText = kKey;
        // The short redial pause matters to ModuleCommandsRunThroughTheBridge, which waits for the
        // module to come back between its commands.
        d.redialMs = 200;
        ASSERT_TRUE(module->startBridge(d));
        // The steady clock does not follow changes of the system time, so the limit stays at 30
        // seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!bridge->moduleWaiting(kModuleId) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop also ends when the time is up, so the state is asked once more.
        ASSERT_TRUE(bridge->moduleWaiting(kModuleId));
    }

    // The module's pauses run faster, its waits still outlast arvelctl's real half-second pauses.
    arvel::SystemClock fast{4.0};
    // Members are destroyed in reverse order, so the module goes first, then the bridge, and last
    // the clock above, whose address the module was given.
    std::unique_ptr<BridgeSimulator> bridge;
    std::unique_ptr<ModuleSimulator> module;
    std::string service, modules;
    fs::path home;
};

} // namespace

// The steps build on each other and must keep their order: the ID is added, refused as a
// duplicate, found, removed and then missing. In this test 1 is the status for an answer other
// than OK, 2 for an incomplete command line and 3 for a bridge that cannot be reached.
TEST_F(ArvelctlBridge, ServiceRequestsExitZeroOnlyOnOk)
{
    struct Step {
        std::string args;
        int status;
        std::string line;
    };
    const std::string id = " ARVCLI0000000099";
    const Step steps[] = {
        {"bridge add" + id + service + " --service-id " + kServiceId, 0, "OK\n"},
        {"bridge add" + id + service + " --service-id " + kServiceId, 1, "ALREADY_REGISTERED\n"},
        {"bridge check" + id + service + " --service-id " + kServiceId, 0, "OK\n"},
        {"bridge remove" + id + service + " --service-id " + kServiceId, 0, "OK\n"},
        {"bridge check" + id + service + " --service-id " + kServiceId, 1, "NOT_REGISTERED\n"},
        {"bridge check" + id + service + " --service-id WRONGSERVICEID00", 1, "BAD_DEVICE_ID\n"},
    };
    for (const Step& st : steps) {
        // Names the command in a failure message, since all steps share the same checks.
        SCOPED_TRACE(st.args);
        const Result r = arvelctl(st.args);
        EXPECT_EQ(r.status, st.status) << r.out;
        // The whole output is compared, so even one extra line fails the step.
        EXPECT_EQ(r.out, st.line);
    }
    // The identity from the environment, and masked in verbose output.
    const Result env = arvelctl("bridge add" + id + service + " --verbose", "ARVEL_SERVICE_ID=" + kServiceId);
    // The steps above removed this ID again, so adding it has to succeed.
    EXPECT_EQ(env.status, 0) << env.out;
    EXPECT_EQ(env.out.find(kServiceId), std::string::npos) << env.out;
    EXPECT_NE(env.out.find("****************"), std::string::npos) << env.out;

    // The ID is registered by now, so 2 rather than the duplicate's 1 shows that the missing
    // identity is noticed first.
    EXPECT_EQ(arvelctl("bridge add" + id + service).status, 2);  // no identity at all
    // Once the bridge is stopped, nothing listens on the port held in service. TearDown() calls
    // stop() a second time.
    bridge->stop();
    EXPECT_EQ(arvelctl("bridge check" + id + service + " --service-id " + kServiceId).status, 3);

    const Result key = arvelctl("bridge keygen");
    EXPECT_EQ(key.status, 0);
    // The 17 characters are 16 hex digits and a newline, so the first character outside the hex
    // set has to be the one at index 16.
    ASSERT_EQ(key.out.size(), 17u) << key.out;
    EXPECT_EQ(key.out.find_first_not_of("0123456789abcdef"), 16u);
}

// After a good handshake the service's answer line is empty, or carries escape
// sequences: "answered nothing" (not "could not be reached"), and nothing raw reaches
// the terminal.
TEST(ArvelctlBridgeAnswers, EmptyAndControlAnswersAreToldAsTheyAre)
{
    const struct {
        std::string line;
        std::string env;
        int status;
        std::string says;
    } cases[] = {
        {"\r\n", "", 1, "arvelctl: the bridge service answered nothing to CHECK_DEVICE\n"},
        {"\r\n", "ARVEL_LANG=pl", 1, "arvelctl: usługa pośrednicząca nie dała żadnej odpowiedzi na CHECK_DEVICE\n"},
        {"OK\x1b[2J\r\n", "", 1, "OK\\x1b[2J\n"},
        // The service's answer is a word for programs: never translated.
        {"NOT_REGISTERED\r\n", "ARVEL_LANG=de", 1, "NOT_REGISTERED\n"},
    };
    for (const auto& c : cases) {
        // Plays the service's side by hand: it reads 16 bytes, sends 8, reads 16, answers OK, and
        // reads a request of 34 bytes before it sends the line under test. These counts have to
        // follow what arvelctl sends. Capturing c by reference works because service is destroyed
        // before the loop moves on.
        arvel::testing::FakeService service([&](int fd, const std::atomic<bool>&) {
            arvel::testing::readN(fd, 16);
            arvel::testing::sendText(fd, std::string(8, '\x02'));
            arvel::testing::readN(fd, 16);
            arvel::testing::sendText(fd, "OK\r\n");
            arvel::testing::readN(fd, 14 + 16 + 4);
            arvel::testing::sendText(fd, c.line);
        });
        const Result r = arvelctl("bridge check ARVCLI0000000099 --bridge 127.0.0.1:" + std::to_string(service.port()) +
                                      " --service-id " + kServiceId,
                                  c.env);
        EXPECT_EQ(r.status, c.status) << r.out;
        // In the escape case the single ESC byte has to come out as four printable characters, and
        // the status is 1 because the answer is not exactly OK.
        EXPECT_EQ(r.out, c.says);
    }
}

// Refusals and the help in the chosen language; command words, options and variables as typed.
TEST(ArvelctlBridgeLanguages, MessagesAndHelpSpeakTheChosenLanguage)
{
    // No bridge runs here, as each row has to be refused for its arguments alone. The language is
    // chosen by an option before the command, by one after it, or by the variable. In the first
    // row env -u removes the identity variable, so a value set on the user's machine cannot fill
    // the gap. notSays is a piece of the English wording.
    const struct {
        std::string args, env;
        std::string says, notSays;
    } refusals[] = {
        {"--lang de bridge add ARVCLI0000000099 --bridge 127.0.0.1", "env -u ARVEL_SERVICE_ID",
         "arvelctl: keine Dienstkennung: --service-id angeben oder ARVEL_SERVICE_ID setzen\n", "no service identity"},
        {"bridge check X --bridge 127.0.0.1:0 --service-id S", "ARVEL_LANG=pl",
         "arvelctl: --bridge HOST[:PORT] wskazuje usługę pośredniczącą (port 1..65535)\n", "names the bridge service"},
        {"bridge keygen now --lang it", "", "arvelctl: bridge keygen non accetta argomenti\n", "takes no"},
        {"--lang sk bridge add X --bridge h --service-id S --board nokia", "", "arvelctl: --board je arvel alebo plexa\n",
         "--board is"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.args);
        const Result r = arvelctl(c.args, c.env);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_EQ(r.out, c.says);
        EXPECT_EQ(r.out.find(c.notSays), std::string::npos) << r.out;
    }

    const Result english = arvelctl("bridge --help --lang en");
    // The English text is what the others are compared with, so the test stops here without it.
    ASSERT_EQ(english.status, 0) << english.out;
    for (const char* lang : {"pl", "it", "de", "cs", "sv", "sk"}) {
        SCOPED_TRACE(lang);
        const Result r = arvelctl(std::string("bridge --help --lang ") + lang);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out, english.out);
        // The spaces belong to the search text, so a translation that shifts the command's indent
        // fails too.
        EXPECT_NE(r.out.find("  check ID    "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ARVEL_SERVICE_ID"), std::string::npos) << r.out;
    }
}

// Each session takes up the module's waiting connection, so the test waits for the module to dial
// in again before it starts the next one.
TEST_F(ArvelctlBridge, ModuleCommandsRunThroughTheBridge)
{
    dialIn();
    const std::string remote = modules + " --id " + kModuleId + " --key " + kKey;
    const Result info = arvelctl("module info" + remote + " --verbose");
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("module ID: " + kModuleId), std::string::npos) << info.out;
    // The key is given on the command line and must not be repeated, even with --verbose.
    EXPECT_EQ(info.out.find(kKey), std::string::npos) << "the link key shows in: " << info.out;

    // The module dials in again after the session; a read then runs the whole image through.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The wait before the SMS command reuses this limit with another 30 seconds added.
    while (!bridge->moduleWaiting(kModuleId) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // mkdtemp writes the final name over the X characters, so it needs a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/arvelctl-bridge-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string file = (dir / "remote.tvk").string();
    const Result read = arvelctl("module read -o " + file + remote);
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_TRUE(fs::exists(file));
    fs::remove_all(dir);

    // An SMS command goes through the bridge as over USB; only the module's USB-only
    // commands are refused, before anything is dialled.
    while (!bridge->moduleWaiting(kModuleId) && std::chrono::steady_clock::now() < until + std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const Result sms = arvelctl("module sms \"7294 wejscia\"" + remote);
    EXPECT_EQ(sms.status, 0) << sms.out;
    // The reply text shows that the command reached the module and that its answer came back.
    EXPECT_NE(sms.out.find("Wejscia: I1="), std::string::npos) << sms.out;
    for (const char* usbOnly : {"restart", "test-sms x"}) {
        const Result refused = arvelctl(std::string("module ") + usbOnly + remote);
        // Status 2 is the one for a refused command line, which sets it apart from a failed
        // connection with 3.
        EXPECT_EQ(refused.status, 2) << usbOnly << "\n" << refused.out;
        EXPECT_NE(refused.out.find("over USB only"), std::string::npos) << refused.out;
    }

    // Nobody dialled in under another ID: a clear refusal, exit 3.
    const Result absent = arvelctl("module info" + modules + " --id ARVNOBODY0000000 --key " + kKey);
    EXPECT_EQ(absent.status, 3) << absent.out;
    EXPECT_NE(absent.out.find("DEVICE_NOT_FOUND"), std::string::npos) << absent.out;
    // --port and --bridge exclude each other; the ID has 16 characters.
    EXPECT_EQ(arvelctl("module info --port /dev/null" + remote).status, 2);
    // The other arguments are well formed, so the short ID alone has to cause the refusal.
    EXPECT_EQ(arvelctl("module info" + modules + " --id SHORT --key " + kKey).status, 2);
}
