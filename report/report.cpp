/*
 * Renders a configuration as one HTML document, with a section per page of settings.
 * Report::build() writes the style sheet and calls the page methods in document order; each
 * appends to the shared buffer html_. Those methods mostly list field paths such as
 * "OptStruct.simPin", and the helpers look up caption and value through ShownConfiguration and
 * leave out or dash what the board's pages do not show. The user list, the timers' times, the
 * screen tiles' settings and the script are formatted from the configuration's own data instead.
 * Text is escaped before it reaches the table helpers, which insert it as it is.
 */
#include "report.h"
#include "html.h"

#include "rules/fieldnames.h"
#include "model/schema.h"
#include "model/screendefaults.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "screens/tiles.h"
#include "rules/pagerules.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace arvel {

namespace {

// %g drops needless zeros: 4.7 stays "4.7" and 4.0 becomes "4".
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Puts the index into the first empty brackets: "InputStruct.inputs[]" with 2 gives
// "InputStruct.inputs[2]". The index counts from 0; a path without brackets comes back unchanged.
std::string at(const char* path, int i)
{
    std::string p = path;
    const size_t mark = p.find("[]");
    return mark == std::string::npos ? p : p.replace(mark, 2, "[" + std::to_string(i) + "]");
}

// One row of a table of fields: the field (a box: "OptStruct.flagsA#2"), and what follows
// its value on the page (a unit).
struct Row {
    std::string path;
    // The default lets the lists below give a path alone.
    std::string unit = {};
};

constexpr const char* kDash = "\u2014";
// The members are read in this order, which is also the order of the lines in a summary. Those
// with '#' are tick boxes and share one line. sendFlags#2 has to stay last, because notify() adds
// the push class right behind it.
constexpr const char* kNotify[] = {"smsTo", "callTo", "emailTo", "text", "tcpCode", "audioMessages",
                                   "sendFlags#0", "sendFlags#1", "sendFlags#2"};
// The script as the module's code editor numbers it, its long lines wrapped (a page is
// about 78 characters of its fixed-width font wide, the line numbers included).
constexpr size_t kScriptColumns = 70;

// Keeps references to the configuration and the options, so both must outlive it. t(), value(),
// name(), cell() and notify() return text ready for HTML; text() and shown_ return it unescaped,
// for comparing or for escaping later.
class Report {
public:
    Report(const Configuration& c, const ReportOptions& o)
        : c_(c), o_(o), plexa_(c.boardType == BoardPlexa), shown_(c, o.showSecrets, o.language)
    {
    }

    std::string build();

private:
    // Text of a key in the report's language, HTML-escaped.
    std::string t(std::string_view key) const { return escapeHtml(trimBlanks(builtinTranslations().text(key, o_.language))); }
    // A field's value and caption as its page shows them, HTML-escaped.
    std::string value(const std::string& path) const
    {
        // An empty value becomes a dash, so that a cell is never blank.
        const std::string v = shown_.value(path);
        return v.empty() ? kDash : escapeHtml(v);
    }
    std::string name(const std::string& path) const { return escapeHtml(shown_.name(path)); }
    // Whether a field is shown depends on the board as well as on the path.
    bool onPage(const std::string& path) const { return fieldOnPage(path, c_.boardType); }

    // The number is part of the translation key, so it has to be the page's own number and not a
    // running count.
    void section(int page) { html_ += "<h2>" + t("zakladki." + std::to_string(page)) + "</h2>\n"; }
    // Takes text that is already escaped, while group() takes a translation key and escapes its
    // text itself.
    void subheading(const std::string& text) { html_ += "<h3>" + text + "</h3>\n"; }
    void group(const char* key) { html_ += "<h4>" + t(key) + "</h4>\n"; }

