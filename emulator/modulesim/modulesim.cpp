#include "modulesim.h"
#include "pty.h"

#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/link.h"
#include "link/status.h"

#include "emulator/bridgesim/bridgesim.h"
#include "remote/bridgeclient.h"

#include "config/localtime.h"
#include "config/configuration.h"
#include "config/image.h"
#include "config/settingsfile_io.h"
#include "config/texts.h"
#include "config/userlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace arvel::sim {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

namespace {

// Blocks that follow a command: asked for every 50 ms, for as long as the
// standard receiver would wait (16 x 400 ms).
ReceiveOptions dataReceive()
{
    ReceiveOptions o;
    o.syncTimeoutMs = 50;
    o.syncAttempts = 128;
    return o;
}

// One byte on a 115200 baud 8N1 line: ten bit times.
constexpr auto kByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 115200);

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A factory-fresh module's configuration; the board decides its default start screen.
std::vector<uint8_t> defaultImage(uint8_t firmware, uint8_t hardware, uint8_t board)
{
    Configuration c;
    c.boardType = board;
    c.NewConfiguration();
    c.moduleFirmwareVersion = firmware;
    c.moduleHardwareVersion = hardware;
    c.ClearImage();
    c.InitDatabaseHeader();
    c.StructsToDatabase();
    return std::vector<uint8_t>(c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE);
}

} // namespace

// The module's end of the pseudo-terminal: raw bytes with wire pacing and the
// faults that act on the line itself.
class PtyLine : public ByteTransport {
public:
    PtyLine(ModuleSimulator::Impl& sim) : sim_(sim) {}
    bool putByte(uint8_t b) override { return putBytes(&b, 1); }
    bool putBytes(const uint8_t* data, size_t length) override;
    int getByte(int timeoutMs) override;
    void drain() override;

    void reset()
    {
        head_ = tail_ = 0;
        txFree_ = rxFree_ = steady::now();
    }

private:
    ModuleSimulator::Impl& sim_;
    uint8_t buf_[4096];
    steady::time_point arrival_[4096];
    size_t head_ = 0, tail_ = 0;
    steady::time_point txFree_{}, rxFree_{};
};

struct ModuleSimulator::Impl {
    ModuleSimOptions o;
    Clock* clock;
    Link link;
    PtyLine line;

    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> portUp{false};
    ByteTransport* external = nullptr;  // caller's transport in place of the pseudo-terminal
    std::atomic<bool> aborted{false};  // the line went away under a transfer: fail it at once
    PtyEnd pty;
    std::string slaveName;
    std::string startError;
    int startErrno = 0;

    // faults
    std::atomic<bool> silent{false};
    std::atomic<int> slowMs{0};
    std::atomic<bool> refuseAcks{false};
    std::atomic<long> dropAfter{-1};      // armed for the next data transfer
    std::atomic<long> dropCountdown{-1};  // running during a data transfer
    std::atomic<int> corrupt{0};
    std::atomic<bool> wholeImageOnly{false};
    std::atomic<bool> radio{true};
    std::atomic<bool> modemReady{true};
    std::atomic<long long> bytesIn{0}, bytesOut{0};

    mutable std::mutex m;  // guards the module state below
    std::vector<uint8_t> image;
    std::string moduleId;
    int boardByte;
    uint8_t structVersion;
    uint8_t outputs = 0;
    uint8_t failures[3] = {0, 0, 0};
    uint32_t keyFobId = 0;
    uint8_t keyFobButtons = 0;
    bool keyFobBattery = false;
    bool learning = false;
    bool armed = false;
    bool netMonitor = false;
    int64_t clockBase = 0;      // module clock (seconds since 2000-01-01, local) at clockSetAt
    int64_t clockSetAt = 0;     // clock ms when it was set
    std::vector<std::array<uint8_t, 64>> events;
    std::vector<std::array<uint8_t, 32>> logRecords;
    std::vector<PlexaUser> users;
    int userCount = 0;
    std::array<std::array<char, 16>, 3> serviceNumbers{};
    std::vector<std::string> lastUserLines;
    std::map<int, std::vector<uint8_t>> voice;
    ModuleSimStats stats;
    int64_t startedMs = 0;

    explicit Impl(ModuleSimOptions opts)
        : o(std::move(opts)), clock(o.clock ? o.clock : &systemClock()), link(*clock), line(*this)
    {
        moduleId = o.moduleId;
        boardByte = o.boardByte;
        structVersion = o.structVersion;
        link.setUsbTransport(&line);
        link.portFound = true;
        link.drainAfterSend = false;
    }

    void say(const std::string& s)
    {
        if (o.log)
            o.log(s);
    }

    // ---- pseudo-terminal ----
    bool openPty(std::string* error, int* errorNumber = nullptr)
    {
        if (!pty.open(o.linkPath, error, errorNumber))
            return false;
        slaveName = pty.deviceName();
        line.reset();
        portUp = true;
        return true;
    }

    void closePty()
    {
        portUp = false;
        pty.close();
    }

    // The port goes away (restart, dropped line) and comes back after restartDownMs.
    void portAway(const char* why)
    {
        if (external) {
            say(std::string("would go away now: ") + why);
            return;
        }
        aborted = true;
        say(std::string("port away: ") + why);
        closePty();
        const int64_t until = clock->nowMs() + o.restartDownMs;
        while (running && clock->nowMs() < until)
            clock->sleepMs(std::min<int64_t>(50, until - clock->nowMs()));
        if (!running)
            return;
        std::string err;
        if (!openPty(&err))
            say("cannot reopen: " + err);
        else
            say("port back: " + slaveName);
    }

    // ---- module state ----
    void loadImage()
    {
        image = defaultImage(o.firmwareVersion, o.hardwareVersion, o.boardByte == 3 ? BoardPlexa : BoardArvel);
        if (!o.imageFile.empty()) {
            size_t size = 0;
            auto bytes = readFilePrefix(o.imageFile, DB_IMAGE_SIZE, size);
            if (bytes && bytes->size() == DB_IMAGE_SIZE)
                image = *bytes;
        }
    }

    void saveImage()
    {
        if (!o.imageFile.empty()) {
            std::string err;
            if (!writeFileReplacing(o.imageFile, image, &err))
                say("cannot keep the image: " + err);
        }
    }

