/*
 * Describes the configuration records as tables of fields with name, offset, size, count and kind,
 * and uses those tables to turn raw record bytes into a tree of values or a path into a byte
 * position. sectionsOf ties the tables to the parts of a Configuration. dumpConfiguration walks
 * them through dumpRecord and dumpField, which call each other for nested records. locateField
 * goes the other way, following a path such as a dump's names form down the same tables and adding
 * up offsets; its label can be handed to sectionBytes to reach the record. The tables are constant
 * and shared, so a change to one affects both directions.
 */
#include "schema.h"

#include "recordtext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace arvel {

namespace {

// char and int8_t are different types to is_same_v, so a char member becomes a character and an
// int8_t member a number. A type not listed here still compiles and is dumped as hex bytes.
template <typename T>
constexpr FieldKind kindOf()
{
    if constexpr (std::is_same_v<T, uint8_t>) return FieldKind::U8;
    else if constexpr (std::is_same_v<T, int8_t>) return FieldKind::I8;
    else if constexpr (std::is_same_v<T, uint16_t>) return FieldKind::U16;
    else if constexpr (std::is_same_v<T, int16_t>) return FieldKind::I16;
    else if constexpr (std::is_same_v<T, uint32_t>) return FieldKind::U32;
    else if constexpr (std::is_same_v<T, int32_t>) return FieldKind::I32;
    else if constexpr (std::is_same_v<T, float>) return FieldKind::F32;
    else if constexpr (std::is_same_v<T, char>) return FieldKind::Char;
    else return FieldKind::Hex;
}

// Elem drops all array dimensions while count takes the outermost one, so uint16_t[3] gives
// uint16_t and 3, and a plain member gives its own type and 1. The two describe a member
// completely only when it is plain or a one-dimensional array.
template <typename M>
struct Member {
    using Elem = std::remove_all_extents_t<M>;
    static constexpr size_t count = std::is_array_v<M> ? sizeof(M) / sizeof(std::remove_extent_t<M>) : 1;
};

} // namespace

// Numbers and single characters: the kind follows the member's type.
#define NUM(S, f) FieldDesc{#f, offsetof(S, f), sizeof(Member<decltype(S::f)>::Elem), \
                            Member<decltype(S::f)>::count, kindOf<Member<decltype(S::f)>::Elem>()}
// Text fields (a char array): UTF-8 or the 8-bit code page.
#define UTF8(S, f) FieldDesc{#f, offsetof(S, f), sizeof(S::f), 1, FieldKind::Utf8}
// The size is that of the whole array and the count is 1, so the text is dumped as one string. NUM
// on a char array would give a list of single characters instead.
#define ANSI(S, f) FieldDesc{#f, offsetof(S, f), sizeof(S::f), 1, FieldKind::Ansi}
// Arrays of texts (char[n][m]).
#define ANSI_ARRAY(S, f) FieldDesc{#f, offsetof(S, f), sizeof(S::f[0]), sizeof(S::f) / sizeof(S::f[0]), FieldKind::Ansi}
// Also one value for the whole member, printed as two digits per byte with no stop at a NUL.
#define HEX(S, f) FieldDesc{#f, offsetof(S, f), sizeof(S::f), 1, FieldKind::Hex}
// Passwords, PIN and keys (8-bit texts).
#define SECRET(S, f) FieldDesc{#f, offsetof(S, f), sizeof(S::f), 1, FieldKind::Ansi, nullptr, true}
// Sub-records and arrays of them.
#define REC(S, f, d) FieldDesc{#f, offsetof(S, f), sizeof(Member<decltype(S::f)>::Elem), \
                               Member<decltype(S::f)>::count, FieldKind::Record, &(d)}

// Offsets count from the start of this sub-record, not of the record around it, so one description
// serves all the members that embed it; dumpRecord and locateField add the outer offset.
static const RecordDesc kNotify{"NotifyStruct", sizeof(NotifyStruct), {
    NUM(NotifyStruct, smsTo), NUM(NotifyStruct, callTo), NUM(NotifyStruct, emailTo), ANSI(NotifyStruct, text),
    ANSI(NotifyStruct, audioMessages), ANSI(NotifyStruct, tcpCode), NUM(NotifyStruct, sendFlags),
    NUM(NotifyStruct, pushClass)}};

