#include "serialport.h"

#include "link.h"

#include "translation/systemerror.h"
#include "translation/translations.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace arvel {

namespace {

speed_t speedFor(uint32_t rate)
{
    switch (rate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
    }
}

// Write time-outs: 2 ms per byte plus 250 ms.
int writeTimeoutMs(size_t n) { return static_cast<int>(250 + 2 * n); }
int fdOf(intptr_t handle) { return static_cast<int>(handle); }

} // namespace

std::string TCommPort::defaultPortName() { return "/dev/ttyACM0"; }

void TCommPort::applyLineSettings(uint32_t rate)
{
    termios tio{};
    if (tcgetattr(fdOf(handle_), &tio) != 0)
        throw ECommError(ECommError::BadBaudRate, errno);
    const speed_t sp = speedFor(rate);
    if (sp == 0 || cfsetispeed(&tio, sp) != 0 || cfsetospeed(&tio, sp) != 0 || tcsetattr(fdOf(handle_), TCSANOW, &tio) != 0)
        throw ECommError(ECommError::BadBaudRate, sp == 0 ? EINVAL : errno);
}

void TCommPort::Open()
{
    if (isOpen())
        return;
    const int fd = ::open(portName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ECommError(ECommError::OpenFailed, errno);
    auto failClosing = [fd](int code) {
        const int e = errno;
        ::close(fd);
        throw ECommError(code, e);
    };
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        failClosing(ECommError::GetStateFailed);
    // Not shared with other programs while we hold it.
    if (ioctl(fd, TIOCEXCL) != 0)
        failClosing(ECommError::GetStateFailed);
    const speed_t sp = speedFor(baud_);
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (sp == 0 || cfsetispeed(&tio, sp) != 0 || cfsetospeed(&tio, sp) != 0) {
        errno = EINVAL;
        failClosing(ECommError::SetStateFailed);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        failClosing(ECommError::SetStateFailed);
    handle_ = fd;
    head_ = tail_ = 0;
}

void TCommPort::Close()
{
    if (!isOpen())
        return;
    ioctl(fdOf(handle_), TIOCNXCL);
    const int fd = static_cast<int>(handle_);
    handle_ = kClosed;
    head_ = tail_ = 0;
    if (::close(fd) != 0 && errno != EINTR && errno != EIO)
        throw ECommError(ECommError::CloseFailed, errno);
}

void TCommPort::FlushOutput()
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    // Wait (bounded) until the driver has sent what we wrote; a peer that stops
    // reading must not hang the link here.
    const int64_t end = nowMs() + 500;
    for (;;) {
        int queued = 0;
        if (ioctl(fdOf(handle_), TIOCOUTQ, &queued) != 0)
            throw ECommError(ECommError::FlushFailed, errno);
        if (queued <= 0 || nowMs() >= end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TCommPort::PutBytes(const uint8_t* data, size_t length)
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    const int64_t end = nowMs() + writeTimeoutMs(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t w = ::write(fdOf(handle_), data + done, length - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN)
            throw ECommError(ECommError::WriteFailed, errno);
        const int64_t left = end - nowMs();
        if (left <= 0)
            throw ECommError(ECommError::WriteFailed, ETIMEDOUT);
        pollfd p{fdOf(handle_), POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR)
            throw ECommError(ECommError::WriteFailed, errno);
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            throw ECommError(ECommError::WriteFailed, EIO);
    }
}

// Moves what the device holds into the buffer. With mayBlock, waits up to
// realMs for the first byte. Returns the number of bytes buffered; throws on a
// hang-up or read error.
size_t TCommPort::fillBuffer(bool mayBlock, int64_t realMs)
{
    if (!makeRoom())
        return tail_ - head_;
    pollfd p{fdOf(handle_), POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, mayBlock ? static_cast<int>(std::max<int64_t>(realMs, 0)) : 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        throw ECommError(ECommError::ReadFailed, errno);
    if (r > 0) {
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(fdOf(handle_), buf_ + tail_, kBufferSize - tail_);
            if (n > 0)
                tail_ += static_cast<size_t>(n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                throw ECommError(ECommError::ReadFailed, n == 0 ? EIO : errno);
        } else if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            throw ECommError(ECommError::ReadFailed, EIO);
        }
    }
    return tail_ - head_;
}

size_t TCommPort::InputCount()
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    try {
        fillBuffer(false, 0);
    } catch (const ECommError& e) {
        throw ECommError(ECommError::StatusFailed, e.osError());
    }
    int waiting = 0;
    if (ioctl(fdOf(handle_), FIONREAD, &waiting) != 0)
        throw ECommError(ECommError::StatusFailed, errno);
    return (tail_ - head_) + static_cast<size_t>(std::max(waiting, 0));
}

std::string describeOpenError(const std::string& port, int osError)
{
    switch (osError) {
    case EACCES:
    case EPERM:
        return tr("port.nopermission", {port});
    case EBUSY:
        return tr("port.busy", {port});
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return tr("port.unplugged", {port});
    case 0:
        return tr("port.cannotopen", {port});
    default:
        return tr("port.cannotopenwhy", {port, systemErrorText(osError)});
    }
}

} // namespace arvel