    static void putTime(uint8_t* p, std::tm tm)
    {
        p[0] = static_cast<uint8_t>(tm.tm_year + 1900 - 2000);
        p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
        p[2] = static_cast<uint8_t>(tm.tm_mday);
        p[3] = static_cast<uint8_t>(tm.tm_hour);
        p[4] = static_cast<uint8_t>(tm.tm_min);
        p[5] = static_cast<uint8_t>(tm.tm_sec);
    }

    void makeEvents()
    {
        // Every code of the event table in turn (1..89, with 38 and 57 that have no
        // entry), then code 0 and three unknown codes; one record every 7 minutes back
        // from now, the parameters varying from record to record.
        static const int8_t extra[] = {0, 95, 127, -3};
        const int cycle = 89 + static_cast<int>(sizeof extra);
        const int n = std::clamp(o.eventCount, 0, 1200);
        events.assign(static_cast<size_t>(n), {});
        const std::time_t now = std::time(nullptr);
        const char* phones[] = {"+48600100200", "+48501234567", "+420602111222"};
        for (int i = 0; i < n; ++i) {
            auto& r = events[static_cast<size_t>(i)];
            r[0] = i == 0 ? 0xFF : 0;
            std::time_t t = now - static_cast<std::time_t>(n - i) * 420;
            std::tm tm{};
            localTime(t, tm);
            putTime(r.data() + 1, tm);
            const int k = i % cycle;
            const int round = i / cycle;
            const int8_t code = k < 89 ? static_cast<int8_t>(k + 1) : extra[k - 89];
            r[7] = static_cast<uint8_t>(code);
            r[9] = static_cast<uint8_t>((i + round) % 8);
            r[10] = static_cast<uint8_t>((i + 2 * round) % 4);
            const char* phone = phones[(i + round) % 3];
            auto value = [&](float f) { std::memcpy(r.data() + 10, &f, 4); };
            switch (code) {
            case 78:
                std::snprintf(reinterpret_cast<char*>(r.data() + 9), 55, "Zdarzenie użytkownika %d", i);
                break;
            case 3: case 4:
                r[9] = static_cast<uint8_t>(std::array<int, 5>{0, 1, 2, 4, 7}[static_cast<size_t>(round % 5)]);
                std::snprintf(reinterpret_cast<char*>(r.data() + 12), 52, "%s", phone);
                break;
            case 10: case 11:
                r[9] = static_cast<uint8_t>(std::array<int, 5>{0, 1, 2, 4, 5}[static_cast<size_t>(round % 5)]);
                std::snprintf(reinterpret_cast<char*>(r.data() + 11), 53, "%s", phone);
                break;
            case 14: case 40: case 43: case 44: case 46: case 47: case 48: case 49: case 81: case 82: case 83: case 84:
                if (round % 3 == 2 && code != 82)
                    r[9] = 9;  // unknown number
                std::snprintf(reinterpret_cast<char*>(r.data() + 11), 53, "%s", phone);
                break;
            case 20: case 21:
                r[9] = static_cast<uint8_t>(code == 20 ? 105 : 71);
                break;
            case 26:
                r[9] = static_cast<uint8_t>(1 + round % 7);
                break;
            case 61: case 62: case 63: case 64: case 65: case 66:
                value(round % 4 == 3 ? -999.0f : 18.5f + static_cast<float>(i % 13) * 0.7f);
                break;
            case 67: case 68: case 69: case 70: case 71: case 72:
                r[9] = static_cast<uint8_t>(1 + i % 2);
                value(4.0f + static_cast<float>(i % 17) * 0.9f);
                break;
            case 77:
                r[9] = static_cast<uint8_t>((i + round) % 20);  // 19: outside the error table
                r[10] = static_cast<uint8_t>(10 + i % 40);
                break;
            case 79:
                r[9] = static_cast<uint8_t>(std::array<int, 4>{0, 1, 3, 4}[static_cast<size_t>(round % 4)]);
                r[11] = 20, r[12] = 1, r[13] = 168, r[14] = 192;
                break;
            case 85: case 86: case 87: case 88: case 89:
                r[9] = static_cast<uint8_t>(round % 4 == 3 ? 101 : 0);
                value(40.0f + static_cast<float>(i % 30) * 1.3f);
                break;
            default:
                break;
            }
        }
    }

    void makeLog()
    {
        const int n = std::clamp(o.logCount, 0, 16990);
        logRecords.assign(static_cast<size_t>(n), {});
        const std::time_t now = std::time(nullptr);
        for (int i = 0; i < n; ++i) {
            auto& r = logRecords[static_cast<size_t>(i)];
            std::time_t t = now - static_cast<std::time_t>(n - i) * 600;
            std::tm tm{};
            localTime(t, tm);
            putTime(r.data() + 1, tm);
            const float temp = 21.0f + 3.0f * std::sin(static_cast<float>(i) / 20.0f);
            const float ai1 = 4.0f + static_cast<float>(i % 50) / 10.0f;
            const float ai2 = 12.0f - static_cast<float>(i % 30) / 10.0f;
            std::memcpy(r.data() + 8, &temp, 4);
            r[12] = static_cast<uint8_t>((temp > 23.5f ? 1 : 0) | (i % 97 == 0 ? 2 : 0) | 0x10);
            std::memcpy(r.data() + 16, &ai1, 4);
            std::memcpy(r.data() + 20, &ai2, 4);
            r[28] = static_cast<uint8_t>(i & 0xFF);
            r[29] = static_cast<uint8_t>(static_cast<int8_t>(-60 - i % 30));
            r[30] = static_cast<uint8_t>(i % 100);
        }
    }

    void makeUsers()
    {
        users.assign(PLEXA_MAX_USERS, PlexaUser{});
        userCount = std::clamp(o.userCount, 0, PLEXA_MAX_USERS);
        for (int i = 0; i < userCount; ++i) {
            PlexaUser& u = users[static_cast<size_t>(i)];
            putUtf8(u.name, "Użytkownik " + std::to_string(i + 1));
            char phone[20];
            std::snprintf(phone, sizeof phone, "+48600%06d", i + 1);
            putFieldBytes(u.phone, sizeof u.phone, phone, 16);
            u.group = static_cast<char>('a' + i % 8);
            u.keyFob = i % 3 == 0 ? 0x100000u + static_cast<uint32_t>(i) : 0;
        }
        const char* service[3] = {"+48111222333", "+48444555666", ""};
        for (size_t i = 0; i < 3; ++i)
            std::strncpy(serviceNumbers[i].data(), service[i], 16);
    }

