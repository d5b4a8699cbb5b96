/*
 * Answers the platform questions with POSIX calls and moves the user folders by setting XDG
 * variables, which programs started afterwards inherit.
 */
#include "testplatform.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace arvel::testing {

bool havePseudoTerminals() { return true; }

bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

std::optional<unsigned> fileMode(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // The mask drops the file type bits: a regular file's 0100644 comes back as 0644.
    return static_cast<unsigned>(st.st_mode & 07777);
}

bool runningAsAdministrator() { return ::geteuid() == 0; }

void useTestHome(const char* dir)
{
    const std::string d = dir;
    ::setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (d + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (d + "/cache").c_str(), 1);
}

} // namespace arvel::testing