static const RecordDesc kUserEntry{"UserEntry", sizeof(UserEntry), {
    ANSI(UserEntry, name), ANSI(UserEntry, phone), ANSI(UserEntry, email), NUM(UserEntry, group),
    NUM(UserEntry, keyFob)}};
// Written by hand as eight entries lying back to back from offset 0. Both board variants are named
// "UsersStruct", so a path looks the same for either and the board type decides which table reads
// it.
static const RecordDesc kUsersArvel{"UsersStruct", sizeof(UsersStruct), {
    FieldDesc{"entries", 0, sizeof(UserEntry), 8, FieldKind::Record, &kUserEntry}}};
// Here three entries are followed by fields whose offsets come from PlexaUsersView, although the
// bytes are those of UsersStruct, so the two types must keep the same layout.
// "UsersStruct.entries[5].name" is found with the Arvel table and refused with this one.
static const RecordDesc kUsersPlexa{"UsersStruct", sizeof(UsersStruct), {
    FieldDesc{"entries", 0, sizeof(UserEntry), 3, FieldKind::Record, &kUserEntry},
    ANSI(PlexaUsersView, lowBatterySms), NUM(PlexaUsersView, lowBatterySend)}};

// The encoding is chosen per field, not per record: the name is UTF-8, while the texts inside the
// two kNotify sub-records are Windows-1250.
static const RecordDesc kInputEntry{"InputEntry", sizeof(InputEntry), {
    UTF8(InputEntry, name), NUM(InputEntry, type), NUM(InputEntry, delayTime), NUM(InputEntry, blockMinutes),
    NUM(InputEntry, polarity), NUM(InputEntry, hardType), NUM(InputEntry, delayUnit),
    NUM(InputEntry, userCannotBlock), REC(InputEntry, onViolation, kNotify), REC(InputEntry, onRestore, kNotify)}};
static const RecordDesc kInput{"InputStruct", sizeof(InputStruct), {REC(InputStruct, inputs, kInputEntry)}};

static const RecordDesc kOutEntry{"OutEntry", sizeof(OutEntry), {
    UTF8(OutEntry, name), ANSI(OutEntry, smsOnText), ANSI(OutEntry, smsOffText), ANSI(OutEntry, dtmfOn),
    ANSI(OutEntry, dtmfOff), NUM(OutEntry, polarity), NUM(OutEntry, mode), NUM(OutEntry, controlSources),
    NUM(OutEntry, clipPhones), NUM(OutEntry, onTime), NUM(OutEntry, smsCodeRequired),
    NUM(OutEntry, confirmClipBySms), NUM(OutEntry, clipByTimer1), REC(OutEntry, onSwitchOn, kNotify),
    REC(OutEntry, onSwitchOff, kNotify)}};
static const RecordDesc kOut{"OutStruct", sizeof(OutStruct), {REC(OutStruct, outputs, kOutEntry)}};

static const RecordDesc kTest{"TestStruct", sizeof(TestStruct), {
    NUM(TestStruct, testKind), NUM(TestStruct, testInterval), NUM(TestStruct, testHour), NUM(TestStruct, testMinute),
    NUM(TestStruct, testRecipients), ANSI(TestStruct, testSms), NUM(TestStruct, testParam), NUM(TestStruct, stateSms),
    NUM(TestStruct, echoDestination), NUM(TestStruct, armKeyFob), NUM(TestStruct, disarmKeyFob),
    NUM(TestStruct, armGroups)}};

static const RecordDesc kTimes{"TimesStruct", sizeof(TimesStruct), {
    NUM(TimesStruct, ringTime), NUM(TimesStruct, clipTime), NUM(TimesStruct, smsWaitTime)}};

static const RecordDesc kCount{"CountStruct", sizeof(CountStruct), {
    NUM(CountStruct, dailySms), NUM(CountStruct, countByte1), NUM(CountStruct, dailyCalls),
    NUM(CountStruct, dailyEmails), NUM(CountStruct, callRounds), NUM(CountStruct, countByte7)}};

