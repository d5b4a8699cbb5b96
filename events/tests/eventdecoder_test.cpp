/*
 * Decodes event records built in memory and compares the resulting row cells with expected
 * strings. Most tests pair a decoder with a lookup that returns the key itself in angle brackets,
 * so an expected cell names the translation key and the filled-in values instead of wording that
 * may change. Rec builds a record, Case pairs it with its expected source and additional columns,
 * and the parameterised test runs the whole list through one body. The later tests cover names,
 * codes without an entry, the time column, text bounds and the built-in translation tables.
 */
#include "events/eventdecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace arvel::events;

namespace {

// Texts by key as "<KEY>", except formats, which keep their conversions so the
// filled values show: a case names the keys it expects.
TextLookup keyTexts()
{
    // The return type is spelled out because the two returns differ, a const char* and a
    // std::string; without it the lambda would not compile.
    return [](std::string_view k) -> std::string {
        // The conversions have to match the arguments the decoder passes. IDS_239 takes %c and
        // IDS_243 takes %i for the same parameter of code 46, so the board type's choice shows in
        // the output. A new text with values needs an entry here, or its case sees the key without
        // the numbers.
        static const std::pair<const char*, const char*> formats[] = {
            {"IDS_409", "<IDS_409:%i>"}, {"IDS_430", "<IDS_430:%i>"}, {"IDS_248", "<IDS_248:%i>"},
            {"IDS_259", "<IDS_259:%i>"}, {"IDS_239", "<IDS_239:%c>"}, {"IDS_243", "<IDS_243:%i>"},
            {"IDS_258", "<IDS_258:%i %.1f>"}, {"IDS_434", "<IDS_434:%i>"}, {"event_keyfob", "<fob:%i>"},
            {"IDS_265", "<IDS_265:%i %i.%i.%i.%i>"}};
        // k is a string_view, so the comparison goes by content and not by pointer.
        for (auto& [key, f] : formats)
            if (k == key)
                return f;
        // A key absent from the list still gives a distinct text, so a decoder that picks the
        // wrong key fails the comparison with that key visible in the message.
        return "<" + std::string(k) + ">";
    };
}

// Starts as 64 zero bytes, so parameters that a case does not set read as 0 and texts are empty.
// The setters return *this, which lets a case build its record inside one initialiser. They write
// by byte offset and may overlap p1 and p2, so the last write wins.
struct Rec {
    EventRecord r{};
    Rec(int code, int p1 = 0, int p2 = 0)
    {
        // Month, day, hour, minute and second are single digits on purpose: the time column has to
        // pad them, giving 2025.03.07 09:05:00.
        r.year = 25, r.month = 3, r.day = 7, r.hour = 9, r.minute = 5, r.second = 0;
        // The record holds a signed byte, so -1 and -128 pass through unchanged, as the tests of
        // unknown codes need.
        r.code = static_cast<int8_t>(code);
        // Stored unsigned: 255 stays 255, and the 24h zone case then expects zone number 256, not
        // 0.
        r.p1 = static_cast<uint8_t>(p1);
        r.p2 = static_cast<uint8_t>(p2);
    }
    // Offsets count from the start of the record: 7 is the code, 9 is p1, 10 is p2 and 11 is where
    // the tail begins.
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(&r); }
    // Offset plus text plus its zero byte must fit in 64 bytes, as nothing here checks it. The
    // start differs by code: 9 for an event's own text, which then covers p1 and p2, 12 for arming
    // by SMS, and 11 for the other phone numbers.
    Rec& text(size_t offset, const char* s)
    {
        // The + 1 copies the terminating zero, which ends the text for the decoder.
        std::memcpy(bytes() + offset, s, std::strlen(s) + 1);
        return *this;
    }
    // The float begins at byte 10, which is p2, and runs into the tail. A case with a value can
    // therefore set p1 freely, but a p2 given to the constructor is overwritten.
    Rec& value(float f)
    {
        // Byte 10 is not a multiple of 4, so the float is copied bytewise instead of being stored
        // through a float pointer.
        std::memcpy(bytes() + 10, &f, 4);
        return *this;
    }
    Rec& at(size_t offset, std::initializer_list<uint8_t> b)
    {
        size_t i = offset;
        for (uint8_t v : b)
            bytes()[i++] = v;
        return *this;
    }
};