    // A notification as its editor shows it: the recipients, the text and codes, the ticked
    // boxes by their captions (the push message with its class); what is empty is left out.
    std::string notify(const std::string& path) const
    {
        std::string out;
        auto line = [&out](const std::string& s) { out += (out.empty() ? "" : "<br>") + s; };
        // Compared with unescaped values from shown_, so it must come from text() and not from
        // t().
        const std::string yes = text("report.yes");
        std::string ticked;
        for (const char* member : kNotify) {
            const std::string field = path + "." + member;
            const std::string v = shown_.value(field);
            // A value shown as the word for "none" counts as empty, so a notification without
            // recipients gets no line for them.
            if (v.empty() || v == text("compare.none"))
                continue;
            // An ordinary member gets its own "caption: value" line; a box only adds its caption,
            // and only when it is ticked.
            if (std::string_view(member).find('#') == std::string_view::npos)
                line(name(field) + ": " + escapeHtml(v));
            else if (v == yes)
                ticked += (ticked.empty() ? "" : ", ") + name(field);
        }
        // The push class is told only when the push box is ticked. That caption was added last, so
        // the brackets follow it directly.
        if (shown_.value(path + ".sendFlags#2") == yes)
            ticked += " (" + name(path + ".pushClass") + ": " + value(path + ".pushClass") + ")";
        if (!ticked.empty())
            line(ticked);
        return out.empty() ? kDash : out;
    }
    std::string text(std::string_view key) const { return trimBlanks(builtinTranslations().text(key, o_.language)); }

    // A field's value as the report shows it: a notification as its summary.
    std::string cell(const std::string& path) const
    {
        return isNotification(path) ? notify(path) : value(path);
    }
    // A field counts as a notification when shown_ has a value for an smsTo member under it. A
    // path with '#' names a single box and cannot have members.
    bool isNotification(const std::string& path) const
    {
        return path.find('#') == std::string::npos && !shown_.value(path + ".smsTo").empty();
    }

    // A table of fields: caption, value; the fields no page of this board shows are left out.
    void pairs(const std::vector<Row>& rows)
    {
        // The rows are collected first, so that a list with no field for this board leaves no
        // empty table behind.
        std::string body;
        for (const Row& r : rows) {
            if (!onPage(r.path))
                continue;
            body += "<tr><th width=\"42%\">" + name(r.path) + "</th><td>" + cell(r.path) +
                    (r.unit.empty() ? "" : " " + escapeHtml(r.unit)) + "</td></tr>\n";
        }
        if (!body.empty())
            html_ += "<table class=\"pairs\" width=\"100%\">\n" + body + "</table>\n";
    }
    void pairs(const char* groupKey, const std::vector<Row>& rows)
    {
        group(groupKey);
        pairs(rows);
    }

    // Elements side by side (inputs, outputs, analog inputs): one column each, the fields as rows.
    void columns(const std::vector<std::string>& heads, const std::vector<std::string>& elements,
                 const std::vector<const char*>& members)
    {
        // The elements share the width alike, whatever their values.
        const std::string share = std::to_string(78 / std::max<size_t>(1, heads.size())) + "%";
        // Captions take 22% of the width and the elements share the other 78%: four columns get
        // 19% each. The max() above avoids dividing by zero.
        html_ += "<table class=\"grid\" width=\"100%\">\n<tr><th width=\"22%\"></th>";
        for (const std::string& h : heads)
            html_ += "<th width=\"" + share + "\">" + h + "</th>";
        html_ += "</tr>\n";
        for (const char* member : members) {
            // The row's caption is that of the first element, so elements must not be empty, and a
            // member needs to mean the same in all of them.
            const std::string first = elements.front() + "." + member;
            html_ += "<tr><th>" + name(first) + "</th>";
            for (const std::string& e : elements) {
                const std::string path = e + "." + member;
                // A field this board does not show gives a dash rather than no cell, which would
                // move the following values one column to the left.
                html_ += "<td>" + (onPage(path) ? cell(path) : std::string(kDash)) + "</td>";
            }
            html_ += "</tr>\n";
        }
        html_ += "</table>\n";
    }

    // Long values of elements (notifications, lists): one row each, one column per field.
    void wide(const std::vector<std::string>& heads, const std::vector<std::string>& elements,
              const std::vector<const char*>& members)
    {
        // The headings of the rows take 16% and the members share 84%: three members get 28% each,
        // a single one all of it.
        const std::string share = std::to_string(84 / std::max<size_t>(1, members.size())) + "%";
        html_ += "<table class=\"grid\" width=\"100%\">\n<tr><th width=\"16%\"></th>";
        for (const char* member : members)
            html_ += "<th width=\"" + share + "\">" + name(elements.front() + "." + member) + "</th>";
        html_ += "</tr>\n";
        // heads is read with the same index, so it must be at least as long as elements.
        for (size_t i = 0; i < elements.size(); ++i) {
            html_ += "<tr><th>" + heads[i] + "</th>";
            for (const char* member : members)
                html_ += "<td>" + cell(elements[i] + "." + member) + "</td>";
            html_ += "</tr>\n";
        }
        html_ += "</table>\n";
    }