// Only the password is marked secret and masked by default; server, user and sender are printed as
// they are. A new credential field needs SECRET as well, since ANSI would show it.
static const RecordDesc kSmtp{"SmtpStruct", sizeof(SmtpStruct), {
    ANSI(SmtpStruct, server), ANSI(SmtpStruct, user), SECRET(SmtpStruct, password), ANSI(SmtpStruct, sender),
    ANSI(SmtpStruct, siteName), NUM(SmtpStruct, port), NUM(SmtpStruct, enabled), NUM(SmtpStruct, smsOnError),
    NUM(SmtpStruct, security), NUM(SmtpStruct, viaBridge)}};

static const RecordDesc kComm{"CommStruct", sizeof(CommStruct), {
    NUM(CommStruct, smsConfigAllowed), NUM(CommStruct, remoteProgrammingAllowed), SECRET(CommStruct, commPassword),
    SECRET(CommStruct, tcpipPassword), SECRET(CommStruct, userPassword), NUM(CommStruct, mobileAccess),
    NUM(CommStruct, logSendFlags), NUM(CommStruct, logMax), NUM(CommStruct, logInterval),
    NUM(CommStruct, logSendHour), NUM(CommStruct, logSendMinute)}};

static const RecordDesc kOpt{"OptStruct", sizeof(OptStruct), {
    SECRET(OptStruct, simPin), NUM(OptStruct, flagsA), NUM(OptStruct, flagsB), NUM(OptStruct, noAcDelay),
    NUM(OptStruct, phoneRows), NUM(OptStruct, dstChange), NUM(OptStruct, callAnswer), NUM(OptStruct, callAnswerTime),
    ANSI(OptStruct, modemNumber), ANSI(OptStruct, smsCenter), NUM(OptStruct, scriptMethod),
    NUM(OptStruct, screenOption), NUM(OptStruct, optByte58), ANSI(OptStruct, ussdCode), NUM(OptStruct, minMoney),
    NUM(OptStruct, sendUssdReport), NUM(OptStruct, clockCorrection), NUM(OptStruct, timeZone),
    NUM(OptStruct, gsmTimeUpdate), NUM(OptStruct, buzzerFlags), NUM(OptStruct, lcdBacklight),
    NUM(OptStruct, ledFlags), NUM(OptStruct, lcdScreen), NUM(OptStruct, push)}};

// objectCode is listed as raw bytes, and valueContext pairs it with protocol by the names used
// here, so renaming either member means changing the strings there too.
static const RecordDesc kGprs{"GprsCfgStruct", sizeof(GprsCfgStruct), {
    NUM(GprsCfgStruct, enabled), ANSI(GprsCfgStruct, apn), ANSI(GprsCfgStruct, apnUser),
    SECRET(GprsCfgStruct, apnPassword), HEX(GprsCfgStruct, objectCode), SECRET(GprsCfgStruct, stationKey),
    ANSI(GprsCfgStruct, stationIp), ANSI(GprsCfgStruct, backupIp), ANSI(GprsCfgStruct, stationPort),
    ANSI(GprsCfgStruct, backupPort), NUM(GprsCfgStruct, mode), NUM(GprsCfgStruct, packetEncryption),
    NUM(GprsCfgStruct, testPeriod), NUM(GprsCfgStruct, protocol), ANSI(GprsCfgStruct, testCode)}};

static const RecordDesc kTimerRow{"TimerRow", sizeof(TimerRow), {
    NUM(TimerRow, state), NUM(TimerRow, year), NUM(TimerRow, month), NUM(TimerRow, day), NUM(TimerRow, hour),
    NUM(TimerRow, minute), NUM(TimerRow, second), NUM(TimerRow, weekday)}};
// rowCount is dumped as a plain number and does not shorten rows: the array is printed to its
// declared length, including rows beyond the count.
static const RecordDesc kTimerEntry{"TimerEntry", sizeof(TimerEntry), {
    NUM(TimerEntry, mode), NUM(TimerEntry, rowCount), REC(TimerEntry, rows, kTimerRow)}};
