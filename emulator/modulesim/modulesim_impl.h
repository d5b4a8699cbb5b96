// The emulated module's inside, shared by the files of its parts.
#pragma once

#include "modulesim.h"
#include "pty.h"

#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/link.h"
#include "link/status.h"

#include "emulator/bridgesim/bridgesim.h"
#include "remote/bridgeclient.h"

#include "config/configuration.h"
#include "config/image.h"
#include "config/texts.h"
#include "config/userlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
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
inline ReceiveOptions dataReceive()
{
    ReceiveOptions o;
    o.syncTimeoutMs = 50;
    o.syncAttempts = 128;
    return o;
}

inline uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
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
    bool openPty(std::string* error, int* errorNumber = nullptr);
    void closePty();
    // The port goes away (restart, dropped line) and comes back after restartDownMs.
    void portAway(const char* why);

    // ---- module state ----
    void loadImage();
    void saveImage();
    static void putTime(uint8_t* p, std::tm tm);
    void makeEvents();
    void makeLog();
    void makeUsers();
    std::tm moduleTime() const;
    void setModuleTime(const std::tm& local);
    std::vector<uint8_t> statusAnswer();
    // The status record without a key fob reading (caller holds the lock).
    StatusRecord liveStatus() const;

    // ---- serving ----
    bool ack(int32_t value);
    void armDrop();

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

} // namespace arvel::sim
