/*
 * Builds configurations for the tests and flattens them to bytes for comparison. A fresh
 * configuration is the base of the other two builders: one edits a few scattered fields, the other
 * gives a value of its own to nearly all the fields a page shows. The byte functions append
 * records in one fixed order, so two results can be compared directly. Each builder hands
 * ownership to the caller, and no state is shared between calls.
 */
#pragma once

#include "model/configuration.h"
#include "model/recordtext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace arvel::testing {

// A configuration as the program has it after start-up: defaults and a fresh header.
inline std::unique_ptr<Configuration> freshConfiguration(uint8_t board = BoardArvel)
{
    auto c = std::make_unique<Configuration>();
    // Set before the defaults are made, because some depend on the board, such as the tenth tile
    // of the start screen.
    c->boardType = board;
    c->NewConfiguration();
    c->InitDatabaseHeader();
    return c;
}

// Every section record's bytes, in directory order, for whole-configuration comparisons.
inline std::vector<uint8_t> recordBytes(const Configuration& c)
{
    // Collects raw object bytes, so a change in any byte of a record shows, even one that no field
    // description covers.
    std::vector<uint8_t> out;
    auto add = [&out](const auto& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof r);
    };
    // Eighteen records against nineteen directory entries: USERS stands twice in the directory but
    // is one record here.
    add(c.users); add(c.input); add(c.out); add(c.test); add(c.times); add(c.count);
    add(c.smtp); add(c.comm); add(c.opt); add(c.gprsCfg); add(c.timr); add(c.aninp);
    add(c.wire); add(c.evnt); add(c.logTxt); add(c.screen); add(c.logBin); add(c.hum);
    return out;
}

// Everything a load may change: records, board, identity, users, notes.
inline std::vector<uint8_t> stateBytes(const Configuration& c)
{
    auto out = recordBytes(c);
    out.push_back(c.boardType);
    out.insert(out.end(), c.identity.begin(), c.identity.end());
    // Takes the whole user array and not just the first userCount entries, so a change beyond the
    // end of the list is noticed too.
    const auto* u = reinterpret_cast<const uint8_t*>(c.plexaUsers.data());
    out.insert(out.end(), u, u + sizeof(PlexaUser) * c.plexaUsers.size());
    const auto* n = reinterpret_cast<const uint8_t*>(&c.userCount);
    out.insert(out.end(), n, n + sizeof c.userCount);
    // Notes vary in length; standing last, they do not shift the bytes of the other parts.
    out.insert(out.end(), c.notes.begin(), c.notes.end());
    return out;
}

// A configuration with something non-default in many places.
inline std::unique_ptr<Configuration> editedConfiguration(uint8_t board)
{
    auto c = freshConfiguration(board);
    // Holds letters that take two bytes each in UTF-8, so a conversion by single bytes would show.
    putUtf8(c->input.inputs[2].name, "Okno kuchnia ąę");
    c->input.inputs[2].type = 2;
    putAnsi(c->input.inputs[2].onViolation.text, "Alarm kuchnia");
    c->out.outputs[3].clipPhones = 0x1FF;
    putAnsi(c->smtp.server, "smtp.example.pl");
    c->logBin.ruleCount = 3;
    putAnsi(c->logTxt.text, "a=1;\r");
    c->wire.alarmAThreshold = 42.5f;
    c->setIdentityText("ARV1234567890ABC");
    c->notes = "Klient: Zażółć gęślą jaźń\nSzafa w piwnicy";
    // Two users count although only the first gets data, so the list also holds a blank entry.
    c->userCount = 2;
    putUtf8(c->plexaUsers[0].name, "Jan");
    putFieldBytes(c->plexaUsers[0].phone, 17, "+48123", 16);
    c->plexaUsers[0].group = 'b';
    c->plexaUsers[0].keyFob = 0xA1B2;
    // Lies far beyond userCount, to show whether entries outside the counted list are kept or
    // cleared.
    putUtf8(c->plexaUsers[999].name, "Ostatni");
    return c;
}

