// Section records of the configuration image. Every record is the exact byte
// layout the module reads, so sizes and offsets are checked at compile time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace arvel {

static_assert(std::endian::native == std::endian::little,
              "the records are copied byte for byte into a little-endian image");

#pragma pack(push, 1)

// One notification of an event (input, output, system event, sensor alarm).
struct NotifyStruct {
    uint8_t smsTo;           // bit n: recipient n+1
    uint8_t callTo;
    uint8_t emailTo;
    char text[31];           // 8-bit text, at most 30 characters
    char audioMessages[5];   // up to 5 voice codes, unterminated when full
    uint8_t reserved39;
    char tcpCode[2];
    uint8_t reserved42[2];
    uint32_t sendFlags;      // bit 0 flash SMS, bit 1 attach state, bit 2 push
    uint8_t pushClass;
    uint8_t reserved49[3];
};
static_assert(sizeof(NotifyStruct) == 52);
static_assert(offsetof(NotifyStruct, text) == 3);
static_assert(offsetof(NotifyStruct, audioMessages) == 34);
static_assert(offsetof(NotifyStruct, tcpCode) == 40);
static_assert(offsetof(NotifyStruct, sendFlags) == 44);
static_assert(offsetof(NotifyStruct, pushClass) == 48);

enum NotifySendFlag : uint32_t { NotifyFlash = 1u << 0, NotifyAttachState = 1u << 1, NotifyPush = 1u << 2 };

// ---- USERS ----------------------------------------------------------------
struct UserEntry {
    char name[21];
    char phone[16];   // 16 characters fill it without a terminator
    char email[31];
    char group;       // 'a'..'h'
    uint8_t reserved69[3];
    uint32_t keyFob;  // 0 = none
};
static_assert(sizeof(UserEntry) == 76);
static_assert(offsetof(UserEntry, phone) == 21);
static_assert(offsetof(UserEntry, email) == 37);
static_assert(offsetof(UserEntry, group) == 68);
static_assert(offsetof(UserEntry, keyFob) == 72);

// How the Plexa board reads the same 608 bytes: three e-mail/service entries,
// then the low-battery SMS fields.
struct PlexaUsersView {
    UserEntry entries[3];
    char lowBatterySms[21];
    uint8_t lowBatterySend;
    uint8_t reserved250[608 - 250];
};
static_assert(sizeof(PlexaUsersView) == 608);
static_assert(offsetof(PlexaUsersView, lowBatterySms) == 228);
static_assert(offsetof(PlexaUsersView, lowBatterySend) == 249);

struct UsersStruct {
    union {
        UserEntry entries[8];
        PlexaUsersView plexa;
    };
};
static_assert(sizeof(UsersStruct) == 608);

// ---- INPUT ----------------------------------------------------------------
struct InputEntry {
    char name[21];            // UTF-8
    uint8_t reserved21;
    uint16_t type;            // 0 Info, 1 24H, 2 ZWYKŁA, 3 ZWYKŁA CICHA, 4 ZAŁ./WYŁ.
    uint32_t delayTime;
    uint16_t blockMinutes;
    uint8_t reserved30[6];
    uint8_t polarity;         // 0 NO, 1 NC, 2 off
    uint8_t hardType;         // inputs 7 and 8 only
    uint8_t delayUnit;        // 0 ms, 1 s
    uint8_t userCannotBlock;
    uint8_t reserved40[4];
    NotifyStruct onViolation;
    NotifyStruct onRestore;
};
static_assert(sizeof(InputEntry) == 148);
static_assert(offsetof(InputEntry, type) == 22);
static_assert(offsetof(InputEntry, delayTime) == 24);
static_assert(offsetof(InputEntry, blockMinutes) == 28);
static_assert(offsetof(InputEntry, polarity) == 36);
static_assert(offsetof(InputEntry, hardType) == 37);
static_assert(offsetof(InputEntry, delayUnit) == 38);
static_assert(offsetof(InputEntry, userCannotBlock) == 39);
static_assert(offsetof(InputEntry, onViolation) == 44);
static_assert(offsetof(InputEntry, onRestore) == 96);

struct InputStruct {
    InputEntry inputs[8];
};
static_assert(sizeof(InputStruct) == 1184);

