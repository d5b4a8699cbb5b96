// Command codes of the module link and the frames that carry them.
// A command frame is one block: the code byte, then a payload fixed per code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace arvel {

constexpr int CMD_IDENTIFY = 1;
constexpr int CMD_WRITE_CONFIG = 2;
constexpr int CMD_READ_CONFIG = 3;
constexpr int CMD_READ_EVENTS = 4;
constexpr int CMD_CLEAR_EVENTS = 5;
constexpr int CMD_SET_CLOCK = 13;
constexpr int CMD_TEST_EMAIL = 15;
constexpr int CMD_NETMONITOR_ON = 16;
constexpr int CMD_NETMONITOR_OFF = 17;
constexpr int CMD_ENTER_PIN = 18;
constexpr int CMD_TEST_SMS = 19;
constexpr int CMD_VIRTUAL_SMS = 25;
constexpr int CMD_RESET_CODES = 30;
constexpr int CMD_START_UPDATE = 31;
constexpr int CMD_SELF_TEST = 32;
constexpr int CMD_STATUS = 36;
constexpr int CMD_OUTPUT_ON = 44;
constexpr int CMD_OUTPUT_OFF = 45;
constexpr int CMD_MODEM_RESTART = 46;
constexpr int CMD_MODULE_RESTART = 47;
constexpr int CMD_WRITE_CONFIG_DIFF = 48;
constexpr int CMD_END_REMOTE = 59;
constexpr int CMD_WRITE_ID = 76;
constexpr int CMD_CLOSE = 77;
constexpr int CMD_INPUT_RESISTANCE = 78;
constexpr int CMD_VOICE_FILE = 79;
constexpr int CMD_WRITE_USERS = 82;
constexpr int CMD_READ_USERS = 83;
constexpr int CMD_READ_LOG = 84;
constexpr int CMD_DELETE_LOG = 85;
constexpr int CMD_CLEAR_USERS = 86;
constexpr int CMD_KEYFOB_LEARN = 87;

// Queue-only (never sent as it is): keeps what the module holds before it is
// overwritten. The module's configuration is read aside (no record or page
// changes) when this connection has none yet, then handed to
// CommObserver::backupModuleImage. arg: kBackupBeforeWrite or kBackupBeforeUpdate.
constexpr int CMD_BACKUP = 1001;
constexpr int kBackupBeforeWrite = 0;
constexpr int kBackupBeforeUpdate = 1;
// Queue-only: reads the module's configuration aside (no record or page changes) and
// hands it to CommObserver::configurationReadAside, for a comparison with the window.
constexpr int CMD_READ_ASIDE = 1002;

// Commands that need the module on USB (refused while the link runs over the bridge).
bool commandIsUsbOnly(int code);
// Name of a code ("CMD_STATUS"), or "CMD_?" for an unknown one.
const char* commandName(int code);

// The largest frame (virtual SMS: code + 160-byte text field).
constexpr size_t kMaxCommandFrame = 161;

// PC clock reading placed in the clock frame.
struct ClockReading {
    int year = 2000;      // full year
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 1;    // 1 Sunday .. 7 Saturday
};
// The local wall clock now.
ClockReading localClockNow();

// Everything a frame payload may carry, gathered by the caller beforehand.
// Texts are UTF-8; they are converted to the 8-bit code page and cut to their field.
struct FrameInputs {
    std::string commPassword;        // CMD_READ_CONFIG, 6 bytes
    uint16_t imageLength = 0;        // CMD_WRITE_CONFIG / CMD_WRITE_CONFIG_DIFF
    uint16_t imageCrc = 0;
    ClockReading clock;              // CMD_SET_CLOCK
    std::string testSmsText;         // CMD_TEST_SMS (50-byte field)
    std::string virtualSmsText;      // CMD_VIRTUAL_SMS (160-byte field)
    std::string moduleId;            // CMD_WRITE_ID (16 characters + terminator)
    uint16_t voiceFileSize = 0;      // CMD_VOICE_FILE
    std::string voiceFileName;       // CMD_VOICE_FILE, 9-byte field ("1.amr")
    uint16_t userCount = 0;          // CMD_WRITE_USERS
    std::array<std::array<char, 16>, 3> userListHeader{};  // CMD_WRITE_USERS service numbers
    bool remoteMode = false;         // refuses the USB-only text commands
};

// Builds the frame of `code` with its one-byte argument into `out` (at least
// kMaxCommandFrame bytes). Returns the frame length; 0 means "do not send".
size_t buildCommandFrame(int code, int arg, const FrameInputs& in, uint8_t* out);

} // namespace arvel