    std::tm moduleTime() const
    {
        const int64_t secs = clockBase + (clock->nowMs() - clockSetAt) / 1000;
        std::tm tm{};
        const std::time_t t = static_cast<std::time_t>(secs);
        utcTime(t, tm);
        return tm;
    }

    void setModuleTime(const std::tm& local)
    {
        std::tm copy = local;
        clockBase = static_cast<int64_t>(fromUtc(copy));
        clockSetAt = clock->nowMs();
    }

    std::vector<uint8_t> statusAnswer()
    {
        std::lock_guard<std::mutex> g(m);
        StatusRecord s = liveStatus();
        if (keyFobId) {
            s.keyFobId = keyFobId;
            for (int b = 0; b < 4; ++b)
                s.keyFobButtons[b] = (keyFobButtons >> b) & 1;
            s.keyFobBattery = keyFobBattery ? 1 : 0;
            std::strncpy(s.keyFobText, "pilot", sizeof s.keyFobText - 1);
            keyFobId = 0;  // reported once
        }
        std::vector<uint8_t> out(sizeof s);
        std::memcpy(out.data(), &s, sizeof s);
        if (netMonitor) {
            const char* report =
                "AT+QENG=\"servingcell\"\r\r\n+QENG: \"servingcell\",\"NOCONN\",\"LTE\",\"FDD\",260,01,1A2B3C4,123,1300,3,5,5,"
                "75A1,-95,-11,-64,12,28\r\nOK\r";
            out.resize(kNetMonitorOffset, 0);
            out.insert(out.end(), report, report + std::strlen(report) + 1);
        }
        return out;
    }

    // The status record without a key fob reading (caller holds the lock).
    StatusRecord liveStatus() const
    {
        StatusRecord s{};
        const double t = static_cast<double>(clock->nowMs() - startedMs) / 1000.0;
        // Input 1 toggles every 5 s; input 3 sits in alarm for 2 s of every 30.
        s.inputs = static_cast<uint8_t>((static_cast<int64_t>(t / 5) % 2 ? 0x01 : 0x00) | 0x10);
        s.inputAlarms = static_cast<uint8_t>(std::fmod(t, 30.0) < 2.0 ? 0x04 : 0x00);
        s.outputs = outputs;
        std::memcpy(s.failures, failures, 3);
        if (wholeImageOnly)
            s.failures[1] |= 0x40;
        s.indicators = 0x01;
        s.analog7 = static_cast<float>(4.2 + 0.3 * std::sin(t / 7.0));
        s.analog8 = static_cast<float>(11.8 + 0.2 * std::cos(t / 11.0));
        s.temperature = static_cast<float>(21.5 + 1.5 * std::sin(t / 60.0));
        // Modem ready (voice messages accepted) and logged in; still starting otherwise.
        s.moduleFlags = modemReady ? 0x03 : 0x00;
        s.networkFlags = 0x10 | 0x40 | (netMonitor ? 0x80 : 0);
        s.signal = 0x05;
        s.signalFigure = -71;
        std::strncpy(s.operatorText, "Plus", sizeof s.operatorText - 1);
        s.supplyMillivolts = static_cast<uint16_t>(12340 + static_cast<int>(30 * std::sin(t / 13.0)));
        s.flags68 = static_cast<uint8_t>((radio ? 0x20 : 0) | (learning ? 0x40 : 0));
        const std::tm tm = moduleTime();
        s.year = static_cast<uint8_t>(tm.tm_year + 1900 - 2000);
        s.month = static_cast<uint8_t>(tm.tm_mon + 1);
        s.day = static_cast<uint8_t>(tm.tm_mday);
        s.hour = static_cast<uint8_t>(tm.tm_hour);
        s.minute = static_cast<uint8_t>(tm.tm_min);
        s.second = static_cast<uint8_t>(tm.tm_sec);
        s.humidity = static_cast<uint8_t>(45 + static_cast<int>(5 * std::sin(t / 45.0)));
        return s;
    }

    // ---- serving ----
    bool ack(int32_t value)
    {
        if (refuseAcks && value == 1)
            value = 0;
        return sendAck(link, value) > 0;
    }

    void armDrop()
    {
        const long d = dropAfter.exchange(-1);
        dropCountdown = d;
    }

    void serve();
    // Takes one command block and answers it; false when none came.
    bool serveCommand(uint8_t* cmd, size_t capacity, const ReceiveOptions& options);
    void bridgeLoop(BridgeDialOptions b);
    std::string keyFromImage() const;
    std::atomic<bool> dialledIn{false};
    std::unique_ptr<TCPBridgeClient> bridgeClient;  // while dialling the bridge
    std::string dialError;  // guarded by m
    void handle(const uint8_t* cmd, int length);
    void writeConfig(const uint8_t* cmd, bool diff);
    void prepareState();
    void readEvents(bool all);
    void readLog(bool all);
    template <size_t N>
    void sendPaged(const std::vector<std::array<uint8_t, N>>& records, bool all, size_t lastN, int recordsPerPage,
                   int maxPage, bool nothingAfterZero);
    void writeUsers(const uint8_t* cmd);
    void readUsers();
    void resetCodes();
    void voiceFile(const uint8_t* cmd);
    std::string smsReply(const std::string& text);
};

// ---------------------------------------------------------------------------