// ---- OUT ------------------------------------------------------------------
struct OutEntry {
    char name[21];            // UTF-8
    char smsOnText[21];
    char smsOffText[21];
    char dtmfOn[5];
    char dtmfOff[5];
    uint8_t polarity;
    uint8_t mode;             // 0 MONO, 1 BI
    uint8_t reserved75;
    uint32_t controlSources;  // bits 0..20
    uint16_t clipPhones;      // bits 0..8
    uint16_t reserved82;
    int32_t onTime;
    uint8_t reserved88[4];
    uint8_t smsCodeRequired;
    uint8_t confirmClipBySms;
    uint8_t clipByTimer1;
    uint8_t reserved95[5];
    NotifyStruct onSwitchOn;
    NotifyStruct onSwitchOff;
};
static_assert(sizeof(OutEntry) == 204);
static_assert(offsetof(OutEntry, smsOnText) == 21);
static_assert(offsetof(OutEntry, smsOffText) == 42);
static_assert(offsetof(OutEntry, dtmfOn) == 63);
static_assert(offsetof(OutEntry, dtmfOff) == 68);
static_assert(offsetof(OutEntry, polarity) == 73);
static_assert(offsetof(OutEntry, mode) == 74);
static_assert(offsetof(OutEntry, controlSources) == 76);
static_assert(offsetof(OutEntry, clipPhones) == 80);
static_assert(offsetof(OutEntry, reserved82) == 82);
static_assert(offsetof(OutEntry, onTime) == 84);
static_assert(offsetof(OutEntry, smsCodeRequired) == 92);
static_assert(offsetof(OutEntry, confirmClipBySms) == 93);
static_assert(offsetof(OutEntry, clipByTimer1) == 94);
static_assert(offsetof(OutEntry, onSwitchOn) == 100);
static_assert(offsetof(OutEntry, onSwitchOff) == 152);

struct OutStruct {
    OutEntry outputs[4];
};
static_assert(sizeof(OutStruct) == 816);

// ---- TEST -----------------------------------------------------------------
struct TestStruct {
    uint8_t testKind;
    uint8_t testInterval;
    uint8_t testHour;
    uint8_t testMinute;
    uint8_t testRecipients;
    char testSms[21];
    uint16_t testParam;
    uint32_t stateSms;        // bits 0..17
    uint8_t echoDestination;  // Plexa only
    uint8_t armKeyFob;
    uint8_t disarmKeyFob;
    uint8_t reserved35;
    uint16_t armGroups;       // Plexa only, bits 0..8
    uint8_t reserved38[6];
};
static_assert(sizeof(TestStruct) == 44);
static_assert(offsetof(TestStruct, testRecipients) == 4);
static_assert(offsetof(TestStruct, testSms) == 5);
static_assert(offsetof(TestStruct, testParam) == 26);
static_assert(offsetof(TestStruct, stateSms) == 28);
static_assert(offsetof(TestStruct, echoDestination) == 32);
static_assert(offsetof(TestStruct, armKeyFob) == 33);
static_assert(offsetof(TestStruct, disarmKeyFob) == 34);
static_assert(offsetof(TestStruct, armGroups) == 36);

// ---- TIMES ----------------------------------------------------------------
struct TimesStruct {
    uint16_t ringTime;
    uint8_t clipTime;
    uint8_t smsWaitTime;
    uint8_t reserved4[4];
};
static_assert(sizeof(TimesStruct) == 8);
static_assert(offsetof(TimesStruct, clipTime) == 2);
static_assert(offsetof(TimesStruct, smsWaitTime) == 3);

// ---- COUNT ----------------------------------------------------------------
struct CountStruct {
    uint8_t dailySms;
    uint8_t countByte1;
    uint8_t dailyCalls;
    uint8_t reserved3;
    uint16_t dailyEmails;
    uint8_t callRounds;
    uint8_t countByte7;
    uint8_t reserved8[4];
};
static_assert(sizeof(CountStruct) == 12);
static_assert(offsetof(CountStruct, dailyCalls) == 2);
static_assert(offsetof(CountStruct, dailyEmails) == 4);
static_assert(offsetof(CountStruct, callRounds) == 6);
static_assert(offsetof(CountStruct, countByte7) == 7);

