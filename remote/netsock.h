// The few socket calls of the TCP transport, the same on Linux (POSIX sockets) and
// Windows (Winsock), so that TcpSocket is one piece of code for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arvel::net {

using Socket = intptr_t;  // a descriptor on Linux, a SOCKET on Windows
constexpr Socket kNoSocket = -1;

// One address a host name resolved to, as the system gave it.
struct Address {
    int family = 0, type = 0, protocol = 0;
    std::vector<uint8_t> bytes;  // the sockaddr
};

// Resolves host and port; false with the reason (in the program's language).
bool resolve(const std::string& host, uint16_t port, std::vector<Address>& out, std::string* why);

// The system's error number of the last failed call, and what it means.
int lastError();
bool wouldBlock(int err);       // nothing to read, no room to write now
bool inProgress(int err);       // a non-blocking connect goes on
bool interrupted(int err);      // a signal came between
int timedOutError();            // the number a timed-out wait stands for
int interruptedError();
std::string errorText(int err);

// A non-blocking stream socket for `a`, not inherited by child programs; kNoSocket on failure.
Socket openFor(const Address& a);
void closeSocket(Socket s);
void setNonBlocking(Socket s);
void setNoDelay(Socket s);
void shutdownBoth(Socket s);

// Starts a connect: 0 when connected at once, else the error number (inProgress() goes on).
int startConnect(Socket s, const Address& a);
// The result of a connect that went on (SO_ERROR): 0 connected.
int connectResult(Socket s);

// Waits up to ms for the socket to be readable (or writable): 1 ready, 0 time-out, -1 failed.
int waitReady(Socket s, bool forWrite, int ms);
// recv/send without waiting and without SIGPIPE: bytes moved, 0 for a closed peer (reads),
// -1 with lastError() otherwise.
long receive(Socket s, void* buffer, size_t length, bool peek = false);
long sendSome(Socket s, const void* data, size_t length);

} // namespace arvel::net