// An aggregate filled in member order. The board comes last with a default of 0, so only the cases
// for board type 1 have to name it.
struct Case {
    const char* what;
    Rec rec;
    std::string source;
    std::string extra;
    int board = 0;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's
// description. Without it a failing parameter would be shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class DecodeCase : public testing::TestWithParam<Case> {};

// Compares only columns 3 and 4; names and times have tests of their own. The decoder is built
// anew for each case because the board type is a constructor argument.
TEST_P(DecodeCase, SourceAndAdditional)
{
    const Case& c = GetParam();
    const EventDecoder d(keyTexts(), c.board);
    const EventRow row = d.decode(c.rec.r, 0);
    EXPECT_EQ(row[3], c.source) << c.what;
    EXPECT_EQ(row[4], c.extra) << c.what;
}

// Twelve characters and a zero byte: from offset 11 it fills bytes 11 to 23, well inside the
// record.
const char* kPhone = "+48600100200";

// Every row of the decoding table, with the branches of the codes that have them.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeCase,
    testing::Values(
        Case{"zone alarm", Rec(1, 4), "<IDS_66> 5", ""}, Case{"zone restore", Rec(2, 0), "<IDS_66> 1", ""},
        Case{"24h zone", Rec(5, 255), "<IDS_66> 256", ""}, Case{"silent zone", Rec(6, 1), "<IDS_66> 2", ""},
        Case{"info zone", Rec(7, 7), "<IDS_66> 8", ""},
        Case{"arm by SMS", Rec(3, 0).text(12, kPhone), "<IDS_67>", "<IDS_222>+48600100200"},
        Case{"disarm by zone", Rec(4, 1), "<IDS_66>", ""}, Case{"arm by DTMF", Rec(3, 2), "<IDS_230>", ""},
        Case{"arm from app", Rec(3, 4), "<IDS_226>", ""}, Case{"arm by key fob", Rec(3, 7, 2), "<fob:3>", ""},
        Case{"arm by other", Rec(3, 3), "", ""},
        Case{"block by SMS", Rec(8, 0), "<IDS_72>", ""}, Case{"block from app", Rec(8, 2), "<IDS_404>", ""},
        Case{"block other", Rec(8, 1), "", ""},
        Case{"output by CLIP", Rec(10, 0, 3), "<IDS_238>", "<IDS_409:4>"},
        Case{"output by SMS", Rec(11, 1, 0).text(11, kPhone), "<IDS_72><IDS_222>+48600100200", "<IDS_409:1>"},
        Case{"output by DTMF", Rec(10, 2, 0), "<IDS_402>", "<IDS_409:1>"},
        Case{"output from app", Rec(10, 4, 1), "<IDS_404>", "<IDS_409:2>"},
        Case{"output by timer", Rec(11, 5, 1), "<IDS_405>", "<IDS_409:2>"},
        Case{"output other source", Rec(11, 3, 1), "", "<IDS_409:2>"},
        Case{"number change", Rec(14).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"failed call", Rec(40).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"SMS sent", Rec(81).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"phone removed", Rec(83).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"phone added", Rec(84).text(11, "Łódź"), "<IDS_236>Łódź", ""},
        Case{"test CLIP failed", Rec(16, 0), "<IDS_83>", ""}, Case{"test CLIP ok", Rec(16, 1), "<IDS_84>", ""},
        Case{"test SMS failed", Rec(16, 2), "<IDS_85>", ""}, Case{"test SMS sent", Rec(16, 3), "<IDS_86>", ""},
        Case{"test other", Rec(16, 4), "", ""},
        Case{"programming local", Rec(17, 0), "<IDS_76>", ""}, Case{"programming SMS", Rec(17, 1), "<IDS_273>", ""},
        Case{"programming LTE", Rec(17, 9), "<IDS_77>", ""},
        Case{"low level", Rec(20, 85), "<IDS_430:85>", ""}, Case{"level ok", Rec(21, 200), "<IDS_430:200>", ""},
        Case{"LTE back", Rec(24, 3), "<IDS_102>", ""}, Case{"LTE lost", Rec(24, 0), "<IDS_103>", ""},
        Case{"sensor connected", Rec(60, 1), "<IDS_102>", ""}, Case{"sensor lost", Rec(60, 0), "<IDS_103>", ""},
        Case{"jamming begins", Rec(25, 1), "<IDS_823>", ""}, Case{"jamming ends", Rec(25, 0), "<IDS_824>", ""},
        Case{"SMS block begins", Rec(56, 1), "<IDS_823>", ""}, Case{"e-mail block ends", Rec(58, 2), "<IDS_824>", ""},
        Case{"call block begins", Rec(59, 1), "<IDS_823>", ""},
        Case{"restart power", Rec(26, 1), "<IDS_410>", ""}, Case{"restart master", Rec(26, 2), "<IDS_411>", ""},
        Case{"restart WDT", Rec(26, 3), "<IDS_426>", ""}, Case{"restart CMR", Rec(26, 4), "<IDS_427>", ""},
        Case{"restart software", Rec(26, 5), "<IDS_428>", ""}, Case{"restart brown-out", Rec(26, 6), "<IDS_429>", ""},
        Case{"restart other", Rec(26, 9), "<IDS_82>9", ""}, Case{"restart zero", Rec(26, 0), "<IDS_82>0", ""},
        Case{"RTC lost", Rec(27, 1), "<IDS_87>", ""}, Case{"RTC set", Rec(27, 0), "<IDS_88>", ""},
        Case{"AC missing", Rec(29, 1), "<IDS_186>", ""}, Case{"AC back", Rec(29, 0), "<IDS_102>", ""},
        Case{"AC other", Rec(29, 2), "", ""},
        Case{"battery failing", Rec(31, 1), "<IDS_438>", ""}, Case{"battery ok", Rec(31, 0), "<event31ok>", ""},
        Case{"AUX overload begins", Rec(36, 1), "<IDS_901>", ""}, Case{"AUX overload ends", Rec(36, 0), "<IDS_902>", ""},
        Case{"sensor overload begins", Rec(37, 2), "<IDS_901>", ""},
        Case{"e-mail error positive", Rec(42, 0x34, 0x12), "<IDS_248:4660>", ""},
        Case{"e-mail error negative", Rec(42, 0xFF, 0xFF), "<IDS_248:-1>", ""},
        Case{"e-mail error 0x8000", Rec(42, 0x00, 0x80), "<IDS_248:-32768>", ""},
        Case{"voice call start", Rec(43, 0).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"alarm call answered unknown", Rec(44, 9).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_237>"},
        Case{"incoming answered", Rec(47, 9), "<IDS_236>", "<IDS_237>"},
        Case{"incoming refused", Rec(48, 1).text(11, kPhone), "<IDS_236>+48600100200", ""},
        Case{"call back", Rec(49, 9).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_237>"},
        Case{"ended by #", Rec(45, 3), "<IDS_259:3>", ""},
        Case{"call from outside, Arvel", Rec(46, 2).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_243:3>"},
        Case{"call from outside, Plexa", Rec(46, 2).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_239:c>", 1},
        Case{"call from outside, unknown", Rec(46, 9).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_237>", 1},
        Case{"temperature HiA", Rec(61).value(21.46f), "21.5°C", ""},
        Case{"temperature no sensor", Rec(62).value(-999.0f), "<IDS_433>", ""},
        Case{"temperature negative", Rec(63).value(-5.04f), "-5.0°C", ""},
        Case{"temperature LoB", Rec(64).value(0.0f), "0.0°C", ""},
        Case{"temperature", Rec(65).value(100.27f), "100.3°C", ""},
        Case{"gradient", Rec(66).value(-999.0f), "<IDS_433>", ""},
        Case{"analog high", Rec(67, 2).value(4.26f), "<IDS_258:2 4.3>", ""},
        Case{"analog high b", Rec(68, 1).value(12.0f), "<IDS_258:1 12.0>", ""},
        Case{"analog low", Rec(69, 1).value(-3.5f), "<IDS_258:1 -3.5>", ""},
        Case{"analog low b", Rec(70, 0).value(0.06f), "<IDS_258:0 0.1>", ""},
        Case{"analog gradient", Rec(71, 2).value(1.0f), "<IDS_258:2 1.0>", ""},
        Case{"analog value", Rec(72, 1).value(230.0f), "<IDS_258:1 230.0>", ""},
        Case{"server failed main", Rec(73, 1), "<IDS_435>", ""}, Case{"3 packets backup", Rec(74, 0), "<IDS_436>", ""},
        Case{"server ok main", Rec(75, 1), "<IDS_435>", ""}, Case{"server lost backup", Rec(76, 2), "<IDS_436>", ""},
        Case{"script error", Rec(77, 2, 14), "<IDS_434:14>", "<script.err.2>"},
        Case{"script error runtime", Rec(77, 18, 3), "<IDS_434:3>", "<script.err.runtime>"},
        Case{"script error out of table", Rec(77, 19, 3), "?", "?"},
        Case{"own event", Rec(78).text(9, "Brama otwarta"), "Brama otwarta", ""},
        Case{"login ok", Rec(79, 0), "<IDS_260>", ""}, Case{"login bad code", Rec(79, 3), "<IDS_261>", ""},
        Case{"login bad phone", Rec(79, 4), "<IDS_262>", ""},
        Case{"login user and IP", Rec(79, 1, 0).at(11, {20, 1, 168, 192}), "", "<IDS_265:1 192.168.1.20>"},
        Case{"SMS failed", Rec(82, 7).text(11, kPhone), "<IDS_236>+48600100200", "<IDS_248:7>"},
        Case{"humidity HiA", Rec(85, 0).value(45.9f), "45%", ""},
        Case{"humidity no sensor", Rec(86, 101).value(45.9f), "<IDS_433>", ""},
        Case{"humidity at 100", Rec(87, 100).value(99.99f), "99%", ""},
        Case{"humidity negative cut toward zero", Rec(88, 0).value(-0.5f), "0%", ""},
        Case{"humidity", Rec(89, 0).value(60.0f), "60%", ""}));

// Codes whose row carries only the name (no source, no additional text).
TEST(EventDecoder, NameOnlyCodesHaveEmptyDetailColumns)
{
    const EventDecoder d(keyTexts(), 0);
    // Code 0 belongs here because it has an entry, though with an empty name. Codes 38 and 57 have
    // none and are tested with the unknown codes.
    for (int code : {0, 9, 12, 13, 15, 18, 19, 22, 23, 28, 30, 32, 33, 34, 35, 39, 41, 50, 51, 52, 53, 54, 55, 80}) {
        // Non-zero parameters and a phone number are planted so that a decoder reading them for
        // one of these codes would fill a column and fail.
        Rec rec(code, 1, 1);
        rec.text(11, kPhone);
        // Index 4 is 0-based while the ID column counts from 1, hence the expected "5".
        const EventRow row = d.decode(rec.r, 4);
        EXPECT_EQ(row[0], "5") << code;
        EXPECT_EQ(row[3], "") << code;
        EXPECT_EQ(row[4], "") << code;
    }
}

TEST(EventDecoder, EveryCodeOfTheTableHasItsName)
{
    const EventDecoder d(keyTexts(), 0);
    // A set, so the several entries with code 0 collapse into one and the count below is either 0
    // or 1.
    std::set<int> codes;
    for (const EventName& e : kEventNames) {
        // Inserted before the skip: code 78 has no name to compare here, yet the loop over 1..89
        // still requires its entry.
        codes.insert(e.code);
        // Code 0 has an empty name, and code 78 takes its name from the record's own text, so
        // neither yields a bracketed key.
        if (e.code == 0 || e.code == 78)
            continue;
        EXPECT_EQ(d.decode(Rec(e.code).r, 0)[2], "<" + std::string(e.key) + ">") << e.code;
    }
    // Codes 1..89 but 38 and 57 have an entry (63 shares its name with 50).
    for (int c = 1; c <= 89; ++c)
        EXPECT_EQ(codes.count(c), c == 38 || c == 57 ? 0u : 1u) << c;
    EXPECT_EQ(d.decode(Rec(0).r, 0)[2], "");  // code 0: an entry with an empty name
}

TEST(EventDecoder, UnknownCodesAreNamedByTheirNumber)
{
    // Number, time and "unknown event (code n)"; the parameters mean nothing to the table.
    const EventDecoder d(keyTexts(), 0);
    // Covers the two gaps in the table, the codes just past its end and the limits of a signed
    // byte. The decoder keeps names for 0..127 only, so a negative code must not be used as an
    // index.
    for (int code : {38, 57, 90, 91, 127, -1, -128}) {
        Rec r(code, 1, 1);
        const EventRow row = d.decode(r.r, 3);
        EXPECT_EQ(row[0], "4") << code;
        EXPECT_EQ(row[1], "2025.03.07 09:05:00") << code;
        // The test lookup's text for this key has no conversion, so the number cannot appear here.
        // That it is filled in is checked below with the real texts.
        EXPECT_EQ(row[2], "<event.unknown>") << code;
        EXPECT_EQ(row[3], "") << code;
        EXPECT_EQ(row[4], "") << code;
    }
    // In words, with the signed code the record holds.
    for (int lang = 1; lang <= 7; ++lang) {
        const std::string name = EventDecoder(tableTexts(lang), 0).decode(Rec(-3).r, 0)[2];
        EXPECT_NE(name.find("-3"), std::string::npos) << lang << ": " << name;
        // A percent sign left over would mean that a translation holds a conversion the decoder
        // did not fill.
        EXPECT_EQ(name.find('%'), std::string::npos) << lang << ": " << name;
    }
    EXPECT_EQ(EventDecoder(tableTexts(1), 0).decode(Rec(95).r, 0)[2], "nieznane zdarzenie (kod 95)");
}

TEST(EventDecoder, TimeColumn)
{
    const EventDecoder d(keyTexts(), 0);
    Rec r(1);
    EXPECT_EQ(d.decode(r.r, 0)[1], "2025.03.07 09:05:00");
    // Both byte values mean that the clock was not set; the remaining time fields hold valid
    // numbers and must be ignored.
    for (uint8_t unset : {uint8_t(0), uint8_t(0xFF)}) {
        Rec u(2, 3);
        u.r.year = unset;
        const EventRow row = d.decode(u.r, 0);
        EXPECT_EQ(row[1], "<IDS_210>");
        EXPECT_EQ(row[3], "<IDS_66> 4");  // decoded otherwise as usual
    }
    // The list-begin mark leaves the time as it is: a history without the mark reads the same.
    for (uint8_t year : {uint8_t(25), uint8_t(0)}) {
        // The row is decoded before and after the mark is set, so byte 0 is the only difference
        // between the two inputs. The comparison takes in all five columns, with the clock set and
        // unset.
        Rec begin(57);
        begin.r.year = year;
        const EventRow plain = d.decode(begin.r, 0);
        begin.r.listBegin = 0xFF;
        EXPECT_TRUE(isListBegin(begin.r));
        EXPECT_EQ(d.decode(begin.r, 0), plain);
    }
}

TEST(EventDecoder, OwnEventTextBecomesTheNameAndStopsAtTheRecordEnd)
{
    const EventDecoder d(keyTexts(), 0);
    Rec r(78);
    // 9 + 55 = 64, so the text fills the record to its last byte. Reading must stop there by
    // length, giving exactly 55 characters.
    std::memset(r.bytes() + 9, 'x', 55);  // no terminating zero inside the record
    const EventRow row = d.decode(r.r, 0);
    EXPECT_EQ(row[2], std::string(55, 'x'));
    // An event's own text appears both as its name and as its source.
    EXPECT_EQ(row[3], row[2]);
}

TEST(EventDecoder, PolishTextsOfTheTable)
{
    const EventDecoder d(tableTexts(1), 0);
    const EventRow a = d.decode(Rec(1, 4).r, 0);
    EXPECT_EQ(a[2], "Alarm z linii");
    EXPECT_EQ(a[3], "Linia numer: 5");
    // One record serves both columns: p1 = 2 selects the DTMF text, and p2 = 0 becomes output
    // number 1.
    const EventRow b = d.decode(Rec(10, 2, 0).r, 0);
    EXPECT_EQ(b[3], "kodem DTMF");
    // Texts keep their blanks as the table has them.
    EXPECT_EQ(d.decode(Rec(10, 0, 0).r, 0)[3], " sygnałem CLIP");
    EXPECT_EQ(b[4], "wyjście nr:1");
    const EventRow c = d.decode(Rec(79, 1, 0).at(11, {20, 1, 168, 192}).r, 0);
    EXPECT_EQ(c[4], "użytk:1 IP:192.168.1.20");
    // Here p2 is shown as it is, 14 for 14, unlike zone and output numbers, which are raised by
    // one.
    EXPECT_EQ(d.decode(Rec(77, 2, 14).r, 0)[3], "linia:14");
    // Texts of our own wording exist in every language.
    for (int lang = 1; lang <= 7; ++lang) {
        // The search for a character other than a blank also rejects a name made up of spaces
        // alone, which a plain test for emptiness would let through.
        const EventDecoder dl(tableTexts(lang), 0);
        for (int code : {24, 37, 68, 85, 89})
            EXPECT_NE(dl.decode(Rec(code).r, 0)[2].find_first_not_of(' '), std::string::npos) << code << " " << lang;
        // This search and the next look for pieces of keys, "event" and "IDS_", which a cell would
        // contain if a key came through in place of its text.
        EXPECT_EQ(dl.decode(Rec(24).r, 0)[2].find("event"), std::string::npos);
        EXPECT_EQ(dl.decode(Rec(45, 2).r, 0)[3].find("IDS_"), std::string::npos);
    }
    // Calls the lookup directly, without a decoder, to confirm that the language number selects
    // another table.
    EXPECT_EQ(tableTexts(2)("IDS_9"), "Zone alarm");
}

} // namespace
