// The configuration report's HTML: what the pages hold, in their order and language,
// secrets masked unless asked for, and the stored texts unable to break the markup.
#include "report/report.h"

#include "rules/fieldnames.h"
#include "model/tests/fixtures.h"
#include "rules/pagerules.h"

#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace arvel;

namespace {

std::unique_ptr<Configuration> filledArvel()
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardArvel;
    c->NewConfiguration();
    c->setIdentityText("ARV0000000000077");
    putUtf8(c->input.inputs[0].name, "Drzwi wejściowe");
    putUtf8(c->input.inputs[1].name, "<b>Hol</b> & taras");
    putUtf8(c->out.outputs[0].name, "Syrena zewnętrzna");
    putAnsi(c->users.entries[0].name, "Jan Kowalski", 20);
    putAnsi(c->users.entries[0].phone, "+48601234567", 16);
    c->input.inputs[0].onViolation.smsTo = 0b101;   // telephones 1 and 3
    putAnsi(c->opt.simPin, "4711", 4);
    putAnsi(c->comm.commPassword, "KOM123", 6);
    putAnsi(c->comm.userPassword, "9876", 4);
    putAnsi(c->comm.tcpipPassword, "a1b2c3d4e5f6a7b8", 16);
    putAnsi(c->smtp.password, "smtpSekret", 31);
    putAnsi(c->gprsCfg.stationKey, "STACJAKLUCZ12345", 16);
    putAnsi(c->gprsCfg.apnPassword, "apnHaslo", 31);
    putAnsi(c->logTxt.text, "if I1=1 then O1=1\rend", 2047);
    return c;
}

const char* const kSecrets[] = {"4711", "KOM123", "9876", "a1b2c3d4e5f6a7b8", "smtpSekret", "STACJAKLUCZ12345", "apnHaslo"};

