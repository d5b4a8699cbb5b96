/*
 * Carries bytes over a non-blocking TCP socket, with waits split into short polls so that
 * interrupt() and the clock take effect. Reads go through fill, which refills buf_ when it is
 * empty; getByte, readExact and readLine take from it between head_ and tail_, so they can be
 * mixed without losing bytes. Writes go straight to the socket. One thread owns the buffer and the
 * error text, while the descriptor and the closing flags are atomic so that another thread may
 * call connected() or interrupt().
 */
#include "tcpsocket.h"

#include "config/systemerror.h"
#include "config/translations.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arvel {

namespace {

constexpr int64_t kStepMs = 50;  // waits look at interrupt() this often

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

TcpSocket::TcpSocket(Clock& clock) : clock_(&clock) {}

TcpSocket::TcpSocket(int fd, Clock& clock) : clock_(&clock)
{
    if (fd >= 0) {
        setNonBlocking(fd);
        setNoDelay(fd);
        fd_ = fd;
    }
}

TcpSocket::~TcpSocket()
{
    close();
}

std::string TcpSocket::error() const
{
    return error_;
}

void TcpSocket::close()
{
    {
        // interrupt() never shuts down a descriptor number that has been given back.
        std::lock_guard<std::mutex> g(fdMutex_);
        const int fd = fd_.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }
    head_ = tail_ = 0;
}

void TcpSocket::interrupt()
{
    // During connectTo fd_ is still -1, so the flag alone ends that wait, within one 50 ms step.
    // An open descriptor is shut down, which wakes a poll on it, but not closed, since the owner
    // thread may still be using its number.
    interrupted_ = true;
    std::lock_guard<std::mutex> g(fdMutex_);
    const int fd = fd_;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void TcpSocket::fail(const std::string& why, bool peerGone)
{
    error_ = why;
    if (peerGone)
        peerClosed_ = true;
    // Raised for write time-outs too, where peerGone is false; a read time-out does not come
    // through here.
    if (fault_)
        *fault_ = true;
}

bool TcpSocket::connectTo(const std::string& host, uint16_t port, int timeoutMs)
{
    close();
    interrupted_ = false;
    peerClosed_ = false;
    error_.clear();
    if (host.empty()) {
        error_ = tr("net.nohost");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        error_ = tr("net.resolve", {host, lookupErrorText(rc, errno)});
        return false;
    }
    // Counted from after the name lookup and shared by all addresses: with 4000 ms, a first
    // address that takes 3000 leaves 1000 for the next.
    const int64_t deadline = clock_->nowMs() + timeoutMs;
    std::string why = lookupErrorText(EAI_NONAME, 0);
    for (addrinfo* a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = systemErrorText(errno);
            continue;
        }
        setNonBlocking(fd);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            // Wait for the connection in steps, so interrupt() and the clock are heard.
            r = -1;
            errno = ETIMEDOUT;
            while (!interrupted_) {
                const int64_t left = deadline - clock_->nowMs();
                if (left <= 0)
                    break;
                pollfd p{fd, POLLOUT, 0};
                const int64_t step = std::min(left, kStepMs);
                const int64_t real = clock_->realMs(step);
                const int n = ::poll(&p, 1, static_cast<int>(real));
                // A step that comes to 0 real ms makes poll return at once; sleepMs then lets the
                // clock advance.
                if (n == 0 && real == 0)
                    clock_->sleepMs(step);
                if (n > 0) {
                    // Writable means the attempt is over, not that it worked; SO_ERROR tells
                    // which.
                    int err = 0;
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    r = err == 0 ? 0 : -1;
                    errno = err;
                    break;
                }
            }
            if (interrupted_)
                errno = EINTR;
        }
        if (r == 0) {
            setNoDelay(fd);
            std::lock_guard<std::mutex> g(fdMutex_);
            fd_ = fd;
            ::freeaddrinfo(list);
            return true;
        }
        why = systemErrorText(errno);
        ::close(fd);
        if (interrupted_ || clock_->nowMs() >= deadline)
            break;
    }
    ::freeaddrinfo(list);
    error_ = tr("net.connect", {host + ":" + service, why});
    return false;
}

bool TcpSocket::connected()
{
    // Asked from other threads while the link thread reads: only the socket itself and the
    // atomic flags are looked at, never the read buffer the link thread owns.
    const int fd = fd_;
    if (fd < 0 || peerClosed_)
        return false;
    uint8_t b;
    // MSG_PEEK leaves the byte for the reader. A result of 0 means the stream has ended, while
    // EAGAIN is an open connection with nothing to read.
    const ssize_t n = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        peerClosed_ = true;
        return false;
    }
    return true;
}

// With 1500 ms left to the deadline, a wait of 4000 is cut to 1500 and marked as cut; with 6000
// left it stays 4000. Past the deadline the result is 0, which waitFor treats as one last look.
int TcpSocket::bounded(int timeoutMs)
{
    if (deadlineMs_ < 0)
        return timeoutMs;
    const int64_t left = deadlineMs_ - clock_->nowMs();
    if (left < timeoutMs)
        cutByDeadline_ = true;  // a wait that ends now ends by the deadline
    return static_cast<int>(std::clamp<int64_t>(left, 0, std::max(timeoutMs, 0)));
}

