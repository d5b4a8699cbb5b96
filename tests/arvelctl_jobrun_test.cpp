// arvelctl job run and resume as a script runs them: the bridge emulator and modules dialled in
// over TCP run in this process, arvelctl is started as a program with a registry of its own.
#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "tests/support/runprogram.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace arvel::sim;
using arvel::testing::arvelctl;
using Result = arvel::testing::ProgramResult;

namespace {

// Keeps the bridge and the dialled-in modules in the test process while the program under test
// runs outside it and reaches them over TCP. Every command gets the registry and the bridge
// address through the common options.
class ArvelctlJobRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = arvel::testing::makeTempDir("arvelctl-jobrun-home");
        arvel::testing::useTestHome(home.string().c_str());
        BridgeSimOptions o;
        // Port 0 lets the system choose a free port, so runs side by side do not collide. The real
        // number is known only after start(), which is why the common options are put together
        // last.
        o.modulePort = 0;
        o.servicePort = 0;
        bridge = std::make_unique<BridgeSimulator>(o);
        ASSERT_TRUE(bridge->start()) << bridge->error();
        common = " --db sqlite:" + (home / "sites.sqlite").string() + " --bridge 127.0.0.1:" +
                 std::to_string(bridge->modulePort());
    }
    void TearDown() override
    {
        // The modules are stopped while the bridge still runs, so they are not left dialling a
        // bridge that has gone.
        for (auto& m : modules)
            m->stop();
        bridge->stop();
        fs::remove_all(home);
    }
    // A module of firmware `firmware` dialled in, and its site with its link key.
    std::string dialIn(int n, uint8_t firmware)
    {
        // Adding 10 keeps the number at two digits and the id at 16 characters: dialIn(1, …) gives
        // ARVCLIJOB0000011.
        const std::string id = "ARVCLIJOB00000" + std::to_string(10 + n);
        // The bridge is told of the id before the module dials in with it.
        EXPECT_TRUE(bridge->registerId(id));
        ModuleSimOptions o;
        o.moduleId = id;
        // The module is given a pointer to the fixture's clock. That member is declared before the
        // modules, so it is destroyed after them.
        o.clock = &fast;
        o.firmwareVersion = firmware;
        o.eventCount = 0;
        o.logCount = 0;
        modules.push_back(std::make_unique<ModuleSimulator>(o));
        BridgeDialOptions d;
        d.port = bridge->modulePort();
        d.redialMs = 200;
        EXPECT_TRUE(modules.back()->startBridge(d));
        const std::string keyFile = (home / (id + ".key")).string();
        FILE* f = std::fopen(keyFile.c_str(), "w");
        std::fputs(modules.back()->linkKeyText().c_str(), f);
        std::fclose(f);
        // The part of the common options from " --bridge" on is cut off, because storing a site's
        // key concerns the registry alone.
        const Result set = arvelctl("sites set " + id + " --key-file " + keyFile + common.substr(0, common.find(" --bridge")));
        EXPECT_EQ(set.status, 0) << set.out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Dialling in happens in the background, so the job may start only once the bridge has the
        // module waiting. After 30 seconds the wait is given up without a message, and the test's
        // own checks then show the module as not done.
        while (!bridge->moduleWaiting(id) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return id;
    }

    // The modules' pauses run faster; arvelctl's link runs on the real clock.
    arvel::SystemClock fast{4.0};
    std::unique_ptr<BridgeSimulator> bridge;
    std::vector<std::unique_ptr<ModuleSimulator>> modules;
    std::string common;
    fs::path home;
};

} // namespace

