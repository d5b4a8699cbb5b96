// The timers, options and sensor pages, the analog input window and the
// send-request window, driven through their widgets inside the main window.
#include "testsupport.h"

#include "ui/notifyeditor.h"
#include "ui/pages/optionspage.h"
#include "ui/pages/sensorspage.h"
#include "ui/pages/timerspage.h"
#include "ui/rowbuttons.h"
#include "ui/translate.h"
#include "ui/windows/analogwin.h"
#include "ui/windows/sendreqwindow.h"

#include "rules/fieldnames.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "link/status.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTimeEdit>
#include <QtTest>

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <variant>

using namespace arvel;
using namespace arvel::testing;

namespace {

// ---- a configuration with a value in every field, built from the record schema ----

using FieldValue = std::variant<long long, double, std::string>;
using FieldValues = std::map<std::string, FieldValue>;

// fillRecord uses these for a NotifyStruct wherever one is nested, whichever map the outer record
// uses. Some tests depend on them: ticking the eighth call recipient turns callTo 0x42 into 0xC2,
// and tcpCode has to differ from the "Z9" typed later.
const FieldValues kNotifyValues = {
    {"smsTo", 0x81LL},   {"callTo", 0x42LL},          {"emailTo", 0x18LL}, {"text", std::string("Alarm kotlowni")},
    {"tcpCode", std::string("E1")}, {"audioMessages", std::string("12m")}, {"sendFlags", 7LL}, {"pushClass", 3LL}};

// Every field of the options, timer-free sensor and analog records: values the pages can show
// and that differ from a new configuration's.
const FieldValues kOptValues = {
    {"simPin", std::string("1234")}, {"flagsA", 0xF9LL}, {"flagsB", 0xE7LL}, {"noAcDelay", 120LL},
    {"phoneRows", 7LL}, {"dstChange", 1LL}, {"callAnswer", 2LL}, {"callAnswerTime", 45LL},
    {"modemNumber", std::string("+48600111222")}, {"smsCenter", std::string("+48501200777")}, {"scriptMethod", 1LL},
    {"screenOption", 1LL}, {"optByte58", 91LL}, {"ussdCode", std::string("*124*#")}, {"minMoney", 25LL},
    {"sendUssdReport", 1LL}, {"clockCorrection", -45LL}, {"timeZone", -12LL}, {"gsmTimeUpdate", 1LL},
    {"buzzerFlags", 0x0BLL}, {"lcdBacklight", 1LL}, {"ledFlags", 0x05LL}, {"lcdScreen", 3LL}, {"push", 1LL}};

// The fractions are halves and quarters, which a float holds exactly, so a round trip through the
// spin boxes can be compared byte for byte. Both analog entries get these values;
// fillSettingsRecords then sets their input kinds apart.
const FieldValues kAnalogValues = {
    {"flags", 0x03LL}, {"inputKind", 2LL}, {"alarmAKind", 0LL}, {"alarmBKind", 1LL}, {"alarmAThreshold", 12.5},
    {"alarmBThreshold", -3.25}, {"gradientThreshold", 2.5}, {"hysteresis", 0.5}, {"unit", std::string("bar")},
    {"measured1", 400LL}, {"physical1", -1.5}, {"measured2", 9000LL}, {"physical2", 16.0}, {"storeInterval", 15LL},
    {"delayMs", 1500LL}};

// Option bits beyond the two the tabs show (0xA0, 0x58) must survive.
const FieldValues kWireValues = {
    {"name", std::string("Kotlownia")}, {"alarmAThreshold", 85.5}, {"alarmBThreshold", 4.5},
    {"gradientThreshold", 2.5}, {"hysteresis", 0.5}, {"alarmAKind", 0LL}, {"alarmBKind", 1LL}, {"options", 0xA5LL},
    {"storeInterval", 15LL}, {"offset", -3LL}};

// The two lowest option bits are what the humidity tab edits: 0x5A is 0x58, which has to be kept,
// plus 0x02, which the tab shows.
const FieldValues kHumValues = {
    {"name", std::string("Piwnica")}, {"alarmAThreshold", 75LL}, {"alarmBThreshold", 25LL}, {"hysteresis", 5LL},
    {"alarmAKind", 1LL}, {"alarmBKind", 0LL}, {"options", 0x5ALL}, {"storeInterval", 60LL}};

// Writes a number from the table in the field's own type. The value must fit that type, since the
// cast does not check it, and a text value here throws from std::get.
template <typename T>
void store(uint8_t* p, const FieldValue& v)
{
    T x = std::holds_alternative<double>(v) ? static_cast<T>(std::get<double>(v))
                                            : static_cast<T>(std::get<long long>(v));
    // Copying the bytes works at any address, while writing through a cast pointer would need the
    // field to be aligned for its type.
    std::memcpy(p, &x, sizeof x);
}

// Writes `values` into the record at `bytes`; every field of the record must have a value.
void fillRecord(const RecordDesc& desc, uint8_t* bytes, const FieldValues& values, QStringList& missing)
{
    // Walks the schema instead of the C++ members, so a field added to the schema without a value
    // in the tables is reported by the test and not passed over.
    for (const FieldDesc& f : desc.fields) {
        for (size_t i = 0; i < f.count; ++i) {
            // Element i of an array field lies i times the element size behind the field's offset.
            // The elements of an array all get the same value.
            uint8_t* p = bytes + f.offset + i * f.size;
            if (f.kind == FieldKind::Record) {
                // A nested record other than a NotifyStruct goes on with the same map; in this way
                // the entries inside the analog record receive kAnalogValues.
                fillRecord(*f.record, p, f.record->name == std::string("NotifyStruct") ? kNotifyValues : values,
                           missing);
                continue;
            }
            const auto it = values.find(f.name);
            if (it == values.end()) {
                // Noted and passed over, so one run names all fields that lack a value instead of
                // stopping at the first.
                missing << QString("%1.%2").arg(desc.name, f.name);
                continue;
            }
            switch (f.kind) {
            case FieldKind::U8: store<uint8_t>(p, it->second); break;
            case FieldKind::I8: store<int8_t>(p, it->second); break;
            case FieldKind::U16: store<uint16_t>(p, it->second); break;
            case FieldKind::I16: store<int16_t>(p, it->second); break;
            case FieldKind::U32: store<uint32_t>(p, it->second); break;
            case FieldKind::I32: store<int32_t>(p, it->second); break;
            case FieldKind::F32: store<float>(p, it->second); break;
            case FieldKind::Ansi:
            case FieldKind::Utf8: {
                // A numeric value listed for a text field throws here, so a mistake in the tables
                // cannot go unnoticed.
                const std::string& s = std::get<std::string>(it->second);
                // Codes of two characters and voice codes fill their field without a terminator.
                putFieldBytes(reinterpret_cast<char*>(p), f.size, s, std::min(s.size(), f.size));
                break;
            }
            // A kind the switch does not handle is reported like a missing value; otherwise the
            // field would keep its default without a word.
            default: missing << QString("%1.%2 (kind)").arg(desc.name, f.name);
            }
        }
    }
}

// Finds a section by the text of its label. The result refers into the vector passed in, so that
// vector has to outlive it; an unknown label throws with the label as its message.
const SectionDump& section(const std::vector<SectionDump>& all, const char* label)
{
    for (const auto& s : all)
        if (std::strcmp(s.label, label) == 0)
            return s;
    throw std::runtime_error(label);
}

// The path of the first field whose bytes differ ("WireStruct.onAlarmA.text"), or "" when none does.
QString firstDifference(const RecordDesc& desc, const uint8_t* a, const uint8_t* b)
{
    // Goes through the fields in schema order and compares bytes, not values, so the first name
    // returned is the first field in that order that changed.
    for (const FieldDesc& f : desc.fields)
        for (size_t i = 0; i < f.count; ++i) {
            const size_t at = f.offset + i * f.size;
            if (std::memcmp(a + at, b + at, f.size) == 0)
                continue;
            QString path = QString("%1.%2").arg(desc.name, f.name);
            if (f.count > 1)
                path += QString("[%1]").arg(i);
            // A nested record adds the path inside it, which gives for example
            // "WireStruct.onAlarmA > NotifyStruct.text". Array fields also carry their index in
            // brackets.
            if (f.kind == FieldKind::Record)
                path += " > " + firstDifference(*f.record, a + at, b + at);
            return path;
        }
    // When the fields all agree, the whole record is compared once more. This catches a change in
    // bytes that no field of the schema describes.
    return std::memcmp(a, b, desc.size) == 0 ? QString() : QString("%1 (reserved bytes)").arg(desc.name);
}

// Leaf fields whose bytes equal those of `fresh` (sub-records looked into).
QStringList fieldsAtDefault(const RecordDesc& desc, const uint8_t* filled, const uint8_t* fresh)
{
    // Shows whether the filled record can prove anything: a field that still equals its default
    // would look preserved even if a page had dropped it and put the default back.
    QStringList out;
    for (const FieldDesc& f : desc.fields)
        for (size_t i = 0; i < f.count; ++i) {
            const size_t at = f.offset + i * f.size;
            if (f.kind == FieldKind::Record)
                out << fieldsAtDefault(*f.record, filled + at, fresh + at);
            else if (std::memcmp(filled + at, fresh + at, f.size) == 0)
                out << QString("%1.%2").arg(desc.name, f.name);
        }
    return out;
}

// Arguments follow the member order of TimerRow and are narrowed to one byte each. The year counts
// from 1900, so 2031 is passed as 131.
TimerRow row(int state, int year, int month, int day, int h, int m, int s, int weekday)
{
    return TimerRow{uint8_t(state), uint8_t(year), uint8_t(month), uint8_t(day), uint8_t(h), uint8_t(m), uint8_t(s),
                    uint8_t(weekday)};
}

// Four timers the grids can show and store unchanged: the fields a mode does not use hold what
// storing gives them (no year, month or day; weekday 7 outside the weekly mode).
void fillTimers(TimrStruct& t)
{
    // Rows beyond rowCount stay zero as well. The timers are later compared as whole blocks of
    // memory, so these bytes have to be defined.
    std::memset(&t, 0, sizeof t);
    t.timers[0].mode = 0;  // yearly: month, day, time
    t.timers[0].rowCount = 2;
    t.timers[0].rows[0] = row(1, 0, 12, 24, 18, 0, 0, 7);
    t.timers[0].rows[1] = row(0, 0, 1, 1, 6, 15, 30, 7);
    t.timers[1].mode = 2;  // weekly: time, weekday
    t.timers[1].rowCount = 20;
    // The rows differ from each other, so a swapped or lost one is noticed, and each stays a valid
    // time. Row 19, for example, is on, 19:40:38, weekday 19 % 7 = 5.
    for (int r = 0; r < 20; ++r)
        t.timers[1].rows[r] = row(r % 2, 0, 0, 0, r, 59 - r, r * 2, r % 7);
    t.timers[2].mode = 4;  // fixed date: year, month, day, time
    t.timers[2].rowCount = 1;
    t.timers[2].rows[0] = row(1, 2031 - 1900, 7, 4, 23, 59, 59, 7);
    t.timers[3].mode = 1;  // monthly: day, time
    t.timers[3].rowCount = 3;
    t.timers[3].rows[0] = row(1, 0, 0, 31, 0, 0, 1, 7);
    t.timers[3].rows[1] = row(0, 0, 0, 15, 12, 30, 0, 7);
    t.timers[3].rows[2] = row(1, 0, 0, 1, 7, 30, 0, 7);
}

// Everything the settings pages edit set away from its default.
QStringList fillSettingsRecords(Configuration& c)
{
    // Collects the schema fields that have no value in the tables. The round-trip test requires
    // the list to be empty; showFilled ignores it.
    QStringList missing;
    const auto all = sectionsOf(c);
    // The section supplies just the description of the record. The bytes are written through the
    // pointer given next to it, so label and record have to belong together.
    auto fill = [&](const char* label, void* record, const FieldValues& v) {
        fillRecord(*section(all, label).desc, static_cast<uint8_t*>(record), v, missing);
    };
    fill("OPT", &c.opt, kOptValues);
    fill("ANINP", &c.aninp, kAnalogValues);
    fill("WIRE", &c.wire, kWireValues);
    fill("HUM", &c.hum, kHumValues);
    // The timers are set by hand, because which columns count depends on the mode, and one value
    // for all rows could not suit each of them.
    fillTimers(c.timr);
    // The analog entries carry a copy of the input kind of inputs 7 and 8.
    c.input.inputs[6].hardType = 2;
    // The kinds have to agree with the copies in the analog entries set next. Collecting the pages
    // takes the kind from the inputs page, so a mismatch would look like a field that did not
    // survive.
    c.input.inputs[7].hardType = 3;
    c.aninp.entries[0].inputKind = 2;
    c.aninp.entries[1].inputKind = 3;
    return missing;
}

// The window showing a configuration filled as above.
Configuration& showFilled(TestWindow& w)
{
    // The records are filled before they are shown, so the widgets and the configuration start out
    // equal. The result is the window's own configuration, not a copy.
    fillSettingsRecords(w->config());
    w->StructsToPages();
    return w->config();
}

// Compares the reserved bytes too, so it is stricter than comparing the fields an editor shows.
bool sameBytes(const NotifyStruct& a, const NotifyStruct& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Searches all descendants of the main window by type and object name. The result is null when
// nothing matches, and the callers use it without a check.
template <typename T>
T* child(Tokno* w, const char* name)
{
    return w->findChild<T*>(name);
}

} // namespace

// The tests share no window or configuration. Most follow one pattern: change records and call
// StructsToPages(), or work the widgets, then call PagesToStructs() and compare the records.
class SettingsPagesTest : public QObject {
    Q_OBJECT

private slots:
    // The language is shared by the whole program, and some tests leave it switched, the first one
    // to German. Setting it before each test makes the order of the tests irrelevant.
    void init() { setLanguage(LangPolish); }

