/*
 * Turns the dotted path of a configuration field into the page, tab and caption shown for it, and
 * its dumped value into display text. The path is split into segments: the first one picks the
 * page and tab in kPlaces, and the names joined without their indices pick the translation keys.
 * fieldCaption builds on fieldPage, and describeDifference joins a caption with the texts of the
 * old and new value. The tables are constant and nothing is kept between calls, so a text is
 * translated anew at each call. A member with no caption falls back to its own name.
 */
#include "fieldnames.h"

#include "records.h"
#include "translations.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace arvel {

namespace {

// One part of a path between dots: "inputs[2]" becomes the name "inputs" with index 2. The index
// stays counted from 0 as in the path; 1 is added only where the text is built.
struct Segment {
    std::string name;
    int index = -1;   // the element's index, -1 for a plain member
};

// "OutStruct.outputs[1].mode" gives {OutStruct, -1}, {outputs, 1}, {mode, -1}. The result holds at
// least one segment, since an empty path gives a single segment with an empty name, which then
// matches nothing in the tables.
std::vector<Segment> splitPath(std::string_view path)
{
    std::vector<Segment> out;
    size_t start = 0;
    // The comparison includes the end of the path, so that an empty path and a path ending in a
    // dot both still give a last, empty segment; substr accepts a start equal to the size.
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        Segment s;
        // The name ends at the bracket, so the tables can be searched without indices.
        if (const size_t open = part.find('['); open != std::string_view::npos) {
            s.name = std::string(part.substr(0, open));
            // atoi stops at the closing bracket, so "2]" reads as 2 and the bracket needs no
            // trimming; text without digits reads as 0. The copy into a string is needed because a
            // string_view does not promise the terminating zero that atoi relies on.
            s.index = std::atoi(std::string(part.substr(open + 1)).c_str());
        } else {
            s.name = std::string(part);
        }
        out.push_back(std::move(s));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return out;
}

// Where a record is edited: the page and, on a page with tabs, the tab's caption.
struct Place {
    // Index in the page list, -1 for no page. fieldCaption also appends it to "zakladki." to get
    // the page's translation key, so renumbering the pages means changing both the table and those
    // keys.
    int page;
    // A translation key, not the caption itself; null on a page without tabs.
    const char* tab;
};
// Searched by the first segment of a path. A record left out of this table gets page -1 and is
// listed under the general heading. Keys without "Struct" in them are top-level members, which
// fieldCaption treats differently from records. OptStruct stands here with page 6, but fieldPage
// sends three of its members to page 0 before it looks here.
const std::map<std::string, Place, std::less<>> kPlaces = {
    {"boardType", {-1, nullptr}},
    {"notes", {1, nullptr}},
    {"userCount", {1, nullptr}},
    {"users", {1, nullptr}},
    {"UsersStruct", {1, nullptr}},
    {"InputStruct", {2, nullptr}},
    {"AninpStruct", {2, nullptr}},
    {"OutStruct", {3, nullptr}},
    {"TimrStruct", {4, nullptr}},
    {"TestStruct", {5, "commtab_tests"}},
    {"TimesStruct", {5, "commtab_tests"}},
    {"CountStruct", {5, "commtab_tests"}},
    {"EvntStruct", {5, "commtab_events"}},
    {"CommStruct", {5, "commtab_access"}},
    {"ScreenStruct", {5, "commtab_access"}},
    {"GprsCfgStruct", {5, "commtab_monitoring"}},
    {"SmtpStruct", {5, "commtab_email"}},
    {"OptStruct", {6, nullptr}},
    {"WireStruct", {7, "temptab"}},
    {"HumStruct", {7, "humtab"}},
    {"LogTxtStruct", {9, nullptr}},
    {"LogBinStruct", {9, nullptr}},
};

// Captions of members by their place in a record (indices left out); "%1" takes the
// element's number counted from 1.
const std::map<std::string, const char*, std::less<>> kCaptions = {
    {"boardType", "fld.boardType"},
    {"notes", "fld.notes"},
    {"userCount", "fld.userCount"},
    {"users", "fld.plexauser"},
    {"users.name", "fld.name"},
    {"users.phone", "fld.phone"},
    {"users.group", "fld.group"},
    {"users.keyFob", "fld.keyFob"},
    {"UsersStruct.entries", "fld.phoneRow"},
    {"UsersStruct.entries.name", "fld.name"},
    {"UsersStruct.entries.phone", "fld.phone"},
    {"UsersStruct.entries.email", "fld.email"},
    {"UsersStruct.entries.group", "fld.group"},
    {"UsersStruct.entries.keyFob", "fld.keyFob"},
    {"UsersStruct.lowBatterySms", "fld.lowBatterySms"},
    {"UsersStruct.lowBatterySend", "fld.lowBatterySend"},
    {"InputStruct.inputs", "fld.input"},
    {"InputStruct.inputs.name", "wejscianew.r0"},
    {"InputStruct.inputs.polarity", "wejscianew.r1"},
    {"InputStruct.inputs.type", "wejscianew.r2"},
    {"InputStruct.inputs.delayUnit", "wejscianew.r3"},
    {"InputStruct.inputs.delayTime", "wejscianew.r4"},
    {"InputStruct.inputs.blockMinutes", "wejscianew.r5"},
    {"InputStruct.inputs.userCannotBlock", "wejscianew.r6"},
    {"InputStruct.inputs.hardType", "input_hardtype_label"},
    {"InputStruct.inputs.onViolation", "inputs_viol_box"},
    {"InputStruct.inputs.onRestore", "inputs_rest_box"},
    {"AninpStruct.entries", "fld.analog"},
    {"AninpStruct.entries.flags", "fld.options"},
    {"AninpStruct.entries.inputKind", "fld.inputKind"},
    {"AninpStruct.entries.alarmAKind", "analog1_label"},
    {"AninpStruct.entries.alarmBKind", "analog2_label"},
    {"AninpStruct.entries.alarmAThreshold", "fld.thresholdA"},
    {"AninpStruct.entries.alarmBThreshold", "fld.thresholdB"},
    {"AninpStruct.entries.gradientThreshold", "analoggrad_label"},
    {"AninpStruct.entries.hysteresis", "hist_U_label"},
    {"AninpStruct.entries.unit", "jedn_U_label"},
    {"AninpStruct.entries.measured1", "fld.measured1"},
    {"AninpStruct.entries.physical1", "fld.physical1"},
    {"AninpStruct.entries.measured2", "fld.measured2"},
    {"AninpStruct.entries.physical2", "fld.physical2"},
    {"AninpStruct.entries.storeInterval", "analoginterval_label"},
    {"AninpStruct.entries.delayMs", "delay_U_label"},
    {"AninpStruct.entries.onAlarmA", "analog_notify_a"},
    {"AninpStruct.entries.onAlarmB", "analog_notify_b"},
    {"AninpStruct.entries.onGradient", "analog_notify_grad"},
    {"OutStruct.outputs", "fld.output"},
    {"OutStruct.outputs.name", "newwyjscia.r0"},
    {"OutStruct.outputs.polarity", "newwyjscia.r1"},
    {"OutStruct.outputs.mode", "newwyjscia.r2"},
    {"OutStruct.outputs.onTime", "newwyjscia.r3"},
    {"OutStruct.outputs.smsOnText", "newwyjscia.r4"},
    {"OutStruct.outputs.smsOffText", "newwyjscia.r5"},
    {"OutStruct.outputs.smsCodeRequired", "newwyjscia.r6"},
    {"OutStruct.outputs.dtmfOn", "newwyjscia.r7"},
    {"OutStruct.outputs.dtmfOff", "newwyjscia.r8"},
    {"OutStruct.outputs.confirmClipBySms", "newwyjscia.r9"},
    {"OutStruct.outputs.controlSources", "newoutcheck_label"},
    {"OutStruct.outputs.clipPhones", "fld.clipPhones"},
    {"OutStruct.outputs.clipByTimer1", "outtimer1check"},
    {"OutStruct.outputs.onSwitchOn", "outputs_on_box"},
    {"OutStruct.outputs.onSwitchOff", "outputs_off_box"},
    {"TimrStruct.timers", "fld.timer"},
    {"TimrStruct.timers.mode", "timermode_label"},
    {"TimrStruct.timers.rowCount", "fld.rowCount"},
    {"TimrStruct.timers.rows", "fld.row"},
    {"TimrStruct.timers.rows.state", "timergrid.c1"},
    {"TimrStruct.timers.rows.year", "timergrid.c2"},
    {"TimrStruct.timers.rows.month", "timergrid.c3"},
    {"TimrStruct.timers.rows.day", "timergrid.c4"},
    {"TimrStruct.timers.rows.hour", "fld.hour"},
    {"TimrStruct.timers.rows.minute", "fld.minute"},
    {"TimrStruct.timers.rows.second", "fld.second"},
    {"TimrStruct.timers.rows.weekday", "timergrid.c6"},
    {"TestStruct.testKind", "radiotest"},
    {"TestStruct.testInterval", "testinterval"},
    {"TestStruct.testHour", "fld.testHour"},
    {"TestStruct.testMinute", "fld.testMinute"},
    {"TestStruct.testRecipients", "testmaskgroup"},
    {"TestStruct.testSms", "testsms_label"},
    {"TestStruct.testParam", "fld.testParam"},
    {"TestStruct.stateSms", "statesms_label"},
    {"TestStruct.echoDestination", "echoDestCombo_label"},
    {"TestStruct.armKeyFob", "armKeyfob_label"},
    {"TestStruct.disarmKeyFob", "disarmKeyfob_label"},
    {"TestStruct.armGroups", "armGroupControl_label"},
    {"TimesStruct.ringTime", "fld.ringTime"},
    {"TimesStruct.clipTime", "fld.clipTime"},
    {"TimesStruct.smsWaitTime", "fld.smsWaitTime"},
    {"CountStruct.dailySms", "licznikigrid.r0"},
    {"CountStruct.dailyCalls", "licznikigrid.r1"},
    {"CountStruct.dailyEmails", "licznikigrid.r2"},
    {"CountStruct.callRounds", "licznikigrid.r3"},
    {"CountStruct.countByte1", "fld.reservedByte"},
    {"CountStruct.countByte7", "fld.reservedByte"},
    {"SmtpStruct.server", "smtpgrid.r0"},
    {"SmtpStruct.port", "smtpgrid.r1"},
    {"SmtpStruct.user", "smtpgrid.r2"},
    {"SmtpStruct.password", "smtpgrid.r3"},
    {"SmtpStruct.sender", "smtpgrid.r4"},
    {"SmtpStruct.smsOnError", "smtpgrid.r5"},
    {"SmtpStruct.siteName", "site_name_label"},
    {"SmtpStruct.enabled", "email_active"},
    {"SmtpStruct.security", "email_crypto_box_label"},
    {"SmtpStruct.viaBridge", "sendemailviabridge"},
    {"CommStruct.smsConfigAllowed", "commoptions.0"},
    {"CommStruct.remoteProgrammingAllowed", "commoptions.1"},
    {"CommStruct.commPassword", "commpassword_label"},
    {"CommStruct.tcpipPassword", "tcpippassword_label"},
    {"CommStruct.userPassword", "userpassword_label"},
    {"CommStruct.mobileAccess", "mobile_connection_enabled"},
    {"CommStruct.logSendFlags", "sendlogenabled"},
    {"CommStruct.logMax", "logmax_label"},
    {"CommStruct.logInterval", "loginterwal_label"},
    {"CommStruct.logSendHour", "fld.logSendHour"},
    {"CommStruct.logSendMinute", "fld.logSendMinute"},
    {"OptStruct.simPin", "pinedit_label"},
    {"OptStruct.modemNumber", "nrmodemu_label"},
    {"OptStruct.smsCenter", "smscenter_label"},
    {"OptStruct.flagsA", "fld.flagsA"},
    {"OptStruct.flagsB", "fld.flagsB"},
    {"OptStruct.noAcDelay", "noac_delay_label"},
    {"OptStruct.phoneRows", "fld.phoneRows"},
    {"OptStruct.dstChange", "opt_dstchange"},
    {"OptStruct.callAnswer", "callanswer_label"},
    {"OptStruct.callAnswerTime", "callanswertime_label"},
    {"OptStruct.scriptMethod", "fld.scriptMethod"},
    {"OptStruct.screenOption", "fld.screenOption"},
    {"OptStruct.optByte58", "fld.reservedByte"},
    {"OptStruct.ussdCode", "ussdcode_label"},
    {"OptStruct.minMoney", "minmoney_label"},
    {"OptStruct.sendUssdReport", "sendussdreport"},
    {"OptStruct.clockCorrection", "clockcorr_value_label"},
    {"OptStruct.timeZone", "timezoneedit_label"},
    {"OptStruct.gsmTimeUpdate", "opt_gsmtime"},
    {"OptStruct.buzzerFlags", "buzzergroup"},
    {"OptStruct.lcdBacklight", "lcd_baclight_label"},
    {"OptStruct.ledFlags", "ledgroup"},
    {"OptStruct.lcdScreen", "lcd_screen_id_label"},
    {"OptStruct.push", "opt_push"},
    {"GprsCfgStruct.enabled", "gprsenabled"},
    {"GprsCfgStruct.apn", "apngrid.r0"},
    {"GprsCfgStruct.apnUser", "apngrid.r1"},
    {"GprsCfgStruct.apnPassword", "apngrid.r2"},
    {"GprsCfgStruct.objectCode", "gprssettings.r0"},
    {"GprsCfgStruct.stationKey", "gprssettings.r1"},
    {"GprsCfgStruct.stationIp", "gprssettings.r2"},
    {"GprsCfgStruct.stationPort", "gprssettings.r3"},
    {"GprsCfgStruct.backupIp", "gprssettings.r4"},
    {"GprsCfgStruct.backupPort", "gprssettings.r5"},
    {"GprsCfgStruct.testPeriod", "gprssettings.r6"},
    {"GprsCfgStruct.testCode", "gprssettings.r7"},
    {"GprsCfgStruct.packetEncryption", "gprssettings.r8"},
    {"GprsCfgStruct.mode", "gprsmode_label"},
    {"GprsCfgStruct.protocol", "protocol_label"},
    {"WireStruct.name", "temp_name_label"},
    {"WireStruct.alarmAKind", "temp1_label"},
    {"WireStruct.alarmBKind", "temp2_label"},
    {"WireStruct.alarmAThreshold", "fld.thresholdA"},
    {"WireStruct.alarmBThreshold", "fld.thresholdB"},
    {"WireStruct.gradientThreshold", "grad_val_label"},
    {"WireStruct.hysteresis", "hister_val_label"},
    {"WireStruct.options", "fld.options"},
    {"WireStruct.storeInterval", "temp_interval_label"},
    {"WireStruct.offset", "t_offset_label"},
    {"WireStruct.onAlarmA", "temp_notify_a"},
    {"WireStruct.onAlarmB", "temp_notify_b"},
    {"WireStruct.onGradient", "temp_notify_grad"},
    {"WireStruct.onFailure", "temp_notify_fail"},
    {"HumStruct.name", "hum_name_label"},
    {"HumStruct.alarmAKind", "hum1_label"},
    {"HumStruct.alarmBKind", "hum2_label"},
    {"HumStruct.alarmAThreshold", "fld.thresholdA"},
    {"HumStruct.alarmBThreshold", "fld.thresholdB"},
    {"HumStruct.hysteresis", "rh_histval_label"},
    {"HumStruct.options", "fld.options"},
    {"HumStruct.storeInterval", "hum_interwal_label"},
    {"HumStruct.onAlarmA", "hum_notify_a"},
    {"HumStruct.onAlarmB", "hum_notify_b"},
    {"HumStruct.onFailure", "hum_notify_fail"},
    {"EvntStruct.alarmStart", "alarmstart"},
    {"EvntStruct.alarmEnd", "alarmend"},
    {"EvntStruct.alarmAddLine", "env_alarm_add_line"},
    {"EvntStruct.lowDcStart", "evt_lowdcstart_button"},
    {"EvntStruct.lowDcEnd", "evt_lowdcend_button"},
    {"EvntStruct.acLost", "evt_dclost_button"},
    {"EvntStruct.acRestored", "env_dcrestore_button"},
    {"EvntStruct.batteryFailStart", "env_akufailstart_button"},
    {"EvntStruct.batteryFailEnd", "env_akufailend_button"},
    {"LogTxtStruct.text", "fld.script"},
    {"ScreenStruct.tiles", "fld.tile"},
    {"ScreenStruct.tiles.type", "fld.tileType"},
    {"ScreenStruct.tiles.column", "fld.column"},
    {"ScreenStruct.tiles.row", "fld.tileRow"},
    {"ScreenStruct.tiles.name", "fld.name"},
    {"ScreenStruct.tiles.params", "fld.param"},
    {"ScreenStruct.numberingFlag", "fld.numberingFlag"},
    {"LogBinStruct.initRows", "fld.initRow"},
    {"LogBinStruct.initRowCount", "fld.initRowCount"},
    {"LogBinStruct.rules", "fld.rule"},
    {"LogBinStruct.ruleCount", "fld.ruleCount"},
    {"LogBinStruct.rules.condVar", "fld.condVar"},
    {"LogBinStruct.rules.condValue", "fld.condValue"},
    {"LogBinStruct.rules.condRelation", "fld.condRelation"},
    {"LogBinStruct.rules.condJoiner", "fld.condJoiner"},
    {"LogBinStruct.rules.thenRows", "fld.thenRow"},
    {"LogBinStruct.rules.elseRows", "fld.elseRow"},
    {"LogBinStruct.rules.condCount", "fld.condCount"},
    {"LogBinStruct.rules.thenCount", "fld.thenCount"},
    {"LogBinStruct.rules.elseCount", "fld.elseCount"},
    {"LogBinStruct.textSlots", "fld.textSlot"},
    {"LogBinStruct.ruleNames", "fld.ruleName"},
    {"LogBinStruct.textSlotCounter", "fld.textSlotCounter"},
    {"LogBinStruct.timerRows", "fld.logicTimer"},
    {"LogBinStruct.timerRowCount", "fld.logicTimerCount"},
};

// Members named alike in several records (the notification's, the logic rows').
const std::map<std::string, const char*, std::less<>> kShared = {
    {"smsTo", "sendgrid.r0"},       {"callTo", "sendgrid.r1"},      {"emailTo", "sendgrid.r2"},
    {"text", "sendtext.r0"},        {"tcpCode", "sendtext.r1"},     {"audioMessages", "sendtext.r2"},
    {"sendFlags", "fld.sendFlags"}, {"pushClass", "type_push_label"},
    {"target", "fld.target"},       {"args", "fld.args"},           {"function", "fld.function"},
    {"textSlot", "fld.textSlotRef"},
    {"result", "ltimersgrid.c4"},   {"kind", "ltimersgrid.c1"},     {"trigger", "ltimersgrid.c2"},
    {"reset", "ltimersgrid.c3"},    {"time", "ltimersgrid.c5"},
};

// Recipient masks: one bit per column of the grid, shown as the ticked columns.
bool isRecipientMask(std::string_view name)
{
    // Only the last segment's name is compared, so a member called by one of these names is shown
    // as a mask in whatever record it occurs. A mask missing from this list is shown as its plain
    // number.
    return name == "smsTo" || name == "callTo" || name == "emailTo" || name == "testRecipients" ||
           name == "clipPhones";
}

// A caption as a row heading or a label shows it, without its numbering ("3.") or the
// colon and spaces that lead to the value.
std::string tidy(std::string t)
{
    // "3. Name: " is cut to "Name": one digit is counted, the dot after it goes with it, then the
    // spaces and the colon at the ends.
    size_t b = 0;
    while (b < t.size() && t[b] >= '0' && t[b] <= '9')
        ++b;
    // Digits go only when a dot follows them, so a caption such as "24 V" keeps its number. The
    // check against the size covers a caption made of digits alone.
    if (b > 0 && b < t.size() && t[b] == '.')
        t.erase(0, b + 1);
    while (!t.empty() && (t.front() == ' '))
        t.erase(0, 1);
    // Spaces and colons are taken in whatever order they come, so "Name : " is trimmed as fully as
    // "Name:".
    while (!t.empty() && (t.back() == ' ' || t.back() == ':'))
        t.pop_back();
    return t;
}

// Expects an index from 0 up, as fieldCaption passes it. With index 2, "Input %1" and plain
// "Input" both become "Input 3": the number replaces the placeholder if the translation has one
// and is appended otherwise, so a translator is free to place it within the words.
std::string numbered(const char* key, int index)
{
    std::string t = tr(key);
    const std::string n = std::to_string(index + 1);
    if (const size_t at = t.find("%1"); at != std::string::npos)
        t.replace(at, 2, n);
    else if (index >= 0)
        t += " " + n;
    return tidy(t);
}

// Goes from the most specific match to the least: the Plexa exception, the full place in the
// record, then the bare member name. The pointer returned is to a string literal, so it stays
// valid for the whole run.
const char* captionKey(const std::string& place, const std::string& name, int boardType)
{
    // Has to come before the table, which also holds this place and would give the phone row's
    // caption on a Plexa board too. The members below the row are not affected, because their
    // place is longer.
    if (place == "UsersStruct.entries" && boardType == BoardPlexa)
        return "fld.emailRow";
    // The full place wins over the shared name, which lets one record caption a common member in
    // its own way: "LogTxtStruct.text" gives "fld.script", while a "text" without an entry of its
    // own gives "sendtext.r0".
    if (const auto it = kCaptions.find(place); it != kCaptions.end())
        return it->second;
    if (const auto it = kShared.find(name); it != kShared.end())
        return it->second;
    // Null is not an error: the caller then shows the member's own name.
    return nullptr;
}

const char* kSeparator = " \u203a ";

} // namespace