static const RecordDesc kTimr{"TimrStruct", sizeof(TimrStruct), {REC(TimrStruct, timers, kTimerEntry)}};

// The order of this list sets the order in the dump and nothing else. Offsets come from offsetof,
// so the entries need not follow the order of the struct's members.
static const RecordDesc kAnalogEntry{"AnalogEntry", sizeof(AnalogEntry), {
    NUM(AnalogEntry, flags), NUM(AnalogEntry, inputKind), NUM(AnalogEntry, alarmAKind), NUM(AnalogEntry, alarmBKind),
    NUM(AnalogEntry, alarmAThreshold), NUM(AnalogEntry, alarmBThreshold), NUM(AnalogEntry, gradientThreshold),
    NUM(AnalogEntry, hysteresis), ANSI(AnalogEntry, unit), NUM(AnalogEntry, measured1), NUM(AnalogEntry, physical1),
    NUM(AnalogEntry, measured2), NUM(AnalogEntry, physical2), NUM(AnalogEntry, storeInterval),
    NUM(AnalogEntry, delayMs), REC(AnalogEntry, onAlarmA, kNotify), REC(AnalogEntry, onAlarmB, kNotify),
    REC(AnalogEntry, onGradient, kNotify)}};
static const RecordDesc kAninp{"AninpStruct", sizeof(AninpStruct), {REC(AninpStruct, entries, kAnalogEntry)}};

static const RecordDesc kWire{"WireStruct", sizeof(WireStruct), {
    ANSI(WireStruct, name), NUM(WireStruct, alarmAThreshold), NUM(WireStruct, alarmBThreshold),
    NUM(WireStruct, gradientThreshold), NUM(WireStruct, hysteresis), NUM(WireStruct, alarmAKind),
    NUM(WireStruct, alarmBKind), NUM(WireStruct, options), REC(WireStruct, onAlarmA, kNotify),
    REC(WireStruct, onAlarmB, kNotify), REC(WireStruct, onGradient, kNotify), REC(WireStruct, onFailure, kNotify),
    NUM(WireStruct, storeInterval), NUM(WireStruct, offset)}};

static const RecordDesc kHum{"HumStruct", sizeof(HumStruct), {
    ANSI(HumStruct, name), NUM(HumStruct, alarmAThreshold), NUM(HumStruct, alarmBThreshold),
    NUM(HumStruct, hysteresis), NUM(HumStruct, alarmAKind), NUM(HumStruct, alarmBKind), NUM(HumStruct, options),
    REC(HumStruct, onAlarmA, kNotify), REC(HumStruct, onAlarmB, kNotify), REC(HumStruct, onFailure, kNotify),
    NUM(HumStruct, storeInterval)}};

static const RecordDesc kEvnt{"EvntStruct", sizeof(EvntStruct), {
    REC(EvntStruct, alarmStart, kNotify), REC(EvntStruct, alarmEnd, kNotify), NUM(EvntStruct, alarmAddLine),
    REC(EvntStruct, lowDcStart, kNotify), REC(EvntStruct, lowDcEnd, kNotify), REC(EvntStruct, acLost, kNotify),
    REC(EvntStruct, acRestored, kNotify), REC(EvntStruct, batteryFailStart, kNotify),
    REC(EvntStruct, batteryFailEnd, kNotify)}};

static const RecordDesc kLogTxt{"LogTxtStruct", sizeof(LogTxtStruct), {ANSI(LogTxtStruct, text)}};

static const RecordDesc kTile{"ScreenTile", sizeof(ScreenTile), {
    NUM(ScreenTile, type), NUM(ScreenTile, column), NUM(ScreenTile, row), UTF8(ScreenTile, name),
    NUM(ScreenTile, params)}};
// The numberingFlag entry has a fixed offset of 42 instead of offsetof, so it does not follow when
// the layout of ScreenStruct or ScreenTile changes and has to be adjusted by hand.
static const RecordDesc kScreen{"ScreenStruct", sizeof(ScreenStruct), {
    REC(ScreenStruct, tiles, kTile), FieldDesc{"numberingFlag", 42, 1, 1, FieldKind::U8}}};

