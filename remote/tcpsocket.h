// A TCP connection with the link's byte interface: the bridge connection of a
// remote session, the module's dial-in of the emulator, and the bridge
// emulator's own connections. Sockets through netsock.h (POSIX or Winsock); every wait runs on the
// given clock, so a faster clock shortens the time-outs as it shortens the
// link's pauses.
#pragma once

#include "link/clock.h"
#include "link/transport.h"
#include "netsock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace arvel {

class TcpSocket : public ByteTransport {
public:
    static constexpr int kDefaultTimeoutMs = 4000;

    explicit TcpSocket(Clock& clock = systemClock());
    // Takes over a connected descriptor (an accepted connection).
    TcpSocket(net::Socket fd, Clock& clock);
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    Clock& clock() const { return *clock_; }

    // Resolves `host` and connects within `timeoutMs`. False with error() telling why
    // (unknown host, refused, timed out, interrupted).
    bool connectTo(const std::string& host, uint16_t port, int timeoutMs = kDefaultTimeoutMs);
    // Closes the connection (nothing happens when none is open).
    void close();
    // Ends every wait under way and refuses new ones until the next connectTo; safe
    // from another thread while the owner reads or writes.
    void interrupt();
    bool isOpen() const { return fd_ != net::kNoSocket; }
    // Open and not closed by the peer (data still waiting in the socket counts as open).
    // Safe to ask from another thread than the one reading.
    bool connected();
    bool closedByPeer() const { return peerClosed_; }
    std::string error() const;
    net::Socket fd() const { return fd_; }

    // The read time-out of the link's byte reads. With a fixed read time-out (the
    // manager's side of the bridge) a byte read waits this long whatever its caller
    // asks; otherwise the caller's time-out counts.
    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }
    int readTimeout() const { return readTimeoutMs_; }
    void setFixedReadTimeout(bool on) { fixedReadTimeout_ = on; }
    // An end for every wait of an exchange as a whole (a handshake, a service request):
    // a peer that sends one byte now and then must not hold the caller by restarting
    // each read's time-out. The time is on the socket's clock; clearDeadline() lifts it.
    void setDeadline(int64_t atMs)
    {
        deadlineMs_ = atMs;
        cutByDeadline_ = false;
    }
    void setDeadlineIn(int ms) { setDeadline(clock_->nowMs() + ms); }
    void clearDeadline() { setDeadline(-1); }
    // Set when a write fails or the peer closes: the link's portFault, so a running
    // transfer ends at once.
    void setFaultFlag(std::atomic<bool>* flag) { fault_ = flag; }

    // ---- the link's byte interface ----
    bool putByte(uint8_t b) override { return putBytes(&b, 1); }
    bool putBytes(const uint8_t* data, size_t length) override;
    int getByte(int timeoutMs) override;
    void drain() override;
    void flush() override {}

    // ---- whole reads and lines (handshakes, service requests) ----
    // Exactly `n` bytes, each wait bounded by the read time-out.
    bool readExact(uint8_t* dest, size_t n);
    // One line with its end (LF, or CR LF) removed; empty optional on time-out,
    // close, or a line longer than `maxLength`.
    std::optional<std::string> readLine(size_t maxLength = 1024);
    // Text followed by CR LF.
    bool writeLine(const std::string& text);

    long long bytesIn() const { return bytesIn_; }
    long long bytesOut() const { return bytesOut_; }

private:
    bool fill(int timeoutMs);  // at least one more byte in the buffer within the time
    int bounded(int timeoutMs);  // the time-out cut to the deadline, if one is set
    std::string timeoutText() const;
    bool waitFor(bool forWrite, int timeoutMs);
    void fail(const std::string& why, bool peerGone);

    Clock* clock_;
    std::atomic<net::Socket> fd_{net::kNoSocket};
    std::mutex fdMutex_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> peerClosed_{false};
    std::atomic<bool>* fault_ = nullptr;
    int readTimeoutMs_ = kDefaultTimeoutMs;
    bool fixedReadTimeout_ = false;
    int64_t deadlineMs_ = -1;
    bool cutByDeadline_ = false;
    uint8_t buf_[8192];
    size_t head_ = 0, tail_ = 0;
    std::string error_;
    std::atomic<long long> bytesIn_{0}, bytesOut_{0};
};

} // namespace arvel