    // The words a page's list shows for each value are the words of the lists of
    // differences and the report, in every language.
    void listsShowTheWordsTheDifferencesAndTheReportUse()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardPlexa);
        struct List {
            const char* widget;
            const char* path;
            int shift;   // the mobile access keeps its method one up (0 is off)
        };
        // Each entry pairs a list with the schema path of the field it edits. With shift 1 the
        // first entry of the mobile access list is compared with the words for value 1, since
        // value 0 is not in that list.
        const List lists[] = {
            {"timermode1", "TimrStruct.timers[0].mode", 0},       {"gprsmode", "GprsCfgStruct.mode", 0},
            {"protocol", "GprsCfgStruct.protocol", 0},            {"email_crypto_box", "SmtpStruct.security", 0},
            {"callanswer", "OptStruct.callAnswer", 0},            {"lcd_baclight", "OptStruct.lcdBacklight", 0},
            {"lcd_screen_id", "OptStruct.lcdScreen", 0},          {"temp1_type", "WireStruct.alarmAKind", 0},
            {"hum2_type", "HumStruct.alarmBKind", 0},             {"armKeyfob", "TestStruct.armKeyFob", 0},
            {"echoDestCombo", "TestStruct.echoDestination", 0},   {"input_hardtype", "InputStruct.inputs[6].hardType", 0},
            {"mobile_connection_type", "CommStruct.mobileAccess", 1},
        };
        // One window is switched through the languages, so this also checks that lists already
        // filled change their words, not just newly built ones.
        for (int lang : {int(LangPolish), int(LangEnglish), int(LangGerman)}) {
            t->setLanguageId(lang);
            for (const List& l : lists) {
                auto* combo = t->findChild<QComboBox*>(l.widget);
                // The count matters: an empty list would pass the loop below without a single
                // comparison.
                QVERIFY2(combo && combo->count() > 1, l.widget);
                for (int i = 0; i < combo->count(); ++i)
                    QCOMPARE(combo->itemText(i).trimmed(),
                             QString::fromStdString(fieldValueText(l.path, std::to_string(i + l.shift), BoardPlexa)));
            }
        }
    }

    // ---- whole-window round trip ----

    void everyFieldOfTheSettingsRecordsSurvivesShowingAndCollecting_data()
    {
        // Both boards are run, since the window is built for one board and the same records have
        // to survive in either.
        QTest::addColumn<int>("board");
        QTest::newRow("Arvel") << int(BoardArvel);
        QTest::newRow("Plexa") << int(BoardPlexa);
    }
    void everyFieldOfTheSettingsRecordsSurvivesShowingAndCollecting()
    {
        QFETCH(int, board);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir, board);
        w->changeBoardTimerTick();
        Configuration& c = w->config();

        // A second configuration, not connected to the window, supplies the defaults. It serves
        // first to prove that the filled values differ and later to reset the records.
        Configuration defaults;
        defaults.NewConfiguration();
        const QStringList missing = fillSettingsRecords(c);
        QVERIFY2(missing.isEmpty(), qPrintable("fields without a test value: " + missing.join(", ")));
        // Non-default everywhere: no field of these records keeps its new-configuration bytes.
        const auto filled = sectionsOf(c), fresh = sectionsOf(defaults);
        for (const char* label : {"OPT", "ANINP", "WIRE", "HUM"}) {
            const QStringList same = fieldsAtDefault(*section(filled, label).desc,
                                                     static_cast<const uint8_t*>(section(filled, label).record),
                                                     static_cast<const uint8_t*>(section(fresh, label).record));
            QVERIFY2(same.isEmpty(), qPrintable("at their defaults: " + same.join(", ")));
        }
        // The timers are filled by hand and not from the tables, so they get a check of their own:
        // a mode other than the default one and at least one row.
        for (const TimerEntry& t : c.timr.timers)
            QVERIFY(t.mode != defaults.timr.timers[0].mode && t.rowCount > 0);

        // Copies by value, taken before showing and collecting. PagesToStructs() writes into the
        // records of c, so references would end up comparing a record with itself.
        const OptStruct opt = c.opt;
        const TimrStruct timr = c.timr;
        const AninpStruct aninp = c.aninp;
        const WireStruct wire = c.wire;
        const HumStruct hum = c.hum;
        w->StructsToPages();
        // A message here would mean that the filled values include one the pages cannot show, and
        // the comparison below would then say nothing about collecting.
        QVERIFY2(w.prompter->errors.isEmpty(), qPrintable(w.prompter->errors.join('\n')));
        w->PagesToStructs();

        const auto after = sectionsOf(c);
        const std::pair<const char*, const void*> before[] = {
            {"OPT", &opt}, {"TIMR", &timr}, {"ANINP", &aninp}, {"WIRE", &wire}, {"HUM", &hum}};
        // An empty difference is expected. On failure QCOMPARE prints the path of the first field
        // that changed, which a plain memory comparison could not tell.
        for (const auto& [label, kept] : before) {
            const SectionDump& s = section(after, label);
            QCOMPARE(firstDifference(*s.desc, static_cast<const uint8_t*>(kept),
                                     static_cast<const uint8_t*>(s.record)),
                     QString());
        }
        // And the image built from them carries the same records.
        c.StructsToDatabase();
        Configuration reread;
        // The image alone is handed over, so whatever the second configuration ends up with has
        // been decoded from it.
        reread.image = c.image;
        QVERIFY(reread.DatabaseToStructs());
        QVERIFY(std::memcmp(&reread.timr, &timr, sizeof timr) == 0);
        QVERIFY(std::memcmp(&reread.opt, &opt, sizeof opt) == 0);

        // What is collected comes from the pages, not from what the records still held: records
        // reset to their defaults behind the pages' back come out filled again. Fields that other
        // pages and windows edit are put back first.
        w->StructsToPages();
        // The pages have just been shown with the filled values, so from here on the records and
        // the widgets differ on purpose. The analog record is not reset; for it the comparison
        // below shows that collecting leaves it alone.
        c.opt = defaults.opt;
        c.timr = defaults.timr;
        c.wire = defaults.wire;
        c.hum = defaults.hum;
        // Bit 7 is put back from the kept copy and the other bits stay at their defaults. Of the
        // filled 0xF9, the part 0x79 therefore has to come from the options page.
        c.opt.flagsA = uint8_t((c.opt.flagsA & 0x7F) | (opt.flagsA & 0x80));  // battery test: system events
        // 0xDB is the complement of 0x24, so bits 2 and 5 are put back and the rest stays default.
        // Of the filled 0xE7, the remaining 0xC3 has to come from the page.
        c.opt.flagsB = uint8_t((c.opt.flagsB & 0xDB) | (opt.flagsB & 0x24));  // FAC input, reserved bit
        c.opt.noAcDelay = opt.noAcDelay;                                      // system events
        c.opt.phoneRows = opt.phoneRows;                                      // telephones
        c.opt.scriptMethod = opt.scriptMethod;                                // logic page
        c.opt.screenOption = opt.screenOption;                                // screen editor
        c.opt.optByte58 = opt.optByte58;                                      // kept, never edited
        // The pairs hold addresses, so the assignment in the loop copies whole notifications into
        // the window's records.
        for (auto [to, from] : {std::pair{&c.wire.onAlarmA, &wire.onAlarmA}, {&c.wire.onAlarmB, &wire.onAlarmB},
                                {&c.wire.onGradient, &wire.onGradient}, {&c.wire.onFailure, &wire.onFailure},
                                {&c.hum.onAlarmA, &hum.onAlarmA}, {&c.hum.onAlarmB, &hum.onAlarmB},
                                {&c.hum.onFailure, &hum.onFailure}})
            *to = *from;  // send-request window
        // Restores all but the two lowest option bits, which are the ones the sensor tabs edit.
        // The filled 0xA5 gives back 0xA4, and the page has to supply the remaining 0x01.
        c.wire.options = uint8_t((c.wire.options & 0x03) | (wire.options & 0xFC));
        c.hum.options = uint8_t((c.hum.options & 0x03) | (hum.options & 0xFC));
        w->PagesToStructs();
        const auto collected = sectionsOf(c);
        for (const auto& [label, kept] : before) {
            const SectionDump& s = section(collected, label);
            QCOMPARE(firstDifference(*s.desc, static_cast<const uint8_t*>(kept),
                                     static_cast<const uint8_t*>(s.record)),
                     QString());
        }
    }

    // ---- timers ----

    void timerModesAllowEditingOnlyTheirColumns_data()
    {
        // The numbers are grid columns: 1 state, 2 year, 3 month, 4 day, 5 time, 6 weekday. A
        // daily timer, for instance, needs just state and time, and a switched-off one allows
        // nothing.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("editable");
        QTest::newRow("roczny") << 0 << QList<int>{1, 3, 4, 5};
        QTest::newRow("miesieczny") << 1 << QList<int>{1, 4, 5};
        QTest::newRow("tygodniowy") << 2 << QList<int>{1, 5, 6};
        QTest::newRow("dzienny") << 3 << QList<int>{1, 5};
        QTest::newRow("stały") << 4 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("wyłączony") << 5 << QList<int>{};
    }
    void timerModesAllowEditingOnlyTheirColumns()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, editable);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        auto* page = w->findChild<TimersPage*>();
        page->chooseMode(1, mode);
        QCOMPARE(w->config().timr.timers[1].mode, uint8_t(mode));  // stored at once
        QTableWidget* g = page->grid(1);
        QCOMPARE(g->rowCount(), 1);
        // Choosing a mode leaves one row, already switched on, except in the off mode, where its
        // state reads off.
        QCOMPARE(g->item(0, 1)->text(), T(mode == 5 ? "IDS_31" : "IDS_32"));
        for (int c = 1; c <= 6; ++c) {
            auto* d = qobject_cast<GridDelegate*>(g->itemDelegate());
            bool opened = false;
            // Two things can keep a column closed: the item may lack the editable flag, or the
            // delegate may open no editor. Either counts as not editable, and a cell without the
            // flag is not asked to open one.
            if (g->item(0, c)->flags() & Qt::ItemIsEditable) {
                g->setCurrentCell(0, c);
                g->editItem(g->item(0, c));
                opened = d->openEditor() != nullptr;
                // Closed before the next column is tried, so an editor left from this column
                // cannot be taken for one that the next column opened.
                d->closeOpenEditor();
            }
            QVERIFY2(opened == editable.contains(c), qPrintable(QString("column %1").arg(c)));
        }
    }

    void aDailyTimerAtHalfPastSevenIsStoredAsOneRow()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        auto* page = w->findChild<TimersPage*>();
        page->chooseMode(0, 3);
        // The time cell is a time editor: it holds a whole time of day, never "07:30:".
        QTableWidget* g = page->grid(0);
        g->setCurrentCell(0, TimersPage::ColTime);
        g->editItem(g->item(0, TimersPage::ColTime));
        auto* d = qobject_cast<GridDelegate*>(g->itemDelegate());
        // The cast gives null for any other kind of editor, so a plain text field in the time
        // column fails the next check.
        auto* editor = qobject_cast<QTimeEdit*>(d->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->displayFormat(), QString("HH:mm:ss"));
        editor->setTime(QTime(7, 30));
        // Closing the editor commits it. The cell, and after it the record, have the time only
        // from here on.
        d->closeOpenEditor();
        QCOMPARE(cellText(g, 0, TimersPage::ColTime), QString("07:30:00"));
        w->PagesToStructs();
        const TimerEntry& e = w->config().timr.timers[0];
        QCOMPARE(e.mode, uint8_t(3));
        QCOMPARE(e.rowCount, uint8_t(1));
        // The state was not touched in the grid: the first row of a newly chosen mode is on by
        // itself.
        QCOMPARE(e.rows[0].state, uint8_t(1));
        QCOMPARE(e.rows[0].hour, uint8_t(7));
        QCOMPARE(e.rows[0].minute, uint8_t(30));
        QCOMPARE(e.rows[0].second, uint8_t(0));
        QVERIFY(page->incompleteRows().isEmpty());
    }

    void aTimeTypedAsDigitsIsAWholeTime()
    {
        // A technician types "0730" into the cell opened on a stored time: the editor holds
        // 07:30:00, never a half time such as "07:30:" nor the old time.
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        // Real keystrokes are sent below, so the window has to be on the screen and the timers
        // page in front before the cell is opened.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.w.get()));
        w->showPage("timerypage");
        auto* page = w->findChild<TimersPage*>();
        page->chooseMode(0, 3);
        QTableWidget* g = page->grid(0);
        // The old time has non-zero seconds, so a result of 07:30:10 would show that a part of it
        // was left over when just hours and minutes were typed.
        g->item(0, TimersPage::ColTime)->setText("18:45:10");
        g->setCurrentCell(0, TimersPage::ColTime);
        g->editItem(g->item(0, TimersPage::ColTime));
        auto* d = qobject_cast<GridDelegate*>(g->itemDelegate());
        auto* editor = qobject_cast<QTimeEdit*>(d->openEditor());
        QVERIFY(editor);
        // Lets the events queued by opening the editor run first, so that they cannot disturb the
        // digits typed next.
        QCoreApplication::processEvents();
        QTest::keyClicks(editor, "0730");
        d->closeOpenEditor();
        QCOMPARE(cellText(g, 0, TimersPage::ColTime), QString("07:30:00"));
    }

    void aRowWithoutItsTimeOrDayIsRefusedBeforeTheSave()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        auto* page = w->findChild<TimersPage*>();
        page->chooseMode(2, 2);  // weekly: a new row has neither time nor day yet
        QTableWidget* g = page->grid(2);
        // A missing weekday is marked in the grid right away by a background other than white,
        // before anybody tries to save.
        QVERIFY(g->item(0, TimersPage::ColWeekday)->background().color() != QColor(Qt::white));
        const QString file = dir.filePath("t.tvk");
        // A file name is ready for the save dialog, so the missing file below means that the save
        // was refused and not that no name was given.
        w.prompter->saveNames = {file};
        w->action("Za1")->trigger();
        QVERIFY(!QFile::exists(file));
        // Both reasons for the same row come in one message. Timers and rows are counted from 1
        // there, so grid 2, row 0 is "Timera 3 wiersz:1".
        QCOMPARE(w.prompter->errors.size(), 1);
        QVERIFY(w.prompter->errors.first().contains("Timera 3 wiersz:1 " + T("timer_no_time")));
        QVERIFY(w.prompter->errors.first().contains("Timera 3 wiersz:1 " + T("timer_no_day")));
        QVERIFY(!w->failureText().isEmpty());

        setCellText(g, 0, TimersPage::ColTime, "06:00:00");
        // The cell keeps the number of the day in its user data and the word as its text. The
        // record takes the number, so setting the word alone would not be enough.
        g->item(0, TimersPage::ColWeekday)->setData(Qt::UserRole, 3);
        setCellText(g, 0, TimersPage::ColWeekday, T("IDS_54"));
        QVERIFY(page->incompleteRows().isEmpty());
        w.prompter->saveNames = {file};
        w->action("Za1")->trigger();
        QVERIFY(QFile::exists(file));
        QCOMPARE(w->config().timr.timers[2].rows[0].weekday, uint8_t(3));
    }

    // Values the module will not take, from a file or a module: every one is listed (the
    // list scrolls) before the save goes on, none left out behind a count.
    void everyRefusedValueIsListedBeforeTheSave()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        // The size passed is one less than the field, which leaves room for the terminating zero.
        // The values are written straight into the records, since the point is what arrives
        // without passing the pages' own limits.
        for (auto& u : c.users.entries)
            putAnsi(u.email, "no-at-sign", sizeof u.email - 1);
        putAnsi(c.smtp.server, "bad host!", sizeof c.smtp.server - 1);
        putAnsi(c.smtp.sender, "sender", sizeof c.smtp.sender - 1);
        putAnsi(c.comm.commPassword, "12", sizeof c.comm.commPassword - 1);
        putAnsi(c.comm.userPassword, "1", sizeof c.comm.userPassword - 1);
        putAnsi(c.opt.simPin, "12", sizeof c.opt.simPin - 1);
        putAnsi(c.gprsCfg.stationIp, "a b", sizeof c.gprsCfg.stationIp - 1);
        putAnsi(c.gprsCfg.stationPort, "99999", sizeof c.gprsCfg.stationPort - 1);
        w->StructsToPages();
        const QString file = dir.filePath("refused.tvk");
        // The action is triggered twice, and the first answer is no, so the first try must leave
        // no file and the second one saves.
        w.prompter->saveNames = {file, file};
        w.prompter->answers = {false};
        w->action("Za1")->trigger();
        QVERIFY(!QFile::exists(file));
        QCOMPARE(w.prompter->askedLists.size(), 1);
        const QStringList listed = w.prompter->askedLists.last();
        // One e-mail for each of eight users and the seven single fields set above make 15. The
        // station port is set last and is also listed last, which shows that the end of the list
        // is not cut off.
        QCOMPARE(listed.size(), 15);
        QVERIFY2(listed.last().contains("99999"), qPrintable(listed.last()));
        QVERIFY(w.prompter->askedQuestions.last().startsWith(T("check.list").arg(15)));
        QVERIFY(w.prompter->askedQuestions.last().endsWith(T("check.ask.save")));
        // The same values are saved after a yes: the list is a question to the user, not a
        // refusal.
        w.prompter->answers = {true};
        w->action("Za1")->trigger();
        QVERIFY(QFile::exists(file));
    }

    void plusAndMinusKeepBetweenOneAndTwentyRowsWithAlternatingStates()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        auto* page = w->findChild<TimersPage*>();
        page->chooseMode(2, 4);
        QTableWidget* g = page->grid(2);
        RowButtons* b = page->rowButtons(2);
        // States alternate: the first row (from the mode) is on, then off, on, …
        for (int i = 1; i < 25; ++i)
            b->plus(g->rowCount() - 1);
        QCOMPARE(g->rowCount(), TimersPage::kMaxRows);
        // The signal is emitted by hand because Qt sends it when a user picks an entry, even the
        // current one, while setting the same index from code sends nothing.
        emit page->modeChoice(2)->activated(4);  // the same mode picked again keeps the rows
        QCOMPARE(g->rowCount(), TimersPage::kMaxRows);
        for (int r = 0; r < g->rowCount(); ++r) {
            QCOMPARE(g->item(r, 1)->text(), T(r % 2 == 0 ? "IDS_32" : "IDS_31"));
            QCOMPARE(g->item(r, 0)->text(), QString::number(r + 1));
        }
        // "-" deletes rows and numbers them again; the only row is emptied, not deleted.
        g->item(0, 2)->setText("2030");
        // Row 3 is the fourth one. The rows behind it move up, so of 20 rows 19 remain and the
        // last shows the number 19.
        b->minus(3);
        QCOMPARE(g->rowCount(), 19);
        QCOMPARE(g->item(18, 0)->text(), "19");
        while (g->rowCount() > 1)
            b->minus(g->rowCount() - 1);
        // Year, month, day and time are filled in first, so that emptying the only remaining row
        // can be seen.
        for (int c = 2; c <= 5; ++c)
            setCellText(g, 0, c, "1");
        b->minus(0);
        QCOMPARE(g->rowCount(), 1);
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(cellText(g, 0, c), QString());
        QCOMPARE(g->item(0, 0)->text(), "1");
    }

    void aStoredTimeThatIsNoTimeIsKeptUntilChanged()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        fillTimers(c.timr);
        // An hour of 25 fits the byte but is no time of day, so the grid has nothing valid to show
        // for it.
        c.timr.timers[1].rows[2].hour = 25;  // weekly timer 2, row 3 of 20
        const TimrStruct stored = c.timr;
        w->StructsToPages();
        auto* page = w->findChild<TimersPage*>();
        QCOMPARE(cellText(page->grid(1), 2, TimersPage::ColTime), "???");
        // Another row edited: the "???" row and the rows after it stay as stored.
        setCellText(page->grid(1), 5, TimersPage::ColTime, "11:12:13");
        w->PagesToStructs();
        // The expected timer is the stored one with row 5 changed, so it still holds the hour 25
        // in row 2. Comparing the whole entry shows that editing one row does not rewrite its
        // neighbours.
        TimerEntry expected = stored.timers[1];
        expected.rows[5].hour = 11, expected.rows[5].minute = 12, expected.rows[5].second = 13;
        QVERIFY(std::memcmp(&c.timr.timers[1], &expected, sizeof expected) == 0);
        QCOMPARE(cellText(page->grid(1), 2, TimersPage::ColTime), "???");
        // Nothing invalid goes on: the row is refused with its reason until it gets a time.
        QCOMPARE(page->incompleteRows(), QStringList{T("timer_error") + "2 " + T("timer_row") + "3 " + T("timer_bad_time")});
        setCellText(page->grid(1), 2, TimersPage::ColTime, "00:30:00");
        QVERIFY(page->incompleteRows().isEmpty());
        w->PagesToStructs();
        QCOMPARE(c.timr.timers[1].rows[2].hour, uint8_t(0));
        QCOMPARE(c.timr.timers[1].rows[2].minute, uint8_t(30));
    }

    void storedTimersThatCannotBeShownAreReported()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        fillTimers(c.timr);
        // 24 is the first hour past the valid range of 0 to 23.
        c.timr.timers[0].rows[1].hour = 24;      // yearly, row 2: no time of day
        // Weekday 7 is what rows of the other modes hold for "no weekday". It becomes an error
        // just because this timer is a weekly one.
        c.timr.timers[1].rows[4].weekday = 7;    // weekly, row 5: no day
        // The modes used in these tests run from 0 to 5, so 9 stands for one the page cannot
        // interpret.
        c.timr.timers[3].mode = 9;               // unknown mode
        const TimerEntry unknown = c.timr.timers[3];
        w->StructsToPages();
        auto* page = w->findChild<TimersPage*>();
        QCOMPARE(cellText(page->grid(0), 1, TimersPage::ColTime), "???");
        QCOMPARE(cellText(page->grid(1), 4, TimersPage::ColWeekday), QString());  // asks for a day
        QCOMPARE(cellText(page->grid(3), 0, TimersPage::ColTime), "?????");
        // The faults of all the timers are gathered into one message rather than one window for
        // each.
        QCOMPARE(w.prompter->errors.size(), 1);
        const QString text = w.prompter->errors.first();
        // In the chosen language throughout.
        QVERIFY2(text.contains("Błąd konfiguracji Timera 1 wiersz:2 Nieprawidłowy czas!"), qPrintable(text));
        QVERIFY2(text.contains("Błąd konfiguracji Timera 2 wiersz:5 Nieprawidłowy dzień tygodnia!"), qPrintable(text));
        // A mode this program does not know keeps the whole timer as it came.
        w->PagesToStructs();
        // Nothing of this timer could be shown, so collecting must not build it anew from the
        // grid; the entry has to be the same to the last byte.
        QVERIFY(std::memcmp(&c.timr.timers[3], &unknown, sizeof unknown) == 0);
    }

    void anOffTimerKeepsItsRowCountAndItsRows()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        fillTimers(c.timr);
        // Mode 5 is "off". The timer still holds the three rows of its former monthly mode, which
        // the page must not clear although none of them can be edited.
        c.timr.timers[3].mode = 5;
        const TimerEntry stored = c.timr.timers[3];
        w->StructsToPages();
        // A change on another timer: the switched-off one still goes back as it came.
        auto* page = w->findChild<TimersPage*>();
        // A change elsewhere makes sure that the page really collects something. The untouched
        // timer has to pass through that same collecting unchanged.
        setCellText(page->grid(0), 0, TimersPage::ColTime, "05:00:00");
        w->PagesToStructs();
        QVERIFY(std::memcmp(&c.timr.timers[3], &stored, sizeof stored) == 0);
        QCOMPARE(c.timr.timers[0].rows[0].hour, uint8_t(5));
    }

    void timerStatesAndDaysSurviveALanguageSwitch()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        fillTimers(c.timr);
        const TimrStruct before = c.timr;
        w->StructsToPages();
        // Switched while the grids are already filled, so the words in their cells have to be
        // replaced in place.
        w->setLanguageId(LangEnglish);
        auto* page = w->findChild<TimersPage*>();
        QCOMPARE(cellText(page->grid(1), 0, TimersPage::ColWeekday), "Sunday");
        QCOMPARE(cellText(page->grid(1), 1, TimersPage::ColState), "1 ON");
        w->PagesToStructs();
        // The cells now hold English words for records shown in Polish. Equal bytes mean that
        // states and days are not worked out from words of the former language.
        QVERIFY(std::memcmp(&c.timr, &before, sizeof before) == 0);
    }

    // ---- options ----

    void optionsPageRules()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        auto* page = w->findChild<OptionsPage*>();
        Configuration& c = w->config();

        // The echo box enables the echo destination of the test page, wherever that lives.
        auto* dest = new QComboBox(w->page("commpage"));
        dest->setObjectName("echoDestCombo");
        // 0x40 is bit 6 of the first flag byte, the same bit that flagBoxA(6) shows.
        c.opt.flagsA |= 0x40;
        w->StructsToPages();
        QVERIFY(dest->isEnabled());
        page->flagBoxA(6)->setChecked(false);
        QVERIFY(!dest->isEnabled());

        // An example code puts its part before the first blank into the USSD field.
        QCOMPARE(w->findChild<QLineEdit*>("ussdcode"), page->ussdEdit());
        page->chooseExampleCode(page->exampleCodes()->findText("*127*1# NJU"));
        QCOMPARE(page->ussdEdit()->text(), "*127*1#");
        // The code fields take input only while the prepaid check is on.
        page->prepaidGroup()->setChecked(true);
        page->ussdEdit()->clear();
        QTest::keyClicks(page->ussdEdit(), "*1234567890#");
        // The field holds eight characters, so of the twelve typed the last four are dropped.
        QCOMPARE(page->ussdEdit()->text(), "*1234567");

        // Values outside a control's range stay as stored until the user changes them.
        c.opt.minMoney = 0;
        c.opt.callAnswer = 9;
        c.opt.clockCorrection = 100;
        c.opt.flagsB |= 0x80;
        w->StructsToPages();
        QVERIFY(page->prepaidGroup()->isChecked());
        w->PagesToStructs();
        QCOMPARE(c.opt.minMoney, uint8_t(0));
        QCOMPARE(c.opt.callAnswer, uint8_t(9));
        QCOMPARE(c.opt.clockCorrection, int8_t(100));
        // One real change by the user is enough for the control's value to replace the stored one.
        child<QSpinBox>(w.w.get(), "minmoney")->setValue(40);
        w->PagesToStructs();
        QCOMPARE(c.opt.minMoney, uint8_t(40));

        // The prepaid group's own tick is bit 7 of the second flag byte.
        page->prepaidGroup()->setChecked(false);
        w->PagesToStructs();
        QCOMPARE(c.opt.flagsB & 0x80, 0);
    }

    // ---- temperature and humidity ----

    void sensorTabsConvertOffsetAndHumidity()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        c.wire.offset = -3;
        w->StructsToPages();
        auto* offset = child<QDoubleSpinBox>(w.w.get(), "t_offset");
        // The stored offset counts half degrees: -3 is shown as -1.5, and the 2.0 set next is
        // stored as 4.
        QCOMPARE(offset->value(), -1.5);
        offset->setValue(2.0);
        child<QDoubleSpinBox>(w.w.get(), "hum1_val")->setValue(79.6);
        child<QLineEdit>(w.w.get(), "temp_name")->setText("Łazienka");
        w->PagesToStructs();
        QCOMPARE(c.wire.offset, int8_t(4));
        // Humidity thresholds are stored as whole numbers and rounded, not cut: 79.6 becomes 80,
        // where cutting would give 79.
        QCOMPARE(c.hum.alarmAThreshold, 80);
        // The name field is a single-byte one, so Polish letters are replaced by their plain forms
        // before storing.
        QCOMPARE(QString::fromStdString(fieldAnsi(c.wire.name)), "Lazienka");
        // A negative odd value is the hard case for the conversion back: a rounding slip on -1.5
        // would return -2 or -4 instead of -3.
        c.wire.offset = -3;
        w->StructsToPages();
        w->PagesToStructs();
        QCOMPARE(c.wire.offset, int8_t(-3));
    }

    void sensorNotificationButtonsOpenTheSendRequestWindow_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        // The offsets are plain byte counts and depend on the record layout. Neighbouring
        // notifications lie 52 bytes apart, for example 44, 96, 148 and 200 in the temperature
        // record.
        QTest::addColumn<int>("offset");  // of the notification in its record
        QTest::addColumn<bool>("humidity");
        // The heading names the sensor and which of its notifications the window edits.
        QTest::newRow("temperature a") << int(SensorsPage::TempA) << "Powiadomienie dla: Kotlownia – alarm (a)" << 44 << false;
        QTest::newRow("temperature b") << int(SensorsPage::TempB) << "Powiadomienie dla: Kotlownia – alarm (b)" << 96 << false;
        QTest::newRow("gradient") << int(SensorsPage::TempGradient) << "Powiadomienie dla: Kotlownia – alarm gradientu"
                                  << 148 << false;
        QTest::newRow("temperature failure") << int(SensorsPage::TempFailure)
                                             << "Powiadomienie dla: Kotlownia – awaria czujnika" << 200 << false;
        QTest::newRow("humidity a") << int(SensorsPage::HumA) << "Powiadomienie dla: Piwnica – alarm (a)" << 40 << true;
        QTest::newRow("humidity b") << int(SensorsPage::HumB) << "Powiadomienie dla: Piwnica – alarm (b)" << 92 << true;
        QTest::newRow("humidity failure") << int(SensorsPage::HumFailure) << "Powiadomienie dla: Piwnica – awaria czujnika"
                                          << 144 << true;
        // Without a name the heading falls back to general words for the sensor; the tag of this
        // row tells the test to clear the name field.
        QTest::newRow("unnamed humidity failure") << int(SensorsPage::HumFailure)
                                                  << "Powiadomienie dla: czujnik wilgotności – awaria czujnika" << 144 << true;
    }
    void sensorNotificationButtonsOpenTheSendRequestWindow()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        QFETCH(int, offset);
        QFETCH(bool, humidity);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = showFilled(w);
        if (QString(QTest::currentDataTag()).startsWith("unnamed"))
            child<QLineEdit>(w.w.get(), "hum_name")->clear();
        auto* page = w->findChild<SensorsPage*>();
        // The address is built from the byte offset and not from a member name, so it checks
        // independently that each button is tied to the right notification of the right record.
        auto* record = reinterpret_cast<NotifyStruct*>(
            (humidity ? reinterpret_cast<uint8_t*>(&c.hum) : reinterpret_cast<uint8_t*>(&c.wire)) + offset);
        QCOMPARE(&page->notificationRecord(SensorsPage::Notification(which)), record);

        QString shownTitle;
        // Set up before the click, because the click does not return until the window has been
        // closed again by this handler.
        onNextModal([&](QWidget* m) {
            auto* win = qobject_cast<Tsendreqwindow*>(m);
            shownTitle = win->captionLabel()->text();
            setCellChecked(win->editor()->recipientGrid(), 1, 7, true);
            win->accept();
        });
        page->notificationButton(SensorsPage::Notification(which))->click();
        QCOMPARE(shownTitle, title);
        // Column 7 of the second recipient row is bit 7 of callTo. The filled 0x42 gains 0x80 and
        // keeps its other recipients.
        QCOMPARE(record->callTo, uint8_t(0x42 | 0x80));
    }

    // ---- analog input window ----

    void analogWindowShowsTheEntryOfItsInputAndStoresOnConfirm()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        fillSettingsRecords(c);
        // The scale runs downwards, from 100 to 0. The gauge needs its minimum below its maximum,
        // so the window has to swap the ends.
        c.aninp.entries[1].physical1 = 100;
        c.aninp.entries[1].physical2 = 0;
        w->StructsToPages();
        w->ShowInput(7);
        // The name is so far just in the inputs grid. The window has to read it from there, since
        // the record still holds the old one.
        w->inputGrid()->setText(0, "Ciśnienie");  // typed, not yet stored

        Tanalogwin* win = analogWindow(*w.w);
        // Entry 1 belongs to input 8, which has index 7 in the list of inputs; entry 0 belongs to
        // input 7.
        win->load(1);
        QCOMPARE(win->analog(), 1);
        QCOMPARE(child<QLineEdit>(w.w.get(), "analog_name")->text(), "Ciśnienie");
        QCOMPARE(child<QLabel>(w.w.get(), "jednostka")->text(), "mA");  // input 8 is 4–20 mA
        QCOMPARE(win->gauge()->minimum(), 0.0);
        QCOMPARE(win->gauge()->maximum(), 100.0);
        QCOMPARE(win->gauge()->unit(), "bar");

        // A six-character unit keeps five; the measured value behind the field stays.
        auto* unit = child<QLineEdit>(w.w.get(), "jedn_U");
        unit->clear();
        QTest::keyClicks(unit, "kPa/cm");
        QCOMPARE(unit->text(), "kPa/c");
        child<QDoubleSpinBox>(w.w.get(), "analog1_val")->setValue(250.25);
        child<QLineEdit>(w.w.get(), "analog_name")->setText("Zbiornik");

        // Closing without confirming changes nothing.
        const AnalogEntry before = c.aninp.entries[1];
        // Loading again replaces the widgets' contents with the stored entry. The edits made above
        // are gone, which is why they are repeated before the commit.
        win->load(1);
        QVERIFY(std::memcmp(&before, &c.aninp.entries[1], sizeof before) == 0);

        unit->setText("kPa/c");
        child<QDoubleSpinBox>(w.w.get(), "analog1_val")->setValue(250.25);
        child<QLineEdit>(w.w.get(), "analog_name")->setText("Zbiornik");
        w->inputViolation()->setMessageText("Cisnienie za wysokie");
        win->commit();
        const AnalogEntry& e = c.aninp.entries[1];
        QCOMPARE(QString::fromStdString(fieldAnsi(e.unit)), "kPa/c");
        // 400 is the value from the filled record. The limit of the unit field matters here,
        // because a longer text would run into the measured value next to it.
        QCOMPARE(e.measured1, uint16_t(400));
        QCOMPARE(e.alarmAThreshold, 250.25f);
        QCOMPARE(win->gauge()->unit(), "kPa/c");
        // The name goes to the inputs page and renames the input there; the violation text the
        // user wrote stays, renamed or not.
        QCOMPARE(w->inputGrid()->text(0), "Zbiornik");
        QCOMPARE(w->inputList()->item(7)->text(), "I8. Zbiornik");
        QCOMPARE(w->inputViolation()->messageText(), "Cisnienie za wysokie");
        win->load(1);
        // Right after loading, the working copy and the record are equal. A commit in this state
        // must not touch the violation text a second time.
        QVERIFY(!win->hasChanges());
        win->commit();
        QCOMPARE(w->inputViolation()->messageText(), "Cisnienie za wysokie");
        w->PagesToStructs();
        // The window hands the name to the inputs page and not to the record; it gets into the
        // record when the pages are collected.
        QCOMPARE(QString::fromStdString(fieldUtf8(c.input.inputs[7].name)), "Zbiornik");
        QCOMPARE(c.aninp.entries[1].alarmAThreshold, 250.25f);
    }

    void analogWindowNotificationsAndLiveValue()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = showFilled(w);
        w->ShowInput(6);
        // Opened through the inputs page's seam, modally.
        QString title, heading;
        onNextModal([&](QWidget* m) {
            auto* win = qobject_cast<Tanalogwin*>(m);
            QVERIFY(win);
            heading = win->findChild<QLabel*>("analoglabel")->text();
            // The two analog inputs get different values, so a gauge that follows the wrong one
            // would show 99 instead of 7.25.
            StatusRecord s{};
            s.analog7 = 7.25f;
            s.analog8 = 99.0f;
            // Passes the record to all registered listeners. The window has to have registered
            // itself, as the test does not address it directly.
            for (auto& hook : w->statusHooks)
                hook(s);
            QCOMPARE(win->gauge()->value(), 7.25);
            // Registered from inside the first handler, just before the click that opens the
            // second window, so each handler meets the window it was written for.
            onNextModal([&](QWidget* req) {
                auto* r = qobject_cast<Tsendreqwindow*>(req);
                title = r->captionLabel()->text();
                r->editor()->textGrid()->setText(1, "Z9");
                r->accept();
            });
            win->notificationButton(Tanalogwin::Gradient)->click();
            // The window holds the edit until it is confirmed.
            QCOMPARE(QByteArray(c.aninp.entries[0].onGradient.tcpCode, 2), QByteArray("E1"));
            QCOMPARE(QByteArray(win->workingEntry().onGradient.tcpCode, 2), QByteArray("Z9"));
            win->commitButton()->click();
        });
        qobject_cast<QPushButton*>(w->analogPanel())->click();
        QVERIFY(heading.contains("AI1"));
        QCOMPARE(title, T("IDS_698"));
        QCOMPARE(QByteArray(c.aninp.entries[0].onGradient.tcpCode, 2), QByteArray("Z9"));
    }

    void analogWindowAsksBeforeDroppingItsChanges()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = showFilled(w);
        w->ShowInput(6);
        Tanalogwin* win = analogWindow(*w.w);
        // A reference, so the counts below include prompts that appear later.
        QStringList& asked = w.prompter->savePrompts;
        const QByteArray stored(c.aninp.entries[0].onGradient.tcpCode, 2);
        // The edit used below writes "Z9". If the record already held it, there would be no change
        // to ask about.
        QVERIFY(stored != "Z9");

        // Nothing changed: closing asks nothing.
        onNextModal([&](QWidget*) { win->reject(); });
        win->OpenAnalog(0);
        QVERIFY(asked.isEmpty());

        // A notification confirmed with OK is a change of the window, however it is closed.
        auto editThenClose = [&](const std::function<void()>& closing) {
            // The closing action is captured by value, so the handler has its own copy and does
            // not depend on the argument it came from.
            onNextModal([&, closing](QWidget*) {
                // Also checked on the second use: after a discard, the reopened window has to
                // start from the stored entry without the dropped edit.
                QVERIFY(!win->hasChanges());
                onNextModal([](QWidget* req) {
                    qobject_cast<Tsendreqwindow*>(req)->editor()->textGrid()->setText(1, "Z9");
                    qobject_cast<Tsendreqwindow*>(req)->accept();
                });
                win->notificationButton(Tanalogwin::Gradient)->click();
                QVERIFY(win->hasChanges());
                closing();
            });
            win->OpenAnalog(0);
        };

        // Cancel keeps the window open with the edit; discard then drops it.
        w.prompter->saveAnswers = {SaveAnswer::Cancel, SaveAnswer::Discard};
        editThenClose([&] {
            QTest::keyClick(win, Qt::Key_Escape);
            QVERIFY(win->isVisible());
            QCOMPARE(QByteArray(win->workingEntry().onGradient.tcpCode, 2), QByteArray("Z9"));
            win->close();
            QVERIFY(!win->isVisible());
        });
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), T("analog_unsaved"));
        QCOMPARE(QByteArray(c.aninp.entries[0].onGradient.tcpCode, 2), stored);

        // Store keeps it, as "Zatwierdź" would.
        w.prompter->saveAnswers = {SaveAnswer::Save};
        editThenClose([&] { win->close(); });
        // The count runs on from the two earlier prompts, so 3 means that this closing asked
        // exactly once.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(QByteArray(c.aninp.entries[0].onGradient.tcpCode, 2), QByteArray("Z9"));
    }

    // The input's kind changed on the inputs page, then the window opened at once: the window's
    // copy and the records went apart as soon as the window's own edit check collected the
    // pages, and closing asked to store changes nobody made.
    void analogWindowOpenedRightAfterAKindChangeAsksNothing_data()
    {
        QTest::addColumn<int>("fromKind");
        QTest::addColumn<int>("toKind");
        QTest::newRow("binary to 4-20 mA") << 0 << 3;
        QTest::newRow("0-10 V to 4-20 mA") << 2 << 3;
        QTest::newRow("4-20 mA to 0-10 V") << 3 << 2;
    }
    void analogWindowOpenedRightAfterAKindChangeAsksNothing()
    {
        QFETCH(int, fromKind);
        QFETCH(int, toKind);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        // Both places start with the same kind, so the one difference in the test is the change
        // made through the list.
        c.input.inputs[6].hardType = static_cast<uint8_t>(fromKind);
        c.aninp.entries[0].inputKind = static_cast<uint8_t>(fromKind);
        w->StructsToPages();
        w->markSaved();
        w->show();
        w->showPage("wejsciapage");
        w->ShowInput(6);
        QComboBox* kind = w->inputHardType();
        kind->setCurrentIndex(toKind);
        // Setting the index from code does not send activated, the signal of a user's pick, so it
        // is emitted by hand.
        emit kind->activated(toKind);
        auto* open = qobject_cast<QPushButton*>(w->analogPanel());
        QVERIFY(open && open->isVisible());

        // Starts as true, so the test also fails if the window does not open and the handler below
        // does not run.
        bool changes = true;
        QString unit;
        onNextModal([&](QWidget* m) {
            auto* win = qobject_cast<Tanalogwin*>(m);
            QVERIFY(win);
            // What the window's edit check does a moment after the click.
            w->refreshModifiedMark();
            changes = win->hasChanges();
            unit = win->findChild<QLabel*>("jednostka")->text();
            win->close();
        });
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(!changes);
        QCOMPARE(unit, QString(toKind == 2 ? "mV" : "mA"));
        // Closing the window asked nothing, which is what the user sees of the check on
        // hasChanges().
        QCOMPARE(w.prompter->savePrompts, QStringList());
        // The kind still reaches the analog record, through the inputs page.
        w->PagesToStructs();
        // Not asking must not mean losing the change: the new kind has to be in the analog entry
        // after collecting.
        QCOMPARE(int(c.aninp.entries[0].inputKind), toKind);
    }

    // ---- send-request window ----

    void sendRequestOkStoresEveryCell()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir, BoardPlexa);
        w->changeBoardTimerTick();
        Tsendreqwindow* win = sendRequestWindow(w.w.get());
        // The window has to hand out the same widgets by object name as through its editor,
        // because other code and tests find them by these names.
        QCOMPARE(win->findChild<QGroupBox*>("en_push"), win->editor()->pushBox());
        QCOMPARE(win->findChild<QComboBox*>("push_class_viol"), win->editor()->pushClassList());
        QVERIFY(win->findChild<QTableWidget*>("inputs_sendgrid_viol"));
        QVERIFY(win->findChild<QTableWidget*>("inputs_sendtext_viol"));

        NotifyStruct n{};
        std::memset(&n, 0, sizeof n);
        // A marker in a byte the editor does not show. Confirming has to keep it, so the window
        // must not build the record from nothing.
        n.reserved39 = 0x5A;
        onNextModal([&](QWidget* m) {
            auto* r = qobject_cast<Tsendreqwindow*>(m);
            QCOMPARE(r->windowTitle(), "Edycja wysyłania powiadomienia");
            QCOMPARE(r->captionLabel()->text(), "Powiadomienie dla: Alarm");
            QCOMPARE(r->editor()->recipientGrid()->horizontalHeaderItem(0)->text(), "a");
            // Rows are SMS, calls and e-mail; columns are bits. Columns 0 and 7 give 1 + 128 =
            // 0x81 for SMS, and column 3 in the last row gives 0x08 for e-mail.
            setCellChecked(r->editor()->recipientGrid(), 0, 0, true);
            setCellChecked(r->editor()->recipientGrid(), 0, 7, true);
            setCellChecked(r->editor()->recipientGrid(), 2, 3, true);
            r->editor()->textGrid()->setText(0, "Zażółć gęślą");
            r->editor()->textGrid()->setText(1, "A");  // one character: no code
            // The commas are for reading and are not stored: "1,2,m" becomes "12m", and the rest
            // of the field is filled with zeros.
            r->editor()->textGrid()->setText(2, "1,2,m");
            r->editor()->textGrid()->setChecked(4, true);
            r->editor()->pushBox()->setChecked(true);
            r->editor()->pushClassList()->setCurrentIndex(4);
            auto* corner = r->editor()->recipientGrid()->findChild<QAbstractButton*>("inputs_sendgrid_viol_corner");
            QVERIFY(corner);
            QCOMPARE(corner->text(), "Tel/e-mail grupa");
            r->accept();
        });
        // Blocks until the handler above has accepted, and returns true for OK. The record is
        // changed by then, so it can be checked directly.
        QVERIFY(win->OpenSendRequest(T("IDS_709") + "Alarm", n));
        QCOMPARE(n.smsTo, uint8_t(0x81));
        QCOMPARE(n.emailTo, uint8_t(0x08));
        QCOMPARE(QString::fromStdString(fieldAnsi(n.text)), "Zazolc gesla");
        QCOMPARE(QByteArray(n.tcpCode, 2), QByteArray(2, '\0'));
        QCOMPARE(QByteArray(n.audioMessages, 5), QByteArray("12m\0\0", 5));
        // The tick in row 4 and the push box each set one flag; the exact comparison also shows
        // that no other flag was set.
        QCOMPARE(n.sendFlags, uint32_t(NotifyAttachState | NotifyPush));
        QCOMPARE(n.pushClass, uint8_t(4));
        QCOMPARE(n.reserved39, uint8_t(0x5A));
    }

    void aPushClassTheListDoesNotHoldIsKeptUnlessChosen()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Tsendreqwindow* win = sendRequestWindow(w.w.get());
        NotifyStruct n{};
        n.pushClass = 7;
        onNextModal([&](QWidget*) {
            // Index -1 means that nothing is selected. The window has to treat it as "keep the
            // stored class" and not turn it into a number.
            QCOMPARE(win->editor()->pushClassList()->currentIndex(), -1);
            win->editor()->textGrid()->setText(0, "Brama");
            win->accept();
        });
        QVERIFY(win->OpenSendRequest("x", n));
        QCOMPARE(QString::fromStdString(fieldAnsi(n.text)), "Brama");
        QCOMPARE(n.pushClass, uint8_t(7));
        onNextModal([&](QWidget*) {
            // An explicit choice does replace the unknown class, so keeping it does not block
            // editing.
            win->editor()->pushClassList()->setCurrentIndex(1);
            win->accept();
        });
        QVERIFY(win->OpenSendRequest("x", n));
        QCOMPARE(n.pushClass, uint8_t(1));

        // The pages' notification editors keep it alike.
        Configuration& c = w->config();
        // The same rule on the way through the main window's pages, where nothing was chosen by
        // anybody.
        c.input.inputs[0].onRestore.pushClass = 9;
        w->StructsToPages();
        w->PagesToStructs();
        QCOMPARE(c.input.inputs[0].onRestore.pushClass, uint8_t(9));
    }

    void sendRequestCancelLeavesTheRecordAsItWas()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Tsendreqwindow* win = sendRequestWindow(w.w.get());
        NotifyStruct n;
        // Bytes no editor would write (reserved bytes, unknown flags) must come back untouched too.
        for (size_t i = 0; i < sizeof n; ++i)
            reinterpret_cast<uint8_t*>(&n)[i] = static_cast<uint8_t>(0x30 + i);
        const NotifyStruct before = n;
        onNextModal([&](QWidget* m) {
            auto* r = qobject_cast<Tsendreqwindow*>(m);
            // All the recipients, texts and push settings are changed before cancelling, so that a
            // control which writes straight into the record is caught.
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 8; ++k)
                    setCellChecked(r->editor()->recipientGrid(), row, k, true);
            for (int row = 0; row < 3; ++row)
                r->editor()->textGrid()->setText(row, "x");
            r->editor()->textGrid()->setChecked(3, true);
            r->editor()->pushBox()->setChecked(false);
            r->editor()->pushClassList()->setCurrentIndex(0);
            r->reject();
        });
        // False tells the caller that nothing was confirmed, and the record passed by reference
        // has to be the same to the last byte.
        QVERIFY(!win->OpenSendRequest("x", n));
        QVERIFY(sameBytes(n, before));
    }
};

QTEST_MAIN(SettingsPagesTest)
#include "settings_pages_test.moc"
