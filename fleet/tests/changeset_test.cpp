#include "fleet/changeset.h"

#include "model/schema.h"
#include "model/tests/fixtures.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace arvel;
using namespace arvel::fleet;
using arvel::testing::filledConfiguration;
using arvel::testing::freshConfiguration;

namespace {

std::unique_ptr<Configuration> copyOf(const Configuration& c) { return std::make_unique<Configuration>(c); }

// The bytes of every field the set names, per record label, for byte-by-byte checks.
std::map<std::string, std::vector<bool>> fieldBytes(const ChangeSet& set, uint8_t board)
{
    std::map<std::string, std::vector<bool>> out;
    for (const Change& c : set.changes) {
        const auto at = locateField(c.path, board);
        EXPECT_TRUE(at) << c.path;
        if (!at)
            continue;
        auto& mask = out[at->label];
        mask.resize(Configuration::recordSize(at->label), false);
        for (size_t i = 0; i < at->field->size; ++i)
            mask[at->offset + i] = true;
    }
    return out;
}

std::string keyOf(const ChangeFault& f) { return f.reason.key(); }

// Edits of every kind of field: UTF-8 and code-page texts with what needs escaping, a
// secret, numbers of every width and sign, a real number that %g would round, the object
// code's hexadecimal, a single character; and what a change set leaves out.
void editEveryKind(Configuration& c)
{
    putUtf8(c.input.inputs[2].name, "Okno \"tył\" \\ zażółć");
    putAnsi(c.out.outputs[1].smsOnText, "linia1\nlinia2\r\x01");
    putAnsi(c.smtp.siteName, "Sklep \u0141\u00f3d\u017a");
    putUtf8(c.screen.tiles[4].name, "a\u202Eb");   // a bidirectional override
    putAnsi(c.gprsCfg.stationIp, "192.168.7.1");
    putAnsi(c.gprsCfg.stationKey, "NOWYKLUCZ1234567");
    c.times.ringTime = 65535;
    c.opt.clockCorrection = -128;
    c.opt.timeZone = 3;
    c.aninp.entries[0].alarmAThreshold = 1.2345678f;
    c.wire.offset = -7;
    c.input.inputs[0].delayTime = 4000000000u;
    std::memcpy(c.gprsCfg.objectCode, "\x01\xff\x10\x00", 4);
    c.users.entries[1].group = 'e';
    c.notes = "inne notatki";
    if (c.boardType == BoardPlexa) {
        putUtf8(c.plexaUsers[0].name, "Ktoś inny");
        putAnsi(c.users.plexa.lowBatterySms, "Bateria!");
    }
}

} // namespace

class ChangeSetBoards : public ::testing::TestWithParam<uint8_t> {};

