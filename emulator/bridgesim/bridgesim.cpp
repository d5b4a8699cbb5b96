#include "bridgesim.h"

#include "remote/bridgeclient.h"
#include "remote/tcpsocket.h"

#include "storage/fileio.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netdb.h>
#include <chrono>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace arvel::sim {

std::string moduleDialInType(int boardType)
{
    return std::string(boardType == 1 ? kDialInPlexa : kDialInArvel);
}

namespace {

std::string idText(const BridgeId& id)
{
    // An ID ends at its first zero byte or fills the whole array, so the array's size has to bound
    // the search.
    size_t n = 0;
    while (n < id.size() && id[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(id.data()), n);
}

bool printableId(const std::string& id)
{
    // A blank is refused as well: the registry file separates ID and family by white space, and an
    // ID holding a blank would be read back as two items.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7F;
    });
}

// Family a device-type text stands for: 5 Arvel, 6 Plexa, 0 unknown.
uint32_t familyOfType(const std::string& type, bool& dialIn)
{
    // Both ends of a session name the same family but use different type texts; dialIn tells the
    // module from the manager.
    dialIn = type == kDialInArvel || type == kDialInPlexa;
    if (type == kDialInArvel || type == bridgeDeviceType(0))
        return 5;
    if (type == kDialInPlexa || type == bridgeDeviceType(1))
        return 6;
    return 0;
}

std::array<uint8_t, 8> randomChallenge()
{
    std::array<uint8_t, 8> c{};
    size_t got = 0;
    while (got < c.size()) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal; in both
        // cases the loop goes on with what is left.
        const ssize_t n = ::getrandom(c.data() + got, c.size() - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    }
    return c;
}

int listenOn(const std::string& address, uint16_t port, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        *error = "cannot resolve " + address + ": " + ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    std::string why;
    // A name can resolve to several addresses; the first one that can be bound and listened on is
    // taken.
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Lets the port be bound again while connections of an earlier run are still in TIME_WAIT.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
            // Put into words before close, which may change errno.
            why = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(list);
    if (fd < 0)
        *error = "cannot listen on " + address + ":" + service + ": " + why;
    return fd;
}

uint16_t boundPort(int fd)
{
    // Asks the system, because a port configured as 0 is chosen only when it is bound. The storage
    // is large enough for IPv4 and IPv6 addresses.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return 0;
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

} // namespace

struct BridgeSimulator::Impl {
    BridgeSimOptions o;
    int moduleListen = -1;
    int serviceListen = -1;
    // stop writes one byte to wake[1] and nobody reads it, so wake[0] stays readable and wakes
    // every thread that polls it, not just the first.
    int wake[2] = {-1, -1};
    std::thread acceptThread;
    std::atomic<bool> running{false};
    std::string startError;
    int startErrno = 0;

    struct Worker {
        std::thread thread;
        // Set as the thread's last step. It is shared because both the thread and its entry in
        // workers hold it.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;  // accept thread only

    mutable std::mutex m;  // everything below
    // When not empty, sent to managers and service clients in place of the computed handshake
    // line; modules dialling in are not affected.
    std::string answer;
    std::optional<std::string> requestReply;
    // Bytes a session may carry before it is dropped; negative means no limit.
    long dropAfter = -1;
    int dropGeneration = 0;  // changes with every setDropAfter
    // Known IDs with their family, 5 or 6 when added through the service port.
    std::map<std::string, uint32_t> registry;
    struct Waiting {
        std::shared_ptr<TcpSocket> socket;
        uint32_t family;
    };
    // Modules that have dialled in and have no manager yet. The thread that did the handshake has
    // ended by then, so this shared pointer keeps the socket alive.
    std::map<std::string, Waiting> waiting;
    // IDs with a session in progress; a further manager for one of them is answered LIMIT unless
    // the module has dialled in anew.
    std::set<std::string> pairedIds;
    // The sockets that stop has to shut down so that no thread stays blocked on them.
    std::set<int> openFds;
    BridgeSimStats stats;

    explicit Impl(BridgeSimOptions opts) : o(std::move(opts))
    {
        answer = o.answer;
        dropAfter = o.dropAfter;
    }

    void say(const std::string& s)
    {
        if (o.log)
            o.log(s);
    }

    void track(int fd, bool on)
    {
        std::lock_guard<std::mutex> g(m);
        if (on)
            openFds.insert(fd);
        else
            openFds.erase(fd);
    }

