/*
 * Makes and drives the emulator's end of a pseudo-terminal through the POSIX calls. open sets up
 * both ends and the optional link, and close undoes this. The master is non-blocking, so reads and
 * writes return at once and a caller with nothing to do uses the wait calls between attempts.
 */
#include "pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace arvel::sim {

bool PtyEnd::open(const std::string& linkPath, std::string* error, int* errorNumber)
{
    close();
    // Takes errno as it stands, so it has to run before any clean-up call that could change it.
    auto fail = [&](const std::string& why) {
        if (errorNumber)
            *errorNumber = errno;
        if (error)
            *error = why;
        return false;
    };
    const int mfd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (mfd < 0 || grantpt(mfd) != 0 || unlockpt(mfd) != 0) {
        const bool ok = fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
        if (mfd >= 0)
            ::close(mfd);
        return ok;
    }
    char name[128];
    if (ptsname_r(mfd, name, sizeof name) != 0) {
        const bool ok = fail("ptsname failed");
        ::close(mfd);
        return ok;
    }
    // Holding the slave open keeps the master readable while no program has the port open.
    const int sfd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (sfd < 0) {
        const bool ok = fail(std::string("cannot open ") + name + ": " + std::strerror(errno));
        ::close(mfd);
        return ok;
    }
    termios tio{};
    tcgetattr(sfd, &tio);
    // Raw mode stops the terminal from echoing or translating bytes, which would spoil binary
    // blocks.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(sfd, TCSANOW, &tio);
    fcntl(mfd, F_SETFL, fcntl(mfd, F_GETFL) | O_NONBLOCK);
    master_ = mfd;
    slave_ = sfd;
    deviceName_ = name;
    if (!linkPath.empty()) {
        // The link is made under a second name, "x.new" for "x", and renamed over the old one, so
        // a program opening the path finds either the old link or the new one. A leftover is
        // removed first because symlink fails on an existing name.
        const std::string tmp = linkPath + ".new";
        ::unlink(tmp.c_str());
        if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), linkPath.c_str()) != 0) {
            const bool ok = fail("cannot create the link " + linkPath + ": " + std::strerror(errno));
            close();
            return ok;
        }
        linkPath_ = linkPath;
    }
    return true;
}

void PtyEnd::close()
{
    if (!linkPath_.empty())
        ::unlink(linkPath_.c_str());
    linkPath_.clear();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

long PtyEnd::readSome(uint8_t* buffer, size_t capacity)
{
    if (master_ < 0)
        return -1;
    const ssize_t r = ::read(master_, buffer, capacity);
    if (r > 0)
        return static_cast<long>(r);
    // An empty line or an interrupted call counts as 0, so the caller simply tries again.
    return r < 0 && errno != EAGAIN && errno != EINTR ? -1 : 0;
}

long PtyEnd::writeSome(const uint8_t* data, size_t length)
{
    if (master_ < 0)
        return -1;
    const ssize_t r = ::write(master_, data, length);
    if (r >= 0)
        return static_cast<long>(r);
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

void PtyEnd::waitReadable(int ms)
{
    // poll ignores a negative descriptor, so on a closed end this just waits out the time.
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, ms);
}

void PtyEnd::waitWritable(int ms)
{
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, ms);
}

} // namespace arvel::sim