// Made from two files, written as text, read back and applied to the first: the fields of the
// set take the second's bytes, every other byte of the records stays the first's; what a
// configuration write does not send (notes, the Plexa user list) is left out and said.
TEST_P(ChangeSetBoards, DifferenceWrittenReadAndAppliedGivesTheSecondsFields)
{
    const uint8_t board = GetParam();
    auto a = filledConfiguration(board);
    auto b = copyOf(*a);
    editEveryKind(*b);

    const ChangeSetDifference diff = changeSetFromDifference(*a, *b);
    EXPECT_EQ(diff.set.board, board == BoardPlexa ? ChangeBoard::Plexa : ChangeBoard::Arvel);
    std::vector<std::string> expectLeftOut = {"notes"};
    if (board == BoardPlexa)
        expectLeftOut.push_back("users");
    EXPECT_EQ(diff.leftOut, expectLeftOut);

    for (int lang : {LangPolish, LangEnglish, LangCzech}) {
        SCOPED_TRACE(lang);
        const std::string text = writeChangeSet(diff.set, lang, {"2027-01-03", "old.tvk", "new.tvk"});
        const ChangeSetParse parsed = parseChangeSet(text);
        ASSERT_TRUE(parsed.ok()) << text << "\n" << parsed.faults.front().reason.text(LangEnglish);
        ASSERT_EQ(parsed.set.changes.size(), diff.set.changes.size());

        auto applied = copyOf(*a);
        const ApplyResult r = applyChangeSet(*applied, parsed.set);
        ASSERT_TRUE(r.ok()) << r.faults.front().reason.text(LangEnglish);
        const auto named = fieldBytes(parsed.set, board);
        for (const SectionDump& s : sectionsOf(*applied)) {
            const auto* got = sectionBytes(*applied, s.label);
            const auto* first = sectionBytes(*a, s.label);
            const auto* second = sectionBytes(*b, s.label);
            const auto it = named.find(s.label);
            for (size_t i = 0; i < Configuration::recordSize(s.label); ++i) {
                const bool inSet = it != named.end() && it->second[i];
                ASSERT_EQ(got[i], inSet ? second[i] : first[i]) << s.label << " byte " << i;
            }
        }
        EXPECT_EQ(applied->notes, a->notes);
        EXPECT_EQ(std::memcmp(applied->plexaUsers.data(), a->plexaUsers.data(), sizeof(PlexaUser) * 3), 0);
    }
}

// Applied and built, the image differs from the first one's only in the fields' bytes and
// the checksum, which is right for the new bytes; header and directory are the same.
TEST_P(ChangeSetBoards, ApplyingLeavesTheImagesOtherBytesAndItsChecksumRule)
{
    const uint8_t board = GetParam();
    auto a = filledConfiguration(board);
    a->StructsToDatabase();
    const DatabaseImage before = a->image;
    auto b = copyOf(*a);
    editEveryKind(*b);
    const ChangeSet set = changeSetFromDifference(*a, *b).set;
    ASSERT_TRUE(applyChangeSet(*a, set).ok());
    a->StructsToDatabase();
    ASSERT_TRUE(ImageCrcValid(a->image));

    std::vector<bool> allowed(DB_IMAGE_SIZE, false);
    for (const Change& c : set.changes) {
        const auto at = locateField(c.path, board);
        ASSERT_TRUE(at);
        for (int l = 0; l < a->image.labelCount; ++l)
            if (std::strncmp(a->image.labels[l].name, at->label, 8) == 0)
                for (size_t i = 0; i < at->field->size; ++i)
                    allowed[DB_DATA_START + a->image.labels[l].offset + at->offset + i] = true;
    }
    allowed[offsetof(DatabaseImage, crc)] = allowed[offsetof(DatabaseImage, crc) + 1] = true;
    size_t differing = 0;
    for (size_t i = 0; i < DB_IMAGE_SIZE; ++i)
        if (a->image.bytes()[i] != before.bytes()[i]) {
            ++differing;
            EXPECT_TRUE(allowed[i]) << "image byte " << i << " changed outside the set";
        }
    EXPECT_GT(differing, set.changes.size());
    EXPECT_NE(a->image.crc, before.crc);
}

INSTANTIATE_TEST_SUITE_P(Boards, ChangeSetBoards, ::testing::Values(BoardArvel, BoardPlexa),
                         [](const auto& info) { return info.param == BoardPlexa ? "Plexa" : "Arvel"; });

