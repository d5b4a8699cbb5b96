/*
 * Turns the path of a configuration field, such as "OptStruct.flagsA#3", into what a user sees:
 * its page, its caption and its value as text. Constant tables hold the knowledge; whereOf strips
 * the indices and the box number from a path, and the stripped form is the key to the tables.
 * findPlace and captionParts build captions, while shownOf picks the display form that
 * fieldValueText applies to the dumped value. showDifferences and ShownConfiguration sit on top
 * and use both halves, so a new field usually needs only table entries.
 */
#include "fieldnames.h"

#include "model/configuration.h"
#include "fieldtext.h"
#include "model/records.h"
#include "model/screendefaults.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace arvel {

namespace {

// One member of a path between two dots, with its element number taken apart from its name.
struct Segment {
    std::string name;
    int index = -1;   // the element's index, -1 for a plain member
};

// Cuts a path at its dots: "InputStruct.inputs[3].name" gives InputStruct, inputs with index 3,
// and name, the first and last with index -1. An empty path still gives one segment with an empty
// name, because the loop runs once before it looks for an end.
std::vector<Segment> splitPath(std::string_view path)
{
    std::vector<Segment> out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        Segment s;
        if (const size_t open = part.find('['); open != std::string_view::npos) {
            s.name = std::string(part.substr(0, open));
            // atoi stops at the closing bracket, so "3]" reads as 3. The index counts from 0 here;
            // captions add 1.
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
    // The number that completes the "zakladki." key of the page's name; -1 stands for no page, and
    // such a field is captioned as general.
    int page;
    const char* tab;
    const char* group = nullptr;   // the group box or panel on the page or tab
};
// Keyed by the first member of a path, this is the last resort of findPlace, after the finer
// entries of kPlaceOf. captionParts also reads it to recognise top-level members: a key without
// "Struct" in its name gets a caption of its own, so a new top-level member has to be entered here
// or its own caption is skipped.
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
    {"users.name", "telefonyplexa.c1"},
    {"users.phone", "telefonyplexa.c2"},
    {"users.group", "telefonyplexa.c3"},
    {"users.keyFob", "telefonyplexa.c4"},
    {"UsersStruct.entries", "fld.phoneRow"},
    {"UsersStruct.entries.name", "telefony.c0"},
    {"UsersStruct.entries.phone", "telefony.c1"},
    {"UsersStruct.entries.email", "telefony.c2"},
    {"UsersStruct.entries.group", "fld.group"},
    {"UsersStruct.entries.keyFob", "telefony.c3"},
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
    {"OptStruct.scriptMethod", "scriptcreationmethod"},
    {"OptStruct.screenOption", "apk_can_editcheck"},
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
    {"ScreenStruct.tiles.name", "widget_text_label"},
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

// ---- how the pages show values ----------------------------------------------

enum class Show {
    Plain,        // a number, or a text as it is typed (no quotes in a list)
    Text,         // a text the user types: quoted in a list of differences
    Tick,         // a tick box
    Choice,       // a list or radio choice: the item's text
    Ticked,       // a check list or row of ticks: the ticked items
    Boxes,        // tick boxes kept as bits of one field: shown box by box
    Recipients,   // columns "1"–"8" (groups "a"–"h" on a Plexa board), and an extra column
    KeyFob,       // six hexadecimal digits
    Audio,        // voice message codes, comma-separated
    ObjectCode,   // four characters, or a number with Kronos NET
    HalfSteps,    // steps of 0.5 (the temperature sensor's offset)
    Year,         // the year minus 1900
    TileType,     // a widget type by its name (module numbering in the records compared)
    MobileAccess, // off, or the connection method
};

// How one field is displayed. The position in keys is data: it is the stored value for a choice
// and the bit number for ticks and boxes, so an item can't be moved or dropped without changing
// what existing configurations show.
struct Shown {
    Show how;
    std::vector<std::string> keys;   // items of a choice, list or set of boxes ("" for a bit without a box)
    // Applied before the value is used as an index, so that other bits kept in the same byte don't
    // disturb the choice. Weekday reads 0x07: a stored 0x0A gives 2, the third item.
    unsigned mask = ~0u;             // the bits a choice reads
};

// Builds keys that count from 0: "temp_type" with 3 gives temp_type.0, temp_type.1 and
// temp_type.2.
std::vector<std::string> numberedKeys(const std::string& prefix, int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(prefix + "." + std::to_string(i));
    return keys;
}

// The columns of the Plexa board's groups (the translation table gives them as they are).
std::vector<std::string> groupColumns()
{
    return {"a", "b", "c", "d", "e", "f", "g", "h"};
}

// Adds one item after the others, which gives it the next bit. For armGroups the eight group
// letters take bits 0 to 7 and the extra item takes bit 8.
std::vector<std::string> withLast(std::vector<std::string> keys, const char* last)
{
    keys.push_back(last);
    return keys;
}

// By a member's place in a record (indices left out); the others show numbers and texts.
const std::map<std::string, Shown, std::less<>>& shownByPlace()
{
    // Built on the first call and never changed afterwards, so the pointers shownOf hands out into
    // it stay valid. A field that is missing here, and whose last member is missing in
    // shownByMember, is shown as its dumped text. An empty key in a set of boxes keeps the bit
    // positions after it right: in AninpStruct.entries.flags bit 0 has no box and bit 1 has the
    // first caption.
    static const std::map<std::string, Shown, std::less<>> table = {
        {"users.group", {Show::Plain, {}}},
        {"users.keyFob", {Show::KeyFob, {}}},
        {"UsersStruct.entries.group", {Show::Plain, {}}},
        {"UsersStruct.entries.keyFob", {Show::KeyFob, {}}},
        {"UsersStruct.lowBatterySend", {Show::Tick, {}}},
        {"InputStruct.inputs.polarity", {Show::Choice, {"NO", "NC", "IDS_181"}}},
        {"InputStruct.inputs.type", {Show::Choice, {"IDS_124", "IDS_343", "IDS_344", "IDS_665", "IDS_345"}}},
        {"InputStruct.inputs.delayUnit", {Show::Choice, {"IDS_69", "s"}}},
        {"InputStruct.inputs.userCannotBlock", {Show::Tick, {}}},
        {"InputStruct.inputs.hardType", {Show::Choice, numberedKeys("input_hardtype", 4)}},
        {"AninpStruct.entries.flags", {Show::Boxes, {"", "opcje_U.0"}}},
        {"AninpStruct.entries.alarmAKind", {Show::Choice, numberedKeys("analog_type", 3)}},
        {"AninpStruct.entries.alarmBKind", {Show::Choice, numberedKeys("analog_type", 3)}},
        {"OutStruct.outputs.polarity", {Show::Choice, {"NO", "NC"}}},
        {"OutStruct.outputs.mode", {Show::Choice, {"MONO", "BI"}}},
        {"OutStruct.outputs.smsCodeRequired", {Show::Tick, {}}},
        {"OutStruct.outputs.confirmClipBySms", {Show::Tick, {}}},
        {"OutStruct.outputs.clipByTimer1", {Show::Tick, {}}},
        {"OutStruct.outputs.controlSources", {Show::Ticked, numberedKeys("newoutcheck", 21)}},
        {"OutStruct.outputs.clipPhones", {Show::Recipients, {"telclip.c8"}}},
        {"TimrStruct.timers.mode", {Show::Choice, numberedKeys("timermode", 6)}},
        {"TimrStruct.timers.rows.state", {Show::Choice, {"IDS_31", "IDS_32"}, 0x01}},
        {"TimrStruct.timers.rows.year", {Show::Year, {}}},
        {"TimrStruct.timers.rows.weekday",
         {Show::Choice, {"IDS_44a", "IDS_45", "IDS_51", "IDS_54", "IDS_57", "IDS_61", "IDS_63"}, 0x07}},
        {"TestStruct.testKind", {Show::Choice, numberedKeys("radiotest", 5)}},
        {"TestStruct.testInterval", {Show::Choice, numberedKeys("testinterval", 3)}},
        {"TestStruct.testRecipients", {Show::Recipients, {}}},
        {"TestStruct.stateSms", {Show::Ticked, numberedKeys("statesms", 18)}},
        {"TestStruct.echoDestination", {Show::Choice, numberedKeys("echoDestCombo", 9)}},
        {"TestStruct.armKeyFob", {Show::Choice, numberedKeys("keyfobbutton", 5)}},
        {"TestStruct.disarmKeyFob", {Show::Choice, numberedKeys("keyfobbutton", 5)}},
        {"TestStruct.armGroups", {Show::Ticked, withLast(groupColumns(), "armGroupControl.c8")}},
        {"SmtpStruct.enabled", {Show::Tick, {}}},
        {"SmtpStruct.smsOnError", {Show::Tick, {}}},
        {"SmtpStruct.viaBridge", {Show::Tick, {}}},
        {"SmtpStruct.security", {Show::Choice, numberedKeys("email_crypto_box", 3)}},
        {"CommStruct.smsConfigAllowed", {Show::Tick, {}}},
        {"CommStruct.remoteProgrammingAllowed", {Show::Tick, {}}},
        {"CommStruct.mobileAccess", {Show::MobileAccess, numberedKeys("mobile_connection_type", 2)}},
        {"CommStruct.logSendFlags", {Show::Boxes, {"sendlogenabled", "templogsend", "ai1send", "ai2send", "humlogsend"}}},
        {"OptStruct.flagsA", {Show::Boxes, {"opt_impulseinput", "opt_smsconfirm", "opt_smscontrol", "opt_ntp",
                                            "opt_smsfromlist", "opt_noconfirmoutputs", "echo", "env_akutest"}}},
        {"OptStruct.flagsB", {Show::Boxes, {"opt_dtmfbreak", "opt_nogsmlevelfail", "", "opt_smssending", "opt_calls",
                                            "fnoac_active", "opt_modemrestart", "prepaidgroup"}}},
        {"OptStruct.dstChange", {Show::Tick, {}}},
        {"OptStruct.callAnswer", {Show::Choice, numberedKeys("callanswer", 4)}},
        {"OptStruct.scriptMethod", {Show::Choice, {"scriptcreationmethod0", "scriptcreationmethod1"}}},
        {"OptStruct.screenOption", {Show::Tick, {}}},
        {"OptStruct.sendUssdReport", {Show::Tick, {}}},
        {"OptStruct.gsmTimeUpdate", {Show::Tick, {}}},
        {"OptStruct.buzzerFlags", {Show::Boxes, {"buzzer_t", "buzzer_ai1alarm", "buzzer_ai2alarm", "buzzer_fail"}}},
        {"OptStruct.lcdBacklight", {Show::Choice, numberedKeys("lcd_baclight", 2)}},
        {"OptStruct.ledFlags", {Show::Boxes, {"ledr_t", "ledr_ai1alarm", "ledr_ai2alarm", "ledr_fail"}}},
        {"OptStruct.lcdScreen", {Show::Choice, numberedKeys("lcd_screen_id", 4)}},
        {"OptStruct.push", {Show::Tick, {}}},
        {"GprsCfgStruct.enabled", {Show::Tick, {}}},
        {"GprsCfgStruct.objectCode", {Show::ObjectCode, {}}},
        {"GprsCfgStruct.mode", {Show::Choice, numberedKeys("gprsmode", 3)}},
        {"GprsCfgStruct.packetEncryption", {Show::Tick, {}}},
        {"GprsCfgStruct.protocol", {Show::Choice, numberedKeys("protocol", 2)}},
        {"WireStruct.alarmAKind", {Show::Choice, numberedKeys("temp_type", 3)}},
        {"WireStruct.alarmBKind", {Show::Choice, numberedKeys("temp_type", 3)}},
        {"WireStruct.options", {Show::Boxes, numberedKeys("temp_options", 2)}},
        {"WireStruct.offset", {Show::HalfSteps, {}}},
        {"HumStruct.alarmAKind", {Show::Choice, numberedKeys("hum_type", 3)}},
        {"HumStruct.alarmBKind", {Show::Choice, numberedKeys("hum_type", 3)}},
        {"HumStruct.options", {Show::Boxes, numberedKeys("humidity_options", 2)}},
        {"EvntStruct.alarmAddLine", {Show::Tick, {}}},
        {"ScreenStruct.tiles.type", {Show::TileType, {}}},
    };
    return table;
}

// The notification's members, wherever a notification is kept.
const std::map<std::string, Shown, std::less<>>& shownByMember()
{
    // Keyed by the last member's name alone, so one entry serves a notification in an input, an
    // output or a sensor alike. A new member elsewhere that reuses one of these names takes this
    // display too, unless shownByPlace has an entry for its full place.
    static const std::map<std::string, Shown, std::less<>> table = {
        {"smsTo", {Show::Recipients, {}}},
        {"callTo", {Show::Recipients, {}}},
        {"emailTo", {Show::Recipients, {}}},
        {"audioMessages", {Show::Audio, {}}},
        {"sendFlags", {Show::Boxes, {"sendtext.r3", "sendtext.r4", "en_push"}}},
        {"pushClass", {Show::Choice, numberedKeys("type_push", 5)}},
    };
    return table;
}

// What no page shows: kept byte for byte, named only where a list of differences needs it.
const std::map<std::string, int, std::less<>> kNotOnPage = {
    // the value: -1 on every board, else the board that does not show it
    {"boardType", -1},
    {"userCount", -1},
    {"CountStruct.countByte1", -1},
    {"CountStruct.countByte7", -1},
    {"OptStruct.optByte58", -1},
    {"OptStruct.phoneRows", -1},
    {"TestStruct.testParam", -1},
    {"TimrStruct.timers.rowCount", -1},
    {"AninpStruct.entries.inputKind", -1},
    {"ScreenStruct.numberingFlag", -1},
    {"ScreenStruct.tiles.column", -1},
    {"ScreenStruct.tiles.row", -1},
    {"LogBinStruct", -1},
    {"UsersStruct.entries.group", BoardArvel},
    {"TestStruct.echoDestination", BoardArvel},
    {"TestStruct.armGroups", BoardArvel},
    {"UsersStruct.entries.keyFob", BoardPlexa},
    {"SmtpStruct.viaBridge", BoardPlexa},
};

// Fields shown elsewhere than the rest of their record, or inside a group of the page; a
// field is looked up by its place, then by the places that hold it.
const std::map<std::string, Place, std::less<>> kPlaceOf = {
    {"OptStruct.simPin", {0, nullptr}},
    {"OptStruct.modemNumber", {0, nullptr}},
    {"OptStruct.smsCenter", {0, nullptr}},
    {"OptStruct.flagsA#0", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#1", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#2", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#3", {6, nullptr, "optclockgroup"}},
    {"OptStruct.flagsA#4", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#5", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#6", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsA#7", {5, "commtab_events", "lowbat_battery"}},
    {"OptStruct.flagsB#0", {6, nullptr, "optcallgroup"}},
    {"OptStruct.flagsB#1", {6, nullptr, "optclockgroup"}},
    {"OptStruct.flagsB#3", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.flagsB#4", {6, nullptr, "optcallgroup"}},
    {"OptStruct.flagsB#5", {5, "commtab_events", "lowbat_ac"}},
    {"OptStruct.flagsB#6", {6, nullptr, "optclockgroup"}},
    {"OptStruct.flagsB#7", {6, nullptr, "prepaidgroup"}},
    {"OptStruct.push", {6, nullptr, "optsmsgroup"}},
    {"OptStruct.callAnswer", {6, nullptr, "optcallgroup"}},
    {"OptStruct.callAnswerTime", {6, nullptr, "optcallgroup"}},
    {"OptStruct.dstChange", {6, nullptr, "optclockgroup"}},
    {"OptStruct.gsmTimeUpdate", {6, nullptr, "optclockgroup"}},
    {"OptStruct.clockCorrection", {6, nullptr, "optclockgroup"}},
    {"OptStruct.timeZone", {6, nullptr, "optclockgroup"}},
    {"OptStruct.ussdCode", {6, nullptr, "prepaidgroup"}},
    {"OptStruct.minMoney", {6, nullptr, "prepaidgroup"}},
    {"OptStruct.sendUssdReport", {6, nullptr, "prepaidgroup"}},
    {"OptStruct.lcdBacklight", {6, nullptr, "lcdgroup"}},
    {"OptStruct.lcdScreen", {6, nullptr, "lcdgroup"}},
    {"OptStruct.buzzerFlags", {6, nullptr, "buzzergroup"}},
    {"OptStruct.ledFlags", {6, nullptr, "ledgroup"}},
    {"OptStruct.noAcDelay", {5, "commtab_events", "lowbat_ac"}},
    {"OptStruct.screenOption", {5, "commtab_access", "mobile_connection_enabled"}},
    {"OptStruct.scriptMethod", {9, nullptr}},
    {"UsersStruct.lowBatterySms", {5, "commtab_events", "lowbat_keyfob"}},
    {"UsersStruct.lowBatterySend", {5, "commtab_events", "lowbat_keyfob"}},
    {"EvntStruct.batteryFailStart", {5, "commtab_events", "lowbat_battery"}},
    {"EvntStruct.batteryFailEnd", {5, "commtab_events", "lowbat_battery"}},
    {"EvntStruct.acLost", {5, "commtab_events", "lowbat_ac"}},
    {"EvntStruct.acRestored", {5, "commtab_events", "lowbat_ac"}},
    {"EvntStruct.lowDcStart", {5, "commtab_events", "lowbat_dc"}},
    {"EvntStruct.lowDcEnd", {5, "commtab_events", "lowbat_dc"}},
    {"EvntStruct.alarmStart", {5, "commtab_events", "lowbat_alarm"}},
    {"EvntStruct.alarmEnd", {5, "commtab_events", "lowbat_alarm"}},
    {"EvntStruct.alarmAddLine", {5, "commtab_events", "lowbat_alarm"}},
    {"CommStruct.commPassword", {5, "commtab_access", "passwordsgroup"}},
    {"CommStruct.tcpipPassword", {5, "commtab_access", "passwordsgroup"}},
    {"CommStruct.userPassword", {5, "commtab_access", "passwordsgroup"}},
    {"CommStruct.smsConfigAllowed", {5, "commtab_access", "commoptionsgroup"}},
    {"CommStruct.remoteProgrammingAllowed", {5, "commtab_access", "commoptionsgroup"}},
    {"CommStruct.logSendFlags#1", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logSendFlags#2", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logSendFlags#3", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logSendFlags#4", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logMax", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logInterval", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logSendHour", {5, "commtab_access", "sendlogenabled"}},
    {"CommStruct.logSendMinute", {5, "commtab_access", "sendlogenabled"}},
    {"GprsCfgStruct.apn", {5, "commtab_monitoring", "apngroup"}},
    {"GprsCfgStruct.apnUser", {5, "commtab_monitoring", "apngroup"}},
    {"GprsCfgStruct.apnPassword", {5, "commtab_monitoring", "apngroup"}},
    {"TestStruct.testRecipients", {5, "commtab_tests", "testmaskgroup"}},
    {"TestStruct.testSms", {5, "commtab_tests", "testmaskgroup"}},
    {"TestStruct.armKeyFob", {5, "commtab_tests", "keyfobgroup"}},
    {"TestStruct.disarmKeyFob", {5, "commtab_tests", "keyfobgroup"}},
    {"TestStruct.echoDestination", {5, "commtab_tests", "keyfobgroup"}},
    {"TestStruct.armGroups", {5, "commtab_tests", "keyfobgroup"}},
    {"TimesStruct", {5, "commtab_tests", "czasygrid_label"}},
    {"CountStruct", {5, "commtab_tests", "licznikigrid_label"}},
    {"OutStruct.outputs.clipPhones", {3, nullptr, "telclipgroup"}},
    {"OutStruct.outputs.clipByTimer1", {3, nullptr, "telclipgroup"}},
};

// A path without its element indices and its box: "InputStruct.inputs.onViolation.smsTo".
struct Where {
    // The segments keep the indices, which captions need for element numbers and fieldOnPage for
    // the choice of input.
    std::vector<Segment> segs;
    std::string place;   // members joined, indices left out
    int bit = -1;        // the box of a set of tick boxes
};

// The common first step of the lookups. "InputStruct.inputs[2].name" gives the place
// "InputStruct.inputs.name", so one table entry covers the elements of an array.
Where whereOf(std::string_view path)
{
    Where w;
    // The box number has to come off before the path is split, or it would end up in the last
    // member's name. "OptStruct.flagsA#3" leaves bit 3 and the place "OptStruct.flagsA"; without a
    // "#" the bit stays -1, meaning the whole field.
    if (const size_t hash = path.rfind('#'); hash != std::string_view::npos) {
        w.bit = std::atoi(std::string(path.substr(hash + 1)).c_str());
        path = path.substr(0, hash);
    }
    w.segs = splitPath(path);
    for (const Segment& s : w.segs)
        w.place += (w.place.empty() ? "" : ".") + s.name;
    return w;
}

// The full place wins over the bare member name. "InputStruct.inputs[0].onViolation.smsTo" has no
// entry by place and is found as smsTo. A null result is normal and means a field without a
// special display; callers must test for it.
const Shown* shownOf(const Where& w)
{
    if (const auto it = shownByPlace().find(w.place); it != shownByPlace().end())
        return &it->second;
    if (!w.segs.empty())
        if (const auto it = shownByMember().find(w.segs.back().name); it != shownByMember().end())
            return &it->second;
    return nullptr;
}

// A language of 0 or less stands for the active one, so callers can pass their own argument
// through unchecked.
std::string text(std::string_view key, int lang)
{
    return builtinTranslations().text(key, lang > 0 ? lang : language());
}

// A caption as a row heading or a label shows it, without its numbering ("3.") or the
// colon and spaces that lead to the value.
std::string tidy(std::string t, bool keepNumber = false)
{
    size_t b = 0;
    // Only the end is trimmed here, so "1. Alarm gdy :" becomes "1. Alarm gdy". When the text
    // holds nothing but blanks and colons, find_last_not_of gives npos, npos + 1 is 0, and the
    // result is empty.
    if (keepNumber)
        return trimBlanks(t.substr(0, t.find_last_not_of(" :") + 1));
    while (b < t.size() && t[b] >= '0' && t[b] <= '9')
        ++b;
    // Digits go only when a dot follows them directly: "3. Name:" becomes "Name", but a caption
    // such as "24 V" keeps its number. The blanks in front are removed after this, since the
    // numbering leaves one behind.
    if (b > 0 && b < t.size() && t[b] == '.')
        t.erase(0, b + 1);
    while (!t.empty() && (t.front() == ' '))
        t.erase(0, 1);
    while (!t.empty() && (t.back() == ' ' || t.back() == ':'))
        t.pop_back();
    return t;
}

// The sensors' two alarms are told apart by their numbers ("1. Alarm gdy :").
const std::set<std::string, std::less<>> kNumberedAlarms = {"temp1_label", "temp2_label", "hum1_label", "hum2_label"};

// An item of a list as the list shows it: without the blanks some items end with.
std::string item(std::string_view key, int lang)
{
    return trimBlanks(text(key, lang));
}

// Puts the element's number, counted from 1, in place of "%1", or after the text when there is no
// "%1": index 2 gives "3". tidy runs last, so a translation must not start with "%1.", or the
// number would be taken for numbering and removed.
std::string numbered(const char* key, int index, int lang)
{
    std::string t = text(key, lang);
    const std::string n = std::to_string(index + 1);
    if (const size_t at = t.find("%1"); at != std::string::npos)
        t.replace(at, 2, n);
    else if (index >= 0)
        t += " " + n;
    return tidy(t);
}

// Looks from the narrowest rule to the widest: the Plexa board's own captions, then the full
// place, then the bare member name. The order matters for names used twice: "LogTxtStruct.text"
// finds its script caption by place and never reaches the notification's "text". On null the
// caller falls back to the member's name.
const char* captionKey(const std::string& place, const std::string& name, int boardType)
{
    if (boardType == BoardPlexa) {
        // The Plexa board's first entries are the rows of its e-mail grid.
        if (place == "UsersStruct.entries")
            return "fld.emailRow";
        if (place == "UsersStruct.entries.name")
            return "emails.c0";
        if (place == "UsersStruct.entries.email")
            return "emails.c1";
        if (place == "UsersStruct.entries.group")
            return "emails.c2";
    }
    if (const auto it = kCaptions.find(place); it != kCaptions.end())
        return it->second;
    if (const auto it = kShared.find(name); it != kShared.end())
        return it->second;
    return nullptr;
}

// Where a field is shown, and how many members of its path the place names (the group
// stands before the caption of the last of them).
struct Found {
    // Points into one of the constant tables, so it is not owned; null when the path has no known
    // place.
    const Place* place = nullptr;
    size_t depth = 0;
};

// Goes from the most exact entry to the most general: the single box, the field, each member that
// holds it, then the record's page in kPlaces. "OptStruct.flagsA#3" has an entry for its box and
// lands in optclockgroup, while "OptStruct.flagsB#2" has none on the way up and ends at page 6
// without a group.
Found findPlace(std::string_view path)
{
    const Where w = whereOf(path);
    const size_t members = w.segs.size();
    if (w.bit >= 0)
        if (const auto it = kPlaceOf.find(w.place + "#" + std::to_string(w.bit)); it != kPlaceOf.end())
            return {&it->second, members};
    // A copy, because the loop shortens it while w stays whole for the last lookup.
    std::string place = w.place;
    for (size_t depth = members; depth > 0; --depth) {
        if (const auto it = kPlaceOf.find(place); it != kPlaceOf.end())
            return {&it->second, depth};
        // Drops the last member. Names hold no dots after the split, so with depth above 1 there
        // is always a dot to find. "TimesStruct.ringTime" is not listed, shrinks to "TimesStruct"
        // and is found with depth 1.
        place.resize(depth > 1 ? place.rfind('.') : 0);
    }
    if (w.segs.empty())
        return {};
    // Depth 1, because only the record itself named the place.
    const auto it = kPlaces.find(w.segs[0].name);
    return it == kPlaces.end() ? Found{} : Found{&it->second, 1};
}

const Place* placeOf(std::string_view path)
{
    return findPlace(path).place;
}

// The caption of a box of a set of tick boxes; empty for a whole field or a bit without a box.
std::string boxCaption(const Where& w, int lang)
{
    if (w.bit < 0)
        return {};
    // The checks run in this order so that keys[w.bit] is read only for a set of boxes and within
    // its range. A bit past the end of the list is treated like one with an empty key.
    const Shown* s = shownOf(w);
    if (!s || s->how != Show::Boxes || w.bit >= static_cast<int>(s->keys.size()) || s->keys[w.bit].empty())
        return {};
    return tidy(text(s->keys[w.bit], lang));
}

// The parts of a caption after the page: tab, elements, field.
std::vector<std::string> captionParts(std::string_view path, int boardType, int lang)
{
    // Parts are collected in reading order: the tab, then one for each member after the record,
    // with a box's caption in place of its field's. The group goes in last, because its position
    // is counted in parts that must already be there. The page is left to fieldCaption.
    const Where w = whereOf(path);
    const auto& segs = w.segs;
    std::vector<std::string> parts;
    const Found where = findPlace(path);
    if (where.place && where.place->tab)
        parts.push_back(tidy(text(where.place->tab, lang)));
    // Index of the first part after the tab, 0 or 1; the group's position is counted from here.
    const size_t afterTab = parts.size();
    // The Plexa board keeps its service numbers in the e-mail rows' phone fields.
    if (boardType == BoardPlexa && w.place == "UsersStruct.entries.phone" && !segs.empty()) {
        // The place has three members, so segs[1] is the entries element. Index 0 takes
        // "servicenumber1_label". The early return keeps the general caption for a phone column
        // from being added as well.
        parts.push_back(tidy(text("servicegroup", lang)));
        parts.push_back(tidy(text("servicenumber" + std::to_string(segs[1].index + 1) + "_label", lang)));
        return parts;
    }
    // Starts after the record, whose own name, such as "OptStruct", is no caption.
    size_t first = 1;
    // Top-level members (the notes, the Plexa list) are captioned themselves.
    if (!segs.empty() && kPlaces.count(segs[0].name) && segs[0].name.find("Struct") == std::string::npos)
        first = 0;
    // captionKey looks up the place from the record down, so the skipped record name has to be put
    // in front by hand.
    std::string place = first == 0 || segs.empty() ? std::string() : segs[0].name;
    // The place grows by one member per turn, and each turn adds exactly one part. On a board
    // other than Plexa, "InputStruct.inputs[2].name" adds the numbered caption of
    // "InputStruct.inputs" with 3, then that of "InputStruct.inputs.name". A member without a
    // caption appears under its own name, so a field missing from the tables is still
    // recognisable.
    for (size_t i = first; i < segs.size(); ++i) {
        place += (place.empty() ? "" : ".") + segs[i].name;
        if (const char* key = captionKey(place, segs[i].name, boardType))
            parts.push_back(segs[i].index >= 0 ? numbered(key, segs[i].index, lang)
                                               : tidy(text(key, lang), kNumberedAlarms.count(key) > 0));
        else
            parts.push_back(segs[i].index >= 0 ? segs[i].name + " " + std::to_string(segs[i].index + 1)
                                               : segs[i].name);
    }
    // A box is named by its own caption, in place of the field's.
    if (const std::string box = boxCaption(w, lang); !box.empty()) {
        // A path of a single member gives no part of its own when that member is skipped as a
        // record, so there may be nothing to replace.
        if (parts.empty())
            parts.push_back(box);
        else
            parts.back() = box;
    }
    // The group box or panel that holds the field, before the caption of what it holds.
    if (where.place && where.place->group) {
        // The place covers depth members; the group goes before the last of them. For
        // "OutStruct.outputs[1].clipPhones" depth is 3 and first is 1, so one part, the output,
        // stays in front. For "TimesStruct.ringTime" depth equals first, and the test keeps the
        // unsigned subtraction from wrapping, so the group follows the tab directly. The minimum
        // covers a path to the record alone, where no part follows.
        const size_t at = std::min(afterTab + (where.depth > first ? where.depth - 1 - first : 0), parts.size());
        // Tidied like the other parts, or a trailing colon would make equal captions differ.
        // "TestStruct.testRecipients" has the same key for field and group and is named once; the
        // test also works for a box, whose caption is already in place.
        std::string group = tidy(text(where.place->group, lang));
        // A group captioned as the tick that switches it on is not named twice.
        if (at == parts.size() || parts[at] != group)
            parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(at), std::move(group));
    }
    return parts;
}

// Stands between the parts of a full caption, blanks included.
const char* kSeparator = " \u203a ";

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : kSeparator) + p;
    return out;
}

// The text of a quoted dump value: quotes off, escapes undone.
std::string unquoted(const std::string& dumpText)
{
    // Dumped numbers carry no quotes and come back unchanged, so callers need not know which kind
    // they hold.
    if (dumpText.size() < 2 || dumpText.front() != '"' || dumpText.back() != '"')
        return dumpText;
    std::string out;
    for (size_t i = 1; i + 1 < dumpText.size(); ++i) {
        char ch = dumpText[i];
        // Undoes \r and \n; any other escaped character stands for itself, so \" gives a quote.
        // The bound keeps the closing quote out of the pair: a lone backslash right before it is
        // kept as text.
        if (ch == '\\' && i + 2 < dumpText.size()) {
            const char next = dumpText[++i];
            ch = next == 'r' ? '\r' : next == 'n' ? '\n' : next;
        }
        out += ch;
    }
    return out;
}

// Text that does not start with a number gives 0, and so does an empty string. fieldValueText
// relies on this when it converts before it knows the display.
long long integerOf(const std::string& dumpText)
{
    return std::atoll(dumpText.c_str());
}

std::string yesNo(bool on, int lang)
{
    return text(on ? "report.yes" : "report.no", lang);
}

// Falls back to the number when the list has no such item, so an unexpected value remains visible:
// polarity 5 on an output shows "5". The fallback prints the whole value, not the masked part.
std::string choiceText(const Shown& s, long long v, int lang)
{
    // The mask is unsigned, so a negative value turns into a large positive index and is caught by
    // the upper limit; with the default mask, -1 is shown as "-1".
    const long long index = v & s.mask;
    if (index < 0 || index >= static_cast<long long>(s.keys.size()))
        return std::to_string(v);
    return item(s.keys[static_cast<size_t>(index)], lang);
}

// Joins the items whose bits are set: 5 gives the first and the third. Bits beyond the list, and
// bits whose key is empty, add nothing, so a value made up only of those reads as none.
std::string tickedText(const std::vector<std::string>& items, long long v, int lang)
{
    std::string out;
    for (size_t i = 0; i < items.size() && i < 32; ++i)
        if ((v >> i) & 1) {
            if (items[i].empty())
                continue;
            out += (out.empty() ? "" : ", ") + item(items[i], lang);
        }
    return out.empty() ? text("compare.none", lang) : out;
}

// The same bits read differently by board: 0x05 is "1, 3" on most boards and "a, c" on a Plexa
// one. Extra keys follow the eight columns, so the one of clipPhones answers to bit 8.
std::string recipientsText(const Shown& s, long long v, int boardType, int lang)
{
    std::vector<std::string> columns = groupColumns();
    if (boardType != BoardPlexa)
        for (int k = 0; k < 8; ++k)
            columns[static_cast<size_t>(k)] = std::to_string(k + 1);
    // Has to come after the eight columns are final, because the position decides the bit.
    for (const std::string& extra : s.keys)
        columns.push_back(extra);
    return tickedText(columns, v, lang);
}

// %g leaves out trailing zeros: 1.5 prints as "1.5" and 2.0 as "2".
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string tileTypeText(long long moduleType, int lang)
{
    // The records compared hold the module's numbering; the names are the editor's.
    ScreenStruct one{};
    // A temporary record with a single filled tile carries the type through
    // ScreenToEditorNumbering, so the mapping is not repeated here. The type and the flag have to
    // be set before that call, and the type is read back only after it.
    one.tiles[0].type = static_cast<uint8_t>(moduleType);
    one.numberingFlag() = 1;
    ScreenToEditorNumbering(one);
    const WidgetTypeName n = widgetTypeName(one.tiles[0].type);
    // Some names are the same in every language and come without a key.
    return n.key.empty() ? n.fixed : text(n.key, lang);
}

std::string objectCodeOf(const std::string& dumpText, const std::string& protocol)
{
    // The dump shows the four bytes in hexadecimal.
    const std::string hex = unquoted(dumpText);
    // Starts at zero, and the loop takes whole pairs of digits only, so a short dump leaves the
    // remaining bytes 0. "31323334" gives the bytes 0x31, 0x32, 0x33 and 0x34.
    uint8_t code[4] = {};
    for (size_t i = 0; i < 4 && 2 * i + 1 < hex.size(); ++i)
        code[i] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
    // The same four bytes read differently by protocol, which is why the value needs a second
    // field as its context. An empty context counts as 0 and selects the other reading.
    return objectCodeText(code, integerOf(protocol) == 1);
}

} // namespace

// Splits a set of tick boxes into one path per box and hands back any other path unchanged,
// including one that already names a box. "OptStruct.flagsB" gives seven paths, #0 to #7 without
// #2, whose key is empty. Indices stay in the result, so it can go straight to the caption and
// value functions.
std::vector<std::string> shownFields(std::string_view path)
{
    const Where w = whereOf(path);
    const Shown* s = shownOf(w);
    if (!s || s->how != Show::Boxes || w.bit >= 0)
        return {std::string(path)};
    std::vector<std::string> out;
    for (size_t bit = 0; bit < s->keys.size(); ++bit)
        if (!s->keys[bit].empty())
            out.push_back(std::string(path) + "#" + std::to_string(bit));
    return out;
}

// Gives translation keys, not texts, in the order of the stored values or bits. Empty keys for
// bits without a box are included, so positions can still be used as numbers; a field without a
// list gives an empty result.
std::vector<std::string> fieldChoiceKeys(std::string_view path)
{
    const Shown* s = shownOf(whereOf(path));
    return s ? s->keys : std::vector<std::string>{};
}

// -1 covers both a path without a known place and one entered with no page, such as boardType.
int fieldPage(std::string_view path)
{
    const Place* p = placeOf(path);
    return p ? p->page : -1;
}

// Puts the page in front of the parts from captionParts: page, tab, group, elements, field, each
// only where it exists. A field without a page gets the general heading instead, so a caption with
// its page still begins with a heading.
std::string fieldCaption(std::string_view path, int boardType, bool withPage, int lang)
{
    std::vector<std::string> parts = captionParts(path, boardType, lang);
    if (withPage) {
        const int page = fieldPage(path);
        parts.insert(parts.begin(),
                     tidy(page < 0 ? text("compare.general", lang) : text("zakladki." + std::to_string(page), lang)));
    }
    return joined(parts);
}

// Only the last part: the box's caption for a box, the field's otherwise. Empty when the path
// gives no parts at all.
std::string fieldName(std::string_view path, int boardType, int lang)
{
    const std::vector<std::string> parts = captionParts(path, boardType, lang);
    return parts.empty() ? std::string() : parts.back();
}

bool fieldOnPage(std::string_view path, int boardType)
{
    const Where w = whereOf(path);
    // The box is looked up under the same "place#bit" form that kPlaceOf uses, so a single box
    // could be entered in kNotOnPage.
    const std::string withBit = w.bit >= 0 ? w.place + "#" + std::to_string(w.bit) : w.place;
    std::string record = w.segs.empty() ? std::string() : w.segs[0].name;
    // The first match decides, from the box to the field to the whole record: the "LogBinStruct"
    // entry hides everything below that record. Levels in between are not looked up, so an entry
    // for an array does not hide its members. An entry for one board hides the field there and
    // answers true on the other without the checks below.
    for (const std::string& key : {withBit, w.place, record})
        if (const auto it = kNotOnPage.find(key); it != kNotOnPage.end())
            return !(it->second < 0 || it->second == boardType);
    // The input kind is chosen for inputs 7 and 8 only.
    if (w.place == "InputStruct.inputs.hardType" && w.segs.size() > 1 && w.segs[1].index < 6)
        return false;
    // Language 0 is enough here, since only the presence of a caption counts, not its wording.
    if (w.bit >= 0)
        return !boxCaption(w, 0).empty();
    return true;
}

// Turns a dumped value into the text a page shows, by the display form shownOf finds for the path.
// The context is the dumped value of a second field and is read only for an object code, where it
// is the protocol; other fields can leave it empty.
std::string fieldValueText(std::string_view path, const std::string& dumpText, int boardType,
                           const std::string& context, int lang)
{
    const Where w = whereOf(path);
    const Shown* s = shownOf(w);
    if (!s)
        return unquoted(dumpText);
    // Harmless for quoted texts, which give 0: the cases that show text go back to the dump
    // itself.
    const long long v = integerOf(dumpText);
    switch (s->how) {
    case Show::Plain:
    case Show::Text: return unquoted(dumpText);
    case Show::Tick: return yesNo(v != 0, lang);
    case Show::Choice: return choiceText(*s, v, lang);
    case Show::Ticked: return tickedText(s->keys, v, lang);
    case Show::Boxes:
        // With a box number the answer is yes or no for that bit; without one the ticked boxes are
        // listed by caption.
        if (w.bit >= 0)
            return yesNo((v >> w.bit) & 1, lang);
        return tickedText(s->keys, v, lang);
    case Show::Recipients: return recipientsText(*s, v, boardType, lang);
    case Show::KeyFob: return keyFobText(static_cast<uint32_t>(v));
    case Show::Audio: {
        const std::string codes = unquoted(dumpText);
        // Each character is a code of its own, so "135" is shown as "1,3,5".
        std::string out;
        for (char c : codes)
            out += (out.empty() ? "" : ",") + std::string(1, c);
        return out;
    }
    case Show::ObjectCode: return objectCodeOf(dumpText, context);
    // A stored 3 is shown as 1.5.
    case Show::HalfSteps: return number(static_cast<double>(v) / 2.0);
    // The year is stored less 1900: 124 is shown as 2024.
    case Show::Year: return std::to_string(v + 1900);
    case Show::TileType: return tileTypeText(v, lang);
    case Show::MobileAccess:
        // 0 means off, so the methods start at 1 and the list is read one lower: 1 takes the first
        // key and 2 the second.
        return v == 0 ? yesNo(false, lang) : choiceText(*s, v - 1, lang);
    }
    return unquoted(dumpText);
}

// Gives one line per changed field, except for a set of boxes, where each box that changed gets
// its own. The order of the differences is kept. Captions and values use the active language, as
// no language is passed on.
std::vector<ShownDifference> showDifferences(const std::vector<ConfigDifference>& diffs, int boardType)
{
    const std::string none = tr("compare.none");
    std::vector<ShownDifference> out;
    for (const ConfigDifference& d : diffs) {
        auto shown = [&](const std::string& path, const std::string& dumpText, const std::string& context, bool in) {
            // A field that one side does not have is shown as none rather than as an empty text,
            // so an added or removed element can be told from one that was emptied.
            if (!in)
                return none;
            std::string v = fieldValueText(path, dumpText, boardType, context);
            const Shown* s = shownOf(whereOf(path));
            // A typed text stands in quotes, so that an empty one and blanks show.
            if (!dumpText.empty() && dumpText.front() == '"' && (!s || s->how == Show::Text))
                return "\"" + v + "\"";
            // Fields with a display form other than quoted text would leave a gap when empty, so
            // none stands in for it.
            return v.empty() ? none : v;
        };
        // Fills a line for either a whole field or one of its boxes. The secret flag, contexts and
        // presence come from the difference itself, because a box shares them with its field.
        auto line = [&](const std::string& path) {
            ShownDifference l;
            l.page = fieldPage(path);
            l.caption = fieldCaption(path, boardType);
            l.field = fieldCaption(path, boardType, false);
            l.secret = d.secret;
            if (d.secret) {
                // Both sides get the same word and the values are not formatted at all, so a
                // secret does not get into the line.
                l.before = l.after = tr("compare.changed");
            } else {
                l.before = shown(path, d.oldValue, d.oldContext, d.inOld);
                l.after = shown(path, d.newValue, d.newContext, d.inNew);
            }
            return l;
        };
        // A set of tick boxes: the boxes that changed, each under its own caption.
        std::vector<std::string> boxes = shownFields(d.path);
        // shownFields hands a path back unchanged when it is not a set. The path is compared as
        // well as the count, because a set with one box also gives a single entry:
        // "AninpStruct.entries[0].flags" gives only its "#1".
        if (boxes.size() == 1 && boxes.front() == d.path) {
            out.push_back(line(d.path));
            continue;
        }
        // A missing side counts as 0, so the boxes ticked on the other side are listed as changes.
        const long long before = d.inOld ? integerOf(d.oldValue) : 0, after = d.inNew ? integerOf(d.newValue) : 0;
        size_t listed = 0;
        for (const std::string& box : boxes) {
            const int bit = whereOf(box).bit;
            if (((before >> bit) & 1) != ((after >> bit) & 1)) {
                out.push_back(line(box));
                ++listed;
            }
        }
        // Only bits without a box changed: the field as it is kept, so the change is not lost.
        if (listed == 0) {
            // This also catches an element present on one side only with no box ticked, where both
            // numbers are equal. The dumped values replace the formatted ones, since a list of
            // boxes would show nothing of the bits that changed.
            ShownDifference l = line(d.path);
            l.before = d.inOld ? d.oldValue : none;
            l.after = d.inNew ? d.newValue : none;
            out.push_back(l);
        }
    }
    return out;
}

std::string describeDifference(const ShownDifference& d, bool withPage)
{
    const std::string& where = withPage ? d.caption : d.field;
    // For a secret both sides hold the same word, so it is printed once and without an arrow.
    if (d.secret)
        return where + ": " + d.before;
    return where + ": " + d.before + " \u2192 " + d.after;
}

// Reads the configuration once into a table from path to dumped value, so later lookups don't
// touch it and later changes to it don't show. The language is fixed here too: a switch of the
// active language does not reach an existing object.
ShownConfiguration::ShownConfiguration(const Configuration& config, bool showSecrets, int lang)
    : board_(config.boardType), lang_(lang > 0 ? lang : arvel::language())
{
    CompareOptions options;
    options.showSecrets = showSecrets;
    for (auto& [path, value] : configurationFields(config, options))
        leaves_.emplace(std::move(path), std::move(value));
}

// Looks up the dumped value and formats it for the configuration's board and the chosen language.
// An unknown path gives an empty string, the same as an empty field, so the result alone doesn't
// tell the two apart.
std::string ShownConfiguration::value(std::string_view path) const
{
    // "…#n": a box of the field before it.
    std::string_view field = path;
    // The suffix is cut only when nothing but digits follow the "#". The table is keyed by whole
    // fields, so the lookup uses the cut path, while the full one goes to fieldValueText, which
    // then answers for the single box.
    if (const size_t hash = field.rfind('#');
        hash != std::string_view::npos && hash + 1 < field.size() &&
        field.find_first_not_of("0123456789", hash + 1) == std::string_view::npos)
        field = field.substr(0, hash);
    const auto it = leaves_.find(std::string(field));
    if (it == leaves_.end())
        return {};
    std::string context;
    // Some values can be read only together with another field's, as the object code needs the
    // protocol. When that field is not in the table the context stays empty and the value is still
    // shown.
    if (const std::string with = valueContext(path); !with.empty())
        if (const auto c = leaves_.find(with); c != leaves_.end())
            context = c->second;
    return fieldValueText(path, it->second, board_, context, lang_);
}

std::string ShownConfiguration::caption(std::string_view path, bool withPage) const
{
    // Passes the stored board and language, so captions match the values from the same object.
    return fieldCaption(path, board_, withPage, lang_);
}

std::string ShownConfiguration::name(std::string_view path) const
{
    return fieldName(path, board_, lang_);
}

} // namespace arvel
