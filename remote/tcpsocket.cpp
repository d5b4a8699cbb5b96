/*
 * Turns a non-blocking socket into timed reads and writes that another thread can interrupt. The
 * read methods take their bytes from buf_, which fill() refills once head_ has caught up with
 * tail_. fill() and putBytes() try the socket first and go to waitFor() when it would block. Waits
 * run in short steps on the socket's clock, so an interrupt or a closed socket is noticed soon.
 * fdMutex_ keeps close() and interrupt() apart, while the read buffer has no lock and belongs to
 * the reading thread.
 */
#include "tcpsocket.h"

#include "translation/systemerror.h"
#include "translation/translations.h"

#include <algorithm>
#include <cstring>

namespace arvel {

namespace {

constexpr int64_t kStepMs = 50;  // waits look at interrupt() this often

} // namespace

TcpSocket::TcpSocket(Clock& clock) : clock_(&clock) {}

TcpSocket::TcpSocket(net::Socket fd, Clock& clock) : clock_(&clock)
{
    if (fd != net::kNoSocket) {
        net::setNonBlocking(fd);
        // Small writes then go out at once instead of waiting for earlier data to be acknowledged.
        net::setNoDelay(fd);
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
        // The exchange leaves kNoSocket behind, so a second close() finds nothing to give back.
        const net::Socket fd = fd_.exchange(net::kNoSocket);
        if (fd != net::kNoSocket)
            net::closeSocket(fd);
    }
    head_ = tail_ = 0;
}

void TcpSocket::interrupt()
{
    // Set before the shutdown, so a wait woken by it finds the flag. The socket is only shut down
    // here, and closing it stays with its owner.
    interrupted_ = true;
    std::lock_guard<std::mutex> g(fdMutex_);
    const net::Socket fd = fd_;
    if (fd != net::kNoSocket)
        net::shutdownBoth(fd);
}

void TcpSocket::fail(const std::string& why, bool peerGone)
{
    error_ = why;
    if (peerGone)
        peerClosed_ = true;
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
    std::vector<net::Address> list;
    std::string why;
    const std::string service = std::to_string(port);
    if (!net::resolve(host, port, list, &why)) {
        error_ = tr("net.resolve", {host, why});
        return false;
    }
    // One deadline covers all addresses: if the first uses up 3000 of 4000 ms, the next has 1000
    // left.
    const int64_t deadline = clock_->nowMs() + timeoutMs;
    for (const net::Address& a : list) {
        const net::Socket fd = net::openFor(a);
        if (fd == net::kNoSocket) {
            why = net::errorText(net::lastError());
            continue;
        }
        int err = net::startConnect(fd, a);
        if (err != 0 && net::inProgress(err)) {
            // Wait for the connection in steps, so interrupt() and the clock are heard.
            err = net::timedOutError();
            // err already holds the time-out, so running out of time leaves the right reason
            // behind.
            while (!interrupted_) {
                const int64_t left = deadline - clock_->nowMs();
                if (left <= 0)
                    break;
                const int64_t step = std::min(left, kStepMs);
                const int64_t real = clock_->realMs(step);
                const int n = net::waitReady(fd, true, static_cast<int>(real));
                // With 0 real milliseconds waitReady() returns at once, so the step is slept on
                // the clock instead of spinning.
                if (n == 0 && real == 0)
                    clock_->sleepMs(step);
                if (n > 0) {
                    // Ready means only that the attempt has ended; connectResult() tells whether
                    // it worked.
                    err = net::connectResult(fd);
                    break;
                }
            }
            if (interrupted_)
                err = net::interruptedError();
        }
        if (err == 0) {
            net::setNoDelay(fd);
            std::lock_guard<std::mutex> g(fdMutex_);
            fd_ = fd;
            return true;
        }
        // why keeps the last failure, which is the one reported when no address works.
        why = net::errorText(err);
        net::closeSocket(fd);
        if (interrupted_ || clock_->nowMs() >= deadline)
            break;
    }
    error_ = tr("net.connect", {host + ":" + service, why});
    return false;
}

bool TcpSocket::connected()
{
    // Asked from other threads while the link thread reads: only the socket itself and the
    // atomic flags are looked at, never the read buffer the link thread owns.
    const net::Socket fd = fd_;
    if (fd == net::kNoSocket || peerClosed_)
        return false;
    uint8_t b;
    // Peeking leaves the byte in place for the link thread. A result of 0 is the peer's orderly
    // close, while would-block or an interrupted call only means that nothing was read.
    const long n = net::receive(fd, &b, 1, true);
    if (n == 0 || (n < 0 && !net::wouldBlock(net::lastError()) && !net::interrupted(net::lastError()))) {
        peerClosed_ = true;
        return false;
    }
    return true;
}

// Cuts a wait to what the deadline leaves: with 1500 ms left, 4000 becomes 1500 and 1000 stays
// 1000, and a deadline already past gives 0. cutByDeadline_ remembers the cut for timeoutText().
int TcpSocket::bounded(int timeoutMs)
{
    if (deadlineMs_ < 0)
        return timeoutMs;
    const int64_t left = deadlineMs_ - clock_->nowMs();
    if (left < timeoutMs)
        cutByDeadline_ = true;  // a wait that ends now ends by the deadline
    return static_cast<int>(std::clamp<int64_t>(left, 0, std::max(timeoutMs, 0)));
}

bool TcpSocket::waitFor(bool forWrite, int timeoutMs)
{
    const int64_t deadline = clock_->nowMs() + std::max(bounded(timeoutMs), 0);
    for (;;) {
        const net::Socket fd = fd_;
        if (fd == net::kNoSocket || interrupted_)
            return false;
        // With no time left the socket is still polled once, so a time-out of 0 works as a plain
        // check.
        const int64_t left = deadline - clock_->nowMs();
        const int64_t step = std::clamp<int64_t>(left, 0, kStepMs);
        const int64_t real = clock_->realMs(step);
        const int n = net::waitReady(fd, forWrite, static_cast<int>(real));
        if (n > 0)
            return true;
        if (n < 0 && !net::interrupted(net::lastError()))
            return false;
        if (left <= 0)
            return false;
        if (real == 0)
            clock_->sleepMs(step);
    }
}

bool TcpSocket::fill(int timeoutMs)
{
    // Buffered bytes come before the check for a closed peer, so what arrived ahead of the close
    // can still be read.
    if (head_ < tail_)
        return true;
    head_ = tail_ = 0;
    if (fd_ == net::kNoSocket || peerClosed_)
        return false;
    for (;;) {
        const net::Socket fd = fd_;
        if (fd == net::kNoSocket)
            return false;
        const long n = net::receive(fd, buf_, sizeof buf_);
        if (n > 0) {
            tail_ = static_cast<size_t>(n);
            bytesIn_ += n;
            return true;
        }
        if (n == 0) {
            fail(tr("net.peerclosed"), true);
            return false;
        }
        const int err = net::lastError();
        if (net::interrupted(err))
            continue;
        if (!net::wouldBlock(err)) {
            fail(tr("net.readfailed", {net::errorText(err)}), true);
            return false;
        }
        // A wait that ends without data does not go through fail(), so the fault flag stays as it
        // is, and readExact() and readLine() add the error text themselves.
        if (!waitFor(false, timeoutMs))
            return false;
        timeoutMs = 0;  // readable now: the next recv has data or the end
    }
}

int TcpSocket::getByte(int timeoutMs)
{
    if (!fill(fixedReadTimeout_ ? readTimeoutMs_ : timeoutMs))
        return -1;
    // Bytes come back as 0 to 255, so -1 cannot be mistaken for data.
    return buf_[head_++];
}

bool TcpSocket::putBytes(const uint8_t* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const net::Socket fd = fd_;
        if (fd == net::kNoSocket || interrupted_) {
            fail(tr("net.notconnected"), false);
            return false;
        }
        // A send may take only part: of 1000 bytes 600 may go now and the other 400 on the next
        // round.
        const long n = net::sendSome(fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            bytesOut_ += n;
            continue;
        }
        const int err = net::lastError();
        if (n < 0 && net::interrupted(err))
            continue;
        if (n < 0 && net::wouldBlock(err)) {
            // The read time-out bounds each wait for room, not the whole call, unless a deadline
            // cuts it shorter.
            if (!waitFor(true, readTimeoutMs_)) {
                fail(tr("net.writetimeout"), false);
                return false;
            }
            continue;
        }
        fail(tr("net.writefailed", {net::errorText(err)}), true);
        return false;
    }
    return true;
}

void TcpSocket::drain()
{
    head_ = tail_ = 0;
    const net::Socket fd = fd_;
    if (fd == net::kNoSocket || peerClosed_)
        return;
    for (;;) {
        // buf_ is only scratch space here: head_ and tail_ stay 0, so no later read returns these
        // bytes, though bytesIn_ counts them.
        const long n = net::receive(fd, buf_, sizeof buf_);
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
            // A reason already noted, such as a close by the peer, is kept over the time-out text.
            if (error_.empty())
                error_ = timeoutText();
            return false;
        }
        // With 10 bytes wanted, 4 of them copied and 100 in the buffer, k is 6 and 94 stay for the
        // next read.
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
        // Checked before adding, so exactly maxLength characters still fit. A CR before the LF
        // counts among them, as it is removed only afterwards.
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
    // Joined first, so the text and its line end go out in a single putBytes() call.
    const std::string line = text + "\r\n";
    return putBytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

} // namespace arvel
