#include "fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arvel::flash {

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    // Opened without blocking so that a FIFO cannot hold the program before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("Nie można otworzyć pliku: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(std::string("Nie można odczytać pliku: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail("To nie jest zwykły plik");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail("Plik jest za duży");
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return fail(std::string("Nie można odczytać pliku: ") + std::strerror(errno));
        }
        if (n == 0)
            break;
        if (content.size() + static_cast<std::size_t>(n) > maxBytes)
            return fail("Plik jest za duży");
        content.append(buf, static_cast<std::size_t>(n));
    }
    return content;
}

} // namespace arvel::flash