// ---- SMTP -----------------------------------------------------------------
struct SmtpStruct {
    char server[32];
    char user[32];
    char password[32];
    char sender[32];
    char siteName[21];
    uint8_t reserved149[11];
    uint16_t port;
    uint8_t enabled;
    uint8_t smsOnError;
    uint8_t security;         // 0 none, 1 TLS, 2 STARTTLS
    uint8_t viaBridge;        // Arvel only
    uint8_t reserved166[6];
};
static_assert(sizeof(SmtpStruct) == 172);
static_assert(offsetof(SmtpStruct, user) == 32);
static_assert(offsetof(SmtpStruct, password) == 64);
static_assert(offsetof(SmtpStruct, sender) == 96);
static_assert(offsetof(SmtpStruct, siteName) == 128);
static_assert(offsetof(SmtpStruct, port) == 160);
static_assert(offsetof(SmtpStruct, enabled) == 162);
static_assert(offsetof(SmtpStruct, smsOnError) == 163);
static_assert(offsetof(SmtpStruct, security) == 164);
static_assert(offsetof(SmtpStruct, viaBridge) == 165);

// ---- COMM -----------------------------------------------------------------
struct CommStruct {
    uint8_t smsConfigAllowed;
    uint8_t remoteProgrammingAllowed;
    char commPassword[7];
    char tcpipPassword[17];
    char userPassword[5];
    uint8_t mobileAccess;
    uint8_t logSendFlags;
    uint8_t reserved33;
    uint16_t logMax;
    uint16_t logInterval;
    uint8_t logSendHour;
    uint8_t logSendMinute;
};
static_assert(sizeof(CommStruct) == 40);
static_assert(offsetof(CommStruct, commPassword) == 2);
static_assert(offsetof(CommStruct, tcpipPassword) == 9);
static_assert(offsetof(CommStruct, userPassword) == 26);
static_assert(offsetof(CommStruct, mobileAccess) == 31);
static_assert(offsetof(CommStruct, logSendFlags) == 32);
static_assert(offsetof(CommStruct, logMax) == 34);
static_assert(offsetof(CommStruct, logInterval) == 36);
static_assert(offsetof(CommStruct, logSendHour) == 38);
static_assert(offsetof(CommStruct, logSendMinute) == 39);

// ---- OPT ------------------------------------------------------------------
struct OptStruct {
    char simPin[5];
    uint8_t reserved5;
    uint8_t flagsA;
    uint8_t flagsB;
    uint16_t noAcDelay;
    uint16_t phoneRows;
    uint8_t dstChange;
    uint8_t callAnswer;
    uint8_t callAnswerTime;
    char modemNumber[17];
    char smsCenter[17];
    uint8_t reserved49[7];
    uint8_t scriptMethod;     // 0 wizard, 1 text editor
    uint8_t screenOption;
    uint8_t optByte58;
    char ussdCode[10];
    uint8_t minMoney;
    uint8_t sendUssdReport;
    int8_t clockCorrection;
    int8_t timeZone;
    uint8_t gsmTimeUpdate;
    uint8_t buzzerFlags;
    uint8_t lcdBacklight;
    uint8_t ledFlags;
    uint8_t lcdScreen;
    uint8_t push;
    uint8_t reserved79;
};
static_assert(sizeof(OptStruct) == 80);
static_assert(offsetof(OptStruct, flagsA) == 6);
static_assert(offsetof(OptStruct, flagsB) == 7);
static_assert(offsetof(OptStruct, noAcDelay) == 8);
static_assert(offsetof(OptStruct, phoneRows) == 10);
static_assert(offsetof(OptStruct, dstChange) == 12);
static_assert(offsetof(OptStruct, callAnswer) == 13);
static_assert(offsetof(OptStruct, callAnswerTime) == 14);
static_assert(offsetof(OptStruct, modemNumber) == 15);
static_assert(offsetof(OptStruct, smsCenter) == 32);
static_assert(offsetof(OptStruct, scriptMethod) == 56);
static_assert(offsetof(OptStruct, screenOption) == 57);
static_assert(offsetof(OptStruct, optByte58) == 58);
static_assert(offsetof(OptStruct, ussdCode) == 59);
static_assert(offsetof(OptStruct, minMoney) == 69);
static_assert(offsetof(OptStruct, sendUssdReport) == 70);
static_assert(offsetof(OptStruct, clockCorrection) == 71);
static_assert(offsetof(OptStruct, timeZone) == 72);
static_assert(offsetof(OptStruct, gsmTimeUpdate) == 73);
static_assert(offsetof(OptStruct, buzzerFlags) == 74);
static_assert(offsetof(OptStruct, lcdBacklight) == 75);
static_assert(offsetof(OptStruct, ledFlags) == 76);
static_assert(offsetof(OptStruct, lcdScreen) == 77);
static_assert(offsetof(OptStruct, push) == 78);