static const RecordDesc kFunctionRow{"LogicFunctionRow", sizeof(LogicFunctionRow), {
    NUM(LogicFunctionRow, target), NUM(LogicFunctionRow, args), NUM(LogicFunctionRow, function),
    NUM(LogicFunctionRow, textSlot)}};
// Both branches use the row description that kLogBin uses for initRows, so a field added to
// kFunctionRow appears in all three places.
static const RecordDesc kRule{"LogicRule", sizeof(LogicRule), {
    NUM(LogicRule, condVar), NUM(LogicRule, condValue), NUM(LogicRule, condRelation), NUM(LogicRule, condJoiner),
    REC(LogicRule, thenRows, kFunctionRow), REC(LogicRule, elseRows, kFunctionRow), NUM(LogicRule, condCount),
    NUM(LogicRule, thenCount), NUM(LogicRule, elseCount)}};
static const RecordDesc kLogicTimerRow{"LogicTimerRow", sizeof(LogicTimerRow), {
    NUM(LogicTimerRow, result), NUM(LogicTimerRow, kind), NUM(LogicTimerRow, trigger), NUM(LogicTimerRow, reset),
    NUM(LogicTimerRow, time)}};
// ANSI_ARRAY makes each row of textSlots and ruleNames a string of its own. As with the timers,
// the count members do not limit what is printed.
static const RecordDesc kLogBin{"LogBinStruct", sizeof(LogBinStruct), {
    REC(LogBinStruct, initRows, kFunctionRow), NUM(LogBinStruct, initRowCount), REC(LogBinStruct, rules, kRule),
    NUM(LogBinStruct, ruleCount), ANSI_ARRAY(LogBinStruct, textSlots), ANSI_ARRAY(LogBinStruct, ruleNames),
    NUM(LogBinStruct, textSlotCounter), REC(LogBinStruct, timerRows, kLogicTimerRow),
    NUM(LogBinStruct, timerRowCount)}};

// This record belongs to no section in sectionsOf, so locateField does not find paths starting
// with "PlexaUser"; dumpConfiguration uses the description directly. Unlike UserEntry, it keeps
// the name in UTF-8.
static const RecordDesc kPlexaUser{"PlexaUser", sizeof(PlexaUser), {
    UTF8(PlexaUser, name), ANSI(PlexaUser, phone), NUM(PlexaUser, group), NUM(PlexaUser, keyFob)}};

#undef NUM
#undef UTF8
#undef ANSI
#undef ANSI_ARRAY
#undef HEX
#undef REC

const RecordDesc& plexaUserDesc()
{
    return kPlexaUser;
}

namespace {

// Copying the bytes works at any address, while reading through a cast pointer would need an
// aligned one and break the aliasing rules. The value is taken in the byte order of the machine.
template <typename T>
T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// int64_t holds the full range of both uint32_t and int32_t, so one signed type carries all the
// integer kinds without changing a value.
DumpValue integer(int64_t v)
{
    DumpValue d;
    d.kind = DumpValue::Integer;
    d.integer = v;
    return d;
}

DumpValue text(std::string s)
{
    DumpValue d;
    d.kind = DumpValue::Text;
    d.text = std::move(s);
    return d;
}

} // namespace