    // Opens a table that tableRow() fills and tableEnd() closes. The cells are inserted as they
    // are, so callers pass escaped text.
    void tableHead(const std::vector<std::string>& heads)
    {
        html_ += "<table class=\"grid\" width=\"100%\">\n<tr>";
        for (const auto& h : heads)
            html_ += "<th>" + h + "</th>";
        html_ += "</tr>\n";
    }
    void tableRow(const std::vector<std::string>& cells)
    {
        html_ += "<tr>";
        for (const auto& c : cells)
            html_ += "<td>" + c + "</td>";
        html_ += "</tr>\n";
    }
    void tableEnd() { html_ += "</table>\n"; }

    void header();
    void simPage();
    void phonesPage();
    void entryRows(int count, const std::vector<const char*>& members);
    void plexaList();
    void inputsPage();
    void analogInputs();
    void outputsPage();
    void timersPage();
    void commPage();
    void screenTiles();
    std::string tileSettings(const ScreenTile& tile) const;
    void optionsPage();
    void sensorsPage();
    void logicPage();

    const Configuration& c_;
    const ReportOptions& o_;
    const bool plexa_;
    // Built once with the language and the choice on secrets, so the values and names taken from
    // it follow the same options.
    const ShownConfiguration shown_;
    std::string html_;
};

void Report::header()
{
    html_ += "<h1>" + t("report.title") + "</h1>\n";
    html_ += "<table class=\"pairs\">\n";
    auto row = [this](const char* key, const std::string& v) {
        html_ += "<tr><th>" + t(key) + "</th><td>" + v + "</td></tr>\n";
    };
    // Site, firmware and company are left out when unknown; module, board and date are always
    // written.
    if (!o_.siteName.empty())
        row("report.site", escapeHtml(o_.siteName));
    row("report.moduleid", escapeHtml(c_.identityText()));
    row("report.board", plexa_ ? "PlexaLTE/PS" : "ArvelLTE/PS");
    // The version is kept in tenths, so 47 is written as 4.7; zero means no row.
    if (c_.moduleFirmwareVersion)
        row("report.firmware", number(c_.moduleFirmwareVersion / 10.0));
    row("report.date", escapeHtml(o_.date));
    if (!o_.company.empty())
        row("report.company", escapeHtml(o_.company));
    html_ += "</table>\n";
}

void Report::simPage()
{
    section(0);
    pairs({{"OptStruct.simPin"}, {"OptStruct.modemNumber"}, {"OptStruct.smsCenter"}});
}

void Report::phonesPage()
{
    section(1);
    // Plexa keeps its users in a list of its own, so there only the first three common entries are
    // shown: their phones as the service group, then their e-mail settings. Other boards show
    // eight full entries.
    if (!plexa_) {
        entryRows(8, {"name", "phone", "email", "keyFob"});
    } else {
        pairs("servicegroup", {{"UsersStruct.entries[0].phone"}, {"UsersStruct.entries[1].phone"},
                               {"UsersStruct.entries[2].phone"}});
        group("emails.c1");
        entryRows(3, {"name", "email", "group"});
        plexaList();
    }
    group("infogroup");
    html_ += c_.notes.empty() ? std::string("<p>") + kDash + "</p>\n"
                              : "<p class=\"notes\">" + escapeHtml(c_.notes) + "</p>\n";
}

// The first `count` telephone entries as the grid shows them: an entry a row.
void Report::entryRows(int count, const std::vector<const char*>& members)
{
    std::vector<std::string> heads{"#"};
    // The captions are read from entry 0 and stand for the whole column.
    for (const char* m : members)
        heads.push_back(name(std::string("UsersStruct.entries[0].") + m));
    tableHead(heads);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> cells{std::to_string(i + 1)};
        // Row numbers count from 1, paths from 0: the third row reads
        // "UsersStruct.entries[2].phone" and so on.
        for (const char* m : members)
            cells.push_back(value(at("UsersStruct.entries[].", i) + m));
        tableRow(cells);
    }
    tableEnd();
}