// Every refused line is said with its line and reason; nothing of such a file is used.
TEST(ChangeSetParse, RefusalsNameTheirLineAndReason)
{
    const std::string mark = std::string(kChangeSetMark) + "\nboard = arvel\n";
    const struct {
        const char* body;
        int line;
        const char* reason;
    } cases[] = {
        {"InputStruct.inputs[2].nam = \"x\"", 3, "fleet.parse.unknownpath"},
        {"InputStruct.inputs[8].name = \"x\"", 3, "fleet.parse.unknownpath"},
        {"InputStruct.inputs.name = \"x\"", 3, "fleet.parse.unknownpath"},
        {"InputStruct.inputs[2] = \"x\"", 3, "fleet.parse.unknownpath"},
        {"UsersStruct.lowBatterySms = \"x\"", 3, "fleet.parse.unknownpath"},      // Plexa's alone
        {"header.crc = 0", 3, "fleet.parse.header"},
        {"header.imageSize = 12400", 3, "fleet.parse.header"},
        {"labels[0].offset = 2", 3, "fleet.parse.header"},
        {"boardType = 1", 3, "fleet.parse.header"},
        {"identity = \"ARV1\"", 3, "fleet.parse.header"},
        {"ScreenStruct.numberingFlag = 0", 3, "fleet.parse.header"},
        {"notes = \"x\"", 3, "fleet.parse.fileonly"},
        {"users[0].name = \"x\"", 3, "fleet.parse.fileonly"},
        {"TimesStruct.ringTime = 65536", 3, "fleet.value.range"},
        {"OptStruct.clockCorrection = -129", 3, "fleet.value.range"},
        {"TimesStruct.ringTime = 1.5", 3, "fleet.value.whole"},
        {"TimesStruct.ringTime = \"30\"", 3, "fleet.value.number"},
        {"AninpStruct.entries[0].alarmAThreshold = abc", 3, "fleet.value.number"},
        {"SmtpStruct.siteName = Sklep", 3, "fleet.value.text"},
        {"SmtpStruct.siteName = \"Sklep", 3, "fleet.value.unclosed"},
        {"SmtpStruct.siteName = \"a\\tb\"", 3, "fleet.value.escape"},
        {"SmtpStruct.siteName = \"a\\x00b\"", 3, "fleet.value.escape"},
        {"SmtpStruct.siteName = \"ab\" x", 3, "fleet.value.after"},
        {"SmtpStruct.siteName = \"1234567890123456789012\"", 3, "fleet.value.toolong"},
        {"SmtpStruct.siteName = \"\u65e5\u672c\"", 3, "fleet.value.codepage"},
        {"SmtpStruct.password = \"\u2022\u2022\u2022\u2022\"", 3, "fleet.value.masked"},
        {"GprsCfgStruct.objectCode = \"12345\"", 3, "fleet.value.hex"},
        {"GprsCfgStruct.objectCode = \"1234567g\"", 3, "fleet.value.hex"},
        {"TimesStruct.ringTime = {site.name}", 3, "fleet.value.sitetext"},
        {"SmtpStruct.siteName = {site.colour}", 3, "fleet.value.unknownsite"},
        {"SmtpStruct.siteName =", 3, "fleet.parse.novalue"},
        {"just words", 3, "fleet.parse.syntax"},
        {"Times Struct.ringTime = 3", 3, "fleet.parse.syntax"},
        {"board = arvel", 3, "fleet.parse.boardtwice"},
        {"TimesStruct.ringTime = 3\nTimesStruct.ringTime = 4", 4, "fleet.parse.twice"},
        // The window's own checks, with the window's reason.
        {"GprsCfgStruct.stationIp = \"300.1.2.3\"", 3, "fleet.value.window"},
        {"CommStruct.userPassword = \"12\"", 3, "fleet.value.window"},
        {"SmtpStruct.sender = \"not an address\"", 3, "fleet.value.window"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.body);
        const ChangeSetParse r = parseChangeSet(mark + k.body + "\n");
        ASSERT_EQ(r.faults.size(), 1u) << (r.faults.empty() ? "" : r.faults.back().reason.text(LangEnglish));
        EXPECT_EQ(r.faults[0].line, k.line);
        EXPECT_EQ(keyOf(r.faults[0]), k.reason) << r.faults[0].reason.text(LangEnglish);
    }

    // The window's reason itself, in the language asked for.
    const auto pin = parseChangeSet(mark + "CommStruct.userPassword = \"12\"\n");
    EXPECT_EQ(pin.faults[0].reason.text(LangEnglish), "CommStruct.userPassword: exactly 4 characters are needed");
    EXPECT_NE(pin.faults[0].reason.text(LangPolish), pin.faults[0].reason.text(LangEnglish));

    // The file as a whole: its mark, its board.
    EXPECT_EQ(keyOf(parseChangeSet("board = arvel\n").faults.at(0)), "fleet.parse.nomark");
    EXPECT_EQ(keyOf(parseChangeSet("").faults.at(0)), "fleet.parse.nomark");
    const auto noBoard = parseChangeSet(std::string(kChangeSetMark) + "\nTimesStruct.ringTime = 3\n");
    ASSERT_EQ(noBoard.faults.size(), 1u);
    EXPECT_EQ(noBoard.faults[0].line, 0);
    EXPECT_EQ(keyOf(noBoard.faults[0]), "fleet.parse.noboard");
    EXPECT_EQ(keyOf(parseChangeSet(std::string(kChangeSetMark) + "\nboard = arvelx\n").faults.at(0)),
              "fleet.parse.badboard");
    // A field of one board only is refused on a set for any board.
    const auto any = parseChangeSet(std::string(kChangeSetMark) + "\nboard = any\nUsersStruct.entries[5].name = \"x\"\n");
    EXPECT_EQ(keyOf(any.faults.at(0)), "fleet.parse.notonboard");

    // Several faults: each, in line order.
    const auto many = parseChangeSet(mark + "TimesStruct.ringTime = x\n# fine\n\nSmtpStruct.port = 587\nfoo\n");
    ASSERT_EQ(many.faults.size(), 2u);
    EXPECT_EQ(many.faults[0].line, 3);
    EXPECT_EQ(many.faults[1].line, 7);
}