// Reads one element: p must already point at it, with the field's offset and any index added, as
// dumpRecord does. f.count is not looked at here.
DumpValue dumpField(const FieldDesc& f, const uint8_t* p, DumpOptions options)
{
    // This test comes before the switch so that no kind can print a secret. An empty secret stays
    // empty, which lets a reader tell "not set" from "hidden", and the fixed mask does not give
    // away the length.
    if (f.secret && !options.showSecrets)
        return text(fieldBytes(reinterpret_cast<const char*>(p), f.size).empty() ? std::string() : kMaskedSecret);
    switch (f.kind) {
    case FieldKind::U8: return integer(load<uint8_t>(p));
    case FieldKind::I8: return integer(load<int8_t>(p));
    case FieldKind::U16: return integer(load<uint16_t>(p));
    case FieldKind::I16: return integer(load<int16_t>(p));
    case FieldKind::U32: return integer(load<uint32_t>(p));
    case FieldKind::I32: return integer(load<int32_t>(p));
    case FieldKind::F32: {
        DumpValue d;
        d.kind = DumpValue::Real;
        d.real = load<float>(p);
        return d;
    }
    // A NUL becomes an empty text instead of a string holding a zero byte. Other values go through
    // the code page, because a lone byte from 0x80 up would not be valid UTF-8.
    case FieldKind::Char: {
        const char c = static_cast<char>(*p);
        return text(c ? ansiToUtf8(std::string(1, c)) : std::string());
    }
    case FieldKind::Utf8: return text(fieldBytes(reinterpret_cast<const char*>(p), f.size));
    case FieldKind::Ansi: return text(ansiToUtf8(fieldBytes(reinterpret_cast<const char*>(p), f.size)));
    // All f.size bytes are printed, zeros included, high digit first: 0x3F becomes "3f". p is
    // unsigned, so the shift gives an index from 0 to 15.
    case FieldKind::Hex: {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (size_t i = 0; i < f.size; ++i) {
            s += digits[p[i] >> 4];
            s += digits[p[i] & 15];
        }
        return text(s);
    }
    // dumpRecord sends the elements of sub-record arrays here. The options go along, so secrets in
    // nested records are masked too.
    case FieldKind::Record: return dumpRecord(*f.record, p, options);
    }
    // Each case above returns, so this is reached only by a kind that none of them names.
    return {};
}

// bytes must point at the start of a complete record of the described type, as nothing here
// compares a length. Nested records are handled by recursion, and members keep the order of the
// description.
DumpValue dumpRecord(const RecordDesc& desc, const uint8_t* bytes, DumpOptions options)
{
    DumpValue obj;
    obj.kind = DumpValue::Object;
    for (const FieldDesc& f : desc.fields) {
        // The count decides the shape, so an array declared with one element is printed as a plain
        // value without an index. locateField follows the same rule and refuses an index for such
        // a field.
        if (f.count == 1 && f.kind != FieldKind::Record) {
            obj.members.emplace_back(f.name, dumpField(f, bytes + f.offset, options));
            continue;
        }
        if (f.count == 1) {
            // A single sub-record is shown as an object, not as a one-element array.
            obj.members.emplace_back(f.name, dumpRecord(*f.record, bytes + f.offset, options));
            continue;
        }
        DumpValue arr;
        arr.kind = DumpValue::Array;
        // Elements lie f.size apart, so entries[2] of UsersStruct starts at 0 + 2 *
        // sizeof(UserEntry).
        for (size_t i = 0; i < f.count; ++i)
            arr.items.push_back(dumpField(f, bytes + f.offset + i * f.size, options));
        obj.members.emplace_back(f.name, std::move(arr));
    }
    return obj;
}

// The record pointers lead into c, so the list may be used for reading records only while c lives.
// The descriptions are static and outlast it.
std::vector<SectionDump> sectionsOf(const Configuration& c)
{
    // A board type other than BoardPlexa gets the Arvel user table. The order of the list is the
    // order of the sections in a dump.
    return {
        {"USERS", c.boardType == BoardPlexa ? &kUsersPlexa : &kUsersArvel, &c.users},
        {"INPUT", &kInput, &c.input}, {"OUT", &kOut, &c.out}, {"TEST", &kTest, &c.test},
        {"TIMES", &kTimes, &c.times}, {"COUNT", &kCount, &c.count}, {"SMTP", &kSmtp, &c.smtp},
        {"COMM", &kComm, &c.comm}, {"OPT", &kOpt, &c.opt}, {"GPRSCFG", &kGprs, &c.gprsCfg},
        {"TIMR", &kTimr, &c.timr}, {"ANINP", &kAninp, &c.aninp}, {"WIRE", &kWire, &c.wire},
        {"EVNT", &kEvnt, &c.evnt}, {"LOGTXT", &kLogTxt, &c.logTxt}, {"SCREEN", &kScreen, &c.screen},
        {"LOGBIN", &kLogBin, &c.logBin}, {"HUM", &kHum, &c.hum},
    };
}

