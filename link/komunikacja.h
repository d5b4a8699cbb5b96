// The communication thread: owns the conversation with one module for a whole
// connection, over the serial port or the bridge. The user interface queues
// command codes; the thread identifies the module, runs one command at a time
// with its exchange, polls the status in between, and reports through a
// CommObserver whose calls block until the user interface has handled them.
#pragma once

#include "commands.h"
#include "commobserver.h"
#include "model/image.h"
#include "link.h"
#include "status.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace arvel {

class Configuration;
class TCommPort;
class SerialTransport;
Configuration& theConfiguration();

// Buffers that the exchanges fill and the display calls read.
struct LinkBuffers {
    static constexpr size_t kEventRecord = 64;
    static constexpr size_t kEventRecords = 1200;
    static constexpr size_t kEventPage = 6400;
    static constexpr size_t kLogRecord = 32;
    static constexpr size_t kLogBytes = 543680;
    static constexpr size_t kLogPage = 11200;
    static constexpr size_t kUserListText = 100000;
    static constexpr size_t kVoiceFileMax = 65534;

    StatusRecord statusRecord{};
    std::string netMonitorText;
    std::vector<uint8_t> events = std::vector<uint8_t>(kEventRecords * kEventRecord);
    int32_t eventCount = 0;
    std::vector<uint8_t> log = std::vector<uint8_t>(kLogBytes);
    int32_t logCount = 0;           // records in `log`
    int32_t logReported = 0;        // records the module said it holds (more than a read brings when full)
    std::vector<char> userListText = std::vector<char>(kUserListText);
    std::vector<uint8_t> voiceFile = std::vector<uint8_t>(kVoiceFileMax);
    uint16_t voiceFileSize = 0;
    std::string voiceFileName;       // "1.amr" … "8.amr"
    std::string selfTestReport;      // last self-test or resistance report
    ModuleIdentity identity;
};

// Texts the user interface supplies for the frames that carry them; set them
// before queuing the command.
struct CommandTexts {
    std::string commPassword;   // CMD_READ_CONFIG (field commpassword); empty: the COMM record's
    std::string testSms;        // CMD_TEST_SMS
    std::string virtualSms;     // CMD_VIRTUAL_SMS
    std::string moduleId;       // CMD_WRITE_ID (field boardid_service)
};

struct OpenResult {
    bool ok = false;
    std::string messageId;  // IDS_0 on failure
    std::string detail;     // why the port did not open (permission, busy, missing)
};

class Komunikacja {
public:
    static constexpr int kQueueCapacity = 10;

    explicit Komunikacja(CommObserver& observer, Configuration& config = theConfiguration(),
                         Clock& clock = systemClock());
    ~Komunikacja();
    Komunikacja(const Komunikacja&) = delete;
    Komunikacja& operator=(const Komunikacja&) = delete;

    // ---- starting and stopping ----
    // The USB open action: opens `port` (a device path such as /dev/ttyACM0) at
    // 115200 8N1 and starts the thread. Does nothing (ok) when a thread runs.
    OpenResult start(const std::string& port);
    // Starts the thread over an already connected bridge transport (remote
    // mode) with the link key. Does nothing when a thread runs.
    bool startRemote(ByteTransport& bridge, const ScrambleKey& linkKey);
    // The USB close action: clear the queue, queue CMD_MODULE_RESTART, wait 1 s,
    // stop the thread and destroy the port.
    void close();
    // Terminate request and a bounded wait (10 x 1000 ms) on linkRunning;
    // destroyPort: destroy the serial port afterwards.
    void stopCommThread(bool destroyPort);
    // Called by stopCommThread and close while they wait; a Qt front end
    // processes its events here so that blocking observer calls get served.
    std::function<void(int ms)> waitHook;
    // Source of the clock frame's time (the local clock when empty).
    std::function<ClockReading()> clockSource;