    // ---- registry ----
    void loadRegistry()
    {
        if (o.registryFile.empty())
            return;
        size_t size = 0;
        const auto bytes = readFilePrefix(o.registryFile, 1 << 24, size);
        if (!bytes)
            return;
        std::istringstream in(std::string(bytes->begin(), bytes->end()));
        std::string id;
        uint32_t family = 5;
        // Reads what saveRegistry writes, one pair per line such as "ABC 6", and ends at the first
        // pair that cannot be read. Entries are added to those already in memory.
        while (in >> id >> family)
            registry[id] = family;
    }

    // Called with the lock held.
    void saveRegistry()
    {
        if (o.registryFile.empty())
            return;
        std::string text;
        // The whole file is written anew on each change. A failed write is only logged, and the
        // change stays in force in memory.
        for (const auto& [id, family] : registry)
            text += id + " " + std::to_string(family) + "\n";
        std::string err;
        if (!writeFileReplacing(o.registryFile, std::vector<uint8_t>(text.begin(), text.end()), &err))
            say("cannot keep the registry: " + err);
    }

    // ---- connections ----
    void acceptLoop()
    {
        while (running) {
            pollfd p[3] = {{moduleListen, POLLIN, 0}, {serviceListen, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // The time-out brings the loop round twice a second, so ended connections are reaped
            // even when no new one arrives.
            if (::poll(p, 3, 500) < 0 && errno != EINTR)
                break;
            if (!running || p[2].revents)
                break;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN))
                    continue;
                const int fd = ::accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                // Entered before the thread starts, so that stop finds the descriptor even if the
                // thread has not run yet.
                track(fd, true);
                auto done = std::make_shared<std::atomic<bool>>(false);
                const bool service = i == 1;
                workers.push_back({std::thread([this, fd, service, done] {
                                       auto s = std::make_shared<TcpSocket>(fd, systemClock());
                                       s->setReadTimeout(o.handshakeTimeoutMs);
                                       s->setFixedReadTimeout(true);
                                       if (service)
                                           serveService(*s);
                                       else
                                           serveModulePort(s);
                                       *done = true;
                                   }),
                                   done});
            }
            // Reap the connections that have ended.
            for (auto it = workers.begin(); it != workers.end();) {
                // done is set at the very end of the thread, so join does not hold up accepting
                // for the length of a session.
                if (*it->done) {
                    it->thread.join();
                    it = workers.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    void closeSocket(TcpSocket& s)
    {
        // Taken off the list before it is closed: once closed, its number can go to a new
        // connection, and stop or a late erase would hit the wrong one.
        track(s.fd(), false);
        s.close();
    }

    std::string forcedAnswer()
    {
        std::lock_guard<std::mutex> g(m);
        return answer;
    }

    void countRefusal(const std::string& line)
    {
        // Takes the lock itself, so the caller must not hold it: m is not recursive.
        if (line != "OK") {
            std::lock_guard<std::mutex> g(m);
            ++stats.refused;
        }
    }

    void serveModulePort(const std::shared_ptr<TcpSocket>& s)
    {
        uint8_t head[19];  // device type, protocol version
        BridgeId id{};
        std::array<uint8_t, 8> challenge = randomChallenge();
        BridgeId answerBytes{};
        // The order is fixed: type and version, then the ID, then our challenge goes out and the
        // answer to it comes back. If a step fails, the connection closes without an answer line.
        if (!s->readExact(head, sizeof head) || !s->readExact(id.data(), id.size()) ||
            !s->putBytes(challenge.data(), challenge.size()) || !s->readExact(answerBytes.data(), answerBytes.size())) {
            closeSocket(*s);
            return;
        }
        const std::string type(reinterpret_cast<const char*>(head), 16);
        const std::string version(reinterpret_cast<const char*>(head) + 16, 3);
        const std::string moduleId = idText(id);
        bool dialIn = false;
        const uint32_t family = familyOfType(type, dialIn);
        // Empty means no objection so far; the first check that fails sets the text and the later
        // ones are passed over.
        std::string line;
        if (family == 0)
            line = "BAD_DEVICE_TYPE";
        else if (version != kBridgeProtocolVersion)
            line = "OTHER_PROBLEM";
        else if (!printableId(moduleId))
            line = "BAD_DEVICE_ID";
        else if (answerBytes != bridgeAnswer(id, challenge))
            line = "BAD_TCP_KEY";

        if (dialIn) {
            if (line.empty()) {
                std::lock_guard<std::mutex> g(m);
                // Only a module has to be registered. A manager is measured against waiting
                // instead, where just registered modules get in.
                if (!registry.count(moduleId))
                    line = "NOT_REGISTERED";
            }
            if (line.empty())
                line = "OK";
            countRefusal(line);
            // Sent before the socket enters waiting: from then on a manager may pair with it, and
            // its bytes could otherwise overtake the OK.
            s->writeLine(line);
            if (line != "OK") {
                say("module " + moduleId + " refused: " + line);
                closeSocket(*s);
                return;
            }
            // Carries the old socket out of the locked block, since closeSocket takes the same
            // lock through track.
            std::shared_ptr<TcpSocket> previous;
            {
                std::lock_guard<std::mutex> g(m);
                ++stats.dialIns;
                auto it = waiting.find(moduleId);
                if (it != waiting.end())
                    previous = it->second.socket;
                waiting[moduleId] = Waiting{s, family};
            }
            if (previous)
                closeSocket(*previous);  // the module dialled again: the old line is dead
            say("module " + moduleId + " dialled in");
            return;  // the socket waits in the table for its manager
        }

        std::shared_ptr<TcpSocket> module;
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.managerHandshakes;
            // A forced answer goes before the checks made above. It pairs nothing, even when it is
            // "OK": module stays empty and the connection closes after the line.
            if (!answer.empty()) {
                line = answer;
            } else if (line.empty()) {
                auto it = waiting.find(moduleId);
                // A module whose connection has broken counts as absent. If the ID is in a
                // session, its socket has left waiting, and LIMIT tells that apart from a module
                // that never dialled in.
                if (it == waiting.end() || !it->second.socket->connected())
                    line = pairedIds.count(moduleId) ? "LIMIT" : "DEVICE_NOT_FOUND";
                else if (it->second.family != family)
                    line = "BAD_DEVICE_TYPE";
                else {
                    line = "OK";
                    module = it->second.socket;
                    // Taking the socket out and marking the ID as paired happen under one lock, so
                    // two managers asking at once cannot get the same module.
                    waiting.erase(it);
                    pairedIds.insert(moduleId);
                    ++stats.pairings;
                }
            }
        }
        countRefusal(line);
        if (!s->writeLine(line) || !module) {
            say("manager for " + moduleId + " answered " + line);
            closeSocket(*s);
            return;
        }
        say("manager paired with module " + moduleId);
        module->drain();  // what the module said while nobody listened
        relay(*s, *module);
        closeSocket(*s);
        closeSocket(*module);
        {
            std::lock_guard<std::mutex> g(m);
            pairedIds.erase(moduleId);
        }
        say("session of module " + moduleId + " ended");
    }

    // Copies bytes both ways until either side closes, the drop limit is reached, the
    // session has been silent for the idle time-out or the emulator stops. A limit set
    // during a session counts from that moment.
    void relay(TcpSocket& a, TcpSocket& b)
    {
        using SteadyClock = std::chrono::steady_clock;
        auto lastTraffic = SteadyClock::now();
        long limit = -1;
        int generation = -1;
        long long count = 0, base = 0;
        std::vector<uint8_t> buf(65536);
        const int fds[2] = {static_cast<int>(a.fd()), static_cast<int>(b.fd())};
        while (running) {
            {
                std::lock_guard<std::mutex> g(m);
                if (generation != dropGeneration) {
                    generation = dropGeneration;
                    limit = dropAfter;
                    base = count;
                }
            }
            if (o.idleTimeoutMs > 0 &&
                SteadyClock::now() - lastTraffic >= std::chrono::milliseconds(o.idleTimeoutMs)) {
                {
                    std::lock_guard<std::mutex> g(m);
                    ++stats.idleCloses;
                }
                say("closing a session silent for " + std::to_string(o.idleTimeoutMs) + " ms");
                return;
            }
            pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(p, 3, 100) < 0 && errno != EINTR)
                return;
            if (p[2].revents)
                return;
            for (int i = 0; i < 2; ++i) {
                if (!p[i].revents)
                    continue;
                size_t want = buf.size();
                if (limit >= 0)
                    want = static_cast<size_t>(std::min<long long>(static_cast<long long>(want), limit - (count - base)));
                const ssize_t n = ::recv(fds[i], buf.data(), want, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0)
                    return;  // closed or failed
                if (!(i == 0 ? b : a).putBytes(buf.data(), static_cast<size_t>(n)))
                    return;
                lastTraffic = SteadyClock::now();
                count += n;
                {
                    std::lock_guard<std::mutex> g(m);
                    stats.relayed += n;
                }
                if (limit >= 0 && count - base >= limit) {
                    {
                        std::lock_guard<std::mutex> g(m);
                        ++stats.drops;
                    }
                    say("dropping the session after " + std::to_string(count) + " bytes");
                    return;
                }
            }
        }
    }

    void serveService(TcpSocket& s)
    {
        BridgeId id{};
        std::array<uint8_t, 8> challenge = randomChallenge();
        BridgeId answerBytes{};
        // The same challenge and answer as on the module port, but without a type and version in
        // front.
        if (!s.readExact(id.data(), id.size()) || !s.putBytes(challenge.data(), challenge.size()) ||
            !s.readExact(answerBytes.data(), answerBytes.size())) {
            closeSocket(s);
            return;
        }
        std::string line = forcedAnswer();
        if (line.empty()) {
            // Without a configured service ID, a service client is refused here whatever it sends.
            if (o.serviceId.empty() || id != bridgeId(o.serviceId))
                line = "BAD_DEVICE_ID";
            else if (answerBytes != bridgeAnswer(id, challenge))
                line = "BAD_TCP_KEY";
            else
                line = "OK";
        }
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.serviceHandshakes;
        }
        countRefusal(line);
        if (!s.writeLine(line) || line != "OK") {
            say("service handshake (identity " + maskSecret(idText(id)) + ") answered " + line);
            closeSocket(s);
            return;
        }
        // The request: the word as a line, the ID as text, the family as 32 bits in
        // network order. The family's first byte is zero, which ends the ID.
        const auto word = s.readLine(64);
        std::string requestId;
        uint8_t c = 0;
        bool ok = word.has_value();
        // Ends at the zero byte or when a 257th character arrives. In the second case c is not
        // zero, and the request counts as broken off below.
        while (ok && s.readExact(&c, 1) && c != 0 && requestId.size() < 256)
            requestId += static_cast<char>(c);
        uint8_t rest[3];
        ok = ok && c == 0 && s.readExact(rest, 3);
        if (!ok) {
            say("service request broke off");
            closeSocket(s);
            return;
        }
        // The zero that ended the ID was the family's first byte, so three remain. Family 6
        // arrives as 0, 0, 0, 6: the first 0 ends the ID and 0, 0, 6 gives 6.
        const uint32_t family = static_cast<uint32_t>(rest[0]) << 16 | rest[1] << 8 | rest[2];
        std::string reply;
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.serviceRequests;
            if (family != 5 && family != 6)
                reply = "BAD_DEVICE_TYPE";
            else if (!printableId(requestId))
                reply = "BAD_DEVICE_ID";
            else if (*word == "ADD_DEVICE") {
                // An ID already registered keeps its family, and the file is written only when
                // something has changed. The lock is held throughout, as saveRegistry requires.
                reply = registry.count(requestId) ? "ALREADY_REGISTERED" : "OK";
                if (reply == "OK") {
                    registry[requestId] = family;
                    saveRegistry();
                }
            } else if (*word == "REMOVE_DEVICE") {
                reply = registry.erase(requestId) ? "OK" : "NOT_REGISTERED";
                if (reply == "OK")
                    saveRegistry();
            } else if (*word == "CHECK_DEVICE") {
                reply = registry.count(requestId) ? "OK" : "NOT_REGISTERED";
            } else {
                reply = "OTHER_PROBLEM";
            }
            // Put in after the request has been carried out, so the registry changes even if the
            // client is told something else.
            if (requestReply)
                reply = *requestReply;
        }
        say("service request " + *word + " " + requestId + ": " + reply);
        s.writeLine(reply);
        closeSocket(s);
    }
};