TEST_F(ArvelctlJobRun, AnAuditExitsByHowManyModulesAreDone)
{
    // The firmware byte holds the version times ten: 31 is 3.1 and 29 is 2.9, as the failure text
    // below shows it.
    const std::string a = dialIn(1, 31), b = dialIn(2, 31), c = dialIn(3, 29);
    // Version 2.5 is met by all three modules, giving status 0. Version 3.0 is met by the two with
    // 3.1 but not by 2.9, giving 1. Version 3.5 is met by none, giving 5.
    const struct {
        const char* version;
        int status;
        int done;
    } cases[] = {{"2.5", 0, 3}, {"3.0", 1, 2}, {"3.5", 5, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.version);
        const Result r = arvelctl("job run audit --min-version " + std::string(k.version) + " " + a + " " + b + " " + c +
                                  " --parallel 3" + common);
        EXPECT_EQ(r.status, k.status) << r.out;
        EXPECT_NE(r.out.find("done " + std::to_string(k.done) + ","), std::string::npos) << r.out;
        // Each module said on its own line, the reason of a failure beside it.
        for (const std::string& id : {a, b, c})
            EXPECT_NE(r.out.find(id + ": "), std::string::npos) << r.out;
        // Only the mixed case has one known module that fails, so its reason is checked in full
        // there.
        if (k.status == 1) {
            EXPECT_NE(r.out.find(c + ": failed (firmware below the version asked for: 2.9)"), std::string::npos) << r.out;
        }
    }
}

TEST_F(ArvelctlJobRun, WrongLinesAreRefusedBeforeAnyJobIsMade)
{
    // No module is dialled in for this test; these lines must fail on their arguments alone. Among
    // them are an audit without a minimum version, a group given together with a module id, and a
    // parallel count of 0.
    for (const char* args : {"job run", "job run apply ARVCLIJOB0000011", "job run audit ARVCLIJOB0000011",
                             "job run frobnicate ARVCLIJOB0000011", "job run set-clock --group G ARVCLIJOB0000011",
                             "job run set-clock --parallel 0 ARVCLIJOB0000011", "job resume", "job resume x"}) {
        SCOPED_TRACE(args);
        const Result r = arvelctl(std::string(args) + common);
        EXPECT_EQ(r.status, 2) << r.out;
    }
    // A change set with a refused line: its line and reason, no job.
    const std::string change = (home / "bad.change").string();
    FILE* f = std::fopen(change.c_str(), "w");
    std::fputs("# ArvelLTE change set 1\nTimesStruct.ringTime = 65536\n", f);
    std::fclose(f);
    const Result bad = arvelctl("job run apply --change " + change + " ARVCLIJOB0000011" + common);
    // 4 and not 2, because the command line is right and the fault lies in the contents of the
    // file.
    EXPECT_EQ(bad.status, 4);
    EXPECT_NE(bad.out.find("bad.change:2: "), std::string::npos) << bad.out;
    // A job that is not there, or finished, does not start.
    const Result none = arvelctl("job resume 99" + common);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("there is no such job"), std::string::npos) << none.out;
}

TEST_F(ArvelctlJobRun, AGroupIsRunAndAFinishedJobIsNotResumed)
{
    const std::string a = dialIn(1, 31), b = dialIn(2, 31);
    const std::string db = common.substr(0, common.find(" --bridge"));
    ASSERT_EQ(arvelctl("sites group add Szkoły " + a + " " + b + db).status, 0);
    const Result r = arvelctl("job run set-clock --group Szkoły" + common);
    EXPECT_EQ(r.status, 0) << r.out;
    // The registry is new for this test, so its first job has the number 1, which the resume below
    // relies on.
    EXPECT_NE(r.out.find("job 1: done 2, failed 0, not done 0 of 2"), std::string::npos) << r.out;
    // The program's own report is checked against what the modules counted: each had its clock set
    // exactly once.
    for (const auto& m : modules)
        EXPECT_EQ(m->stats().clockSets, 1);
    const Result again = arvelctl("job resume 1" + common);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("the job has finished"), std::string::npos) << again.out;
    for (const auto& m : modules)
        EXPECT_EQ(m->stats().clockSets, 1) << "a finished job sets no clock again";
}
