// Runs a command line as a user would (through the shell, standard error joined
// to standard output) for the tests of whole programs.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace arvel::testing {

struct ProgramResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out;
};

inline ProgramResult runProgram(const std::string& commandLine)
{
    ProgramResult r;
    FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

#ifdef ARVELCTL_PATH
// arvelctl with these arguments; `environment` ("NAME=value …") is set for this run alone.
inline ProgramResult arvelctl(const std::string& args, const std::string& environment = {})
{
    return runProgram((environment.empty() ? std::string() : environment + " ") + ARVELCTL_PATH + " " + args);
}
#endif

} // namespace arvel::testing