int fieldPage(std::string_view path)
{
    const auto segs = splitPath(path);
    if (segs.empty())
        return -1;
    // These members are edited on page 0, apart from the rest of their record. The test must
    // precede the table lookup: "OptStruct.simPin" gives 0, while "OptStruct.ledFlags" and a bare
    // "OptStruct" go on to the table and give 6.
    if (segs[0].name == "OptStruct" && segs.size() > 1 &&
        (segs[1].name == "simPin" || segs[1].name == "modemNumber" || segs[1].name == "smsCenter"))
        return 0;
    // An unknown record and one listed with page -1 look the same to the caller.
    const auto it = kPlaces.find(segs[0].name);
    return it == kPlaces.end() ? -1 : it->second.page;
}

// For "OutStruct.outputs[1].mode" the parts are the caption of page 3, the output caption with
// number 2, and the mode's caption; OutStruct has no tab and its own name is not shown. The parts
// are gathered first and joined at the end, so that leaving out the page or the tab does not leave
// a stray separator.
std::string fieldCaption(std::string_view path, int boardType, bool withPage)
{
    const auto segs = splitPath(path);
    std::vector<std::string> parts;
    if (withPage) {
        // A negative page has no "zakladki." key, so the general heading stands in for it.
        const int page = fieldPage(path);
        parts.push_back(tidy(page < 0 ? tr("compare.general") : tr("zakladki." + std::to_string(page))));
    }
    // Captions normally start after the record's name, which the page and tab already stand for.
    size_t first = 1;
    // The tab is added even when the page is left out. A field on page 0 gets none, since it is
    // edited away from the page that its record's tab belongs to.
    if (const auto it = kPlaces.find(segs.empty() ? std::string() : segs[0].name); it != kPlaces.end()) {
        if (it->second.tab && fieldPage(path) != 0)
            parts.push_back(tidy(tr(it->second.tab)));
        // Top-level members (the notes, the Plexa list) are captioned themselves.
        if (!segs[0].name.empty() && segs[0].name.find("Struct") == std::string::npos)
            first = 0;
    }
    // A record's name opens the place, because the keys of kCaptions begin with it. A top-level
    // member starts from an empty place, as the loop adds its name itself; otherwise "users" would
    // be looked up as "users.users".
    std::string place = first == 0 ? std::string() : segs.empty() ? std::string() : segs[0].name;
    // The place grows with every segment, captioned or not, so that deeper members still find
    // their keys. "users[4].phone" looks up "users", shown with number 5, and then "users.phone".
    // Without a key the member's name is used, also numbered from 1: "item[0]" becomes "item 1".
    for (size_t i = first; i < segs.size(); ++i) {
        place += (place.empty() ? "" : ".") + segs[i].name;
        if (const char* key = captionKey(place, segs[i].name, boardType))
            parts.push_back(segs[i].index >= 0 ? numbered(key, segs[i].index) : tidy(tr(key)));
        else
            parts.push_back(segs[i].index >= 0 ? segs[i].name + " " + std::to_string(segs[i].index + 1)
                                               : segs[i].name);
    }
    // With the page left out, a path that names just a record without a tab has no parts and gives
    // an empty string.
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : kSeparator) + p;
    return out;
}

