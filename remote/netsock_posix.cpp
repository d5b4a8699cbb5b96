/*
 * Gives the socket layer its POSIX form: thin functions over file descriptors that hand each
 * outcome back for the caller to act on. A connection goes from resolve() through openFor() to
 * startConnect(), then through waitReady() and connectResult() while the connect is still in
 * progress. lastError() reads errno, so it has to be asked before another call changes it.
 */
#include "netsock.h"

#include "translation/systemerror.h"
#include "translation/translations.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arvel::net {

namespace {
int fdOf(Socket s) { return static_cast<int>(s); }
} // namespace

bool resolve(const std::string& host, uint16_t port, std::vector<Address>& out, std::string* why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        // For EAI_SYSTEM the cause is in errno rather than in rc, so both go along.
        if (why)
            *why = lookupErrorText(rc, errno);
        return false;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        const auto* p = reinterpret_cast<const uint8_t*>(a->ai_addr);
        // The address bytes are copied because freeaddrinfo() below releases the list they sit in.
        out.push_back({a->ai_family, a->ai_socktype, a->ai_protocol, std::vector<uint8_t>(p, p + a->ai_addrlen)});
    }
    ::freeaddrinfo(list);
    if (out.empty() && why)
        *why = lookupErrorText(EAI_NONAME, 0);
    return !out.empty();
}

int lastError() { return errno; }
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
bool inProgress(int err) { return err == EINPROGRESS; }
bool interrupted(int err) { return err == EINTR; }
int timedOutError() { return ETIMEDOUT; }
int interruptedError() { return EINTR; }
std::string errorText(int err) { return systemErrorText(err); }

Socket openFor(const Address& a)
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    const int fd = ::socket(a.family, a.type | SOCK_CLOEXEC, a.protocol);
    if (fd < 0)
        return kNoSocket;
    setNonBlocking(fd);
    return fd;
}

void closeSocket(Socket s) { ::close(fdOf(s)); }

// The flags are read first so that adding O_NONBLOCK keeps the others.
void setNonBlocking(Socket s) { ::fcntl(fdOf(s), F_SETFL, ::fcntl(fdOf(s), F_GETFL) | O_NONBLOCK); }

void setNoDelay(Socket s)
{
    const int one = 1;
    ::setsockopt(fdOf(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void shutdownBoth(Socket s) { ::shutdown(fdOf(s), SHUT_RDWR); }

int startConnect(Socket s, const Address& a)
{
    if (::connect(fdOf(s), reinterpret_cast<const sockaddr*>(a.bytes.data()), static_cast<socklen_t>(a.bytes.size())) == 0)
        return 0;
    return errno;
}

int connectResult(Socket s)
{
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fdOf(s), SOL_SOCKET, SO_ERROR, &err, &len);
    // Reading SO_ERROR also clears it, so the result can be fetched once.
    return err;
}

int waitReady(Socket s, bool forWrite, int ms)
{
    pollfd p{fdOf(s), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int n = ::poll(&p, 1, ms);
    // poll counts errors and hang-ups as events too, so 1 does not yet mean success.
    return n > 0 ? 1 : n == 0 ? 0 : -1;
}

long receive(Socket s, void* buffer, size_t length, bool peek)
{
    return static_cast<long>(::recv(fdOf(s), buffer, length, MSG_DONTWAIT | (peek ? MSG_PEEK : 0)));
}

long sendSome(Socket s, const void* data, size_t length)
{
    // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which ends the
    // process by default.
    return static_cast<long>(::send(fdOf(s), data, length, MSG_NOSIGNAL | MSG_DONTWAIT));
}

} // namespace arvel::net