bool PtyLine::putBytes(const uint8_t* data, size_t length)
{
    if (!sim_.running || !sim_.portUp || sim_.aborted)
        return false;
    if (sim_.silent)
        return true;
    std::vector<uint8_t> copy(data, data + length);
    // A damaged packet: one data byte flipped, so the receiver's CRC check fails.
    if (length > 64 && (copy[0] == xm::SOH || copy[0] == xm::STX || copy[0] == xm::P64)) {
        int c = sim_.corrupt.load();
        while (c > 0 && !sim_.corrupt.compare_exchange_weak(c, c - 1)) {
        }
        if (c > 0)
            copy[10] ^= 0x5A;
    }
    // The line sends the bytes back to back from the moment they are handed over
    // (or the line is free); late wake-ups must not stretch that schedule.
    if (sim_.o.paced)
        txFree_ = std::max(txFree_, steady::now());
    size_t done = 0;
    while (done < length) {
        size_t chunk = length - done;
        if (sim_.o.paced)
            chunk = std::min<size_t>(chunk, 8);
        long countdown = sim_.dropCountdown.load();
        bool drop = false;
        if (countdown >= 0) {
            if (static_cast<long>(chunk) >= countdown) {
                chunk = static_cast<size_t>(countdown);
                drop = true;
            }
            sim_.dropCountdown = countdown - static_cast<long>(chunk);
        }
        if (sim_.o.paced) {
            txFree_ += kByteTime * static_cast<long>(chunk);
            std::this_thread::sleep_until(txFree_);
        }
        size_t w = 0;
        int blockedPolls = 0;
        while (w < chunk) {
            const long r = sim_.pty.writeSome(copy.data() + done + w, chunk - w);
            if (r > 0) {
                w += static_cast<size_t>(r);
                blockedPolls = 0;
            } else if (r == 0) {
                // Nobody reads the port: a serial line would send into the void.
                if (++blockedPolls > 4)
                    break;
                sim_.pty.waitWritable(50);
                if (!sim_.running)
                    return false;
            } else {
                return false;
            }
        }
        done += chunk;
        sim_.bytesOut += static_cast<long long>(chunk);
        if (drop) {
            sim_.dropCountdown = -1;
            {
                std::lock_guard<std::mutex> g(sim_.m);
                ++sim_.stats.lineDrops;
            }
            sim_.portAway("line dropped");
            return false;
        }
    }
    return true;
}

int PtyLine::getByte(int timeoutMs)
{
    Clock& clock = *sim_.clock;
    const int64_t end = clock.nowMs() + timeoutMs;
    for (;;) {
        if (!sim_.running || !sim_.portUp || sim_.aborted)
            return -1;
        if (head_ < tail_) {
            const uint8_t b = buf_[head_];
            const auto arrived = arrival_[head_];
            ++head_;
            ++sim_.bytesIn;
            long countdown = sim_.dropCountdown.load();
            if (countdown >= 0) {
                if (countdown == 0) {
                    sim_.dropCountdown = -1;
                    {
                        std::lock_guard<std::mutex> g(sim_.m);
                        ++sim_.stats.lineDrops;
                    }
                    sim_.portAway("line dropped");
                    return -1;
                }
                sim_.dropCountdown = countdown - 1;
            }
            if (sim_.o.paced) {
                // A byte is there only once the line has carried it.
                rxFree_ = std::max(rxFree_, arrived) + kByteTime;
                if (rxFree_ > steady::now())
                    std::this_thread::sleep_until(rxFree_);
            }
            return b;
        }
        head_ = tail_ = 0;
        const long r = sim_.pty.readSome(buf_, sizeof buf_);
        if (r > 0) {
            tail_ = static_cast<size_t>(r);
            const auto now = steady::now();
            for (size_t i = 0; i < tail_; ++i)
                arrival_[i] = now;
            if (sim_.silent)
                head_ = tail_;  // a silent module hears nothing either
            continue;
        }
        const int64_t left = end - clock.nowMs();
        if (left <= 0)
            return -1;
        const int64_t step = std::min<int64_t>(left, 50);
        const int64_t real = clock.realMs(step);
        if (real > 0) {
            sim_.pty.waitReadable(static_cast<int>(real));
        } else {
            clock.sleepMs(step);
        }
    }
}

void PtyLine::drain()
{
    sim_.bytesIn += static_cast<long long>(tail_ - head_);
    head_ = tail_ = 0;
    if (!sim_.portUp)
        return;
    uint8_t tmp[4096];
    long n;
    while ((n = sim_.pty.readSome(tmp, sizeof tmp)) > 0)
        sim_.bytesIn += n;
}

// ---------------------------------------------------------------------------

void ModuleSimulator::Impl::serve()
{
    // Between commands the module asks for the next one every 50 ms, and never gives up.
    ReceiveOptions idle;
    idle.cancelOnSyncFailure = false;
    idle.syncTimeoutMs = 50;
    std::array<uint8_t, 256> cmd{};
    while (running) {
        if (!portUp) {
            clock->sleepMs(50);
            continue;
        }
        aborted = false;
        if (serveCommand(cmd.data(), cmd.size() - 1, idle))
            dropCountdown = -1;
    }
}

bool ModuleSimulator::Impl::serveCommand(uint8_t* cmd, size_t capacity, const ReceiveOptions& options)
{
    const int n = receiveBlock(link, cmd, capacity, options);
    if (n <= 0 || !running)
        return false;
    const int slow = slowMs;
    if (slow > 0)
        clock->sleepMs(slow);
    handle(cmd, n);
    return true;
}

std::string ModuleSimulator::Impl::keyFromImage() const
{
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(m);
        std::memcpy(c->image.bytes(), image.data(), std::min<size_t>(image.size(), DB_IMAGE_SIZE));
    }
    c->DatabaseToStructs();
    return fieldBytes(c->comm.tcpipPassword);
}

// A module on GPRS/LTE: dial the bridge, serve whoever is paired with it, dial again.
void ModuleSimulator::Impl::bridgeLoop(BridgeDialOptions b)
{
    TCPBridgeClient& client = *bridgeClient;
    while (running) {
        std::string id;
        int board;
        {
            std::lock_guard<std::mutex> g(m);
            id = moduleId;
            board = boardByte == 3 ? 1 : 0;
        }
        const int r = client.bridgeConnect(b.host, b.port, bridgeId(id), moduleDialInType(board));
        if (r == BRIDGE_OK) {
            const std::string key = b.keyText.empty() ? keyFromImage() : b.keyText;
            client.socket().setFixedReadTimeout(false);
            link.linkKey = ScrambleKey::fromText(key, kDefaultScrambleIv);
            link.setBridgeTransport(&client.socket());
            link.remoteMode = true;
            dialledIn = true;
            say("dialled in to the bridge at " + b.host + ":" + std::to_string(b.port));
            std::array<uint8_t, 256> cmd{};
            while (running && client.connected())
                serveCommand(cmd.data(), cmd.size() - 1, ReceiveOptions{});
            dialledIn = false;
            link.setBridgeTransport(nullptr);
            say("bridge connection ended");
        } else {
            std::lock_guard<std::mutex> g(m);
            dialError = r == BRIDGE_FAILED ? client.lastError() : bridgeResultText(r);
        }
        client.bridgeDisconnect();
        const int64_t until = clock->nowMs() + b.redialMs;
        while (running && clock->nowMs() < until)
            clock->sleepMs(std::min<int64_t>(50, until - clock->nowMs()));
    }
}

