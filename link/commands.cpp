/*
 * Turns a command code and its inputs into the bytes for the module: the code first, then
 * arguments at fixed places, with numbers low byte first and text in the 8-bit code page. Nothing
 * is sent here; buildCommandFrame fills the caller's buffer and returns the length to hand to a
 * block transfer. The clock command takes its time from the inputs, in the form localClockNow
 * gives, so a frame depends on its arguments alone.
 */
#include "commands.h"

#include "platform/localtime.h"
#include "model/recordtext.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace arvel {

namespace {

// Text converted to the 8-bit code page, cut to leave room for the terminator.
void putText(uint8_t* field, size_t fieldSize, const std::string& utf8)
{
    // A field of 50 bytes thus takes at most 49 bytes of text.
    putFieldBytes(reinterpret_cast<char*>(field), fieldSize, utf8ToAnsi(utf8), fieldSize - 1);
}

// Written byte by byte, so the order does not depend on the host: 0x1234 goes as 0x34, 0x12.
void putU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

// A code that is not listed, even an unknown one, gives false. The list must agree with
// buildCommandFrame, which itself refuses the two test messages in remote mode.
bool commandIsUsbOnly(int code)
{
    switch (code) {
    case CMD_TEST_EMAIL:
    case CMD_ENTER_PIN:
    case CMD_TEST_SMS:
    case CMD_MODEM_RESTART:
    case CMD_MODULE_RESTART:
        return true;
    default:
        return false;
    }
}

// Returns string literals, so the pointer stays valid and is not null even for an unknown code.
const char* commandName(int code)
{
    switch (code) {
    case CMD_IDENTIFY: return "CMD_IDENTIFY";
    case CMD_WRITE_CONFIG: return "CMD_WRITE_CONFIG";
    case CMD_READ_CONFIG: return "CMD_READ_CONFIG";
    case CMD_READ_EVENTS: return "CMD_READ_EVENTS";
    case CMD_CLEAR_EVENTS: return "CMD_CLEAR_EVENTS";
    case CMD_SET_CLOCK: return "CMD_SET_CLOCK";
    case CMD_TEST_EMAIL: return "CMD_TEST_EMAIL";
    case CMD_NETMONITOR_ON: return "CMD_NETMONITOR_ON";
    case CMD_NETMONITOR_OFF: return "CMD_NETMONITOR_OFF";
    case CMD_ENTER_PIN: return "CMD_ENTER_PIN";
    case CMD_TEST_SMS: return "CMD_TEST_SMS";
    case CMD_VIRTUAL_SMS: return "CMD_VIRTUAL_SMS";
    case CMD_RESET_CODES: return "CMD_RESET_CODES";
    case CMD_START_UPDATE: return "CMD_START_UPDATE";
    case CMD_SELF_TEST: return "CMD_SELF_TEST";
    case CMD_STATUS: return "CMD_STATUS";
    case CMD_OUTPUT_ON: return "CMD_OUTPUT_ON";
    case CMD_OUTPUT_OFF: return "CMD_OUTPUT_OFF";
    case CMD_MODEM_RESTART: return "CMD_MODEM_RESTART";
    case CMD_MODULE_RESTART: return "CMD_MODULE_RESTART";
    case CMD_WRITE_CONFIG_DIFF: return "CMD_WRITE_CONFIG_DIFF";
    case CMD_BACKUP: return "CMD_BACKUP";
    case CMD_READ_ASIDE: return "CMD_READ_ASIDE";
    case CMD_END_REMOTE: return "CMD_END_REMOTE";
    case CMD_WRITE_ID: return "CMD_WRITE_ID";
    case CMD_CLOSE: return "CMD_CLOSE";
    case CMD_INPUT_RESISTANCE: return "CMD_INPUT_RESISTANCE";
    case CMD_VOICE_FILE: return "CMD_VOICE_FILE";
    case CMD_WRITE_USERS: return "CMD_WRITE_USERS";
    case CMD_READ_USERS: return "CMD_READ_USERS";
    case CMD_READ_LOG: return "CMD_READ_LOG";
    case CMD_DELETE_LOG: return "CMD_DELETE_LOG";
    case CMD_CLEAR_USERS: return "CMD_CLEAR_USERS";
    case CMD_KEYFOB_LEARN: return "CMD_KEYFOB_LEARN";
    default: return "CMD_?";
    }
}

ClockReading localClockNow()
{
    // Seconds and milliseconds come from this one reading; two readings could fall on either side
    // of a full second.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localTime(t, tm);
    ClockReading c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    c.millisecond = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // tm_wday counts from 0 for Sunday, so the result runs from 1 for Sunday to 7 for Saturday.
    c.dayOfWeek = tm.tm_wday + 1;
    return c;
}

// Needs kMaxCommandFrame bytes at out whatever the command, since all of them are cleared first.
// That clearing also supplies the zeros in unused places. The length returned includes the code
// byte, and 0 means that there is no frame to send.
size_t buildCommandFrame(int code, int arg, const FrameInputs& in, uint8_t* out)
{
    std::memset(out, 0, kMaxCommandFrame);
    out[0] = static_cast<uint8_t>(code);
    uint8_t* p = out + 1;
    switch (code) {
    case CMD_WRITE_CONFIG:
    case CMD_WRITE_CONFIG_DIFF:
        putU16(p, in.imageLength);
        putU16(p + 2, in.imageCrc);
        return 5;
    case CMD_READ_CONFIG:
        // Six bytes, zero-padded; a six-character password fills the field without a terminator.
        putFieldBytes(reinterpret_cast<char*>(p), 6, utf8ToAnsi(in.commPassword), 6);
        return 7;
    case CMD_READ_EVENTS:
    case CMD_READ_LOG:
    case CMD_KEYFOB_LEARN:
        // Reduced to a flag: any argument but 0 is sent as 1.
        p[0] = arg ? 1 : 0;
        return 2;
    case CMD_OUTPUT_ON:
    case CMD_OUTPUT_OFF:
        p[0] = static_cast<uint8_t>(arg);
        return 2;
    case CMD_SET_CLOCK: {
        const ClockReading& c = in.clock;
        // The year is sent as its distance from 2000 to fit one byte: 2031 goes as 31.
        p[0] = static_cast<uint8_t>(c.year - 2000);
        p[1] = static_cast<uint8_t>(c.month);
        p[2] = static_cast<uint8_t>(c.day);
        p[3] = static_cast<uint8_t>(c.hour);
        p[4] = static_cast<uint8_t>(c.minute);
        p[5] = static_cast<uint8_t>(c.second);
        p[6] = static_cast<uint8_t>(c.millisecond & 0xFF);
        p[7] = static_cast<uint8_t>(c.dayOfWeek);
        return 9;
    }
    case CMD_TEST_EMAIL:
        // These two test commands have no remote form, so the caller must check for 0 before
        // sending.
        if (in.remoteMode)
            return 0;
        putText(p, 50, "E-mail test");
        return 51;
    case CMD_TEST_SMS:
        if (in.remoteMode)
            return 0;
        putText(p, 50, in.testSmsText);
        return 51;
    case CMD_VIRTUAL_SMS:
        putText(p, 160, in.virtualSmsText);
        return 161;
    case CMD_WRITE_ID:
        putText(p, 17, in.moduleId);
        // The code and sixteen characters; the terminator that putText leaves room for is not part
        // of the frame.
        return 17;
    case CMD_VOICE_FILE:
        putU16(p, in.voiceFileSize);
        putText(p + 2, 9, in.voiceFileName);
        // One byte of code, two of size and nine of name, which leaves eight for the name itself.
        return 12;
    case CMD_WRITE_USERS:
        putU16(p, in.userCount);
        // Three headers of 16 bytes follow the count, copied as they are: 1 + 2 + 48 makes 51.
        for (int i = 0; i < 3; ++i)
            std::memcpy(p + 2 + 16 * i, in.userListHeader[static_cast<size_t>(i)].data(), 16);
        return 51;
    // The remaining commands are the code byte alone; arg is ignored for them.
    default:
        return 1;
    }
}

} // namespace arvel