TEST(ConfigurationReport, ShowsWhatThePagesHoldInPageOrder)
{
    const auto c = filledArvel();
    ReportOptions o;
    o.company = "Alarmy Nowak";
    o.siteName = "Magazyn Północ";
    o.date = "2026-12-15 10:00";
    const std::string html = configurationReportHtml(*c, o);
    for (const char* expected : {"ARV0000000000077", "ArvelLTE/PS", "Alarmy Nowak", "Magazyn Północ", "2026-12-15 10:00",
                                 "Drzwi wejściowe", "Syrena zewnętrzna", "Jan Kowalski", "+48601234567", "Sms do: 1, 3"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    // The script's lines end in CR in the record; the report numbers them as the script view does.
    EXPECT_NE(html.find("1  if I1=1 then O1=1\n2  end\n"), std::string::npos);
    // One section per page, in the page list's order.
    size_t last = 0;
    for (const char* page : {"zakladki.0", "zakladki.1", "zakladki.2", "zakladki.3", "zakladki.4", "zakladki.5",
                             "zakladki.6", "zakladki.7", "zakladki.9"}) {
        const size_t at = html.find("<h2>" + builtinTranslations().text(page, LangPolish) + "</h2>");
        ASSERT_NE(at, std::string::npos) << page;
        EXPECT_GT(at, last) << page;
        last = at;
    }
}

TEST(ConfigurationReport, MasksSecretsUnlessAsked)
{
    const auto c = filledArvel();
    ReportOptions o;
    const std::string masked = configurationReportHtml(*c, o);
    for (const char* s : kSecrets)
        EXPECT_EQ(masked.find(s), std::string::npos) << s;
    // The placeholder has to appear too, since a report that left the secret fields out altogether
    // would also pass the loop above.
    EXPECT_NE(masked.find(kMaskedSecret), std::string::npos);
    o.showSecrets = true;
    // The same configuration with the option on shows that these values do reach the report, so
    // their absence before was due to masking.
    const std::string shown = configurationReportHtml(*c, o);
    for (const char* s : kSecrets)
        EXPECT_NE(shown.find(s), std::string::npos) << s;
}

TEST(ConfigurationReport, StoredTextsCannotBreakTheMarkup)
{
    const auto c = filledArvel();
    const std::string html = configurationReportHtml(*c, {});
    EXPECT_EQ(html.find("<b>Hol"), std::string::npos);
    // The ampersand has to be escaped before the angle brackets or in the same pass. Escaped after
    // them, it would also change the ampersands of their entities, and this text would not be
    // found.
    EXPECT_NE(html.find("&lt;b&gt;Hol&lt;/b&gt; &amp; taras"), std::string::npos);
}

TEST(ConfigurationReport, SpeaksTheChosenLanguage)
{
    const auto c = filledArvel();
    ReportOptions o;
    o.language = LangEnglish;
    const std::string en = configurationReportHtml(*c, o);
    EXPECT_NE(en.find("<h2>" + builtinTranslations().text("zakladki.2", LangEnglish) + "</h2>"), std::string::npos);
    // This check works only while the page's caption differs between the two languages.
    EXPECT_EQ(en.find("<h2>" + builtinTranslations().text("zakladki.2", LangPolish) + "</h2>"), std::string::npos);
    o.language = LangGerman;
    const std::string de = configurationReportHtml(*c, o);
    EXPECT_NE(de.find(builtinTranslations().text("report.title", LangGerman)), std::string::npos);
}

TEST(ConfigurationReport, PlexaListsItsUsersWithGroups)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = BoardPlexa;
    c->NewConfiguration();
    c->userCount = 2;
    putUtf8(c->plexaUsers[0].name, "Anna Wiśniewska");
    putAnsi(c->plexaUsers[0].phone, "+48500100200", 16);
    c->plexaUsers[0].group = 'c';
    c->plexaUsers[0].keyFob = 0xABC123;
    putUtf8(c->plexaUsers[1].name, "Piotr Zieliński");
    // Beyond the count: not a user, not reported.
    putUtf8(c->plexaUsers[2].name, "Stary wpis");
    c->input.inputs[0].onViolation.callTo = 0b10;   // group b
    const std::string html = configurationReportHtml(*c, {});
    for (const char* expected : {"PlexaLTE/PS", "Anna Wiśniewska", "+48500100200", "ABC123", "Piotr Zieliński"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    // The list's columns line up in a fixed-width font: number, name, phone, group, key fob.
    EXPECT_NE(html.find("1      Anna Wiśniewska                 +48500100200      c       ABC123\n"), std::string::npos);
    EXPECT_EQ(html.find("Stary wpis"), std::string::npos);
    EXPECT_NE(html.find(builtinTranslations().text("sendgrid.r1", LangPolish) + " b"), std::string::npos);
}

} // namespace

namespace {

std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

// The part of the report from a heading to the next heading of its level (or the end).
std::string part(const std::string& html, const std::string& open, const std::string& text, const std::string& close)
{
    const size_t from = html.find(open + text + close);
    if (from == std::string::npos)
        return {};
    const size_t to = html.find(open, from + 1);
    return html.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

} // namespace

// Every field every page of the board shows is in the report of a fully filled
// configuration, under its page (and its tab), named as the page names it and with the
// value the page shows. The walk is over the very field list the page words come from.
TEST(ConfigurationReport, EveryFieldOfEveryPageIsInItsPagesSection)
{
    struct Board {
        uint8_t board;
        bool kronos;
    };
    for (const Board b : {Board{BoardArvel, false}, Board{BoardPlexa, true}}) {
        const auto c = arvel::testing::filledConfiguration(b.board, b.kronos);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            SCOPED_TRACE(std::to_string(b.board) + " in language " + std::to_string(lang));
            ReportOptions o;
            o.language = lang;
            o.showSecrets = true;
            const std::string html = configurationReportHtml(*c, o);
            const ShownConfiguration shown(*c, true, lang);
            int checked = 0;
            for (const auto& [leaf, dumpText] : configurationFields(*c)) {
                for (const std::string& path : shownFields(leaf)) {
                    if (!fieldOnPage(path, b.board) || path.find(".params[") != std::string::npos)
                        continue;   // a tile's parameters are shown as its property page's settings (below)
                    // A timer's rows as its mode shows them.
                    int timer = -1, row = -1;
                    if (std::sscanf(path.c_str(), "TimrStruct.timers[%d].rows[%d]", &timer, &row) == 2) {
                        const TimerEntry& t = c->timr.timers[timer];
                        static const char* const columns[] = {"", ".state", ".year", ".month", ".day", "", ".weekday"};
                        bool shownColumn = false;
                        for (int col = 1; col <= 6; ++col)
                            if (col != 5 && path.ends_with(columns[col]))
                                shownColumn = timerColumnEditable(t.mode, col);
                        const bool time = path.ends_with(".hour") || path.ends_with(".minute") || path.ends_with(".second");
                        if (row >= t.rowCount || (!shownColumn && !time) || (time && !timerColumnEditable(t.mode, 5)))
                            continue;
                        if (time) {
                            const TimerRow& r = t.rows[row];
                            char text[32];
                            std::snprintf(text, sizeof text, "<td>%02d:%02d:%02d</td>", r.hour, r.minute, r.second);
                            const std::string timers = builtinTranslations().text("zakladki.4", lang);
                            EXPECT_NE(part(html, "<h2>", escaped(timers), "</h2>").find(text), std::string::npos) << path;
                            continue;
                        }
                    }
                    SCOPED_TRACE(path);
                    // The page's section, and within it the tab's.
                    const int page = fieldPage(path);
                    std::string section =
                        part(html, "<h2>", escaped(builtinTranslations().text("zakladki." + std::to_string(page), lang)),
                             "</h2>");
                    ASSERT_FALSE(section.empty());
                    if (page == 5 || page == 7) {
                        const std::string where = shown.caption(path, false);
                        section = part(section, "<h3>", escaped(where.substr(0, where.find(" \u203a "))), "</h3>");
                        ASSERT_FALSE(section.empty()) << where;
                    }
                    EXPECT_NE(section.find(escaped(shown.name(path))), std::string::npos) << shown.name(path);
                    const std::string value = shown.value(path);
                    // The script line by line, as its view shows it.
                    std::vector<std::string> lines{value};
                    if (path == "LogTxtStruct.text") {
                        lines.assign(1, {});
                        for (char ch : value) {
                            if (ch == '\r')
                                lines.emplace_back();
                            else
                                lines.back().push_back(ch);
                        }
                    }
                    for (const std::string& line : lines) {
                        if (!line.empty()) {
                            EXPECT_NE(section.find(escaped(line)), std::string::npos) << line;
                        }
                    }
                    ++checked;
                }
            }
            EXPECT_GT(checked, 300);
            // The tiles' settings as their property pages show them: tile 10 of the Arvel board
            // switches output 4, the Plexa board's is the PlexaLTE tile.
            const std::string output = builtinTranslations().text("winscreen_outputnumber", lang);
            if (b.board == BoardArvel)
                EXPECT_NE(html.find("<td>10</td><td>" + escaped(builtinTranslations().text("IDS_149", lang)) +
                                    "</td><td>Kafelek 10</td><td>" + escaped(output) + ": 4"),
                          std::string::npos);
            else
                EXPECT_NE(html.find("<td>10</td><td>PlexaLTE</td>"), std::string::npos);
        }
    }
}