void Report::plexaList()
{
    group("report.users");
    // The list as aligned columns of a fixed-width font: as a table of up to 1000 rows it
    // would take the text layout seconds to break into pages.
    auto raw = [this](std::string_view key) { return builtinTranslations().text(key, o_.language); };
    // Pads to the column's width plus two blanks: "7" in a column of 5 gets six. The length is
    // taken before escaping, because an escaped ampersand is five bytes but fills one column. A
    // text longer than the column is kept whole with two blanks behind it.
    auto cell = [](const std::string& utf8, size_t width) {
        const size_t n = utf8Length(utf8);
        return escapeHtml(utf8) + std::string(n < width ? width - n + 2 : 2, ' ');
    };
    // Keeps the index below inside plexaUsers whatever the stored count is; a negative count
    // prints the heading alone.
    const int count = std::clamp<int>(c_.userCount, 0, PLEXA_MAX_USERS);
    // The heading underlined rather than bold: a bold face may not keep the columns.
    html_ += "<pre class=\"list\"><u>" + cell(raw("telefonyplexa.c0"), 5) + cell(raw("telefonyplexa.c1"), 30) +
             cell(raw("telefonyplexa.c2"), 16) + cell(raw("telefonyplexa.c3"), 6) + escapeHtml(raw("telefonyplexa.c4")) +
             "</u>\n";
    for (int i = 0; i < count; ++i) {
        const PlexaUser& u = c_.plexaUsers[static_cast<size_t>(i)];
        // A group of 0 means none and has to become an empty string, otherwise a zero character
        // would get into the HTML.
        std::string line = cell(std::to_string(i + 1), 5) + cell(fieldUtf8(u.name), 30) + cell(fieldAnsi(u.phone), 16) +
                           cell(u.group ? std::string(1, static_cast<char>(u.group)) : std::string(), 6) +
                           escapeHtml(keyFobText(u.keyFob));
        // Without a key fob the line would end in the padding of the columns before it.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        html_ += line + "\n";
    }
    html_ += "</pre>\n";
}

void Report::inputsPage()
{
    section(2);
    // Four inputs to a table, the fields as the input grid's rows (eight columns would leave
    // too little room for the captions); then an input a row with what may be long: its
    // name and its notifications.
    std::vector<std::string> heads, elements;
    // heads and elements are filled together, so the same index means the same input in both.
    for (int i = 0; i < 8; ++i) {
        elements.push_back(at("InputStruct.inputs[]", i));
        heads.push_back(name(elements.back()));
    }
    // Each pass copies one half: 0 to 3, then 4 to 7.
    for (size_t first : {0u, 4u})
        columns({heads.begin() + first, heads.begin() + first + 4}, {elements.begin() + first, elements.begin() + first + 4},
                {"polarity", "type", "delayUnit", "delayTime", "blockMinutes", "userCannotBlock", "hardType"});
    wide(heads, elements, {"name", "onViolation", "onRestore"});
    analogInputs();
}

void Report::analogInputs()
{
    // Inputs 7 and 8 in an analog mode: the analog input window's settings.
    std::vector<std::string> heads, elements;
    for (int k = 0; k < 2; ++k) {
        // Only the values 2 and 3 of hardType count as analog here; for others the input has no
        // column.
        const uint8_t kind = c_.input.inputs[6 + k].hardType;
        if (kind != 2 && kind != 3)
            continue;
        // Analog entry 0 belongs to input 7 and entry 1 to input 8, so the heading names both.
        elements.push_back(at("AninpStruct.entries[]", k));
        heads.push_back(name(elements.back()) + " (" + name(at("InputStruct.inputs[]", 6 + k)) + ")");
    }
    // columns() and wide() read the first element, so they must not be called with none.
    if (elements.empty())
        return;
    subheading(t("analogwin"));
    columns(heads, elements,
            {"alarmAKind", "alarmAThreshold", "alarmBKind", "alarmBThreshold", "gradientThreshold", "hysteresis",
             "delayMs", "storeInterval", "flags#1", "unit", "measured1", "physical1", "measured2", "physical2"});
    wide(heads, elements, {"onAlarmA", "onAlarmB", "onGradient"});
}

void Report::outputsPage()
{
    section(3);
    std::vector<std::string> heads, elements;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(at("OutStruct.outputs[]", i));
        heads.push_back(name(elements.back()));
    }
    // Short settings go side by side, one column per output. The names, SMS texts, control sources
    // and notifications follow in tables with a row per output, where long values have room.
    columns(heads, elements,
            {"polarity", "mode", "onTime", "smsCodeRequired", "dtmfOn", "dtmfOff", "confirmClipBySms", "clipPhones",
             "clipByTimer1"});
    wide(heads, elements, {"name", "smsOnText", "smsOffText"});
    wide(heads, elements, {"controlSources"});
    wide(heads, elements, {"onSwitchOn", "onSwitchOff"});
}

