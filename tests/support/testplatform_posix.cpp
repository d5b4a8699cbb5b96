#include "testplatform.h"

#include <sys/stat.h>
#include <unistd.h>

namespace arvel::testing {

bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

std::optional<unsigned> fileMode(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<unsigned>(st.st_mode & 07777);
}

bool runningAsAdministrator() { return ::geteuid() == 0; }

} // namespace arvel::testing