// ---- GPRSCFG --------------------------------------------------------------
struct GprsCfgStruct {
    uint8_t enabled;
    char apn[32];
    char apnUser[32];
    char apnPassword[32];
    uint8_t reserved97[3];
    uint8_t objectCode[4];    // four characters (protocol 0) or uint32 (protocol 1)
    char stationKey[18];
    char stationIp[16];
    char backupIp[16];
    char stationPort[6];
    char backupPort[6];
    uint8_t mode;
    uint8_t packetEncryption;
    uint16_t testPeriod;
    uint8_t protocol;         // 0 Nuvek RMS, 1 Kronos NET
    char testCode[2];
    uint8_t reserved173[7];
};
static_assert(sizeof(GprsCfgStruct) == 180);
static_assert(offsetof(GprsCfgStruct, apn) == 1);
static_assert(offsetof(GprsCfgStruct, apnUser) == 33);
static_assert(offsetof(GprsCfgStruct, apnPassword) == 65);
static_assert(offsetof(GprsCfgStruct, objectCode) == 100);
static_assert(offsetof(GprsCfgStruct, stationKey) == 104);
static_assert(offsetof(GprsCfgStruct, stationIp) == 122);
static_assert(offsetof(GprsCfgStruct, backupIp) == 138);
static_assert(offsetof(GprsCfgStruct, stationPort) == 154);
static_assert(offsetof(GprsCfgStruct, backupPort) == 160);
static_assert(offsetof(GprsCfgStruct, mode) == 166);
static_assert(offsetof(GprsCfgStruct, packetEncryption) == 167);
static_assert(offsetof(GprsCfgStruct, testPeriod) == 168);
static_assert(offsetof(GprsCfgStruct, protocol) == 170);
static_assert(offsetof(GprsCfgStruct, testCode) == 171);

// ---- TIMR -----------------------------------------------------------------
// Each byte keeps only the bits named; the module ignores the rest.
struct TimerRow {
    uint8_t state;    // bit 0
    uint8_t year;     // year - 1900, modulo 256; 0 = any
    uint8_t month;    // low 4 bits, 0 = any
    uint8_t day;      // low 5 bits, 0 = any
    uint8_t hour;     // low 6 bits
    uint8_t minute;   // low 6 bits
    uint8_t second;   // low 6 bits
    uint8_t weekday;  // low 3 bits, 0 = Sunday
};
static_assert(sizeof(TimerRow) == 8);

struct TimerEntry {
    uint8_t mode;     // 0 yearly, 1 monthly, 2 weekly, 3 daily, 4 constant, 5 off
    uint8_t rowCount;
    TimerRow rows[20];
};
static_assert(sizeof(TimerEntry) == 162);
static_assert(offsetof(TimerEntry, rows) == 2);

struct TimrStruct {
    TimerEntry timers[4];
};
static_assert(sizeof(TimrStruct) == 648);

// ---- ANINP ----------------------------------------------------------------
struct AnalogEntry {
    uint8_t flags;            // bit 1: add the value to the message
    uint8_t inputKind;        // copy of the input's hardType, set by the inputs page
    uint8_t alarmAKind;       // 0 above, 1 below, 2 none
    uint8_t alarmBKind;
    float alarmAThreshold;
    float alarmBThreshold;
    float gradientThreshold;
    float hysteresis;
    char unit[6];             // 8-bit text
    uint16_t measured1;
    float physical1;
    uint16_t measured2;
    uint8_t reserved34[2];
    float physical2;
    uint16_t storeInterval;   // minutes
    uint16_t delayMs;
    NotifyStruct onAlarmA;
    NotifyStruct onAlarmB;
    NotifyStruct onGradient;
};
static_assert(sizeof(AnalogEntry) == 200);
static_assert(offsetof(AnalogEntry, alarmAKind) == 2);
static_assert(offsetof(AnalogEntry, alarmAThreshold) == 4);
static_assert(offsetof(AnalogEntry, alarmBThreshold) == 8);
static_assert(offsetof(AnalogEntry, gradientThreshold) == 12);
static_assert(offsetof(AnalogEntry, hysteresis) == 16);
static_assert(offsetof(AnalogEntry, unit) == 20);
static_assert(offsetof(AnalogEntry, measured1) == 26);
static_assert(offsetof(AnalogEntry, physical1) == 28);
static_assert(offsetof(AnalogEntry, measured2) == 32);
static_assert(offsetof(AnalogEntry, physical2) == 36);
static_assert(offsetof(AnalogEntry, storeInterval) == 40);
static_assert(offsetof(AnalogEntry, delayMs) == 42);
static_assert(offsetof(AnalogEntry, onAlarmA) == 44);
static_assert(offsetof(AnalogEntry, onAlarmB) == 96);
static_assert(offsetof(AnalogEntry, onGradient) == 148);