DumpValue dumpConfiguration(const Configuration& c, DumpOptions options)
{
    DumpValue root;
    root.kind = DumpValue::Object;
    root.members.emplace_back("boardType", integer(c.boardType));
    root.members.emplace_back("identity", text(c.identityText()));
    root.members.emplace_back("notes", text(c.notes));

    DumpValue header;
    header.kind = DumpValue::Object;
    header.members.emplace_back("imageSize", integer(c.image.imageSize));
    header.members.emplace_back("structVersion", integer(c.image.structVersion));
    header.members.emplace_back("firmwareVersion", integer(c.image.firmwareVersion));
    header.members.emplace_back("hardwareVersion", integer(c.image.hardwareVersion));
    header.members.emplace_back("labelCount", integer(c.image.labelCount));
    header.members.emplace_back("crc", integer(c.image.crc));
    root.members.emplace_back("header", std::move(header));

    DumpValue labels;
    labels.kind = DumpValue::Array;
    // The count comes from the image and may not fit the array. The header above shows it
    // unchanged, but the loop stops at DB_MAX_LABELS, and a value below 0 gives an empty list.
    const int n = std::clamp<int>(c.image.labelCount, 0, DB_MAX_LABELS);
    for (int i = 0; i < n; ++i) {
        const LabelEntry& e = c.image.labels[i];
        DumpValue l;
        l.kind = DumpValue::Object;
        l.members.emplace_back("name", text(fieldBytes(e.name)));
        l.members.emplace_back("offset", integer(e.offset));
        l.members.emplace_back("size", integer(e.size));
        labels.items.push_back(std::move(l));
    }
    root.members.emplace_back("labels", std::move(labels));

    root.members.emplace_back("userCount", integer(c.userCount));
    DumpValue users;
    users.kind = DumpValue::Array;
    // Limited in the same way as the labels: userCount is printed as stored, while at most
    // PLEXA_MAX_USERS records are read.
    const int count = std::clamp<int>(c.userCount, 0, PLEXA_MAX_USERS);
    for (int i = 0; i < count; ++i)
        users.items.push_back(dumpRecord(kPlexaUser, reinterpret_cast<const uint8_t*>(&c.plexaUsers[i]), options));
    root.members.emplace_back("users", std::move(users));

    // Sections are keyed by the record name, such as "InputStruct", not by the label "INPUT",
    // because locateField expects the record name as the first step of a path.
    for (const auto& s : sectionsOf(c))
        root.members.emplace_back(s.desc->name,
                                  dumpRecord(*s.desc, static_cast<const uint8_t*>(s.record), options));
    return root;
}

// Pairs a field with another field it has to be read together with. An empty result means there is
// none, which holds for every path but that of objectCode.
std::string valueContext(std::string_view path)
{
    // The field's members without their indices: "GprsCfgStruct.objectCode".
    path = path.substr(0, path.rfind('#'));
    std::string place;
    // Each round takes the text up to the next dot and drops what follows a '[', so
    // "InputStruct.inputs[2].name" becomes "InputStruct.inputs.name". At the last member dot
    // equals the path's size, start moves one past it and the loop ends.
    for (size_t start = 0; start <= path.size();) {
        const size_t dot = std::min(path.find('.', start), path.size());
        const std::string_view member = path.substr(start, dot - start);
        place.append(place.empty() ? "" : ".").append(member.substr(0, member.find('[')));
        start = dot + 1;
    }
    return place == "GprsCfgStruct.objectCode" ? "GprsCfgStruct.protocol" : std::string();
}