    // ---- command queue ----
    // Appends a command; false when the queue is full, which the observer is told (on
    // the thread that queued). A status request is added only when none is waiting:
    // one polls as well as many, and more would crowd the user's commands out.
    bool queueCommand(int code, int arg = 0);
    int takeCommand(int& arg);
    void clearQueue();
    int queueLength() const;

    // ---- state ----
    bool linkRunning() const { return linkRunning_; }
    bool connected() const { return connected_; }
    int transferProgress() const { return link_.transferProgress; }
    bool remoteMode() const { return link_.remoteMode; }
    bool fullWriteRequired() const { return fullWriteRequired_; }
    // Whether this connection knows what the module holds (read from it or written to
    // it since identification), and a copy of it.
    bool moduleImageKnown() const;
    std::unique_ptr<DatabaseImage> moduleImage() const;
    // Length of the difference list of the last module write (0: the whole image went).
    int lastWriteDiffLength() const { return pendingDiffLength_; }
    Link& link() { return link_; }
    LinkBuffers& buffers() { return buffers_; }
    // Sets a text of the frames that carry one (before queuing the command); the thread
    // takes a copy of all of them under the same lock when it builds a frame.
    void setCommandText(std::string CommandTexts::*field, std::string value);
    CommandTexts commandTexts() const;
    Configuration& configuration() { return config_; }

    // ---- port discovery ----
    // An explicit port (setting PORT, option --port) wins over discovery.
    void setExplicitPort(const std::string& port);
    // One discovery pass (the UI's 1000 ms timer calls it while discoveryOn()).
    void discoverPort();
    bool discoveryOn() const { return discoveryOn_; }
    void setDiscoveryOn(bool on);
    std::string portName() const;
    bool portFound() const { return link_.portFound; }
    std::string portDetail() const;  // why no port was found, for the status bar

private:
    void execute();
    int identifyModule();  // 1 identified, 0 no answer, -1 older generation, -2 unrecognised
    size_t buildCommand(int code, int arg, uint8_t* frame);
    void runExchange(int code, int arg);
    void lose();
    void recoverPort();
    bool openPort(const std::string& port, std::string* detail);
    void destroyPort();
    void say(const std::string& id);
    void sayText(const std::string& id, const std::string& text);
    void sleep(int ms);
    bool stopRequested() const { return stop_; }

    void runBackup(int purpose, uint8_t* frame);
    bool readConfigAside(uint8_t* frame);
    void setModuleImage(const DatabaseImage* image);
    bool exchangeReadConfig();
    void exchangeWriteConfig(int code);
    void exchangeStatus();
    void exchangeReadEvents();
    void exchangeReadLog();
    void exchangeWriteUsers();
    void exchangeReadUsers();
    void exchangeVoiceFile();
    void exchangeSelfTest();
    void exchangeVirtualSms();
    void exchangeAck(int seconds, const char* okId, const char* failId, bool errorBeepOnFail);
    void exchangeModuleRestart();

    CommObserver& observer_;
    Configuration& config_;
    Link link_;
    LinkBuffers buffers_;
    mutable std::mutex textsMutex_;
    CommandTexts texts_;

    mutable std::mutex queueMutex_;
    std::deque<std::pair<int, int>> queue_;
    std::atomic<int> queueLength_{0};

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> linkRunning_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> discoveryOn_{true};
    std::atomic<bool> fullWriteRequired_{false};
    int errorCount_ = 0;
    int identifyFailures_ = 0;
    std::atomic<int> pendingDiffLength_{0};  // difference list length of the frame being sent
    bool readAside_ = false;                 // the read being run only fills moduleImage_
    bool backupBeforeWrite_ = false;         // the next write keeps the module's image once it goes ahead

    mutable std::mutex imageMutex_;
    std::unique_ptr<DatabaseImage> moduleImage_;  // what the module holds, when known

    mutable std::mutex portMutex_;
    std::string explicitPort_;
    std::string portName_;
    std::string portDetail_;
    std::unique_ptr<TCommPort> commPort_;
    std::unique_ptr<SerialTransport> serial_;
};

} // namespace arvel