struct AninpStruct {
    AnalogEntry entries[2];   // inputs 7 and 8
};
static_assert(sizeof(AninpStruct) == 400);

// ---- WIRE -----------------------------------------------------------------
struct WireStruct {
    char name[21];            // 8-bit text
    uint8_t reserved21[3];
    float alarmAThreshold;
    float alarmBThreshold;
    float gradientThreshold;
    float hysteresis;
    uint8_t alarmAKind;
    uint8_t alarmBKind;
    uint8_t options;          // bit 0 add temperature to message, bit 1 store every 30 min
    uint8_t reserved43;
    NotifyStruct onAlarmA;
    NotifyStruct onAlarmB;
    NotifyStruct onGradient;
    NotifyStruct onFailure;
    uint16_t storeInterval;
    int8_t offset;            // steps of 0.5 °C
    uint8_t reserved255;
};
static_assert(sizeof(WireStruct) == 256);
static_assert(offsetof(WireStruct, alarmAThreshold) == 24);
static_assert(offsetof(WireStruct, hysteresis) == 36);
static_assert(offsetof(WireStruct, alarmAKind) == 40);
static_assert(offsetof(WireStruct, options) == 42);
static_assert(offsetof(WireStruct, onAlarmA) == 44);
static_assert(offsetof(WireStruct, onAlarmB) == 96);
static_assert(offsetof(WireStruct, onGradient) == 148);
static_assert(offsetof(WireStruct, onFailure) == 200);
static_assert(offsetof(WireStruct, storeInterval) == 252);
static_assert(offsetof(WireStruct, offset) == 254);

// ---- HUM ------------------------------------------------------------------
struct HumStruct {
    char name[21];
    uint8_t reserved21[3];
    int32_t alarmAThreshold;
    int32_t alarmBThreshold;
    int32_t hysteresis;
    uint8_t alarmAKind;
    uint8_t alarmBKind;
    uint8_t options;
    uint8_t reserved39;
    NotifyStruct onAlarmA;
    NotifyStruct onAlarmB;
    NotifyStruct onFailure;
    uint16_t storeInterval;
    uint8_t reserved198[2];
};
static_assert(sizeof(HumStruct) == 200);
static_assert(offsetof(HumStruct, alarmAThreshold) == 24);
static_assert(offsetof(HumStruct, hysteresis) == 32);
static_assert(offsetof(HumStruct, alarmAKind) == 36);
static_assert(offsetof(HumStruct, options) == 38);
static_assert(offsetof(HumStruct, onAlarmA) == 40);
static_assert(offsetof(HumStruct, onAlarmB) == 92);
static_assert(offsetof(HumStruct, onFailure) == 144);
static_assert(offsetof(HumStruct, storeInterval) == 196);

// ---- EVNT -----------------------------------------------------------------
struct EvntStruct {
    NotifyStruct alarmStart;
    NotifyStruct alarmEnd;
    uint8_t alarmAddLine;
    uint8_t reserved105[119];
    NotifyStruct lowDcStart;
    NotifyStruct lowDcEnd;
    uint8_t reserved328[8];
    NotifyStruct acLost;
    NotifyStruct acRestored;
    uint8_t reserved440[8];
    NotifyStruct batteryFailStart;
    NotifyStruct batteryFailEnd;
    uint8_t reserved552[232];
};
static_assert(sizeof(EvntStruct) == 784);
static_assert(offsetof(EvntStruct, alarmEnd) == 52);
static_assert(offsetof(EvntStruct, alarmAddLine) == 104);
static_assert(offsetof(EvntStruct, lowDcStart) == 224);
static_assert(offsetof(EvntStruct, lowDcEnd) == 276);
static_assert(offsetof(EvntStruct, acLost) == 336);
static_assert(offsetof(EvntStruct, acRestored) == 388);
static_assert(offsetof(EvntStruct, batteryFailStart) == 448);
static_assert(offsetof(EvntStruct, batteryFailEnd) == 500);

// ---- LOGTXT ---------------------------------------------------------------
struct LogTxtStruct {
    char text[2048];          // script, NUL-terminated, lines end with CR
};
static_assert(sizeof(LogTxtStruct) == 2048);