void ModuleSimulator::Impl::handle(const uint8_t* cmd, int length)
{
    const int code = cmd[0];
    {
        std::lock_guard<std::mutex> g(m);
        ++stats.commands;
        stats.lastCommand = code;
    }
    if (code != CMD_STATUS)
        say(std::string("command ") + commandName(code));
    switch (code) {
    case CMD_IDENTIFY: {
        IdentityRecord r{};
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.identifies;
            r.board = static_cast<uint8_t>(boardByte);
            r.structVersion = structVersion;
            std::memcpy(r.moduleId, moduleId.data(), std::min<size_t>(16, moduleId.size()));
        }
        r.firmwareVersion = o.firmwareVersion;
        r.hardwareVersion = o.hardwareVersion;
        std::memcpy(r.text1, o.text1.data(), std::min(o.text1.size(), sizeof r.text1));
        const std::string software = !o.text2.empty() ? o.text2
                                     : r.board == 3   ? "PlexaLTE/PS emulator"
                                                      : "ArvelLTE/PS emulator";
        std::strncpy(r.text2, software.c_str(), sizeof r.text2 - 1);
        sendBlock(link, reinterpret_cast<const uint8_t*>(&r), sizeof r);
        break;
    }
    case CMD_STATUS: {
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.statusRequests;
        }
        const auto answer = statusAnswer();
        sendBlock(link, answer.data(), answer.size());
        break;
    }
    case CMD_READ_CONFIG: {
        char given[7] = {};
        std::memcpy(given, cmd + 1, 6);
        char want[7] = {};
        std::strncpy(want, o.password.c_str(), 6);
        // Through the bridge the password is not answered: a wrong one gets no image.
        if (std::memcmp(given, want, 6) != 0) {
            {
                std::lock_guard<std::mutex> g(m);
                ++stats.readsRefused;
            }
            if (!link.remoteMode)
                sendAck(link, 2);
            break;
        }
        if (!link.remoteMode && !ack(1))
            break;
        std::vector<uint8_t> copy;
        {
            std::lock_guard<std::mutex> g(m);
            copy = image;
            ++stats.reads;
        }
        armDrop();
        sendBlock(link, copy.data(), copy.size());
        break;
    }
    case CMD_WRITE_CONFIG: writeConfig(cmd, false); break;
    case CMD_WRITE_CONFIG_DIFF: writeConfig(cmd, true); break;
    case CMD_READ_EVENTS: readEvents(cmd[1] != 0); break;
    case CMD_CLEAR_EVENTS: {
        {
            std::lock_guard<std::mutex> g(m);
            events.clear();
        }
        ack(1);
        break;
    }
    case CMD_READ_LOG: readLog(cmd[1] != 0); break;
    case CMD_DELETE_LOG: {
        {
            std::lock_guard<std::mutex> g(m);
            logRecords.clear();
        }
        ack(1);
        break;
    }
    case CMD_SET_CLOCK: {
        std::tm tm{};
        tm.tm_year = cmd[1] + 100;
        tm.tm_mon = cmd[2] - 1;
        tm.tm_mday = cmd[3];
        tm.tm_hour = cmd[4];
        tm.tm_min = cmd[5];
        tm.tm_sec = cmd[6];
        {
            std::lock_guard<std::mutex> g(m);
            setModuleTime(tm);
            ++stats.clockSets;
        }
        ack(1);
        break;
    }
    case CMD_ENTER_PIN:
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.pinEntries;
        }
        ack(1);
        break;
    case CMD_TEST_EMAIL:
    case CMD_TEST_SMS:
    case CMD_MODEM_RESTART:
        ack(1);
        break;
    case CMD_NETMONITOR_ON:
    case CMD_NETMONITOR_OFF: {
        {
            std::lock_guard<std::mutex> g(m);
            netMonitor = code == CMD_NETMONITOR_ON;
        }
        ack(1);
        break;
    }
    case CMD_VIRTUAL_SMS: {
        char text[161] = {};
        std::memcpy(text, cmd + 1, std::min(length - 1, 160));
        const std::string reply = smsReply(text);
        sendBlock(link, reinterpret_cast<const uint8_t*>(reply.c_str()), reply.size() + 1);
        break;
    }
    case CMD_SELF_TEST:
    case CMD_INPUT_RESISTANCE: {
        bool failure;
        {
            std::lock_guard<std::mutex> g(m);
            failure = failures[0] || failures[1] || failures[2];
        }
        std::string report = code == CMD_SELF_TEST
                                 ? std::string("Modem: OK\r\nKarta SIM: OK\r\nZasilanie: 12.3V\r\n") +
                                       (failure ? "Wyjscia: blad\r\n" : "Wyjscia: OK\r\n")
                                 : "I1: 2.2k I2: 2.2k I3: open I4: 2.2k I5: 2.2k I6: 2.2k I7: 4.7k I8: 4.7k\r\nCzujnik: 12.1V\r\n";
        sendBlock(link, reinterpret_cast<const uint8_t*>(report.c_str()), report.size() + 1);
        break;
    }
    case CMD_OUTPUT_ON:
    case CMD_OUTPUT_OFF: {
        std::lock_guard<std::mutex> g(m);
        const int n = cmd[1];
        if (n >= 0 && n < 4) {
            if (code == CMD_OUTPUT_ON)
                outputs = static_cast<uint8_t>(outputs | 1 << n);
            else
                outputs = static_cast<uint8_t>(outputs & ~(1 << n));
        }
        break;
    }
    case CMD_MODULE_RESTART:
    case CMD_START_UPDATE: {
        if (code == CMD_MODULE_RESTART && !ack(1))
            break;
        {
            std::lock_guard<std::mutex> g(m);
            ++stats.restarts;
            outputs = 0;
            netMonitor = false;
            learning = false;
        }
        clock->sleepMs(100);
        portAway(code == CMD_MODULE_RESTART ? "restart" : "bootloader");
        break;
    }
    case CMD_WRITE_ID: {
        char id[17] = {};
        std::memcpy(id, cmd + 1, 16);
        {
            std::lock_guard<std::mutex> g(m);
            moduleId = id;
        }
        ack(1);
        break;
    }
    case CMD_VOICE_FILE: voiceFile(cmd); break;
    case CMD_WRITE_USERS: writeUsers(cmd); break;
    case CMD_READ_USERS: readUsers(); break;
    case CMD_CLEAR_USERS: {
        std::lock_guard<std::mutex> g(m);
        userCount = 0;
        break;
    }
    case CMD_KEYFOB_LEARN: {
        std::lock_guard<std::mutex> g(m);
        learning = cmd[1] != 0;
        break;
    }
    case CMD_RESET_CODES: resetCodes(); break;  // the frame alone: no answer
    default:
        break;  // end of remote session, close: nothing to answer
    }
}