bool TcpSocket::waitFor(short events, int timeoutMs)
{
    const int64_t deadline = clock_->nowMs() + std::max(bounded(timeoutMs), 0);
    for (;;) {
        const int fd = fd_;
        if (fd < 0 || interrupted_)
            return false;
        pollfd p{fd, events, 0};
        // Measured before the poll, so even a time-out of 0 polls once before giving up.
        const int64_t left = deadline - clock_->nowMs();
        const int64_t step = std::clamp<int64_t>(left, 0, kStepMs);
        const int64_t real = clock_->realMs(step);
        const int n = ::poll(&p, 1, static_cast<int>(real));
        // Errors and hang-ups also count as ready; the recv or send that follows finds out what
        // happened.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        if (left <= 0)
            return false;
        if (real == 0)
            clock_->sleepMs(step);
    }
}

// A time-out returns false without touching error_ or the fault flag, so a silent peer does not
// count as a broken connection; readExact and readLine add the text.
bool TcpSocket::fill(int timeoutMs)
{
    if (head_ < tail_)
        return true;
    head_ = tail_ = 0;
    if (fd_ < 0 || peerClosed_)
        return false;
    for (;;) {
        const int fd = fd_;
        if (fd < 0)
            return false;
        const ssize_t n = ::recv(fd, buf_, sizeof buf_, 0);
        if (n > 0) {
            tail_ = static_cast<size_t>(n);
            bytesIn_ += n;
            return true;
        }
        if (n == 0) {
            fail(tr("net.peerclosed"), true);
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(tr("net.readfailed", {systemErrorText(errno)}), true);
            return false;
        }
        if (!waitFor(POLLIN, timeoutMs))
            return false;
        timeoutMs = 0;  // readable now: the next recv has data or the end
    }
}

int TcpSocket::getByte(int timeoutMs)
{
    // In fixed mode getByte(100) waits 4000 ms if the read time-out has its default. The result -1
    // stands apart from the byte values 0 to 255.
    if (!fill(fixedReadTimeout_ ? readTimeoutMs_ : timeoutMs))
        return -1;
    return buf_[head_++];
}

bool TcpSocket::putBytes(const uint8_t* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const int fd = fd_;
        if (fd < 0 || interrupted_) {
            fail(tr("net.notconnected"), false);
            return false;
        }
        // send may take just part of the data, so done moves on and the rest follows. MSG_NOSIGNAL
        // turns a write to a closed connection into an error instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            bytesOut_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, readTimeoutMs_)) {
                fail(tr("net.writetimeout"), false);
                return false;
            }
            continue;
        }
        fail(tr("net.writefailed", {systemErrorText(errno)}), true);
        return false;
    }
    return true;
}

void TcpSocket::drain()
{
    // Discards the bytes already buffered and then those in the socket, without waiting for more.
    // Finding the end of the stream here raises the fault flag too.
    head_ = tail_ = 0;
    const int fd = fd_;
    if (fd < 0 || peerClosed_)
        return;
    for (;;) {
        const ssize_t n = ::recv(fd, buf_, sizeof buf_, MSG_DONTWAIT);
        if (n > 0) {
            bytesIn_ += n;
            continue;
        }
        if (n == 0)
            fail(tr("net.peerclosed"), true);
        return;
    }
}

std::string TcpSocket::timeoutText() const
{
    return deadlineMs_ >= 0 && cutByDeadline_ ? tr("net.noanswer") : tr("net.readtimeout");
}

bool TcpSocket::readExact(uint8_t* dest, size_t n)
{
    size_t got = 0;
    while (got < n) {
        if (!fill(readTimeoutMs_)) {
            if (error_.empty())
                error_ = timeoutText();
            return false;
        }
        // Takes what is there and leaves the surplus: for 8 bytes with 3 buffered, it copies 3,
        // refills, then copies 5 if they have come, and bytes behind them stay for the next read.
        const size_t k = std::min(n - got, tail_ - head_);
        std::memcpy(dest + got, buf_ + head_, k);
        head_ += k;
        got += k;
    }
    return true;
}

std::optional<std::string> TcpSocket::readLine(size_t maxLength)
{
    std::string line;
    for (;;) {
        if (!fill(readTimeoutMs_)) {
            if (error_.empty())
                error_ = timeoutText();
            return std::nullopt;
        }
        const uint8_t c = buf_[head_++];
        if (c == '\n')
            break;
        // Checked before adding, so exactly maxLength characters pass, a CR included. On a longer
        // line the rest stays unread, and the next read would start inside it.
        if (line.size() >= maxLength) {
            error_ = tr("net.linetoolong");
            return std::nullopt;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool TcpSocket::writeLine(const std::string& text)
{
    const std::string line = text + "\r\n";
    return putBytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

} // namespace arvel