// ---- SCREEN ---------------------------------------------------------------
struct ScreenTile {
    uint8_t type;             // editor or module numbering, see the flag
    uint8_t column;
    uint8_t row;
    uint8_t zero;
    char name[21];            // UTF-8
    uint8_t unused25[10];
    uint8_t params[4];        // p1..p4
    uint8_t unused39[4];      // byte 42 of tile 0 is the numbering flag
};
static_assert(sizeof(ScreenTile) == 43);
static_assert(offsetof(ScreenTile, name) == 4);
static_assert(offsetof(ScreenTile, params) == 35);

struct ScreenStruct {
    ScreenTile tiles[12];
    uint8_t& numberingFlag() { return tiles[0].unused39[3]; }
    uint8_t numberingFlag() const { return tiles[0].unused39[3]; }
};
static_assert(sizeof(ScreenStruct) == 516);

// ---- LOGBIN ---------------------------------------------------------------
struct LogicFunctionRow {
    uint8_t target;           // result-list index, 0 = none
    uint8_t reserved1;
    int16_t args[8];          // argument codes
    uint8_t function;         // function-list index
    uint8_t textSlot;         // 0 = none
};
static_assert(sizeof(LogicFunctionRow) == 20);
static_assert(offsetof(LogicFunctionRow, args) == 2);
static_assert(offsetof(LogicFunctionRow, function) == 18);
static_assert(offsetof(LogicFunctionRow, textSlot) == 19);

struct LogicRule {
    uint8_t condVar[4];
    int16_t condValue[4];
    uint8_t condRelation[4];
    uint8_t condJoiner[4];
    LogicFunctionRow thenRows[8];
    LogicFunctionRow elseRows[4];
    uint8_t condCount;
    uint8_t thenCount;
    uint8_t elseCount;
    uint8_t reserved263;
};
static_assert(sizeof(LogicRule) == 264);
static_assert(offsetof(LogicRule, condValue) == 4);
static_assert(offsetof(LogicRule, condRelation) == 12);
static_assert(offsetof(LogicRule, condJoiner) == 16);
static_assert(offsetof(LogicRule, thenRows) == 20);
static_assert(offsetof(LogicRule, elseRows) == 180);
static_assert(offsetof(LogicRule, condCount) == 260);

struct LogicTimerRow {
    int8_t result;            // result-list index, negative = none
    int8_t kind;              // timer-kind-list index, negative = none
    uint8_t trigger;
    uint8_t reset;
    int32_t time;             // seconds
};
static_assert(sizeof(LogicTimerRow) == 8);

struct LogBinStruct {
    LogicFunctionRow initRows[4];
    uint8_t initRowCount;
    uint8_t reserved81;
    LogicRule rules[10];
    uint8_t reserved2722[2];
    int32_t ruleCount;
    char textSlots[10][31];   // slot s at 31*s; slot 0 unused
    char ruleNames[10][21];
    uint8_t textSlotCounter;
    uint8_t reserved3249[3];
    LogicTimerRow timerRows[10];
    uint8_t timerRowCount;
    uint8_t reserved3333[3];
};
static_assert(sizeof(LogBinStruct) == 3336);
static_assert(offsetof(LogBinStruct, initRowCount) == 80);
static_assert(offsetof(LogBinStruct, rules) == 82);
static_assert(offsetof(LogBinStruct, ruleCount) == 2724);
static_assert(offsetof(LogBinStruct, textSlots) == 2728);
static_assert(offsetof(LogBinStruct, ruleNames) == 3038);
static_assert(offsetof(LogBinStruct, textSlotCounter) == 3248);
static_assert(offsetof(LogBinStruct, timerRows) == 3252);
static_assert(offsetof(LogBinStruct, timerRowCount) == 3332);

// ---- Plexa user list (kept beside the image, not in it) --------------------
struct PlexaUser {
    char name[31];            // UTF-8
    char phone[17];
    char group;
    uint8_t reserved49[3];
    uint32_t keyFob;
    uint8_t reserved56[12];
};
static_assert(sizeof(PlexaUser) == 68);
static_assert(offsetof(PlexaUser, phone) == 31);
static_assert(offsetof(PlexaUser, group) == 48);
static_assert(offsetof(PlexaUser, keyFob) == 52);

constexpr int PLEXA_MAX_USERS = 1000;

#pragma pack(pop)

} // namespace arvel
