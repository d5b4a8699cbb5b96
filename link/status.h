// The module's identity record and live status record, and the texts the
// online page shows for a status record. Plain data and pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace arvel {

#pragma pack(push, 1)
// Answer to CMD_IDENTIFY (64 bytes).
struct IdentityRecord {
    uint8_t board;             // 2 Arvel, 3 Plexa; 0 and 1 the older GSM generation
    uint8_t firmwareVersion;   // version x 10
    uint8_t hardwareVersion;   // version x 10
    uint8_t structVersion;     // configuration layout version x 10
    char moduleId[16];         // not terminated
    uint8_t reserved20[2];
    char text1[10];            // status grid row 8
    uint8_t reserved32;
    char text2[31];            // status grid row 9
};
static_assert(sizeof(IdentityRecord) == 64);
static_assert(offsetof(IdentityRecord, moduleId) == 4);
static_assert(offsetof(IdentityRecord, text1) == 22);
static_assert(offsetof(IdentityRecord, text2) == 33);

// The 144-byte live status record (start of the answer to CMD_STATUS).
struct StatusRecord {
    uint8_t inputs;            // bit n: input n+1 active
    uint8_t inputAlarms;       // bit n: input n+1 shown with the alarm image
    uint8_t outputs;           // bit n: output n+1 on
    uint8_t failures[3];       // failure list bytes; failures[1] bit 6: whole-image writes only
    uint8_t reserved6;
    uint8_t indicators;        // bit 0: row 12 image, bit 1: row 11 image
    uint8_t reserved8[4];
    float analog7;             // analog value of input 7 / analog channel 0
    uint8_t reserved16[8];
    float analog8;             // analog value of input 8 / analog channel 1
    uint8_t reserved28[12];
    float temperature;         // deg C; -999 no sensor; 85 sensor fault value
    uint8_t reserved44[4];
    uint8_t moduleFlags;       // byte 48
    uint8_t networkFlags;      // byte 49
    uint8_t signal;            // low nibble: signed level -8..7
    int8_t signalFigure;       // byte 51
    uint8_t reserved52;
    uint8_t sendingEmail;      // byte 53
    char operatorText[10];     // row 1
    uint16_t supplyMillivolts; // row 3
    uint8_t reserved66[2];
    uint8_t flags68;           // bit 2 row 4; bit 5 radio receiver present; bit 6 key-fob learning on
    uint8_t reserved69;
    uint8_t year;              // year - 2000; 0 = clock not set
    uint8_t month, day, hour, minute, second;
    uint8_t reserved76[4];
    uint8_t humidity;          // %; 255 error, 254 no sensor, 253 not ready
    uint32_t keyFobId;         // bytes 81-84, 0 = none
    uint8_t reserved85[4];
    uint8_t keyFobButtons[4];  // bytes 89-92: A..D, 1 = pressed
    uint8_t keyFobBattery;     // byte 93 bit 0: battery low
    uint8_t reserved94;
    char keyFobText[49];       // byte 95 onwards, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(StatusRecord) == 144);
static_assert(offsetof(StatusRecord, failures) == 3);
static_assert(offsetof(StatusRecord, indicators) == 7);
static_assert(offsetof(StatusRecord, analog7) == 12);
static_assert(offsetof(StatusRecord, analog8) == 24);
static_assert(offsetof(StatusRecord, temperature) == 40);
static_assert(offsetof(StatusRecord, moduleFlags) == 48);
static_assert(offsetof(StatusRecord, networkFlags) == 49);
static_assert(offsetof(StatusRecord, signal) == 50);
static_assert(offsetof(StatusRecord, signalFigure) == 51);
static_assert(offsetof(StatusRecord, sendingEmail) == 53);
static_assert(offsetof(StatusRecord, operatorText) == 54);
static_assert(offsetof(StatusRecord, supplyMillivolts) == 64);
static_assert(offsetof(StatusRecord, flags68) == 68);
static_assert(offsetof(StatusRecord, year) == 70);
static_assert(offsetof(StatusRecord, second) == 75);
static_assert(offsetof(StatusRecord, humidity) == 80);
static_assert(offsetof(StatusRecord, keyFobId) == 81);
static_assert(offsetof(StatusRecord, keyFobButtons) == 89);
static_assert(offsetof(StatusRecord, keyFobBattery) == 93);
static_assert(offsetof(StatusRecord, keyFobText) == 95);

constexpr size_t kStatusAnswerCapacity = 1000;
constexpr size_t kNetMonitorOffset = 150;

// Status byte 4 bit 6: the module accepts whole-image writes only.
inline bool statusWantsWholeImage(const StatusRecord& s) { return (s.failures[1] & 0x40) != 0; }
// Status byte 48 bit 0: the modem accepts voice messages.
inline bool statusAcceptsVoice(const StatusRecord& s) { return (s.moduleFlags & 0x01) != 0; }
// Signed signal level from the low nibble of byte 50 (-8..7).
int statusSignalLevel(const StatusRecord& s);
// Analog value of input n (0-based, 6 or 7): the float at offset 12 x (n - 5).
float statusAnalogValue(const StatusRecord& s, int inputIndex);

constexpr int kStatusRows = 13;

// What the online page shows for one status record. Texts are UTF-8 in the
// active language; image numbers index the page's image list.
struct StatusView {
    struct InputCell {
        bool analog = false;   // the cell shows `text` and no image
        int image = 0;         // 0 inactive, 1 active, 2 alarm
        std::string text;
    };
    std::array<InputCell, 8> inputs{};
    std::array<int, 4> outputImages{};   // 1 on, 0 off
    std::array<std::string, kStatusRows> rows{};  // column 1 of the status grid (rows 8, 9 empty: identity texts)
    int row11Image = 4;                  // 5 when byte 7 bit 1 is set
    int row12Image = 4;                  // 5 when byte 7 bit 0 is set
    int signalLevel = 0;                 // position of the signal bar
};

// Decodes `s` into the page texts. inputHardTypes[n] is the `hardType` of input
// n (0..7); types of 2 and above show the analog value instead of an image.
StatusView decodeStatus(const StatusRecord& s, const std::array<uint8_t, 8>& inputHardTypes);

// Text of a single status row (0..12; rows 8, 9, 11 and 12 give an empty text).
std::string statusRowText(const StatusRecord& s, int row);

// NetMonitor text from the report part of a status answer (bytes from offset
// 150, at most 299 characters used): empty without "+QENG:"; otherwise the
// `dateTime` prefix (" %x %X\r\n" of the local time), then the report from
// "+QENG:" on with every "OK\r" replaced by a space.
std::string netMonitorText(const uint8_t* report, size_t available, const std::string& dateTime);
// " %x %X\r\n" of the current local time.
std::string netMonitorTimestamp();

} // namespace arvel
