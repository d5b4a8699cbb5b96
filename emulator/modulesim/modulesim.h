// An emulated ArvelLTE/PlexaLTE module on a pseudo-terminal. It speaks the
// module side of the link (XMODEM-CRC blocks, command frames, acknowledgements)
// and keeps the state a module would: the 12400-byte configuration image, a
// live status record, event memory, measurement log, Plexa user list and voice
// files. It runs in-process (tests, the manager's demo mode) or as the program
// arvel-module-sim. Faults can be switched on at any time.
#pragma once

#include "link/clock.h"
#include "link/transport.h"
#include "formats/scramble.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace arvel::sim {

struct ModuleSimOptions {
    // Identity record byte 0: 2 Arvel, 3 Plexa; 0/1 (older generation) or any
    // other value make the module unsupported or unrecognised.
    int boardByte = 2;
    uint8_t firmwareVersion = 31;   // x10
    uint8_t hardwareVersion = 20;   // x10
    uint8_t structVersion = 14;     // configuration layout version x10
    std::string moduleId = "ARVSIM0000000001";  // 16 characters
    std::string text1 = "EG915U";               // identity text 1 (10 characters)
    std::string text2;   // identity text 2, the software name (31 characters); empty: named after the board
    std::string password = "583920";            // read password the module accepts
    std::string imageFile;   // image kept in this file across runs ("" = memory only)
    std::string linkPath;    // a symbolic link to the pseudo-terminal, kept up to date across restarts
    std::string voiceDir;    // uploaded voice messages are kept here as 1.amr … 8.amr ("" = memory only)
    int eventCount = 250;    // records in event memory (at most 1200 are kept)
    int logCount = 1500;     // records in the measurement log (at most 16990)
    int userCount = 3;       // Plexa users preloaded
    bool paced = false;      // deliver and take bytes at 115200 baud wire time
    int restartDownMs = 3000;   // how long the port stays away after a restart or a dropped line
    Clock* clock = nullptr;     // systemClock() when null
    std::function<void(const std::string&)> log;  // one line per event worth telling
};

// Dialling the bridge service, as a module on GPRS/LTE does.
struct BridgeDialOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    std::string keyText;     // the link key; empty: the one in the configuration image
    int redialMs = 2000;     // pause before dialling again after a refusal or a dropped connection
};

// Counters and observations for tests.
struct ModuleSimStats {
    int commands = 0;
    int identifies = 0;
    int statusRequests = 0;
    int wholeWrites = 0;
    int diffWrites = 0;
    int diffRejected = 0;       // difference lists whose result failed the CRC of the frame
    int reads = 0;
    int readsRefused = 0;
    int restarts = 0;
    int lineDrops = 0;
    int lastCommand = 0;
    int clockSets = 0;
    int pinEntries = 0;
    int codeResets = 0;
    int voiceFiles = 0;
    int userListWrites = 0;
    long long bytesIn = 0;      // bytes the module took from the line
    long long bytesOut = 0;     // bytes the module put on the line
};

class ModuleSimulator {
public:
    explicit ModuleSimulator(ModuleSimOptions options = {});
    ~ModuleSimulator();
    ModuleSimulator(const ModuleSimulator&) = delete;
    ModuleSimulator& operator=(const ModuleSimulator&) = delete;

    // Opens the pseudo-terminal and starts answering. Returns the path to open
    // (the link path when one was asked for, else the slave device); empty on
    // failure, with error() telling why.
    std::string start();
    // Answers on a transport of the caller's instead of a pseudo-terminal: with
    // `bridge` the blocks are the bridge service's enciphered frames under
    // `linkKey` (as a module speaks through the bridge), otherwise XMODEM. The
    // line faults (silence, drops, damage, pacing) act on the pseudo-terminal only.
    bool startOn(ByteTransport& transport, bool bridge, const ScrambleKey& linkKey = {});
    // Dials the bridge service with the module ID and, once accepted, answers there
    // with enciphered frames; dials again whenever the connection is refused or drops.
    bool startBridge(const BridgeDialOptions& options);
    bool bridgeDialledIn() const;
    std::string bridgeError() const;  // why the last dial-in failed
    // The link key held in the configuration image (access settings).
    std::string linkKeyText() const;
    void stop();
    std::string path() const;
    std::string slavePath() const;
    std::string error() const;
    // The system's error number behind a failed start (0 when none), for a program that
    // says the reason in its own language.
    int errorNumber() const;
    bool running() const;

    // ---- faults ----
    void setSilent(bool on);              // answer nothing at all
    void setSlowMs(int ms);               // wait this long before every answer
    void setRefuseAcks(bool on);          // acknowledgements answer 0 instead of 1
    void dropLineAfter(long bytes);       // during the next data transfer, after this many bytes the port goes away (and comes back after restartDownMs)
    void corruptPackets(int count);       // damage the CRC of the next `count` outgoing packets
    void setWholeImageOnly(bool on);      // status byte 4 bit 6
    void setFailureBytes(uint8_t f0, uint8_t f1, uint8_t f2);
    void pressKeyFob(uint32_t id, uint8_t buttons, bool batteryLow);  // reported in the next status record
    void setRadioReceiver(bool present);
    void setModemReady(bool ready);       // status byte 48 bit 0: the modem takes voice messages
    void setModuleIdentity(int boardByte, uint8_t structVersion);

    // ---- state ----
    std::vector<uint8_t> image() const;
    void setImage(const std::vector<uint8_t>& image);
    // The event memory as given: 64-byte records back to back (at most 1200 are kept).
    void setEvents(const std::vector<uint8_t>& records);
    uint8_t outputs() const;
    std::string moduleId() const;
    ModuleSimStats stats() const;
    std::vector<std::string> userListText() const;  // the lines of the last written list
    std::vector<uint8_t> voiceFile(int slot) const; // slot 1..8

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace arvel::sim
