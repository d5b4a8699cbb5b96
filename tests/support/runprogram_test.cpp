// The tests' runner of programs, run against this program itself: what a program is given
// (its arguments, its environment) and what comes back of it (its streams, its status) on
// the system it runs on.
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string self;

// What the program does when the tests run it. Nothing it writes holds a line break, which
// Windows' text streams would write as two bytes.
int child(int argc, char** argv)
{
    const std::string mode = argv[2];
    if (mode == "args") {
        for (int i = 3; i < argc; ++i)
            std::printf("%s\x1f", argv[i]);
        return 0;
    }
    if (mode == "streams") {
        std::fputs("o1", stdout);
        std::fflush(stdout);
        std::fputs("e1", stderr);
        std::fflush(stderr);
        std::fputs("o2", stdout);
        return 0;
    }
    if (mode == "flood") {
        // The error first: a runner that read the output to its end before the error would
        // never see the output end, the program stalled on a full error pipe.
        const std::string block(1 << 16, 'e');
        for (int i = 0; i < 16; ++i)
            std::fwrite(block.data(), 1, block.size(), stderr);
        const std::string more(1 << 16, 'o');
        for (int i = 0; i < 16; ++i)
            std::fwrite(more.data(), 1, more.size(), stdout);
        return 0;
    }
    if (mode == "exit")
        return std::atoi(argv[3]);
    if (mode == "env") {
        // Each name: how many entries bear it, and its value.
        for (int i = 3; i < argc; ++i) {
            const std::string name = std::string(argv[i]) + "=";
            int count = 0;
            for (char** e = environ; *e; ++e)
                count += std::strncmp(*e, name.c_str(), name.size()) == 0;
            const char* value = std::getenv(argv[i]);
            std::printf("%s%d:%s\x1f", name.c_str(), count, value ? value : "-");
        }
        return 0;
    }
    if (mode == "nest") {
        // Runs the environment's report again with ARVEL_RUN_A changed.
        arvel::testing::ProgramOptions o;
        o.environment = {"ARVEL_RUN_A=inner"};
        const auto r = arvel::testing::runProgram({self, "--child", "env", "ARVEL_RUN_A", "ARVEL_RUN_B"}, o);
        std::fputs(r.out.c_str(), stdout);
        return r.status;
    }
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
    }
    return 99;
}

arvel::testing::ProgramResult runChild(std::vector<std::string> args, const arvel::testing::ProgramOptions& o = {})
{
    args.insert(args.begin(), {self, "--child"});
    return arvel::testing::runProgram(args, o);
}

TEST(RunProgram, GivesEachArgumentAsItIs)
{
    // Blanks, quotes and backslashes are where a command line built for Windows goes wrong.
    const std::vector<std::string> args = {"plain", "two words", "", "a\"quote", "ends\\", "\\\\server\\share",
                                           "back\\\"slash", "tab\there", "ends with blank ", "\"", "%PATH%", "$HOME"};
    std::vector<std::string> line = {"args"};
    line.insert(line.end(), args.begin(), args.end());
    const auto r = runChild(line);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const std::string& a : args)
        expected += a + "\x1f";
    EXPECT_EQ(r.out, expected);
}

TEST(RunProgram, KeepsTheStreamsApartOrTogetherInTheirOrder)
{
    const auto apart = runChild({"streams"});
    EXPECT_EQ(apart.out, "o1o2");
    EXPECT_EQ(apart.err, "e1");
    arvel::testing::ProgramOptions merged;
    merged.mergeErrors = true;
    const auto together = runChild({"streams"}, merged);
    EXPECT_EQ(together.out, "o1e1o2");
    EXPECT_EQ(together.err, "");

    arvel::testing::ProgramOptions bounded;
    bounded.timeoutMs = 60000;  // a runner that stalls ends here, not at the test's own limit
    const auto flood = runChild({"flood"}, bounded);
    EXPECT_TRUE(flood.finished);
    EXPECT_EQ(flood.err, std::string(16 << 16, 'e'));
    EXPECT_EQ(flood.out, std::string(16 << 16, 'o'));
}

TEST(RunProgram, GivesTheExitStatus)
{
    for (const int status : {0, 1, 3, 42}) {
        const auto r = runChild({"exit", std::to_string(status)});
        EXPECT_TRUE(r.finished) << status;
        EXPECT_EQ(r.status, status);
    }
}

TEST(RunProgram, SetsTheEnvironmentOverTheTestsOwn)
{
    arvel::testing::ProgramOptions o;
    o.environment = {"ARVEL_RUN_A=outer", "ARVEL_RUN_B=b"};
    // The program's own run replaces A, keeps B and adds no second A.
    const auto nested = runChild({"nest"}, o);
    ASSERT_EQ(nested.status, 0) << nested.err;
    EXPECT_EQ(nested.out, "ARVEL_RUN_A=1:inner\x1f" "ARVEL_RUN_B=1:b\x1f");
    const auto plain = runChild({"env", "ARVEL_RUN_A"});
    EXPECT_EQ(plain.out, "ARVEL_RUN_A=0:-\x1f");
}

TEST(RunProgram, SaysWhatDidNotStartOrDidNotEnd)
{
    const auto missing = arvel::testing::runProgram({self + "-not-there"});
    EXPECT_FALSE(missing.finished);
    EXPECT_EQ(missing.status, -1);

    arvel::testing::ProgramOptions o;
    o.timeoutMs = 200;
    const auto start = std::chrono::steady_clock::now();
    const auto hung = runChild({"hang"}, o);
    EXPECT_FALSE(hung.finished);
    EXPECT_EQ(hung.status, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace

int main(int argc, char** argv)
{
    self = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