// Every field a page edits set to a value of its own (where its range allows): the lists of
// differences and the report must show each. Inputs 7 and 8 are analog, the four timers
// in the modes "stały", "tygodniowy", "roczny" and "miesieczny"; with `numericObjectCode`
// the station speaks Kronos NET.
inline std::unique_ptr<Configuration> filledConfiguration(uint8_t board, bool numericObjectCode = false)
{
    auto c = freshConfiguration(board);
    c->setIdentityText("ARVFULL000000042");
    c->notes = "Serwis kwartalny, klucz u portiera";
    // Numbers the notifications in the order of the notify calls: inputs 1 to 16, analog inputs 17
    // to 22, outputs 23 to 30, the wire sensor 31 to 34, the humidity sensor 35 to 37 and the
    // events 38 to 45. A call added in between renumbers the texts of all that follow.
    int event = 0;
    auto notify = [&event](NotifyStruct& n) {
        ++event;
        // The three recipient masks have no bit in common, so a mix-up of SMS, call and e-mail
        // recipients shows.
        n.smsTo = 0x81;
        n.callTo = 0x42;
        n.emailTo = 0x24;
        putAnsi(n.text, "Zdarzenie nr " + std::to_string(event), 30);
        // Copies three characters without a terminator.
        std::memcpy(n.audioMessages, "12m", 3);
        n.tcpCode[0] = 'E';
        // Runs through the alphabet by the event number: 1 gives 'B', 25 gives 'Z', 26 gives 'A'
        // and 27 gives 'B' again.
        n.tcpCode[1] = static_cast<char>('A' + event % 26);
        n.sendFlags = 7;
        // Stays within 1 to 4: event 3 gives 4, event 4 gives 1.
        n.pushClass = static_cast<uint8_t>(1 + event % 4);
    };
    // The USERS record is read differently on the two boards, so only the view that belongs to the
    // board is filled.
    if (board == BoardPlexa) {
        auto& v = c->users.plexa;
        for (int i = 0; i < 3; ++i) {
            putAnsi(v.entries[i].name, "Biuro " + std::to_string(i + 1), 20);
            putAnsi(v.entries[i].phone, "+4850000010" + std::to_string(i + 1), 16);
            putAnsi(v.entries[i].email, "biuro" + std::to_string(i + 1) + "@example.pl", 30);
            // Groups 'b' to 'd' here and 'c' to 'e' in the user list below, so the same position
            // in the two lists has different groups.
            v.entries[i].group = static_cast<char>('b' + i);
        }
        putAnsi(v.lowBatterySms, "Bateria pilota", 20);
        v.lowBatterySend = 1;
        // Without the count, the three users below would not belong to the list.
        c->userCount = 3;
        for (int i = 0; i < 3; ++i) {
            PlexaUser& u = c->plexaUsers[static_cast<size_t>(i)];
            putUtf8(u.name, "Lokator " + std::to_string(i + 1));
            putAnsi(u.phone, "+4851000020" + std::to_string(i + 1), 16);
            u.group = static_cast<char>('c' + i);
            u.keyFob = 0xA0B0C0u + static_cast<uint32_t>(i);
        }
        c->test.echoDestination = 3;
        c->test.armGroups = 0x1FF;
    } else {
        for (int i = 0; i < 8; ++i) {
            UserEntry& u = c->users.entries[i];
            putAnsi(u.name, "Osoba " + std::to_string(i + 1), 20);
            putAnsi(u.phone, "+4860010020" + std::to_string(i + 1), 16);
            putAnsi(u.email, "osoba" + std::to_string(i + 1) + "@example.pl", 30);
            u.keyFob = 0x123456u + static_cast<uint32_t>(i);
        }
        c->smtp.viaBridge = 1;
    }
    for (int i = 0; i < 8; ++i) {
        InputEntry& in = c->input.inputs[i];
        putUtf8(in.name, "Czujka " + std::to_string(i + 1));
        // Alternates 1 and 2, while the type below cycles through 1 to 4, so neighbouring inputs
        // differ in both.
        in.polarity = static_cast<uint8_t>(1 + i % 2);
        in.type = static_cast<uint16_t>(1 + i % 4);
        in.delayUnit = 1;
        in.delayTime = static_cast<uint32_t>(5 + i);
        in.blockMinutes = static_cast<uint16_t>(30 + i);
        in.userCannotBlock = 1;
        notify(in.onViolation);
        notify(in.onRestore);
    }
    // Must come before the analog loop, which copies these two values into inputKind.
    c->input.inputs[6].hardType = 2;
    c->input.inputs[7].hardType = 3;
    for (int k = 0; k < 2; ++k) {
        // Analog entry k belongs to input 6 + k, so an input and its entry carry the same kind.
        AnalogEntry& a = c->aninp.entries[k];
        a.flags = 0x02;
        a.inputKind = c->input.inputs[6 + k].hardType;
        a.alarmAKind = 0;
        a.alarmBKind = 1;
        // The fractions here are sums of halves, quarters and eighths, which a float holds
        // exactly; printed values can be compared without rounding errors.
        a.alarmAThreshold = 7.25f + static_cast<float>(k);
        a.alarmBThreshold = 1.75f + static_cast<float>(k);
        a.gradientThreshold = 0.625f + static_cast<float>(k);
        a.hysteresis = 0.375f + static_cast<float>(k);
        putAnsi(a.unit, k == 0 ? "bar" : "m3h", 5);
        a.measured1 = static_cast<uint16_t>(111 + k);
        a.physical1 = 1.125f + static_cast<float>(k);
        a.measured2 = static_cast<uint16_t>(9111 + k);
        a.physical2 = 42.5f + static_cast<float>(k);
        a.storeInterval = static_cast<uint16_t>(17 + k);
        a.delayMs = static_cast<uint16_t>(431 + k);
        notify(a.onAlarmA);
        notify(a.onAlarmB);
        notify(a.onGradient);
    }
    for (int i = 0; i < 4; ++i) {
        OutEntry& o = c->out.outputs[i];
        putUtf8(o.name, "Syrena " + std::to_string(i + 1));
        putAnsi(o.smsOnText, "WLACZ " + std::to_string(i + 1), 20);
        putAnsi(o.smsOffText, "WYLACZ " + std::to_string(i + 1), 20);
        // Output 1 gets "11#" for on and "10#" for off, output 4 gets "41#" and "40#", so no code
        // occurs twice.
        putAnsi(o.dtmfOn, std::to_string(i + 1) + "1#", 4);
        putAnsi(o.dtmfOff, std::to_string(i + 1) + "0#", 4);
        o.polarity = 1;
        o.mode = 1;
        // Sets the 21 lowest bits, 0 to 20.
        o.controlSources = 0x1FFFFF;
        o.clipPhones = 0x1FF;
        o.onTime = 121 + i;
        o.smsCodeRequired = 0;
        o.confirmClipBySms = 1;
        o.clipByTimer1 = 1;
        notify(o.onSwitchOn);
        notify(o.onSwitchOff);
    }
    const uint8_t modes[4] = {4, 2, 0, 1};
    for (int t = 0; t < 4; ++t) {
        TimerEntry& e = c->timr.timers[t];
        e.mode = modes[t];
        e.rowCount = 2;
        for (int r = 0; r < 2; ++r) {
            TimerRow& row = e.rows[r];
            // The first row switches on and the second off.
            row.state = static_cast<uint8_t>(r == 0);
            row.year = static_cast<uint8_t>(126 + r);
            // Month, day and minute follow the timer; year, hour, second and weekday follow the
            // row. The first row of the first timer has month 5, day 17 and time 7:31:15, the
            // second row of the last one month 8, day 20 and time 8:34:16, so swapped fields or
            // rows show.
            row.month = static_cast<uint8_t>(5 + t);
            row.day = static_cast<uint8_t>(17 + t);
            row.hour = static_cast<uint8_t>(7 + r);
            row.minute = static_cast<uint8_t>(31 + t);
            row.second = static_cast<uint8_t>(15 + r);
            row.weekday = static_cast<uint8_t>(3 + r);
        }
    }
    TestStruct& test = c->test;
    test.testKind = 3;
    test.testInterval = 1;
    test.testHour = 7;
    test.testMinute = 45;
    test.testRecipients = 0x0F;
    putAnsi(test.testSms, "Test okresowy", 20);
    // Sets 18 bits, 0 to 17.
    test.stateSms = 0x3FFFF;
    test.armKeyFob = 1;
    test.disarmKeyFob = 2;
    // Filled by position, so the values depend on the order of the members; the empty braces zero
    // the last one.
    c->times = {33, 7, 22, {}};
    c->count.dailySms = 41;
    c->count.dailyCalls = 42;
    c->count.dailyEmails = 77;
    c->count.callRounds = 3;
    SmtpStruct& s = c->smtp;
    putAnsi(s.server, "smtp.example.pl", 31);
    putAnsi(s.user, "alarmy@example.pl", 31);
    putAnsi(s.password, "PocztaSekret9", 31);
    putAnsi(s.sender, "modul@example.pl", 31);
    putAnsi(s.siteName, "Magazyn Polnoc", 20);
    s.port = 587;
    s.enabled = 1;
    s.smsOnError = 1;
    s.security = 2;
    CommStruct& cm = c->comm;
    cm.smsConfigAllowed = 0;
    cm.remoteProgrammingAllowed = 1;
    putAnsi(cm.commPassword, "KOM246", 6);
    putAnsi(cm.tcpipPassword, "0f302ba7fce5c04c", 16);
    putAnsi(cm.userPassword, "1357", 4);
    cm.mobileAccess = 2;
    cm.logSendFlags = 0x1F;
    cm.logMax = 1234;
    cm.logInterval = 16;
    cm.logSendHour = 6;
    cm.logSendMinute = 35;
    OptStruct& o = c->opt;
    putAnsi(o.simPin, "2468", 4);
    o.flagsA = 0xFF;
    // Every bit but bit 2 (0x04) is set.
    o.flagsB = 0xFB;
    o.noAcDelay = 93;
    o.dstChange = 1;
    o.callAnswer = 3;
    o.callAnswerTime = 12;
    putAnsi(o.modemNumber, "+48601000999", 16);
    putAnsi(o.smsCenter, "+48601000310", 16);
    o.scriptMethod = 1;
    o.screenOption = 1;
    putAnsi(o.ussdCode, "*101#", 8);
    o.minMoney = 15;
    o.sendUssdReport = 1;
    // Negative on purpose of the signed field: read as unsigned, it would show as a large number.
    o.clockCorrection = -12;
    o.timeZone = 2;
    o.gsmTimeUpdate = 1;
    o.buzzerFlags = 0x0F;
    o.lcdBacklight = 1;
    o.ledFlags = 0x0F;
    o.lcdScreen = 3;
    o.push = 1;
    GprsCfgStruct& g = c->gprsCfg;
    g.enabled = 1;
    putAnsi(g.apn, "internet.example", 31);
    putAnsi(g.apnUser, "apnuzytkownik", 31);
    putAnsi(g.apnPassword, "apnHaslo7", 31);
    // Protocol and object code must be set together, because the code is read as a number or as
    // four characters depending on the protocol.
    g.protocol = numericObjectCode ? 1 : 0;
    if (numericObjectCode) {
        const uint32_t code = 4321;
        // Stores the number in the machine's byte order; 4321 is 0x10E1, so a little-endian
        // machine writes E1 10 00 00.
        std::memcpy(g.objectCode, &code, sizeof code);
    } else {
        // Four characters fill the code completely, with no terminator.
        std::memcpy(g.objectCode, "AB12", 4);
    }
    putAnsi(g.stationKey, "KLUCZSTACJI12345", 16);
    putAnsi(g.stationIp, "10.1.2.3", 15);
    putAnsi(g.backupIp, "10.1.2.4", 15);
    putAnsi(g.stationPort, "9000", 5);
    putAnsi(g.backupPort, "9001", 5);
    g.mode = 2;
    g.packetEncryption = 0;
    g.testPeriod = 125;
    g.testCode[0] = 'T';
    g.testCode[1] = '7';
    WireStruct& w = c->wire;
    putAnsi(w.name, "Czujnik salon", 20);
    w.alarmAThreshold = 28.5f;
    w.alarmBThreshold = 4.5f;
    w.gradientThreshold = 2.25f;
    w.hysteresis = 1.75f;
    w.alarmAKind = 0;
    w.alarmBKind = 1;
    w.options = 0x03;
    notify(w.onAlarmA);
    notify(w.onAlarmB);
    notify(w.onGradient);
    notify(w.onFailure);
    w.storeInterval = 45;
    // A negative offset, so the sign must survive storing and printing.
    w.offset = -3;
    HumStruct& h = c->hum;
    putAnsi(h.name, "Czujnik piwnica", 20);
    // Whole numbers here, unlike the fractional thresholds of the wire sensor above.
    h.alarmAThreshold = 76;
    h.alarmBThreshold = 24;
    h.hysteresis = 6;
    h.alarmAKind = 0;
    h.alarmBKind = 1;
    h.options = 0x03;
    notify(h.onAlarmA);
    notify(h.onAlarmB);
    notify(h.onFailure);
    h.storeInterval = 55;
    EvntStruct& e = c->evnt;
    // The order of this list decides which event gets which number, from 38 for alarmStart to 45
    // for batteryFailEnd.
    for (NotifyStruct* n : {&e.alarmStart, &e.alarmEnd, &e.lowDcStart, &e.lowDcEnd, &e.acLost, &e.acRestored,
                            &e.batteryFailStart, &e.batteryFailEnd})
        notify(*n);
    e.alarmAddLine = 1;
    // Only the names are set; the tile types stay those of the fresh configuration.
    for (int i = 0; i < 12; ++i)
        putUtf8(c->screen.tiles[i].name, "Kafelek " + std::to_string(i + 1));
    // Script lines end in a carriage return alone. The limit of 2047 leaves the last byte of the
    // 2048-byte record free.
    putAnsi(c->logTxt.text, "int I1;\rmain(){\rwhile(1){\rI1=geti(1);\r};\r};\r", 2047);
    return c;
}

} // namespace arvel::testing