void Report::timersPage()
{
    section(4);
    for (int k = 0; k < 4; ++k) {
        const std::string timer = at("TimrStruct.timers[]", k);
        const TimerEntry& te = c_.timr.timers[k];
        subheading(name(timer));
        pairs({{timer + ".mode"}});
        // At most 20 rows are printed, whatever count is stored.
        const int rows = std::min<int>(te.rowCount, 20);
        // From mode 5 on, or without rows, the timer's mode is all there is to show.
        if (te.mode >= 5 || rows == 0)
            continue;
        // The grid's columns that the timer's mode uses, as the page shows them.
        static const char* const members[] = {nullptr, "state", "year", "month", "day", nullptr, "weekday"};
        // Filled once from the timer's mode and used for the heading and the rows alike, so that
        // both have the same columns. The numbers index members, where 0 is the row number and 5
        // the time; neither has a member name.
        std::vector<int> shownColumns;
        std::vector<std::string> heads{t("timergrid.c0")};
        for (int col = 1; col <= 6; ++col)
            if (timerColumnEditable(te.mode, col)) {
                shownColumns.push_back(col);
                heads.push_back(t("timergrid.c" + std::to_string(col)));
            }
        tableHead(heads);
        for (int r = 0; r < rows; ++r) {
            const std::string row = timer + ".rows[" + std::to_string(r) + "]";
            const TimerRow& tr = te.rows[r];
            std::vector<std::string> cells{std::to_string(r + 1)};
            for (int col : shownColumns) {
                // The time is put together from three fields. It has to be handled apart, since
                // members[5] is null and must not be joined to a path.
                if (col == 5) {
                    char time[16];
                    // The mask keeps the low six bits, so a part is at most 63 and fits two
                    // digits: 0x57 becomes 0x17, written as 23.
                    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tr.hour & 0x3f, tr.minute & 0x3f,
                                  tr.second & 0x3f);
                    cells.push_back(time);
                } else {
                    cells.push_back(value(row + "." + members[col]));
                }
            }
            tableRow(cells);
        }
        tableEnd();
    }
}

void Report::commPage()
{
    section(5);
    subheading(t("commtab_tests"));
    pairs({{"TestStruct.testKind"}, {"TestStruct.testInterval"}, {"TestStruct.testHour"}, {"TestStruct.testMinute"},
           {"TestStruct.stateSms"}});
    pairs("testmaskgroup", {{"TestStruct.testRecipients"}, {"TestStruct.testSms"}});
    pairs("keyfobgroup", {{"TestStruct.armKeyFob"}, {"TestStruct.disarmKeyFob"}, {"TestStruct.echoDestination"},
                          {"TestStruct.armGroups"}});
    pairs("czasygrid_label", {{"TimesStruct.ringTime"}, {"TimesStruct.clipTime"}, {"TimesStruct.smsWaitTime"}});
    pairs("licznikigrid_label", {{"CountStruct.dailySms"}, {"CountStruct.dailyCalls"}, {"CountStruct.dailyEmails"},
                                 {"CountStruct.callRounds"}});

    subheading(t("commtab_events"));
    // flagsA#7 here and flagsB#5 in the next group are bits of the option flags that are listed
    // with the power events; optionsPage() does not repeat them.
    pairs("lowbat_battery", {{"EvntStruct.batteryFailStart"}, {"EvntStruct.batteryFailEnd"}, {"OptStruct.flagsA#7"}});
    pairs("lowbat_ac", {{"EvntStruct.acLost"}, {"EvntStruct.acRestored"}, {"OptStruct.noAcDelay"}, {"OptStruct.flagsB#5"}});
    pairs("lowbat_dc", {{"EvntStruct.lowDcStart"}, {"EvntStruct.lowDcEnd"}});
    // pairs() writes the group's heading before it looks at the rows, so the test here keeps the
    // heading away from other boards.
    if (plexa_)
        pairs("lowbat_keyfob", {{"UsersStruct.lowBatterySend"}, {"UsersStruct.lowBatterySms"}});
    pairs("lowbat_alarm", {{"EvntStruct.alarmStart"}, {"EvntStruct.alarmEnd"}, {"EvntStruct.alarmAddLine"}});

    subheading(t("commtab_access"));
    // Passwords take the same way as other fields: shown_ decides how they appear, by the
    // showSecrets option it was built with.
    pairs("passwordsgroup", {{"CommStruct.commPassword"}, {"CommStruct.tcpipPassword"}, {"CommStruct.userPassword"}});
    pairs("commoptionsgroup", {{"CommStruct.smsConfigAllowed"}, {"CommStruct.remoteProgrammingAllowed"}});
    pairs("mobile_connection_enabled", {{"CommStruct.mobileAccess"}, {"OptStruct.screenOption"}});
    // Writes its own heading and table, so its place between these calls is its place in the
    // document.
    screenTiles();
    pairs("sendlogenabled", {{"CommStruct.logSendFlags#0"}, {"CommStruct.logSendFlags#1"}, {"CommStruct.logSendFlags#2"},
                             {"CommStruct.logSendFlags#3"}, {"CommStruct.logSendFlags#4"}, {"CommStruct.logMax"},
                             {"CommStruct.logInterval"}, {"CommStruct.logSendHour"}, {"CommStruct.logSendMinute"}});

    subheading(t("commtab_monitoring"));
    pairs({{"GprsCfgStruct.enabled"}, {"GprsCfgStruct.mode"}, {"GprsCfgStruct.protocol"}, {"GprsCfgStruct.objectCode"},
           {"GprsCfgStruct.stationKey"}, {"GprsCfgStruct.stationIp"}, {"GprsCfgStruct.stationPort"},
           {"GprsCfgStruct.backupIp"}, {"GprsCfgStruct.backupPort"}, {"GprsCfgStruct.testPeriod"},
           {"GprsCfgStruct.testCode"}, {"GprsCfgStruct.packetEncryption"}});
    pairs("apngroup", {{"GprsCfgStruct.apn"}, {"GprsCfgStruct.apnUser"}, {"GprsCfgStruct.apnPassword"}});

    subheading(t("commtab_email"));
    pairs({{"SmtpStruct.enabled"}, {"SmtpStruct.viaBridge"}, {"SmtpStruct.server"}, {"SmtpStruct.port"},
           {"SmtpStruct.user"}, {"SmtpStruct.password"}, {"SmtpStruct.sender"}, {"SmtpStruct.smsOnError"},
           {"SmtpStruct.security"}, {"SmtpStruct.siteName"}});
}