namespace {

// "name" or "name[3]" at the front of `path`, and what follows it.
bool takeStep(std::string_view& path, std::string_view& name, std::optional<size_t>& index)
{
    // "inputs[2].name" gives the name "inputs", the index 2 and the remaining path "name". On
    // failure the arguments may already be changed, so the caller has to give up the whole path.
    const size_t end = path.find_first_of(".[");
    name = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
    // locateField passes the same variable for every step; without the reset, an index from one
    // member would carry over to the next.
    index.reset();
    if (name.empty())
        return false;
    if (!path.empty() && path.front() == '[') {
        const size_t close = path.find(']');
        // Refuses a missing bracket, the empty "[]" and more than five digits. The longest index
        // is therefore 99999, and the sum below cannot overflow.
        if (close == std::string_view::npos || close == 1 || close > 6)
            return false;
        size_t i = 0;
        for (char c : path.substr(1, close - 1)) {
            if (c < '0' || c > '9')
                return false;
            i = i * 10 + static_cast<size_t>(c - '0');
        }
        // "[03]" names no element a dump prints.
        if (close > 2 && path[1] == '0')
            return false;
        index = i;
        path.remove_prefix(close + 1);
    }
    // After a step, only the end of the path or a dot with something behind it is accepted, so
    // "name." and "rows[1]x" both fail.
    if (!path.empty()) {
        if (path.front() != '.' || path.size() == 1)
            return false;
        path.remove_prefix(1);
    }
    return true;
}

} // namespace

// Finds a single value, not a record or a whole array. For "UsersStruct.entries[2].name" on an
// Arvel board the label is "USERS", and the steps add 2 * sizeof(UserEntry) and then the offset of
// name within the entry.
std::optional<FieldLocation> locateField(std::string_view path, uint8_t boardType)
{
    std::string_view record;
    std::optional<size_t> index;
    // The first step must be a record name without an index, and at least one member has to follow
    // it.
    if (!takeStep(path, record, index) || index || path.empty())
        return std::nullopt;
    // The descriptions of the board's sections; no configuration's bytes are read.
    static const auto arvel = [] {
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardArvel;
        // The configuration is destroyed when the lambda returns, so from the stored list only
        // desc and label may be used; the record pointers no longer lead to an object. Being
        // static, the list is built once, on the first call.
        return sectionsOf(*c);
    }();
    static const auto plexa = [] {
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardPlexa;
        return sectionsOf(*c);
    }();
    const RecordDesc* desc = nullptr;
    FieldLocation at;
    // An unknown record name leaves desc null, so the loop below is skipped and the result is
    // empty.
    for (const SectionDump& s : boardType == BoardPlexa ? plexa : arvel)
        if (record == s.desc->name) {
            desc = s.desc;
            at.label = s.label;
        }
    while (desc) {
        std::string_view name;
        if (!takeStep(path, name, index))
            return std::nullopt;
        const FieldDesc* f = nullptr;
        for (const FieldDesc& candidate : desc->fields)
            if (name == candidate.name)
                f = &candidate;
        // An index must be given exactly when the field has more than one element, and must be
        // below the count: with eight entries, entries[7] is accepted, while entries[8] and a bare
        // entries are refused.
        if (!f || (f->count > 1) != index.has_value() || (index && *index >= f->count))
            return std::nullopt;
        // Offsets add up from level to level, since each description counts from the start of its
        // own record.
        at.offset += f->offset + index.value_or(0) * f->size;
        // A plain value has to be the last step, while a sub-record must be followed by another
        // one. f points into a static description, so the returned field pointer stays valid.
        if (f->kind != FieldKind::Record) {
            if (!path.empty())
                return std::nullopt;
            at.field = f;
            return at;
        }
        if (path.empty())
            return std::nullopt;
        desc = f->record;
    }
    return std::nullopt;
}

uint8_t* sectionBytes(Configuration& config, const char* label)
{
    // The cast to const selects the overload below; without it this function would call itself
    // without end. Removing const from the result is allowed because config was passed as
    // non-const.
    return const_cast<uint8_t*>(sectionBytes(static_cast<const Configuration&>(config), label));
}

// The label must match exactly, capitals included; an unknown one gives nullptr, which callers
// need to test for. The pointer leads into config itself, not to a copy, and adding the offset
// from locateField gives the field's address.
const uint8_t* sectionBytes(const Configuration& config, const char* label)
{
    for (const SectionDump& s : sectionsOf(config))
        if (std::string_view(s.label) == label)
            return static_cast<const uint8_t*>(s.record);
    return nullptr;
}

} // namespace arvel