// Only recipient masks are rewritten; for those the dumped text must start with a decimal number.
// Other values, and an index after the mask's name, need no handling here, as the segment's name
// is compared without its index.
std::string fieldValueText(std::string_view path, const std::string& dumpText, int boardType)
{
    const auto segs = splitPath(path);
    if (segs.empty() || !isRecipientMask(segs.back().name))
        return dumpText;
    // Text that does not start with a number reads as 0 and so shows as no recipients.
    const long mask = std::atol(dumpText.c_str());
    std::string out;
    // Only the lowest eight bits are shown. A mask of 5 has bits 0 and 2 set, giving "1, 3", or
    // "a, c" on a Plexa board; bits above the eighth are ignored.
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1L << bit)) {
            if (!out.empty())
                out += ", ";
            out += boardType == BoardPlexa ? std::string(1, static_cast<char>('a' + bit)) : std::to_string(bit + 1);
        }
    // Reached with an empty text when none of the eight bits is set.
    return out.empty() ? tr("compare.none") : out;
}

std::string describeDifference(const ConfigDifference& d, int boardType, bool withPage)
{
    const std::string where = fieldCaption(d.path, boardType, withPage);
    // Returns before either value is read, so that a secret cannot get into the text, whichever
    // side it stands on.
    if (d.secret)
        return where + ": " + tr("compare.changed");
    const std::string none = tr("compare.none");
    // A field that one side lacks is shown with the same word as an empty recipient mask, so the
    // line does not tell these two cases apart. The value text is built only for a side that has
    // the field.
    const std::string before = d.inOld ? fieldValueText(d.path, d.oldValue, boardType) : none;
    const std::string after = d.inNew ? fieldValueText(d.path, d.newValue, boardType) : none;
    return where + ": " + before + " \u2192 " + after;
}

} // namespace arvel