// CRLF lines, a byte-order mark, comments after values and blank lines are read; the values
// are what the text says, escapes and all.
TEST(ChangeSetParse, ReadsWhatEditorsWrite)
{
    const std::string text = "\xEF\xBB\xBF" + std::string(kChangeSetMark) +
                             "\r\n# comment\r\n\r\n  board = plexa  # the board\r\n"
                             "SmtpStruct.siteName = \"a # \\\"b\\\" \\\\ \\u0141\"   # Page › Field\r\n"
                             "TimesStruct.ringTime = 42 # Ringing\r\n"
                             "UsersStruct.lowBatterySms = {site.name}\r\n";
    const ChangeSetParse r = parseChangeSet(text);
    ASSERT_TRUE(r.ok()) << r.faults.front().reason.text(LangEnglish);
    EXPECT_EQ(r.set.board, ChangeBoard::Plexa);
    ASSERT_EQ(r.set.changes.size(), 3u);
    auto c = freshConfiguration(BoardPlexa);
    const ApplyResult a = applyChangeSet(*c, r.set, {.name = "Biuro"});
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(fieldAnsi(c->smtp.siteName), "a # \"b\" \\ \u0141");
    EXPECT_EQ(c->times.ringTime, 42);
    EXPECT_EQ(fieldAnsi(c->users.plexa.lowBatterySms), "Biuro");
    EXPECT_EQ(r.set.changes[1].line, 6);
}