// The access codes go back to the factory's: the communication password (which a read
// then has to give) and the user password of SMS control and the mobile application.
// Everything else of the configuration stays as it was.
void ModuleSimulator::Impl::resetCodes()
{
    const NewConfigurationSettings factory;
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(m);
        std::memcpy(c->image.bytes(), image.data(), DB_IMAGE_SIZE);
        if (c->GetStruct("COMM", &c->comm)) {
            const bool sound = ImageCrcValid(c->image);
            putAnsi(c->comm.commPassword, factory.commPassword, 6);
            putAnsi(c->comm.userPassword, factory.userPassword, 4);
            c->PutStruct("COMM", &c->comm);
            if (sound)
                c->image.crc = DatabaseCrc(c->image.bytes(), c->image.imageSize - 4);
            std::memcpy(image.data(), c->image.bytes(), DB_IMAGE_SIZE);
        }
        o.password = factory.commPassword;
        ++stats.codeResets;
    }
    saveImage();
    say("access codes back to the factory's");
}

void ModuleSimulator::Impl::writeConfig(const uint8_t* cmd, bool diff)
{
    const uint16_t length = readU16(cmd + 1);
    const uint16_t crc = readU16(cmd + 3);
    armDrop();
    std::vector<uint8_t> buf(DB_IMAGE_SIZE + 1);
    const size_t want = diff ? length : DB_IMAGE_SIZE;
    const int r = receiveBlock(link, buf.data(), diff ? DB_DIFF_SIZE : DB_IMAGE_SIZE, dataReceive());
    // Blocks arrive padded to whole packets: the frame's length says how much counts.
    if (r < static_cast<int>(want) || (diff && (length < 3 || length > DB_DIFF_SIZE || length % 3))) {
        say("configuration write: block not received (" + std::to_string(r) + " of " + std::to_string(want) + " bytes)");
        ack(0);
        return;
    }
    std::vector<uint8_t> next;
    {
        std::lock_guard<std::mutex> g(m);
        next = image;
    }
    if (diff) {
        for (size_t i = 0; i + 2 < want; i += 3) {
            const size_t off = readU16(buf.data() + i);
            if (off < DB_DATA_SIZE)
                next[DB_DATA_START + off] = buf[i + 2];
        }
        std::memcpy(next.data() + offsetof(DatabaseImage, crc), &crc, 2);
    } else {
        std::memcpy(next.data(), buf.data(), DB_IMAGE_SIZE);
    }
    // The frame's CRC covers the complete new image: a list applied to another base fails here.
    const bool good = DatabaseCrc(next.data(), DB_IMAGE_SIZE - 4) == crc;
    {
        std::lock_guard<std::mutex> g(m);
        if (good) {
            image = next;
            ++(diff ? stats.diffWrites : stats.wholeWrites);
        } else if (diff) {
            ++stats.diffRejected;
        }
    }
    if (good)
        saveImage();
    say(std::string(diff ? "difference list of " + std::to_string(want / 3) + " bytes" : "whole image") +
        (good ? " stored" : " refused: CRC of the frame does not match the resulting image"));
    ack(good ? 1 : 0);
}

// Event memory and the measurement log go out the same way: the count, then fixed
// pages holding the newest `lastN` records (or all of them).
template <size_t N>
void ModuleSimulator::Impl::sendPaged(const std::vector<std::array<uint8_t, N>>& records, bool all, size_t lastN,
                                      int recordsPerPage, int maxPage, bool nothingAfterZero)
{
    std::vector<uint8_t> data;
    int32_t count;
    {
        std::lock_guard<std::mutex> g(m);
        const size_t total = records.size();
        const size_t first = all ? 0 : total - std::min<size_t>(total, lastN);
        count = static_cast<int32_t>(total - first);
        for (size_t i = first; i < total; ++i)
            data.insert(data.end(), records[i].begin(), records[i].end());
    }
    uint8_t c[4];
    std::memcpy(c, &count, 4);
    if (sendBlock(link, c, 4) <= 0 || (nothingAfterZero && count == 0))
        return;
    armDrop();
    const size_t pageBytes = N * static_cast<size_t>(recordsPerPage);
    const int lastPage = std::min(count / recordsPerPage, maxPage);
    data.resize(static_cast<size_t>(lastPage + 1) * pageBytes, 0);
    for (int i = 0; i <= lastPage; ++i)
        if (sendBlock(link, data.data() + pageBytes * static_cast<size_t>(i), pageBytes) <= 0)
            return;
}

void ModuleSimulator::Impl::readEvents(bool all)
{
    sendPaged(events, all, 100, 100, 11, false);  // pages of 6400 bytes
}

void ModuleSimulator::Impl::readLog(bool all)
{
    // Pages of 11200 bytes, as many as fit whole in the manager's log array (48): a full
    // log of 16,990 records sends its first 16,800.
    sendPaged(logRecords, all, 1000, 350, 47, true);
}

void ModuleSimulator::Impl::writeUsers(const uint8_t* cmd)
{
    const int count = readU16(cmd + 1);
    std::array<std::array<char, 16>, 3> header{};
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(header[i].data(), cmd + 3 + 16 * i, 16);
    std::string text;
    if (count > 0) {
        armDrop();
        std::vector<uint8_t> block(12001);
        // Blocks follow until the list is complete: the user count or the end line says so.
        for (;;) {
            const int n = receiveBlock(link, block.data(), 12000, dataReceive());
            if (n <= 0)
                return;  // no acknowledgement: the manager reports the failure
            // A block ends at the packet padding (0x1A); the last one also carries a zero byte.
            const auto* begin = reinterpret_cast<const char*>(block.data());
            const auto* end = begin + n;
            const auto* stop = std::find_if(begin, end, [](char c) { return c == '\0' || c == '\x1A'; });
            text.append(begin, stop);
            if (stop != end && *stop == '\0')
                break;
            if (std::count(text.begin(), text.end(), '\n') >= count)
                break;
        }
    }
    std::vector<PlexaUser> parsed(PLEXA_MAX_USERS);
    const int filled = UserListFromText(text, parsed);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        start = nl == std::string::npos ? text.size() : nl + 1;
    }
    {
        std::lock_guard<std::mutex> g(m);
        const int keep = std::min(filled, count);
        std::fill(users.begin(), users.end(), PlexaUser{});
        std::copy(parsed.begin(), parsed.begin() + keep, users.begin());
        userCount = keep;
        serviceNumbers = header;
        lastUserLines = lines;
        ++stats.userListWrites;
    }
    ack(1);
}