// A tile's settings as its property page shows them.
std::string Report::tileSettings(const ScreenTile& tile) const
{
    // The meaning of params depends on the tile's type, which is expected in the editor's
    // numbering; screenTiles() converts it beforehand.
    const screens::TileSettings s = screens::decodeTile(tile.type, tile.params);
    std::vector<std::string> parts;
    auto tick = [this](bool on) { return t(on ? "report.yes" : "report.no"); };
    // Lists the places that are set, counted from 1: set, unset, set gives "1, 3", and none set
    // gives a dash.
    auto numbers = [](const auto& items) {
        std::string out;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k])
                out += (out.empty() ? "" : ", ") + std::to_string(k + 1);
        return out.empty() ? std::string(kDash) : out;
    };
    auto part = [&parts, this](const char* key, const std::string& v) { parts.push_back(t(key) + ": " + v); };
    switch (screens::tilePage(tile.type)) {
    case screens::TilePage::Arm:
    case screens::TilePage::Disarm: part("winscreen_code", tick(s.codeRequired)); break;
    case screens::TilePage::OutList: part("winscreen_outputs", numbers(s.outputs)); break;
    case screens::TilePage::Input:
        part("winscreen_inputnumber", std::to_string(s.inputNumber));
        part("winscreen_blocks", tick(s.pressBlocks));
        break;
    case screens::TilePage::InputList: part("winscreen_inputs", numbers(s.inputs)); break;
    case screens::TilePage::Analog: part("IDS_164", s.analogIndex == 0 ? "AI1" : "AI2"); break;
    case screens::TilePage::AnalogThresholds:
        part("threshold_i7", tick(s.thresholdI7));
        part("threshold_i8", tick(s.thresholdI8));
        break;
    case screens::TilePage::Outs:
        part("winscreen_outputnumber", std::to_string(s.outputNumber));
        part("winscreen_switchcode", tick(s.codeRequired));
        part("outs_showinput", tick(s.showInput));
        // The input's number is of use only when the tile shows an input.
        if (s.showInput)
            part("winscreen_inputnumber", std::to_string(s.shownInput));
        break;
    case screens::TilePage::SetGroupOuts:
    case screens::TilePage::UnsetOuts:
        part("winscreen_code", tick(s.codeRequired));
        // Both kinds of tile hold a code setting and a list of outputs; only the caption tells
        // switching on from switching off.
        part(screens::tilePage(tile.type) == screens::TilePage::SetGroupOuts ? "winscreen_seton" : "winscreen_setoff",
             numbers(s.outputs));
        break;
    case screens::TilePage::None:
    // Tiles without settings add no part and end up as a dash.
    case screens::TilePage::Empty: break;
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "<br>") + p;
    return out.empty() ? kDash : out;
}

