/*
 * Gives the same socket functions over Winsock, with its own error codes in place of errno.
 * resolve() and openFor() both run startup() first, because Winsock refuses calls made before
 * WSAStartup and a connection begins with one of these two. openFor() makes its socket
 * non-blocking at once, and receive() and sendSome() count on that mode.
 */
#include "netsock.h"

#include "translation/systemerror.h"

#include <mutex>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace arvel::net {

namespace {

SOCKET sockOf(Socket s) { return static_cast<SOCKET>(s); }

// Winsock is started once for the whole program, before the first socket call.
void startup()
{
    static std::once_flag once;
    // A second thread that arrives during the first call waits here until WSAStartup has returned.
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

} // namespace

bool resolve(const std::string& host, uint16_t port, std::vector<Address>& out, std::string* why)
{
    startup();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        // getaddrinfo returns the Winsock code itself here, so there is no second error value to
        // pass on.
        if (why)
            *why = lookupErrorText(rc, 0);
        return false;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        const auto* p = reinterpret_cast<const uint8_t*>(a->ai_addr);
        // Copied out, since the list is freed right after the loop.
        out.push_back({a->ai_family, a->ai_socktype, a->ai_protocol, std::vector<uint8_t>(p, p + a->ai_addrlen)});
    }
    ::freeaddrinfo(list);
    if (out.empty() && why)
        *why = lookupErrorText(WSAHOST_NOT_FOUND, 0);
    return !out.empty();
}

int lastError() { return ::WSAGetLastError(); }
bool wouldBlock(int err) { return err == WSAEWOULDBLOCK; }
// A non-blocking connect of Winsock that goes on says "would block".
bool inProgress(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
bool interrupted(int err) { return err == WSAEINTR; }
int timedOutError() { return WSAETIMEDOUT; }
int interruptedError() { return WSAEINTR; }
std::string errorText(int err) { return windowsErrorText(static_cast<unsigned long>(err)); }

Socket openFor(const Address& a)
{
    startup();
    // WSA_FLAG_NO_HANDLE_INHERIT keeps child processes from inheriting the socket, which would
    // hold the connection open after closeSocket().
    const SOCKET s = ::WSASocketW(a.family, a.type, a.protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    setNonBlocking(static_cast<Socket>(s));
    return static_cast<Socket>(s);
}

void closeSocket(Socket s) { ::closesocket(sockOf(s)); }

void setNonBlocking(Socket s)
{
    // FIONBIO takes a nonzero value as on and 0 as off.
    u_long on = 1;
    ::ioctlsocket(sockOf(s), FIONBIO, &on);
}

void setNoDelay(Socket s)
{
    const BOOL one = TRUE;
    ::setsockopt(sockOf(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

void shutdownBoth(Socket s) { ::shutdown(sockOf(s), SD_BOTH); }

int startConnect(Socket s, const Address& a)
{
    // The bytes are a whole sockaddr of the family resolve() found, so IPv4 and IPv6 take the same
    // path.
    if (::connect(sockOf(s), reinterpret_cast<const sockaddr*>(a.bytes.data()), static_cast<int>(a.bytes.size())) == 0)
        return 0;
    return ::WSAGetLastError();
}

int connectResult(Socket s)
{
    int err = 0;
    int len = sizeof err;
    ::getsockopt(sockOf(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    // 0 means that the connect went through.
    return err;
}

int waitReady(Socket s, bool forWrite, int ms)
{
    WSAPOLLFD p{};
    p.fd = sockOf(s);
    p.events = forWrite ? POLLWRNORM : POLLRDNORM;
    const int n = ::WSAPoll(&p, 1, ms);
    // A failed connect is reported as an error or hang-up, not as writable.
    if (n > 0 && forWrite && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLWRNORM))
        return 1;
    // A positive count becomes 1 whatever the event was, so after a connect the caller still has
    // to ask connectResult().
    return n > 0 ? 1 : n == 0 ? 0 : -1;
}

long receive(Socket s, void* buffer, size_t length, bool peek)
{
    // The socket does not block (FIONBIO), so no flag is needed for that.
    return ::recv(sockOf(s), static_cast<char*>(buffer), static_cast<int>(length), peek ? MSG_PEEK : 0);
}

long sendSome(Socket s, const void* data, size_t length)
{
    // Fewer bytes than offered may be taken, and the returned count tells the caller where to go
    // on. Windows has no SIGPIPE, so no flag is needed against it.
    return ::send(sockOf(s), static_cast<const char*>(data), static_cast<int>(length), 0);
}

} // namespace arvel::net
