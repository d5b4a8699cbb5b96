// The one way a test runs a program (arvelctl, the manager, an independent reader of what
// a test wrote, the test program itself): by its argument list, in the test's environment
// with what the test adds, standard input empty, its output and error read as they come
// (a program that writes much of both never stalls) and kept apart, or together as a
// terminal shows them. Each system starts programs its own way (runprogram_posix.cpp,
// runprogram_win.cpp).
#pragma once

#include <string>
#include <vector>

namespace arvel::testing {

struct ProgramOptions {
    // "NAME=value" entries set over the test's own environment for this run.
    std::vector<std::string> environment;
    // Standard error into `out`, in the order the program wrote them.
    bool mergeErrors = false;
    // The program is stopped after this many milliseconds (-1: no limit but the test's own).
    int timeoutMs = -1;
};

struct ProgramResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;        // empty when merged into `out`
    bool finished = false;  // it started and ended by itself within the time allowed
};

ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// A command line as a user types it, through the POSIX shell (quoting, variables and
// substitutions as in a terminal), standard error joined to standard output: for the
// tests of whole programs.
inline ProgramResult runCommandLine(const std::string& commandLine)
{
    ProgramOptions o;
    o.mergeErrors = true;
    return runProgram({"/bin/sh", "-c", commandLine}, o);
}

#ifdef ARVELCTL_PATH
// arvelctl with these arguments; `environment` ("NAME=value …") is set for this run alone.
inline ProgramResult arvelctl(const std::string& args, const std::string& environment = {})
{
    return runCommandLine((environment.empty() ? std::string() : environment + " ") + ARVELCTL_PATH + " " + args);
}
#endif

} // namespace arvel::testing