// Values from the registry, per site: taken as the module is done; a site that lacks one, or
// whose value the field cannot hold or the window would refuse, fails with its reason and
// the configuration stays as it was.
TEST(ChangeSetApply, PerSiteValuesComeFromTheSiteOrFailItWhole)
{
    const ChangeSetParse r = parseChangeSet(std::string(kChangeSetMark) +
                                            "\nboard = any\n"
                                            "SmtpStruct.siteName = {site.name}\n"
                                            "OptStruct.modemNumber = {site.phone}\n"
                                            "SmtpStruct.sender = {site.customer}\n"
                                            "TimesStruct.ringTime = 45\n");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(siteFieldsUsed(r.set), (std::vector<SiteField>{SiteField::Name, SiteField::Phone, SiteField::Customer}));

    auto c = freshConfiguration(BoardArvel);
    const ApplyResult ok = applyChangeSet(*c, r.set, {.name = "Szkoła 12", .phone = "+48600100200", .customer = "szkola12@example.pl"});
    ASSERT_TRUE(ok.ok()) << ok.faults.front().reason.text(LangEnglish);
    EXPECT_EQ(fieldAnsi(c->smtp.siteName), "Szkoła 12");
    EXPECT_EQ(fieldAnsi(c->opt.modemNumber), "+48600100200");
    ASSERT_EQ(ok.applied.size(), 4u);
    EXPECT_EQ(ok.applied[0].newValue, "\"Szkoła 12\"");

    const struct {
        SiteValues site;
        const char* reason;
        const char* path;
    } cases[] = {
        {{.name = "", .phone = "+48600100200", .customer = "a@example.pl"}, "fleet.apply.nosite", "SmtpStruct.siteName"},
        {{.name = "Szkoła z bardzo długą nazwą", .phone = "+48600100200", .customer = "a@example.pl"}, "fleet.value.toolong",
         "SmtpStruct.siteName"},
        {{.name = "Szkoła \u65e5", .phone = "+48600100200", .customer = "a@example.pl"}, "fleet.value.codepage",
         "SmtpStruct.siteName"},
        {{.name = "Szkoła", .phone = "+48600100200", .customer = "Jan Kowalski"}, "fleet.value.window", "SmtpStruct.sender"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reason);
        auto d = freshConfiguration(BoardArvel);
        const auto before = arvel::testing::stateBytes(*d);
        const ApplyResult bad = applyChangeSet(*d, r.set, k.site);
        ASSERT_EQ(bad.faults.size(), 1u);
        EXPECT_EQ(keyOf(bad.faults[0]), k.reason);
        EXPECT_EQ(bad.faults[0].path, k.path);
        EXPECT_EQ(bad.faults[0].line, k.path == std::string("SmtpStruct.sender") ? 5 : 3);
        EXPECT_TRUE(bad.applied.empty());
        EXPECT_EQ(arvel::testing::stateBytes(*d), before);
    }
    EXPECT_EQ(Message("fleet.apply.nosite", {Message(siteFieldTextId(SiteField::Name))}).text(LangEnglish),
              "the site has no value for the site's name");
}