BridgeSimulator::BridgeSimulator(BridgeSimOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

BridgeSimulator::~BridgeSimulator()
{
    // The threads work on *d and must have ended before it is destroyed; destroying a joinable
    // std::thread would also end the program.
    stop();
}

bool BridgeSimulator::start()
{
    // Starting a running emulator changes nothing and counts as success.
    if (d->running)
        return true;
    d->startError.clear();
    d->loadRegistry();
    d->startErrno = 0;
    errno = 0;
    d->moduleListen = listenOn(d->o.listen, d->o.modulePort, &d->startError);
    if (d->moduleListen < 0) {
        d->startErrno = errno;
        return false;
    }
    d->serviceListen = listenOn(d->o.listen, d->o.servicePort, &d->startError);
    if (d->serviceListen < 0 || ::pipe2(d->wake, O_CLOEXEC) != 0) {
        d->startErrno = errno;
        // listenOn has written its own text if it failed; an empty one means that the pipe could
        // not be made.
        if (d->startError.empty())
            d->startError = std::strerror(errno);
        ::close(d->moduleListen);
        if (d->serviceListen >= 0)
            ::close(d->serviceListen);
        // Back to -1, so that modulePort and servicePort give 0 and a later start begins afresh.
        d->moduleListen = d->serviceListen = -1;
        return false;
    }
    // Set before the thread exists, as acceptLoop returns as soon as it finds this false.
    d->running = true;
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
    d->say("listening on " + d->o.listen + ": modules " + std::to_string(modulePort()) + ", service " +
           std::to_string(servicePort()));
    return true;
}

void BridgeSimulator::stop()
{
    // Nothing to do before the first start or after an earlier stop.
    if (!d->running && !d->acceptThread.joinable())
        return;
    // Cleared before the wake-up, so that a thread woken by it finds the flag already down.
    d->running = false;
    if (d->wake[1] >= 0) {
        const char c = 1;
        (void)!::write(d->wake[1], &c, 1);
    }
    {
        // Wakes every connection thread blocked on its socket.
        std::lock_guard<std::mutex> g(d->m);
        // shutdown ends blocked reads but leaves the number taken; with close, a thread could go
        // on using a number that already belongs to something else.
        for (int fd : d->openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The accept thread goes first: it adds to and removes from workers, so the list may be walked
    // here only once it has ended.
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    for (auto& w : d->workers)
        if (w.thread.joinable())
            w.thread.join();
    d->workers.clear();
    {
        std::lock_guard<std::mutex> g(d->m);
        // Parked modules have no thread of their own to clean up after them. The registry and the
        // counters are kept over a restart.
        d->waiting.clear();
        d->pairedIds.clear();
        d->openFds.clear();
    }
    // Closed last, when no thread polls them any more; -1 keeps a second stop from closing them
    // again.
    for (int* fd : {&d->moduleListen, &d->serviceListen, &d->wake[0], &d->wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::string BridgeSimulator::error() const { return d->startError; }
int BridgeSimulator::errorNumber() const { return d->startErrno; }
uint16_t BridgeSimulator::modulePort() const { return d->moduleListen >= 0 ? boundPort(d->moduleListen) : 0; }
uint16_t BridgeSimulator::servicePort() const { return d->serviceListen >= 0 ? boundPort(d->serviceListen) : 0; }

void BridgeSimulator::setAnswer(const std::string& line)
{
    std::lock_guard<std::mutex> g(d->m);
    // An empty text brings the computed answers back.
    d->answer = line;
}

void BridgeSimulator::setRequestReply(std::optional<std::string> line)
{
    std::lock_guard<std::mutex> g(d->m);
    // An empty optional brings the computed replies back.
    d->requestReply = std::move(line);
}

void BridgeSimulator::setDropAfter(long bytes)
{
    std::lock_guard<std::mutex> g(d->m);
    d->dropAfter = bytes;
    // Raised even if the number is the same as before, so a running session starts counting anew.
    ++d->dropGeneration;
}

bool BridgeSimulator::registerId(const std::string& id, uint32_t family)
{
    if (!printableId(id))
        return false;
    std::lock_guard<std::mutex> g(d->m);
    // Gives an ID that is already there the new family, whereas ADD_DEVICE leaves it as it was.
    d->registry[id] = family;
    d->saveRegistry();
    return true;
}

bool BridgeSimulator::isRegistered(const std::string& id) const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->registry.count(id) > 0;
}

std::vector<std::string> BridgeSimulator::registeredIds() const
{
    std::lock_guard<std::mutex> g(d->m);
    std::vector<std::string> ids;
    // The map is ordered by ID, so the list comes out sorted.
    for (const auto& [id, family] : d->registry)
        ids.push_back(id);
    return ids;
}

bool BridgeSimulator::moduleWaiting(const std::string& id) const
{
    std::lock_guard<std::mutex> g(d->m);
    // Tells that an entry exists, not that its connection still stands: a broken one stays until
    // the module dials in again or stop clears the table.
    return d->waiting.count(id) > 0;
}

bool BridgeSimulator::paired(const std::string& id) const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->pairedIds.count(id) > 0;
}

BridgeSimStats BridgeSimulator::stats() const
{
    std::lock_guard<std::mutex> g(d->m);
    // Copied under the lock, so the counters belong to one moment.
    return d->stats;
}

} // namespace arvel::sim