void Report::screenTiles()
{
    group("apk_screen");
    // The tiles' types are compared and named in the module's numbering, decoded in the editor's.
    ScreenStruct screen = c_.screen;
    // Renumbers a local copy, so the configuration itself stays as it was.
    ScreenToEditorNumbering(screen);
    tableHead({"#", name("ScreenStruct.tiles[0].type"), name("ScreenStruct.tiles[0].name"), t("widget_props_group")});
    for (int i = 0; i < screens::kTileCount; ++i) {
        const std::string tile = at("ScreenStruct.tiles[]", i);
        // The type comes through shown_, which reads the original configuration, while name and
        // settings come from the renumbered copy. Swapping the two would name or decode the wrong
        // type.
        tableRow({std::to_string(i + 1), value(tile + ".type"), escapeHtml(screens::tileName(screen.tiles[i])),
                  tileSettings(screen.tiles[i])});
    }
    tableEnd();
}

void Report::optionsPage()
{
    section(6);
    // Rows appear in the order of this list, not in the order of the bits; '#' and a number picks
    // one box of a flags field.
    pairs("optsmsgroup", {{"OptStruct.flagsA#2"}, {"OptStruct.flagsA#4"}, {"OptStruct.flagsA#1"}, {"OptStruct.flagsA#5"},
                          {"OptStruct.flagsA#0"}, {"OptStruct.flagsB#3"}, {"OptStruct.flagsA#6"}, {"OptStruct.push"}});
    pairs("optcallgroup", {{"OptStruct.flagsB#4"}, {"OptStruct.flagsB#0"}, {"OptStruct.callAnswer"},
                           {"OptStruct.callAnswerTime"}});
    pairs("optclockgroup", {{"OptStruct.flagsB#1"}, {"OptStruct.flagsB#6"}, {"OptStruct.flagsA#3"},
                            {"OptStruct.dstChange"}, {"OptStruct.gsmTimeUpdate"}, {"OptStruct.clockCorrection"},
                            {"OptStruct.timeZone"}});
    pairs("prepaidgroup", {{"OptStruct.flagsB#7"}, {"OptStruct.ussdCode"}, {"OptStruct.minMoney"},
                           {"OptStruct.sendUssdReport"}});
    pairs("lcdgroup", {{"OptStruct.lcdBacklight"}, {"OptStruct.lcdScreen"}});
    pairs("buzzergroup", {{"OptStruct.buzzerFlags#0"}, {"OptStruct.buzzerFlags#1"}, {"OptStruct.buzzerFlags#2"},
                          {"OptStruct.buzzerFlags#3"}});
    pairs("ledgroup", {{"OptStruct.ledFlags#0"}, {"OptStruct.ledFlags#1"}, {"OptStruct.ledFlags#2"},
                       {"OptStruct.ledFlags#3"}});
}

void Report::sensorsPage()
{
    section(7);
    subheading(t("temptab"));
    // The second item is a unit, written after the value with a blank between, as in "25 [°C]".
    // Fields without one give only their path.
    pairs({{"WireStruct.name"}, {"WireStruct.alarmAKind"}, {"WireStruct.alarmAThreshold", "[°C]"},
           {"WireStruct.onAlarmA"}, {"WireStruct.alarmBKind"}, {"WireStruct.alarmBThreshold", "[°C]"},
           {"WireStruct.onAlarmB"}, {"WireStruct.gradientThreshold", "[°C/min]"}, {"WireStruct.onGradient"},
           {"WireStruct.hysteresis", "[°C]"}, {"WireStruct.onFailure"}, {"WireStruct.storeInterval", "[min]"},
           {"WireStruct.offset", "[°C]"}, {"WireStruct.options#0"}, {"WireStruct.options#1"}});
    subheading(t("humtab"));
    pairs({{"HumStruct.name"}, {"HumStruct.alarmAKind"}, {"HumStruct.alarmAThreshold", "[RH %]"},
           {"HumStruct.onAlarmA"}, {"HumStruct.alarmBKind"}, {"HumStruct.alarmBThreshold", "[RH %]"},
           {"HumStruct.onAlarmB"}, {"HumStruct.hysteresis", "[RH%]"}, {"HumStruct.onFailure"},
           {"HumStruct.storeInterval", "[min]"}, {"HumStruct.options#0"}, {"HumStruct.options#1"}});
}