void ModuleSimulator::Impl::readUsers()
{
    std::string text;
    uint8_t header[52] = {};
    int32_t count;
    {
        std::lock_guard<std::mutex> g(m);
        count = userCount;
        for (size_t i = 0; i < 3; ++i)
            std::memcpy(header + 16 * i, serviceNumbers[i].data(), 16);
        for (int i = 0; i < count; ++i)
            text += UserListLine(users[static_cast<size_t>(i)], i);
    }
    // The sending side ends the list with the end line and a zero byte.
    text += USERLIST_END_LINE;
    text += '\0';
    std::memcpy(header + 48, &count, 4);
    if (sendBlock(link, header, sizeof header) <= 0 || count == 0)
        return;
    armDrop();
    // Chunks of 10000 bytes and more say "more follows"; the last one is shorter.
    size_t pos = 0;
    for (;;) {
        const size_t rest = text.size() - pos;
        const size_t b = rest >= 10000 ? 10000 : rest;
        std::vector<uint8_t> chunk(4 + b);
        const uint32_t b32 = static_cast<uint32_t>(b);
        std::memcpy(chunk.data(), &b32, 4);
        std::memcpy(chunk.data() + 4, text.data() + pos, b);
        if (sendBlock(link, chunk.data(), chunk.size()) <= 0)
            return;
        pos += b;
        if (b <= 9999)
            break;
    }
}

void ModuleSimulator::Impl::voiceFile(const uint8_t* cmd)
{
    const size_t size = readU16(cmd + 1);
    char name[10] = {};
    std::memcpy(name, cmd + 3, 9);
    std::vector<uint8_t> file;
    std::vector<uint8_t> piece(1025);
    armDrop();
    while (file.size() < size) {
        const size_t want = std::min<size_t>(1024, size - file.size());
        const int n = receiveBlock(link, piece.data(), want, dataReceive());
        if (n != static_cast<int>(want))
            return;
        file.insert(file.end(), piece.begin(), piece.begin() + n);
    }
    const int slot = std::atoi(name);
    if (slot >= 1 && slot <= 8 && !o.voiceDir.empty()) {
        std::string err;
        if (writeFileReplacing(std::filesystem::path(o.voiceDir) / (std::to_string(slot) + ".amr"), file, &err))
            say("voice message " + std::to_string(slot) + ".amr kept (" + std::to_string(file.size()) + " bytes)");
        else
            say("voice message " + std::to_string(slot) + ".amr not kept: " + err);
    }
    std::lock_guard<std::mutex> g(m);
    voice[slot] = std::move(file);
    ++stats.voiceFiles;
}

// Answers an SMS command as a module would: "CODE command [arguments]", the code
// being the user password of the stored configuration. Texts are plain ASCII, as
// the module sends them by SMS.
std::string ModuleSimulator::Impl::smsReply(const std::string& text)
{
    auto words = [](const std::string& t) {
        std::vector<std::string> w;
        size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && t[i] == ' ')
                ++i;
            const size_t start = i;
            while (i < t.size() && t[i] != ' ')
                ++i;
            if (i > start)
                w.push_back(t.substr(start, i - start));
        }
        return w;
    };
    const std::vector<std::string> w = words(text);
    auto c = std::make_unique<Configuration>();
    CommStruct comm{};
    {
        std::lock_guard<std::mutex> g(m);
        std::memcpy(c->image.bytes(), image.data(), std::min(image.size(), sizeof c->image));
    }
    const bool haveCode = c->GetStruct("COMM", &comm);
    const std::string code = haveCode ? fieldBytes(comm.userPassword) : std::string();
    if (w.empty() || !haveCode || w[0] != code)
        return "Bledny kod dostepu";
    if (w.size() < 2)
        return "Brak polecenia";
    std::string cmd = w[1];
    std::transform(cmd.begin(), cmd.end(), cmd.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    std::string args;
    for (size_t i = 2; i < w.size(); ++i)
        args += (args.empty() ? "" : " ") + w[i];

    std::lock_guard<std::mutex> g(m);
    const StatusRecord s = liveStatus();
    auto bits = [](const char* prefix, uint8_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += (i ? " " : "") + std::string(prefix) + std::to_string(i + 1) + "=" + ((v >> i) & 1 ? "1" : "0");
        return out;
    };
    char buf[200];
    if (cmd.rfind("doladuj", 0) == 0) {
        const std::string ussd = cmd.substr(7) + args;
        if (ussd.empty())
            return "Brak kodu USSD";
        return "USSD " + ussd + ": Stan konta 23,45 PLN, wazne do 31.03.2027";
    }
    if (cmd == "stan") {
        std::snprintf(buf, sizeof buf, "Stan: czuwanie %s, %s, %s, zasilanie %.1fV, temp. %.1fC, GSM %ddBm",
                      armed ? "zal" : "wyl", bits("I", s.inputs, 8).c_str(), bits("O", s.outputs, 4).c_str(),
                      s.supplyMillivolts / 1000.0, static_cast<double>(s.temperature), s.signalFigure);
        return buf;
    }
    if (cmd == "zal" || cmd == "wyl") {
        armed = cmd == "zal";
        return armed ? "Czuwanie zalaczone" : "Czuwanie wylaczone";
    }
    if (cmd == "wejscia")
        return "Wejscia: " + bits("I", s.inputs, 8);
    if (cmd == "outs")
        return "Wyjscia: " + bits("O", s.outputs, 4);
    if (cmd == "czas") {
        std::snprintf(buf, sizeof buf, "Czas modulu: %04d.%02d.%02d %02d:%02d:%02d", s.year + 2000, s.month, s.day,
                      s.hour, s.minute, s.second);
        return buf;
    }
    if (cmd == "tempa" || cmd == "tempmonit") {
        std::snprintf(buf, sizeof buf, "Temperatura: %.1fC", static_cast<double>(s.temperature));
        return buf;
    }
    if (cmd == "echo")
        return args.empty() ? "echo" : args;
    static const char* known[] = {"blokuj", "odblokuj", "resettest", "dodajtel", "usuntel", "restart", "kod",
                                  "centrum", "ussd", "downloading", "email", "odeslijsms", "tempb", "ai1a",
                                  "ai1b", "ai2a", "ai2b", "blokujbin", "rygiel", "historia", "grzanie"};
    for (const char* k : known)
        if (cmd == k)
            return "Polecenie " + cmd + " przyjete";
    return "Nieznane polecenie: " + cmd;
}

