#include "report.h"

#include "config/schema.h"
#include "config/screendefaults.h"
#include "config/texts.h"
#include "config/translations.h"
#include "screens/tiles.h"
#include "ui/pagerules.h"

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

namespace arvel {

namespace {

std::mutex providerLock;
SiteNameProvider& provider()
{
    static SiteNameProvider p;
    return p;
}

std::string escape(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

class Report {
public:
    Report(const Configuration& c, const ReportOptions& o) : c_(c), o_(o), plexa_(c.boardType == BoardPlexa) {}

    std::string build();

private:
    // Text of a key in the report's language, HTML-escaped.
    std::string t(std::string_view key) const { return escape(builtinTranslations().text(key, o_.language)); }
    std::string secret(const std::string& utf8) const
    {
        if (utf8.empty() || o_.showSecrets)
            return escape(utf8);
        return kMaskedSecret;
    }
    // A name stays on one line: it is what the reader looks for in the table.
    static std::string name(const std::string& utf8) { return kNoWrap + escape(utf8); }
    static constexpr const char* kNoWrap = "\x01";   // a cell that starts so is not broken into lines
    std::string yesNo(bool v) const { return t(v ? "report.yes" : "report.no"); }
    std::string choice(const std::string& prefix, int index, int count) const
    {
        if (index < 0 || index >= count)
            return std::to_string(index);
        return t(prefix + std::to_string(index));
    }

    void section(std::string_view pageKey)
    {
        html_ += "<h2>" + t(pageKey) + "</h2>\n";
    }
    void subheading(const std::string& text) { html_ += "<h3>" + text + "</h3>\n"; }

    // A two-column table: caption, value.
    void pairs(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        html_ += "<table class=\"pairs\">\n";
        for (const auto& [k, v] : rows)
            html_ += "<tr><th>" + k + "</th><td>" + v + "</td></tr>\n";
        html_ += "</table>\n";
    }
    void tableHead(const std::vector<std::string>& heads)
    {
        html_ += "<table class=\"grid\">\n<tr>";
        for (const auto& h : heads)
            html_ += "<th>" + h + "</th>";
        html_ += "</tr>\n";
    }
    void tableRow(const std::vector<std::string>& cells)
    {
        html_ += "<tr>";
        for (const auto& c : cells)
            html_ += c.starts_with(kNoWrap) ? "<td nowrap>" + c.substr(1) + "</td>" : "<td>" + c + "</td>";
        html_ += "</tr>\n";
    }
    void tableEnd() { html_ += "</table>\n"; }

    // Recipients of a mask: "1, 3" on an Arvel board, "a, c" (groups) on a Plexa board.
    std::string recipients(uint32_t mask, int count = 8) const
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            if (mask & (1u << i)) {
                if (!out.empty())
                    out += ", ";
                out += plexa_ ? std::string(1, static_cast<char>('a' + i)) : std::to_string(i + 1);
            }
        return out;
    }
    std::string notify(const NotifyStruct& n) const
    {
        std::string out;
        auto part = [&](const char* key, uint8_t mask) {
            if (!mask)
                return;
            if (!out.empty())
                out += "<br>";
            out += t(key) + ": " + recipients(mask);
        };
        part("report.sms", n.smsTo);
        part("report.call", n.callTo);
        part("report.email", n.emailTo);
        const std::string text = fieldAnsi(n.text);
        if (!text.empty())
            out += (out.empty() ? "" : "<br>") + std::string("\u201e") + escape(text) + "\u201d";
        return out.empty() ? "\u2014" : out;
    }

    void header();
    void simPage();
    void phonesPage();
    void inputsPage();
    void outputsPage();
    void timersPage();
    void commPage();
    void optionsPage();
    void sensorsPage();
    void logicPage();
    void screenTiles();

    const Configuration& c_;
    const ReportOptions& o_;
    const bool plexa_;
    std::string html_;
};

void Report::header()
{
    html_ += "<h1>" + t("report.title") + "</h1>\n";
    std::vector<std::pair<std::string, std::string>> rows;
    if (!o_.siteName.empty())
        rows.emplace_back(t("report.site"), escape(o_.siteName));
    rows.emplace_back(t("report.moduleid"), escape(c_.identityText()));
    rows.emplace_back(t("report.board"), plexa_ ? "PlexaLTE/PS" : "ArvelLTE/PS");
    if (c_.moduleFirmwareVersion)
        rows.emplace_back(t("report.firmware"), number(c_.moduleFirmwareVersion / 10.0));
    rows.emplace_back(t("report.date"), escape(o_.date));
    if (!o_.company.empty())
        rows.emplace_back(t("report.company"), escape(o_.company));
    pairs(rows);
    if (!c_.notes.empty())
        html_ += "<p class=\"notes\"><b>" + t("report.notes") + ":</b> " + escape(c_.notes) + "</p>\n";
}

void Report::simPage()
{
    section("zakladki.0");
    const auto& o = c_.opt;
    const auto& g = c_.gprsCfg;
    pairs({
        {t("pinedit_label"), secret(fieldAnsi(o.simPin))},
        {t("nrmodemu_label"), escape(fieldAnsi(o.modemNumber))},
        {t("smscenter_label"), escape(fieldAnsi(o.smsCenter))},
        {t("apngrid.r0"), escape(fieldAnsi(g.apn))},
        {t("apngrid.r1"), escape(fieldAnsi(g.apnUser))},
        {t("apngrid.r2"), secret(fieldAnsi(g.apnPassword))},
    });
}

void Report::phonesPage()
{
    section("zakladki.1");
    if (!plexa_) {
        tableHead({"#", t("telefony.c0"), t("telefony.c1"), t("telefony.c2"), t("telefony.c3")});
        for (int i = 0; i < 8; ++i) {
            const UserEntry& u = c_.users.entries[i];
            tableRow({std::to_string(i + 1), name(fieldAnsi(u.name)), escape(fieldAnsi(u.phone)),
                      escape(fieldAnsi(u.email)), escape(keyFobText(u.keyFob))});
        }
        tableEnd();
        return;
    }
    subheading(t("servicenumber1_label") + " / " + t("emails.c1"));
    tableHead({t("emails.c0"), t("telefony.c1"), t("emails.c1"), t("emails.c2")});
    for (int i = 0; i < 3; ++i) {
        const UserEntry& u = c_.users.plexa.entries[i];
        tableRow({name(fieldAnsi(u.name)), escape(fieldAnsi(u.phone)), escape(fieldAnsi(u.email)),
                  u.group ? escape(std::string(1, u.group)) : std::string()});
    }
    tableEnd();
    subheading(t("report.users"));
    // The list as aligned columns of a fixed-width font: as a table of up to 1000 rows it
    // would take the text layout seconds to break into pages.
    auto raw = [this](std::string_view key) { return builtinTranslations().text(key, o_.language); };
    auto cell = [](const std::string& utf8, size_t width) {
        const size_t n = utf8Length(utf8);
        return escape(utf8) + std::string(n < width ? width - n + 2 : 2, ' ');
    };
    const int count = std::clamp<int>(c_.userCount, 0, PLEXA_MAX_USERS);
    html_ += "<pre class=\"list\"><b>" + cell(raw("telefonyplexa.c0"), 5) + cell(raw("telefonyplexa.c1"), 30) +
             cell(raw("telefonyplexa.c2"), 16) + cell(raw("telefonyplexa.c3"), 6) + escape(raw("telefonyplexa.c4")) +
             "</b>\n";
    for (int i = 0; i < count; ++i) {
        const PlexaUser& u = c_.plexaUsers[static_cast<size_t>(i)];
        std::string line = cell(std::to_string(i + 1), 5) + cell(fieldUtf8(u.name), 30) + cell(fieldAnsi(u.phone), 16) +
                           cell(u.group ? std::string(1, static_cast<char>(u.group)) : std::string(), 6) +
                           escape(keyFobText(u.keyFob));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        html_ += line + "\n";
    }
    html_ += "</pre>\n";
}

void Report::inputsPage()
{
    section("zakladki.2");
    static const char* const types[5] = {"IDS_124", "IDS_343", "IDS_344", "IDS_665", "IDS_345"};
    tableHead({"#", t("wejscianew.r0"), t("wejscianew.r1"), t("wejscianew.r2"), t("wejscianew.r4"),
               t("wejscianew.r5"), t("report.violation"), t("report.restore")});
    for (int i = 0; i < 8; ++i) {
        const InputEntry& in = c_.input.inputs[i];
        const std::string polarity = in.polarity == 0 ? "NO" : in.polarity == 1 ? "NC" : t("IDS_181");
        const std::string type = in.type < 5 ? t(types[in.type]) : std::to_string(in.type);
        const std::string delay = std::to_string(in.delayTime) + " " + (in.delayUnit == 0 ? t("IDS_69") : "s");
        tableRow({std::to_string(i + 1), name(fieldUtf8(in.name)), polarity, type, delay,
                  std::to_string(in.blockMinutes), notify(in.onViolation), notify(in.onRestore)});
    }
    tableEnd();
}

void Report::outputsPage()
{
    section("zakladki.3");
    // One column per output, the fields as rows, as the page shows an output.
    const auto& outs = c_.out.outputs;
    tableHead({"", "1", "2", "3", "4"});
    auto row = [&](const std::string& caption, auto value) {
        std::vector<std::string> cells{"<b>" + caption + "</b>"};
        for (const OutEntry& o : outs)
            cells.push_back(value(o));
        tableRow(cells);
    };
    row(t("newwyjscia.r0"), [](const OutEntry& o) { return name(fieldUtf8(o.name)); });
    row(t("newwyjscia.r1"), [](const OutEntry& o) { return std::string(o.polarity ? "NC" : "NO"); });
    row(t("newwyjscia.r2"), [](const OutEntry& o) { return std::string(o.mode ? "BI" : "MONO"); });
    row(t("newwyjscia.r3"), [](const OutEntry& o) { return std::to_string(o.onTime); });
    row(t("newwyjscia.r4"), [](const OutEntry& o) { return escape(fieldAnsi(o.smsOnText)); });
    row(t("newwyjscia.r5"), [](const OutEntry& o) { return escape(fieldAnsi(o.smsOffText)); });
    row(t("newwyjscia.r6"), [this](const OutEntry& o) { return yesNo(o.smsCodeRequired); });
    row(t("newwyjscia.r7"), [](const OutEntry& o) { return escape(fieldAnsi(o.dtmfOn)); });
    row(t("newwyjscia.r8"), [](const OutEntry& o) { return escape(fieldAnsi(o.dtmfOff)); });
    row(t("newwyjscia.r9"), [this](const OutEntry& o) { return yesNo(o.confirmClipBySms); });
    row(t("report.switchon"), [this](const OutEntry& o) { return notify(o.onSwitchOn); });
    row(t("report.switchoff"), [this](const OutEntry& o) { return notify(o.onSwitchOff); });
    tableEnd();
}

void Report::timersPage()
{
    section("zakladki.4");
    static const char* const days[7] = {"IDS_44a", "IDS_45", "IDS_51", "IDS_54", "IDS_57", "IDS_61", "IDS_63"};
    for (int k = 0; k < 4; ++k) {
        const TimerEntry& te = c_.timr.timers[k];
        subheading(t("timertab") + " " + std::to_string(k + 1) + ": " + choice("timermode.", te.mode, 6));
        const int rows = std::min<int>(te.rowCount, 20);
        if (te.mode == 5 || rows == 0)
            continue;
        tableHead({t("timergrid.c0"), t("timergrid.c1"), t("timergrid.c2"), t("timergrid.c3"), t("timergrid.c4"),
                   t("timergrid.c5"), t("timergrid.c6")});
        for (int r = 0; r < rows; ++r) {
            const TimerRow& row = te.rows[r];
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", row.hour & 0x3f, row.minute & 0x3f, row.second & 0x3f);
            const int wd = row.weekday & 7;
            tableRow({std::to_string(r + 1), t((row.state & 1) ? "IDS_32" : "IDS_31"),
                      row.year ? std::to_string(1900 + row.year) : "*", (row.month & 15) ? std::to_string(row.month & 15) : "*",
                      (row.day & 31) ? std::to_string(row.day & 31) : "*", time, wd < 7 ? t(days[wd]) : std::to_string(wd)});
        }
        tableEnd();
    }
}

void Report::commPage()
{
    section("zakladki.5");
    const auto& te = c_.test;
    subheading(t("commtab_tests"));
    pairs({
        {t("radiotest"), choice("radiotest.", te.testKind, 5)},
        {t("testinterval"), choice("testinterval.", te.testInterval, 3)},
        {t("testhour_label") + " / " + t("testminute_label"), std::to_string(te.testHour) + ":" +
                                                                  (te.testMinute < 10 ? "0" : "") + std::to_string(te.testMinute)},
        {t("testmaskgroup"), recipients(te.testRecipients)},
        {t("testsms_label"), escape(fieldAnsi(te.testSms))},
        {t("czasygrid.r0"), std::to_string(c_.times.ringTime)},
        {t("czasygrid.r1"), std::to_string(c_.times.clipTime)},
        {t("czasygrid.r2"), std::to_string(c_.times.smsWaitTime)},
        {t("licznikigrid.r0"), std::to_string(c_.count.dailySms)},
        {t("licznikigrid.r1"), std::to_string(c_.count.dailyCalls)},
        {t("licznikigrid.r2"), std::to_string(c_.count.dailyEmails)},
        {t("licznikigrid.r3"), std::to_string(c_.count.callRounds)},
    });
    subheading(t("commtab_events"));
    const EvntStruct& e = c_.evnt;
    pairs({
        {t("alarmstart"), notify(e.alarmStart)},
        {t("alarmend"), notify(e.alarmEnd)},
        {t("evt_dclost_button"), notify(e.acLost)},
        {t("env_dcrestore_button"), notify(e.acRestored)},
        {t("evt_lowdcstart_button"), notify(e.lowDcStart)},
        {t("evt_lowdcend_button"), notify(e.lowDcEnd)},
        {t("lowbat_battery") + ": " + t("env_akufailstart_button"), notify(e.batteryFailStart)},
        {t("lowbat_battery") + ": " + t("env_akufailend_button"), notify(e.batteryFailEnd)},
    });
    subheading(t("commtab_access"));
    const auto& cm = c_.comm;
    pairs({
        {t("commpassword_label"), secret(fieldAnsi(cm.commPassword))},
        {t("tcpippassword_label"), secret(fieldAnsi(cm.tcpipPassword))},
        {t("userpassword_label"), secret(fieldAnsi(cm.userPassword))},
        {t("commoptions.0"), yesNo(cm.smsConfigAllowed)},
        {t("commoptions.1"), yesNo(cm.remoteProgrammingAllowed)},
        {t("mobile_connection_enabled"), yesNo(cm.mobileAccess)},
    });
    screenTiles();
    subheading(t("commtab_monitoring"));
    const auto& g = c_.gprsCfg;
    std::string objectCode;
    if (g.protocol == 1) {
        uint32_t v = 0;
        std::memcpy(&v, g.objectCode, 4);
        objectCode = std::to_string(v);
    } else {
        objectCode = escape(ansiToUtf8(std::string_view(reinterpret_cast<const char*>(g.objectCode),
                                                        strnlen(reinterpret_cast<const char*>(g.objectCode), 4))));
    }
    pairs({
        {t("gprsenabled"), yesNo(g.enabled)},
        {t("protocol_label"), choice("protocol.", g.protocol, 2)},
        {t("gprssettings.r0"), objectCode},
        {t("gprssettings.r1"), secret(fieldAnsi(g.stationKey))},
        {t("gprssettings.r2"), escape(fieldAnsi(g.stationIp))},
        {t("gprssettings.r3"), escape(fieldAnsi(g.stationPort))},
        {t("gprssettings.r4"), escape(fieldAnsi(g.backupIp))},
        {t("gprssettings.r5"), escape(fieldAnsi(g.backupPort))},
        {t("gprssettings.r6"), std::to_string(g.testPeriod)},
    });
    subheading(t("commtab_email"));
    const auto& s = c_.smtp;
    pairs({
        {t("email_active"), yesNo(s.enabled)},
        {t("smtpgrid.r0"), escape(fieldAnsi(s.server))},
        {t("smtpgrid.r1"), std::to_string(s.port)},
        {t("smtpgrid.r2"), escape(fieldAnsi(s.user))},
        {t("smtpgrid.r3"), secret(fieldAnsi(s.password))},
        {t("smtpgrid.r4"), escape(fieldAnsi(s.sender))},
        {t("email_crypto_box_label"), choice("email_crypto_box.", s.security, 3)},
    });
}

void Report::optionsPage()
{
    section("zakladki.6");
    const auto& o = c_.opt;
    pairs({
        {t("callanswer_label"), choice("callanswer.", o.callAnswer, 4)},
        {t("callanswertime_label"), std::to_string(o.callAnswerTime)},
        {t("clockcorr_value_label"), std::to_string(o.clockCorrection)},
        {t("timezoneedit_label"), std::to_string(o.timeZone)},
        {t("ussdcode_label"), escape(fieldAnsi(o.ussdCode))},
        {t("lcd_baclight_label"), choice("lcd_baclight.", o.lcdBacklight, 2)},
        {t("lcd_screen_id_label"), choice("lcd_screen_id.", o.lcdScreen, 4)},
    });
}

void Report::sensorsPage()
{
    section("zakladki.7");
    const WireStruct& w = c_.wire;
    subheading(t("tempgroup"));
    pairs({
        {t("temp_name_label"), escape(fieldAnsi(w.name))},
        {t("temp1_label"), choice("temp_type.", w.alarmAKind, 3) + (w.alarmAKind < 2 ? " " + number(w.alarmAThreshold) + " \u00b0C" : "")},
        {t("temp2_label"), choice("temp_type.", w.alarmBKind, 3) + (w.alarmBKind < 2 ? " " + number(w.alarmBThreshold) + " \u00b0C" : "")},
        {t("temp_notify_a"), notify(w.onAlarmA)},
        {t("temp_notify_b"), notify(w.onAlarmB)},
    });
    const HumStruct& h = c_.hum;
    subheading(t("humgroup"));
    pairs({
        {t("hum_name_label"), escape(fieldAnsi(h.name))},
        {t("hum1_label"), choice("hum_type.", h.alarmAKind, 3) + (h.alarmAKind < 2 ? " " + std::to_string(h.alarmAThreshold) + " %" : "")},
        {t("hum2_label"), choice("hum_type.", h.alarmBKind, 3) + (h.alarmBKind < 2 ? " " + std::to_string(h.alarmBThreshold) + " %" : "")},
        {t("hum_notify_a"), notify(h.onAlarmA)},
        {t("hum_notify_b"), notify(h.onAlarmB)},
    });
    for (int k = 0; k < 2; ++k) {
        const AnalogEntry& a = c_.aninp.entries[k];
        if (c_.input.inputs[6 + k].hardType == 0)
            continue;   // a plain binary input: nothing analog to report
        subheading(t("report.analog") + " AI" + std::to_string(k + 1));
        const std::string unit = escape(fieldAnsi(a.unit));
        pairs({
            {t("report.unit"), unit},
            {t("report.alarma"), a.alarmAKind < 2 ? (a.alarmAKind ? "< " : "> ") + number(a.alarmAThreshold) + " " + unit : t("report.none")},
            {t("report.alarmb"), a.alarmBKind < 2 ? (a.alarmBKind ? "< " : "> ") + number(a.alarmBThreshold) + " " + unit : t("report.none")},
            {t("report.scaling"), std::to_string(a.measured1) + " \u2192 " + number(a.physical1) + ", " +
                                      std::to_string(a.measured2) + " \u2192 " + number(a.physical2)},
        });
    }
}

void Report::screenTiles()
{
    subheading(t("report.tiles"));
    ScreenStruct screen = c_.screen;
    ScreenToEditorNumbering(screen);
    tableHead({"#", t("report.tiletype"), t("temp_name_label")});
    for (int i = 0; i < screens::kTileCount; ++i) {
        const ScreenTile& tile = screen.tiles[i];
        if (tile.type == 0)
            continue;
        const WidgetTypeName tn = widgetTypeName(tile.type);
        const std::string typeName = tn.key.empty() ? escape(tn.fixed) : t(tn.key);
        tableRow({std::to_string(i + 1), typeName, escape(screens::tileName(tile))});
    }
    tableEnd();
}

void Report::logicPage()
{
    section("zakladki.9");
    std::string script = fieldAnsi(c_.logTxt.text);
    std::string lines;
    // The module ends lines with CR alone.
    for (size_t i = 0; i < script.size(); ++i) {
        const char ch = script[i];
        if (ch == '\r' && i + 1 < script.size() && script[i + 1] == '\n')
            continue;
        lines += ch == '\r' ? '\n' : ch;
    }
    subheading(t("report.script"));
    if (trimBlanks(lines).empty())
        html_ += "<p>" + t("report.none") + "</p>\n";
    else
        html_ += "<pre>" + escape(lines) + "</pre>\n";
}

std::string Report::build()
{
    html_.reserve(64 * 1024);
    html_ += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + t("report.title") +
             "</title>\n<style>\n"
             "body{font-family:sans-serif;font-size:9pt;}\n"
             "h1{font-size:16pt;} h2{font-size:12pt;margin-top:14pt;border-bottom:1px solid #888;} h3{font-size:10pt;}\n"
             "table{border-collapse:collapse;margin-bottom:6pt;}\n"
             "th,td{border:1px solid #999;padding:2px 4px;vertical-align:top;text-align:left;}\n"
             "th{background:#e8eef4;}\n"
             "pre{font-size:8pt;} pre.list{font-size:7.5pt;}\n"

             "</style></head><body>\n";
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
    return std::move(html_);
}

} // namespace

std::string configurationReportHtml(const Configuration& config, const ReportOptions& options)
{
    return Report(config, options).build();
}

void setSiteNameProvider(SiteNameProvider p)
{
    std::lock_guard lock(providerLock);
    provider() = std::move(p);
}

std::string siteNameFor(const std::string& moduleId)
{
    SiteNameProvider p;
    {
        std::lock_guard lock(providerLock);
        p = provider();
    }
    return p ? p(moduleId) : std::string();
}

} // namespace arvel