void Report::logicPage()
{
    // Page 8 has no section in this report, so the number goes from 7 to 9.
    section(9);
    pairs({{"OptStruct.scriptMethod"}});
    subheading(name("LogTxtStruct.text"));
    // The module ends lines with CR alone.
    std::vector<std::string> lines(1);
    const std::string script = fieldAnsi(c_.logTxt.text);
    // Splits at CR, LF or the pair of both. The vector starts with one empty line, so back() is
    // valid from the first character on.
    for (size_t i = 0; i < script.size(); ++i) {
        const char ch = script[i];
        // The CR of a pair is skipped and its LF ends the line, so "a", CR, LF, "b" gives two
        // lines and not three.
        if (ch == '\r' && i + 1 < script.size() && script[i + 1] == '\n')
            continue;
        if (ch == '\r' || ch == '\n')
            lines.emplace_back();
        else
            lines.back() += ch;
    }
    // Blank lines at the end are dropped; those in between stay, since the numbering counts them.
    while (!lines.empty() && trimBlanks(lines.back()).empty())
        lines.pop_back();
    if (lines.empty()) {
        html_ += std::string("<p>") + kDash + "</p>\n";
        return;
    }
    // Numbered as the script view numbers its lines; a line longer than the page goes on
    // below, under a blank number, rather than being cut at the page's edge.
    const size_t gutter = std::to_string(lines.size()).size();
    html_ += "<pre class=\"script\">";
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string number = std::to_string(n + 1);
        std::string rest = lines[n];
        bool first = true;
        // The body runs at least once, so that an empty line still prints its number.
        do {
            // Cut before escaping, so that an entity is never split and the limit applies to the
            // visible text. An ASCII line of 150 characters gives pieces of 70, 70 and 10.
            const std::string piece = utf8Cut(rest, kScriptColumns);
            const std::string lead = first ? std::string(gutter - number.size(), ' ') + number : std::string(gutter, ' ');
            // Two blanks after a number and an ellipsis with one blank on a continued line are
            // both two columns wide, so the text stays aligned.
            html_ += lead + (first ? "  " : "\u2026 ") + escapeHtml(piece) + "\n";
            // Removes exactly the bytes just written. The loop ends only because a piece is never
            // empty while text remains, which a change of the cut must keep.
            rest.erase(0, piece.size());
            first = false;
        } while (!rest.empty());
    }
    html_ += "</pre>\n";
}

std::string Report::build()
{
    // Room for 96 KB up front spares repeated growing; a longer report still fits, as the string
    // grows.
    html_.reserve(96 * 1024);
    html_ += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + t("report.title") +
             "</title>\n<style>\n"
             "body{font-family:sans-serif;font-size:9pt;}\n"
             "h1{font-size:16pt;} h2{font-size:12pt;margin-top:14pt;border-bottom:1px solid #888;}\n"
             "h3{font-size:10pt;margin-top:8pt;} h4{font-size:9pt;margin-top:6pt;margin-bottom:2pt;}\n"
             "table{border-collapse:collapse;margin-bottom:6pt;}\n"
             "th,td{border:1px solid #999;padding:2px 4px;vertical-align:top;text-align:left;}\n"
             "th{background:#e8eef4;font-weight:normal;}\n"
             "table.grid th,table.grid td{font-size:8pt;}\n"
             "pre{font-size:8pt;} pre.list{font-size:7.5pt;}\n"
             "</style></head><body>\n";
    // The order of these calls is the order of the document.
    header();
    simPage();
    phonesPage();
    inputsPage();
    outputsPage();
    timersPage();
    commPage();
    optionsPage();
    sensorsPage();
    logicPage();
    html_ += "</body></html>\n";
    // A member is not moved on return by itself, so std::move spares a copy of the whole document.
    // It leaves html_ without defined content: build() is meant to run once per object.
    return std::move(html_);
}

} // namespace

std::string configurationReportHtml(const Configuration& config, const ReportOptions& options)
{
    // The temporary Report lives until the end of this statement, and so do the arguments it
    // refers to; the returned string stands on its own.
    return Report(config, options).build();
}

} // namespace arvel