// ---------------------------------------------------------------------------

ModuleSimulator::ModuleSimulator(ModuleSimOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

ModuleSimulator::~ModuleSimulator()
{
    stop();
}

// The module's memory as it is at power-on: image, events, log, users, clock.
void ModuleSimulator::Impl::prepareState()
{
    loadImage();
    makeEvents();
    makeLog();
    makeUsers();
    startedMs = clock->nowMs();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localTime(now, tm);
    setModuleTime(tm);
}

std::string ModuleSimulator::start()
{
    if (d->running)
        return path();
    d->prepareState();
    d->startError.clear();
    d->startErrno = 0;
    if (!d->openPty(&d->startError, &d->startErrno))
        return {};
    d->running = true;
    d->link.portFault = false;
    d->thread = std::thread([this] { d->serve(); });
    return path();
}

bool ModuleSimulator::startOn(ByteTransport& transport, bool bridge, const ScrambleKey& linkKey)
{
    if (d->running)
        return false;
    d->prepareState();
    d->external = &transport;
    if (bridge) {
        d->link.setBridgeTransport(&transport);
        d->link.remoteMode = true;
        d->link.linkKey = linkKey;
    } else {
        d->link.setUsbTransport(&transport);
    }
    d->portUp = true;
    d->running = true;
    d->link.portFault = false;
    d->thread = std::thread([this] { d->serve(); });
    return true;
}

bool ModuleSimulator::startBridge(const BridgeDialOptions& options)
{
    if (d->running)
        return false;
    d->prepareState();
    d->external = &d->line;  // no pseudo-terminal: restarts only pause
    d->portUp = true;
    d->running = true;
    d->link.portFault = false;
    d->bridgeClient = std::make_unique<TCPBridgeClient>(*d->clock);
    d->thread = std::thread([this, options] { d->bridgeLoop(options); });
    return true;
}

bool ModuleSimulator::bridgeDialledIn() const { return d->dialledIn; }

std::string ModuleSimulator::bridgeError() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->dialError;
}

std::string ModuleSimulator::linkKeyText() const { return d->keyFromImage(); }

void ModuleSimulator::stop()
{
    if (!d->running && !d->thread.joinable())
        return;
    d->running = false;
    d->link.portFault = true;  // ends a transfer under way
    if (d->bridgeClient)
        d->bridgeClient->interrupt();
    if (d->thread.joinable())
        d->thread.join();
    d->bridgeClient.reset();
    d->closePty();
    d->link.portFault = false;
}

std::string ModuleSimulator::path() const
{
    return d->o.linkPath.empty() ? d->slaveName : d->o.linkPath;
}

std::string ModuleSimulator::slavePath() const { return d->slaveName; }
std::string ModuleSimulator::error() const { return d->startError; }
int ModuleSimulator::errorNumber() const { return d->startErrno; }
bool ModuleSimulator::running() const { return d->running; }

void ModuleSimulator::setSilent(bool on) { d->silent = on; }
void ModuleSimulator::setSlowMs(int ms) { d->slowMs = ms; }
void ModuleSimulator::setRefuseAcks(bool on) { d->refuseAcks = on; }
void ModuleSimulator::dropLineAfter(long bytes) { d->dropAfter = bytes; }
void ModuleSimulator::corruptPackets(int count) { d->corrupt = count; }
void ModuleSimulator::setWholeImageOnly(bool on) { d->wholeImageOnly = on; }
void ModuleSimulator::setRadioReceiver(bool present) { d->radio = present; }

void ModuleSimulator::setFailureBytes(uint8_t f0, uint8_t f1, uint8_t f2)
{
    std::lock_guard<std::mutex> g(d->m);
    d->failures[0] = f0;
    d->failures[1] = f1;
    d->failures[2] = f2;
}

void ModuleSimulator::pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow)
{
    std::lock_guard<std::mutex> g(d->m);
    d->keyFobId = id;
    d->keyFobButtons = buttons;
    d->keyFobBattery = batteryLow;
}

void ModuleSimulator::setModemReady(bool ready)
{
    d->modemReady = ready;
}

void ModuleSimulator::setModuleIdentity(int boardByte, uint8_t structVersion)
{
    std::lock_guard<std::mutex> g(d->m);
    d->boardByte = boardByte;
    d->structVersion = structVersion;
}

std::vector<uint8_t> ModuleSimulator::image() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->image;
}

void ModuleSimulator::setImage(const std::vector<uint8_t>& image)
{
    std::lock_guard<std::mutex> g(d->m);
    if (image.size() == DB_IMAGE_SIZE)
        d->image = image;
}

void ModuleSimulator::setEvents(const std::vector<uint8_t>& records)
{
    std::lock_guard<std::mutex> g(d->m);
    const size_t n = std::min<size_t>(records.size() / 64, 1200);
    d->events.assign(n, {});
    for (size_t i = 0; i < n; ++i)
        std::memcpy(d->events[i].data(), records.data() + i * 64, 64);
}

uint8_t ModuleSimulator::outputs() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->outputs;
}

std::string ModuleSimulator::moduleId() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->moduleId;
}

ModuleSimStats ModuleSimulator::stats() const
{
    std::lock_guard<std::mutex> g(d->m);
    ModuleSimStats s = d->stats;
    s.bytesIn = d->bytesIn;
    s.bytesOut = d->bytesOut;
    return s;
}

std::vector<std::string> ModuleSimulator::userListText() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->lastUserLines;
}

std::vector<uint8_t> ModuleSimulator::voiceFile(int slot) const
{
    std::lock_guard<std::mutex> g(d->m);
    auto it = d->voice.find(slot);
    return it == d->voice.end() ? std::vector<uint8_t>{} : it->second;
}

} // namespace arvel::sim