// A set for one board is refused on the other; written, a set says its board, and a file
// name or caption cannot break the file's lines.
TEST(ChangeSetApply, BoardAndHeadingAreKept)
{
    ChangeSet set;
    set.board = ChangeBoard::Plexa;
    set.changes.push_back({"TimesStruct.ringTime", "40", SiteField::None, 0});
    auto arvelConfig = freshConfiguration(BoardArvel);
    const ApplyResult r = applyChangeSet(*arvelConfig, set);
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(keyOf(r.faults[0]), "fleet.apply.board");

    const std::string text = writeChangeSet(set, LangEnglish, {"2027-01-03", "old\nTimesStruct.ringTime = 1.tvk", "b.tvk"});
    const ChangeSetParse back = parseChangeSet(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(back.set.board, ChangeBoard::Plexa);
    ASSERT_EQ(back.set.changes.size(), 1u);
    EXPECT_EQ(back.set.changes[0].value, "40");
    EXPECT_NE(text.find("# Made 2027-01-03 from the difference of old\\nTimesStruct"), std::string::npos) << text;
}

// The page's words stand beside each change, in the language asked for; a secret's value is
// there (it is to be written) but its comment says only that it changes.
TEST(ChangeSetWrite, CommentsNameTheFieldAsThePagesDo)
{
    ChangeSet set;
    set.board = ChangeBoard::Arvel;
    set.changes.push_back({"InputStruct.inputs[2].name", "\"Okno\"", SiteField::None, 0});
    set.changes.push_back({"GprsCfgStruct.stationKey", "\"NOWYKLUCZ1234567\"", SiteField::None, 0});
    set.changes.push_back({"SmtpStruct.siteName", "", SiteField::Name, 0});
    EXPECT_TRUE(holdsSecret(set));
    const std::string en = writeChangeSet(set, LangEnglish);
    EXPECT_NE(en.find("InputStruct.inputs[2].name = \"Okno\"  # Inputs › Input 3 › Name\n"), std::string::npos) << en;
    EXPECT_NE(en.find("GprsCfgStruct.stationKey = \"NOWYKLUCZ1234567\"  # "), std::string::npos) << en;
    EXPECT_NE(en.find(": changed\n"), std::string::npos) << en;
    EXPECT_NE(en.find("SmtpStruct.siteName = {site.name}  # "), std::string::npos) << en;
    const std::string pl = writeChangeSet(set, LangPolish);
    EXPECT_NE(pl.find("# Wejścia › Wejście 3 › Nazwa\n"), std::string::npos) << pl;
    EXPECT_NE(pl.find(": zmieniono\n"), std::string::npos) << pl;
    set.changes.erase(set.changes.begin() + 1);
    EXPECT_FALSE(holdsSecret(set));
}

// What a job checks after applying: a difference the set does not name is found, and the
// changes a job keeps read back, secrets without their values.
TEST(ChangeSetApply, MoreThanTheSetIsFoundAndChangesAreKeptWithoutSecrets)
{
    auto before = freshConfiguration(BoardArvel);
    ChangeSet set;
    set.board = ChangeBoard::Arvel;
    set.changes.push_back({"TimesStruct.ringTime", "41", SiteField::None, 0});
    set.changes.push_back({"CommStruct.userPassword", "\"2468\"", SiteField::None, 0});
    set.changes.push_back({"TimesStruct.clipTime", std::to_string(before->times.clipTime), SiteField::None, 0});
    auto after = copyOf(*before);
    const ApplyResult r = applyChangeSet(*after, set);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(changesBeyondSet(*before, *after, set).empty());
    after->notes = "a file's notes are no module's";
    EXPECT_TRUE(changesBeyondSet(*before, *after, set).empty());
    after->count.dailySms = static_cast<uint8_t>(after->count.dailySms + 1);
    EXPECT_EQ(changesBeyondSet(*before, *after, set), std::vector<std::string>{"CountStruct.dailySms"});

    const std::string kept = appliedChangesText(r.applied);
    EXPECT_EQ(kept.find("2468"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("clipTime"), std::string::npos) << "an unchanged field is no change";
    const auto back = parseAppliedChanges(kept);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, "TimesStruct.ringTime");
    EXPECT_EQ(back[0].newValue, "41");
    EXPECT_TRUE(back[1].secret);
}

// A window holds the tiles in the editor's numbering; a change set says the module's, and
// applying keeps the window's numbering.
TEST(ChangeSetApply, TileTypesInTheWindowsNumbering)
{
    auto module = freshConfiguration(BoardArvel);
    ScreenToModuleNumbering(module->screen);
    auto edited = copyOf(*module);
    edited->screen.tiles[3].type = module->screen.tiles[5].type;
    const ChangeSet set = changeSetFromDifference(*module, *edited).set;
    ASSERT_EQ(set.changes.size(), 1u);
    auto window = copyOf(*module);
    ScreenToEditorNumbering(window->screen);
    ASSERT_TRUE(applyChangeSet(*window, set).ok());
    EXPECT_EQ(window->screen.numberingFlag(), 0);
    ScreenToModuleNumbering(window->screen);
    EXPECT_EQ(std::memcmp(&window->screen, &edited->screen, sizeof(ScreenStruct)), 0);
}

// Fields picked from a difference make a set of those fields alone, in the difference's order;
// the name and the SIM number may take the site's own values instead, no other field may; the
// set written and read back is the same set.
TEST(ChangeSetPick, PickedFieldsAndSiteValuesReadBackAsPicked)
{
    auto from = freshConfiguration(BoardArvel);
    auto to = copyOf(*from);
    to->times.ringTime = static_cast<uint16_t>(from->times.ringTime + 5);
    putAnsi(to->smtp.siteName, "Szkoła nr 3");
    putAnsi(to->opt.modemNumber, "+48600100200");
    putAnsi(to->gprsCfg.stationIp, "10.1.2.3");
    const ChangeSet all = changeSetFromDifference(*from, *to).set;
    ASSERT_EQ(all.changes.size(), 4u);
    const ChangeSet picked = pickChanges(all, {{"GprsCfgStruct.stationIp", SiteField::Phone},
                                               {"OptStruct.modemNumber", SiteField::Phone},
                                               {"SmtpStruct.siteName", SiteField::Customer},
                                               {"NoSuch.field", SiteField::None}});
    ASSERT_EQ(picked.changes.size(), 3u);
    std::vector<std::string> paths;
    for (const Change& c : picked.changes)
        paths.push_back(c.path);
    std::vector<std::string> inOrder;
    for (const Change& c : all.changes)
        if (std::find(paths.begin(), paths.end(), c.path) != paths.end())
            inOrder.push_back(c.path);
    EXPECT_EQ(paths, inOrder);
    for (const Change& c : picked.changes) {
        SCOPED_TRACE(c.path);
        if (c.path == "GprsCfgStruct.stationIp") {   // a site value makes no sense here: the file's value
            EXPECT_EQ(c.site, SiteField::None);
            EXPECT_EQ(c.value, "\"10.1.2.3\"");
        } else {
            EXPECT_EQ(c.site, c.path == "OptStruct.modemNumber" ? SiteField::Phone : SiteField::Customer);
            EXPECT_TRUE(c.value.empty());
        }
    }
    const ChangeSetParse back = parseChangeSet(writeChangeSet(picked, LangPolish));
    ASSERT_TRUE(back.ok()) << back.faults.front().reason.text(LangEnglish);
    ASSERT_EQ(back.set.changes.size(), picked.changes.size());
    for (size_t i = 0; i < picked.changes.size(); ++i) {
        EXPECT_EQ(back.set.changes[i].path, picked.changes[i].path);
        EXPECT_EQ(back.set.changes[i].value, picked.changes[i].value);
        EXPECT_EQ(back.set.changes[i].site, picked.changes[i].site);
    }
    // Applied for a site, the site's own values.
    auto module = copyOf(*from);
    SiteValues site;
    site.customer = "Gmina Zalesie";
    site.phone = "+48511222333";
    ASSERT_TRUE(applyChangeSet(*module, back.set, site).ok());
    EXPECT_EQ(fieldAnsi(module->smtp.siteName), "Gmina Zalesie");
    EXPECT_EQ(fieldAnsi(module->opt.modemNumber), "+48511222333");
    EXPECT_EQ(fieldAnsi(module->gprsCfg.stationIp), "10.1.2.3");
    EXPECT_EQ(module->times.ringTime, from->times.ringTime);
    EXPECT_TRUE(siteValuesFor("GprsCfgStruct.stationIp").empty());
}

// A value of the set's syntax reads as the dump writes it, whatever the set had to escape.
TEST(ChangeSetValues, DumpTextOfAValue)
{
    const struct {
        std::string value, dump;
    } cases[] = {
        {"45", "45"},
        {"-1.5", "-1.5"},
        {"\"Okno \\\"tył\\\"\"", "\"Okno \"tył\"\""},
        {"\"a\\\\b\\r\\n\"", "\"a\\\\b\\r\\n\""},
        {"\"x\\x1by\"", "\"x\x1by\""},
        {"\"unclosed", "\"unclosed"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(dumpValueOf(k.value), k.dump) << k.value;
}
