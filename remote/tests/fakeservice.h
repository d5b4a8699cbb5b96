// A fake bridge service on loopback for the tests of misbehaving services: it accepts
// one connection on a free port and runs the test's script on it.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace arvel::testing {

// Accepts one connection on a free loopback port and runs `serve` on it.
class FakeService {
public:
    explicit FakeService(std::function<void(int fd, const std::atomic<bool>& stop)> serve)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, serve] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) {
                serve(fd, stop_);
                ::close(fd);
            }
        });
    }
    ~FakeService()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline bool readN(int fd, size_t n)
{
    char buf[64];
    while (n > 0) {
        const ssize_t k = ::recv(fd, buf, std::min(n, sizeof buf), 0);
        if (k <= 0)
            return false;
        n -= static_cast<size_t>(k);
    }
    return true;
}

inline void sendText(int fd, const std::string& bytes)
{
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace arvel::testing
