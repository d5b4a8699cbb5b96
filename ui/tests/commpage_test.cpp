// The communication page driven through the window: every field of its records
// shown and collected again on both boards, the rules between mobile access,
// monitoring and e-mail through the bridge, the object code's two forms, the
// time grid's ranges, the test interval choices, the passwords, the board switch
// and the system event buttons with the send-request window.
#include "testsupport.h"

#include "ui/fieldmarks.h"
#include "ui/formgrid.h"
#include "ui/notifyeditor.h"
#include "ui/translate.h"
#include "ui/windows/sendreqwindow.h"

#include "emulator/modulesim/modulesim.h"

#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Labels of the records this page shows, spelled as sectionsOf() reports them. pageFields() keeps
// only sections named here, so a label missing from the list drops its whole record from the field
// checks without any failure.
const char* const kRecords[] = {"TEST", "TIMES", "COUNT", "SMTP", "COMM", "GPRSCFG", "EVNT"};

// Builds a notification recognisable by its seed, so that two system events swapped by the page
// cannot compare equal. Seed 3 gives smsTo 0x33, a text ending in 3 and the code "E3". The seed
// has to stay a single digit: '0' + seed leaves the digits at 10, and 0x11 * seed leaves the byte
// at 16.
NotifyStruct someNotification(int seed)
{
    // Zeroed first, so the bytes not set below are known and whole EVNT records can be compared
    // with memcmp.
    NotifyStruct n{};
    n.smsTo = static_cast<uint8_t>(0x11 * seed);
    n.callTo = 0x80;
    putAnsi(n.text, "Zdarzenie " + std::to_string(seed));
    // Exactly two characters are copied, without a terminator; what follows them in the field is
    // the zero from the initialisation.
    std::memcpy(n.audioMessages, "1m", 2);
    n.tcpCode[0] = 'E';
    n.tcpCode[1] = static_cast<char>('0' + seed);
    n.sendFlags = NotifyPush;
    n.pushClass = 3;
    return n;
}

// A value for every field of the page's records that differs from a new
// configuration's and is one the page's editors can hold, keyed RECORD.field.
std::map<std::string, std::function<void(Configuration&)>> fieldValues(int board)
{
    const bool plexa = board == BoardPlexa;
    std::map<std::string, std::function<void(Configuration&)>> v;
    v["TEST.testKind"] = [](Configuration& c) { c.test.testKind = 3; };
    // The time picker's choices; the spins of choice 0 have a test of their own.
    v["TEST.testInterval"] = [plexa](Configuration& c) { c.test.testInterval = plexa ? 2 : 1; };
    v["TEST.testHour"] = [](Configuration& c) { c.test.testHour = 13; };
    v["TEST.testMinute"] = [](Configuration& c) { c.test.testMinute = 45; };
    // 0xA6 is 1010 0110, bits 1, 2, 5 and 7. Read in the opposite order it would be 0x65, so a
    // recipient grid that mirrors or shifts its columns is noticed.
    v["TEST.testRecipients"] = [](Configuration& c) { c.test.testRecipients = 0xA6; };
    // Letters outside ASCII make the text pass through the ANSI conversion in both directions,
    // which a plain text would not prove.
    v["TEST.testSms"] = [](Configuration& c) { putAnsi(c.test.testSms, "Test OK, żółw"); };
    v["TEST.testParam"] = [](Configuration& c) { c.test.testParam = 9; };
    // Bits 0, 1, 3, 5 and so on up to 17. The highest one lies beyond 16 bits, so a mask cut to a
    // 16-bit value on its way through the page would come back as 0xAAAB.
    v["TEST.stateSms"] = [](Configuration& c) { c.test.stateSms = 0x2AAAB; };
    v["TEST.echoDestination"] = [](Configuration& c) { c.test.echoDestination = 5; };
    v["TEST.armKeyFob"] = [](Configuration& c) { c.test.armKeyFob = 2; };
    v["TEST.disarmKeyFob"] = [](Configuration& c) { c.test.disarmKeyFob = 4; };
    // Bits 0, 2, 4, 6 and 8. Bit 8 does not fit a byte, so the ninth group is lost if the mask is
    // narrowed to 8 bits.
    v["TEST.armGroups"] = [](Configuration& c) { c.test.armGroups = 0x155; };
    v["TIMES.ringTime"] = [](Configuration& c) { c.times.ringTime = 90; };
    v["TIMES.clipTime"] = [](Configuration& c) { c.times.clipTime = 7; };
    v["TIMES.smsWaitTime"] = [](Configuration& c) { c.times.smsWaitTime = 25; };
    v["COUNT.dailySms"] = [](Configuration& c) { c.count.dailySms = 55; };
    v["COUNT.countByte1"] = [](Configuration& c) { c.count.countByte1 = 11; };
    v["COUNT.dailyCalls"] = [](Configuration& c) { c.count.dailyCalls = 66; };
    v["COUNT.dailyEmails"] = [](Configuration& c) { c.count.dailyEmails = 77; };
    v["COUNT.callRounds"] = [](Configuration& c) { c.count.callRounds = 3; };
    v["COUNT.countByte7"] = [](Configuration& c) { c.count.countByte7 = 4; };
    v["SMTP.server"] = [](Configuration& c) { putAnsi(c.smtp.server, "smtp.przyklad.pl"); };
    v["SMTP.user"] = [](Configuration& c) { putAnsi(c.smtp.user, "modul@przyklad.pl"); };
    v["SMTP.password"] = [](Configuration& c) { putAnsi(c.smtp.password, "Tajne#Haslo1"); };
    v["SMTP.sender"] = [](Configuration& c) { putAnsi(c.smtp.sender, "alarm@przyklad.pl"); };
    v["SMTP.siteName"] = [](Configuration& c) { putAnsi(c.smtp.siteName, "Magazyn Polnoc"); };
    v["SMTP.port"] = [](Configuration& c) { c.smtp.port = 587; };
    v["SMTP.enabled"] = [](Configuration& c) { c.smtp.enabled = 1; };
    v["SMTP.smsOnError"] = [](Configuration& c) { c.smtp.smsOnError = 1; };
    v["SMTP.security"] = [](Configuration& c) { c.smtp.security = 2; };
    // The Plexa board has no e-mail through the bridge: 0 is its only value there.
    v["SMTP.viaBridge"] = [plexa](Configuration& c) { c.smtp.viaBridge = plexa ? 0 : 1; };
    // Zero here and in the next setter, because the value must differ from a new configuration's
    // and these permissions start out set.
    v["COMM.smsConfigAllowed"] = [](Configuration& c) { c.comm.smsConfigAllowed = 0; };
    v["COMM.remoteProgrammingAllowed"] = [](Configuration& c) { c.comm.remoteProgrammingAllowed = 0; };
    v["COMM.commPassword"] = [](Configuration& c) { putAnsi(c.comm.commPassword, "A1B2C3"); };
    // Sixteen characters, the longest key the edit accepts when typed into, so a copy that stops
    // one short is caught.
    v["COMM.tcpipPassword"] = [](Configuration& c) { putAnsi(c.comm.tcpipPassword, "Zz0123456789Yy9x"); };
    v["COMM.userPassword"] = [](Configuration& c) { putAnsi(c.comm.userPassword, "9876"); };
    // Not the plain 1 of a tick: the first pass wipes the record, so the 2 has to come back from
    // what the page itself keeps beside the box.
    v["COMM.mobileAccess"] = [](Configuration& c) { c.comm.mobileAccess = 2; };
    v["COMM.logSendFlags"] = [](Configuration& c) { c.comm.logSendFlags = 0x1B; };
    v["COMM.logMax"] = [](Configuration& c) { c.comm.logMax = 500; };
    v["COMM.logInterval"] = [](Configuration& c) { c.comm.logInterval = 30; };
    v["COMM.logSendHour"] = [](Configuration& c) { c.comm.logSendHour = 21; };
    v["COMM.logSendMinute"] = [](Configuration& c) { c.comm.logSendMinute = 35; };
    v["GPRSCFG.enabled"] = [](Configuration& c) { c.gprsCfg.enabled = 1; };
    v["GPRSCFG.apn"] = [](Configuration& c) { putAnsi(c.gprsCfg.apn, "internet.przyklad.pl"); };
    v["GPRSCFG.apnUser"] = [](Configuration& c) { putAnsi(c.gprsCfg.apnUser, "uzytkownik"); };
    v["GPRSCFG.apnPassword"] = [](Configuration& c) { putAnsi(c.gprsCfg.apnPassword, "haslo"); };
    // Kronos NET: the object code is a number (the four-character form has a test of its own).
    v["GPRSCFG.objectCode"] = [](Configuration& c) {
        // The number's four bytes are stored as they lie in memory. This form goes with protocol
        // 1, which GPRSCFG.protocol sets below; the order of the two setters is free, since all of
        // them run before the page is shown.
        const uint32_t code = 54321;
        std::memcpy(c.gprsCfg.objectCode, &code, 4);
    };
    v["GPRSCFG.stationKey"] = [](Configuration& c) { putAnsi(c.gprsCfg.stationKey, "KLUCZ1234567890A"); };
    v["GPRSCFG.stationIp"] = [](Configuration& c) { putAnsi(c.gprsCfg.stationIp, "192.168.100.200"); };
    v["GPRSCFG.backupIp"] = [](Configuration& c) { putAnsi(c.gprsCfg.backupIp, "10.0.0.2"); };
    // The port is text in the record, and this is the largest 16-bit number, five digits long.
    v["GPRSCFG.stationPort"] = [](Configuration& c) { putAnsi(c.gprsCfg.stationPort, "65535"); };
    v["GPRSCFG.backupPort"] = [](Configuration& c) { putAnsi(c.gprsCfg.backupPort, "5001"); };
    v["GPRSCFG.mode"] = [](Configuration& c) { c.gprsCfg.mode = 2; };
    v["GPRSCFG.packetEncryption"] = [](Configuration& c) { c.gprsCfg.packetEncryption = 0; };
    v["GPRSCFG.testPeriod"] = [](Configuration& c) { c.gprsCfg.testPeriod = 125; };
    v["GPRSCFG.protocol"] = [](Configuration& c) { c.gprsCfg.protocol = 1; };
    v["GPRSCFG.testCode"] = [](Configuration& c) { std::memcpy(c.gprsCfg.testCode, "T7", 2); };
    // Each event gets its own seed, 1 to 8, so a page that crossed two of them would fail the
    // comparison.
    v["EVNT.alarmStart"] = [](Configuration& c) { c.evnt.alarmStart = someNotification(1); };
    v["EVNT.alarmEnd"] = [](Configuration& c) { c.evnt.alarmEnd = someNotification(2); };
    v["EVNT.alarmAddLine"] = [](Configuration& c) { c.evnt.alarmAddLine = 1; };
    v["EVNT.lowDcStart"] = [](Configuration& c) { c.evnt.lowDcStart = someNotification(3); };
    v["EVNT.lowDcEnd"] = [](Configuration& c) { c.evnt.lowDcEnd = someNotification(4); };
    v["EVNT.acLost"] = [](Configuration& c) { c.evnt.acLost = someNotification(5); };
    v["EVNT.acRestored"] = [](Configuration& c) { c.evnt.acRestored = someNotification(6); };
    v["EVNT.batteryFailStart"] = [](Configuration& c) { c.evnt.batteryFailStart = someNotification(7); };
    v["EVNT.batteryFailEnd"] = [](Configuration& c) { c.evnt.batteryFailEnd = someNotification(8); };
    return v;
}

// Fields the two passes leave to others: values the manager keeps without editing,
// notifications edited only in the send-request window, and the Plexa-only fields
// while the board is an Arvel.
bool editedByThePasses(const std::string& key, int board)
{
    static const std::set<std::string> kept = {"TEST.testParam", "COUNT.countByte1", "COUNT.countByte7"};
    if (kept.count(key))
        return false;
    // rfind with position 0 matches at the start only, which makes it a prefix test. Of the EVNT
    // fields just the add-line tick has a control on the page itself.
    if (key.rfind("EVNT.", 0) == 0)
        return key == "EVNT.alarmAddLine";
    // On an Arvel the echo choice and the arm groups are hidden, as
    // boardSwitchShowsTheBoardsControls() checks, so their values are not expected from the
    // controls.
    if (board == BoardArvel && (key == "TEST.echoDestination" || key == "TEST.armGroups"))
        return false;
    return true;
}

// One schema field seen in two configurations. The pointers lead into the records and own nothing:
// both configurations must outlive the list, and a later write to either is seen through it. size
// covers the whole field in bytes, with all elements of an array.
struct FieldRef {
    std::string key;
    const uint8_t* filled;
    const uint8_t* other;
    size_t size;
};

// The page's fields of two configurations side by side, from the record schema.
std::vector<FieldRef> pageFields(const Configuration& a, const Configuration& b)
{
    std::vector<FieldRef> out;
    const auto sa = sectionsOf(a);
    const auto sb = sectionsOf(b);
    for (size_t i = 0; i < sa.size(); ++i) {
        // A std::string on purpose: std::find then compares the label's characters with the list,
        // while two char pointers would be compared by address.
        const std::string label = sa[i].label;
        if (std::find(std::begin(kRecords), std::end(kRecords), label) == std::end(kRecords))
            continue;
        // f.offset counts bytes from the start of the record, hence the cast to bytes before
        // adding. For an array field the size is that of one element times the count.
        for (const FieldDesc& f : sa[i].desc->fields)
            out.push_back({label + "." + f.name, static_cast<const uint8_t*>(sa[i].record) + f.offset,
                           static_cast<const uint8_t*>(sb[i].record) + f.offset, f.size * f.count});
    }
    return out;
}

// Compares raw bytes, so leftovers after a text's terminator count as a difference too.
bool sameBytes(const FieldRef& f)
{
    return std::memcmp(f.filled, f.other, f.size) == 0;
}

// The options the page edits besides its own records.
constexpr uint8_t kBatteryTestBit = 0x80, kNoAcInputBit = 0x20;
// The bits are or-ed in, because the two flag bytes hold other options as well; the round trip
// later compares both bytes in full.
void fillOptionBits(Configuration& c)
{
    c.opt.flagsA |= kBatteryTestBit;
    c.opt.flagsB |= kNoAcInputBit;
    c.opt.noAcDelay = 120;
}

// Finds a control at any depth below the window by object name and type; a control of another type
// under that name also gives null. The warning names the control, since a failed QVERIFY on
// several pointers at once does not tell which is missing. Callers that keep the pointer check it
// themselves.
template <typename T>
T* child(Tokno* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Types `text` key by key, letters outside ASCII too.
void typeKeys(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

} // namespace

// Each test, and each row of its data, builds a fresh window over its own temporary directory. The
// directory is declared before the window in every one of them, so it is destroyed after the
// window that uses its files.
class CommPageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The language is global, so a test that ends in
    // German or English needs no cleanup, and the Polish texts some tests expect literally stay
    // valid.
    void init() { setLanguage(LangPolish); }

    void everyFieldGoesThroughThePage_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("Arvel") << int(BoardArvel);
        QTest::newRow("Plexa") << int(BoardPlexa);
    }
    // Works in two passes. The first shows the filled records, wipes them and collects the page,
    // so a value can only come from a control. The second collects over records that are still
    // filled, so what the page does not edit must be left alone.
    void everyFieldGoesThroughThePage()
    {
        QFETCH(int, board);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, board);
        Configuration& c = *t.config;
        // Copied from the window's own configuration before any value is set, so the defaults are
        // those of the board under test.
        const Configuration defaults = c;

        const auto values = fieldValues(board);
        // The loop follows the schema and not the map, so a field without a test value fails here.
        // The setters write into c in place, which keeps the pointers of the list valid while it
        // runs.
        for (const FieldRef& f : pageFields(c, defaults)) {
            const auto v = values.find(f.key);
            QVERIFY2(v != values.end(), ("no test value for " + f.key).c_str());
            v->second(c);
        }
        fillOptionBits(c);
        // Checked before the page is used: a value equal to the default would come back right even
        // if no control carried it. The bridge on Plexa is the exception, its only value being the
        // default.
        for (const FieldRef& f : pageFields(c, defaults))
            if (!(board == BoardPlexa && f.key == "SMTP.viaBridge"))
                QVERIFY2(!sameBytes(f), ("test value equals the default: " + f.key).c_str());
        const Configuration filled = c;

        // Shown, then the records overwritten: what comes back must come from the controls.
        t->StructsToPages();
        // The records are put back one at a time and not by assigning the whole configuration, so
        // everything outside the page stays as the window holds it.
        const Configuration wiped = defaults;
        c.test = wiped.test;
        c.times = wiped.times;
        c.count = wiped.count;
        c.smtp = wiped.smtp;
        c.comm = wiped.comm;
        c.gprsCfg = wiped.gprsCfg;
        c.evnt = wiped.evnt;
        c.opt.flagsA = wiped.opt.flagsA;
        c.opt.flagsB = wiped.opt.flagsB;
        c.opt.noAcDelay = wiped.opt.noAcDelay;
        t->PagesToStructs();
        // Now the filled copy comes first and the collected records second.
        for (const FieldRef& f : pageFields(filled, c)) {
            if (editedByThePasses(f.key, board))
                QVERIFY2(sameBytes(f), ("not carried by the page: " + f.key).c_str());
        }
        // Only the page's bit is compared, since the rest of the flag byte was wiped to its
        // default. The & yields an int, and QCOMPARE wants both sides of one type, hence the cast.
        QCOMPARE(c.opt.flagsA & kBatteryTestBit, int(kBatteryTestBit));
        QCOMPARE(c.opt.flagsB & kNoAcInputBit, int(kNoAcInputBit));
        QCOMPARE(int(c.opt.noAcDelay), 120);

        // And the whole round trip gives the same bytes.
        c = filled;
        t->StructsToPages();
        t->PagesToStructs();
        for (const FieldRef& f : pageFields(filled, c))
            QVERIFY2(sameBytes(f), ("changed by the round trip: " + f.key).c_str());
        // The whole-record comparisons add the bytes between and after the fields, which the
        // schema does not name.
        QCOMPARE(std::memcmp(&c.test, &filled.test, sizeof c.test), 0);
        QCOMPARE(std::memcmp(&c.smtp, &filled.smtp, sizeof c.smtp), 0);
        QCOMPARE(std::memcmp(&c.comm, &filled.comm, sizeof c.comm), 0);
        QCOMPARE(std::memcmp(&c.gprsCfg, &filled.gprsCfg, sizeof c.gprsCfg), 0);
        QCOMPARE(std::memcmp(&c.evnt, &filled.evnt, sizeof c.evnt), 0);
        QCOMPARE(c.opt.flagsA, filled.opt.flagsA);
        QCOMPARE(c.opt.flagsB, filled.opt.flagsB);
    }

    // In every row the bridge box ends up enabled exactly when mobile access is on, and the SMTP
    // settings are shut exactly when the bridge is ticked. Whether e-mail itself is on shuts
    // neither of them.
    void bridgeMonitoringAndMobileRules_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("mobileAfter");
        QTest::addColumn<bool>("bridgeAfter");
        QTest::addColumn<bool>("bridgeEnabled");
        QTest::addColumn<bool>("smtpEnabled");
        QTest::addColumn<QString>("note");

        // Columns: the three ticks before, the action, then mobile, bridge, bridge enabled, SMTP
        // enabled, and what the monitoring tab says it changed on the other tabs.
        QTest::newRow("ticking the bridge shuts the SMTP settings")
            << true << true << false << "tick bridge" << true << true << true << false << QString();
        QTest::newRow("unticking the bridge opens them")
            << true << true << true << "untick bridge" << true << false << true << true << QString();
        QTest::newRow("e-mail ticked with mobile access: bridge open")
            << true << false << false << "tick e-mail" << true << false << true << true << QString();
        QTest::newRow("e-mail ticked without mobile access: bridge shut")
            << false << false << false << "tick e-mail" << false << false << false << true << QString();
        QTest::newRow("mobile access ticked: bridge open")
            << false << true << false << "tick mobile" << true << false << true << true << QString();
        QTest::newRow("mobile access unticked while e-mail is on: bridge off and shut")
            << true << true << true << "untick mobile" << false << false << false << true << QString();
        QTest::newRow("mobile access unticked while e-mail is off: bridge off and shut too")
            << true << false << true << "untick mobile" << false << false << false << true << QString();
        // click() does nothing on a disabled button, so this row passes only if the box is open
        // right after loading, although mobile access is off. Once cleared, it is shut like any
        // other bridge box without access.
        QTest::newRow("a bridge tick loaded without mobile access can still be cleared")
            << false << false << true << "untick bridge" << false << false << false << true << QString();
        // The note column holds a short code that the test turns into the translated sentences:
        // "on", "off", or "off, bridge off" when the bridge tick went with the access.
        QTest::newRow("a click on monitoring unticks mobile access")
            << true << true << true << "click monitoring" << false << false << false << true << QString("off, bridge off");
        QTest::newRow("mode 0 ticks mobile access")
            << false << true << false << "mode 0" << true << false << true << true << QString("on");
        QTest::newRow("another mode unticks it")
            << true << true << true << "mode 2" << false << false << false << true << QString("off, bridge off");
        QTest::newRow("a click on monitoring without mobile access: nothing to say")
            << false << true << false << "click monitoring" << false << false << false << true << QString();
        QTest::newRow("another mode without the bridge ticked: only the access is said")
            << true << false << false << "mode 1" << false << false << false << true << QString("off");
    }
    // Loads the three ticks from the records, performs one action as a user would, then checks the
    // ticks, what is enabled and the note. Monitoring starts off in every row, so a click on its
    // box ticks it.
    void bridgeMonitoringAndMobileRules()
    {
        QFETCH(bool, mobile);
        QFETCH(bool, email);
        QFETCH(bool, bridge);
        QFETCH(QString, action);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        Configuration& c = *t.config;
        c.comm.mobileAccess = mobile ? 1 : 0;
        c.smtp.enabled = email ? 1 : 0;
        c.smtp.viaBridge = bridge ? 1 : 0;
        c.gprsCfg.enabled = 0;
        t->StructsToPages();

        auto* mobileBox = child<QGroupBox>(t.w.get(), "mobile_connection_enabled");
        auto* emailBox = child<QCheckBox>(t.w.get(), "email_active");
        auto* bridgeBox = child<QCheckBox>(t.w.get(), "sendemailviabridge");
        auto* smtp = child<QWidget>(t.w.get(), "smtpgrid");
        auto* crypto = child<QWidget>(t.w.get(), "email_crypto_box");
        auto* gprs = child<QGroupBox>(t.w.get(), "gprsenabled");
        auto* mode = child<QComboBox>(t.w.get(), "gprsmode");
        QVERIFY(mobileBox && emailBox && bridgeBox && smtp && crypto && gprs && mode);
        // Showing the records changes no tick.
        QCOMPARE(mobileBox->isChecked(), mobile);
        QCOMPARE(emailBox->isChecked(), email);
        QCOMPARE(bridgeBox->isChecked(), bridge);

        // The keyboard actions below need a shown window with the page in front, otherwise the
        // boxes could not take the focus.
        t->show();
        t->showPage("commpage");
        if (action == "tick bridge" || action == "untick bridge")
            bridgeBox->click();
        else if (action == "tick e-mail")
            emailBox->click();
        else if (action == "tick mobile" || action == "untick mobile") {
            // Space toggles a focused checkable group box, so the test needs no coordinates of the
            // small tick in its title.
            mobileBox->setFocus();
            QTest::keyClick(mobileBox, Qt::Key_Space);
        } else if (action == "click monitoring") {
            gprs->setFocus();
            QTest::keyClick(gprs, Qt::Key_Space);
            QVERIFY(gprs->isChecked());
        } else if (action.startsWith("mode ")) {
            // Skips the five characters of "mode ", so "mode 2" gives 2.
            const int m = action.mid(5).toInt();
            // Setting the index from code does not emit activated(), which Qt keeps for a choice
            // made by the user, so the signal is sent by hand after the index is in place.
            mode->setCurrentIndex(m);
            emit mode->activated(m);
        }

        QTEST(mobileBox->isChecked(), "mobileAfter");
        QTEST(bridgeBox->isChecked(), "bridgeAfter");
        QTEST(bridgeBox->isEnabled(), "bridgeEnabled");
        QTEST(smtp->isEnabled(), "smtpEnabled");
        // The encryption choice belongs to the SMTP settings and has to open and shut together
        // with the grid.
        QCOMPARE(crypto->isEnabled(), smtp->isEnabled());

        // Said on the monitoring tab, where the click was.
        QFETCH(QString, note);
        auto* noteBar = child<QWidget>(t.w.get(), "monitoring_access_note");
        QVERIFY(noteBar);
        QVERIFY(child<QWidget>(t.w.get(), "commtab_monitoring")->isAncestorOf(noteBar));
        // isHidden() tells whether the bar itself was hidden, whatever tab is in front. A hidden
        // bar counts as saying nothing, so an old text left in its label does not matter.
        QString said;
        if (!noteBar->isHidden())
            for (auto* l : noteBar->findChildren<QLabel*>())
                said += l->text();
        // "off, bridge off" matches both the first and the last test and gives two sentences
        // joined by a space; plain "off" does not end with "bridge off" and gives one. The
        // captions are put in through T(), so the note has to name the controls as the page does.
        QString expected;
        if (note.startsWith("off"))
            expected = T("monitoring.access.off").arg(T("mobile_connection_enabled"), T("commtab_access"));
        else if (note == "on")
            expected = T("monitoring.access.on").arg(T("mobile_connection_enabled"), T("commtab_access"));
        if (note.endsWith("bridge off"))
            expected += " " + T("monitoring.bridge.off").arg(T("sendemailviabridge"), T("commtab_email"));
        QCOMPARE(said, expected);
    }

    // The note stays while it holds: a language switch says it anew, ticking the access by hand
    // or showing another configuration takes it away.
    void monitoringNoteLastsWhileItHolds()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        // The access must be on to begin with: a click on monitoring that changes nothing leaves
        // the note empty.
        t.config->comm.mobileAccess = 1;
        t->StructsToPages();
        t->show();
        t->showPage("commpage");
        auto* mobileBox = child<QGroupBox>(t.w.get(), "mobile_connection_enabled");
        auto* gprs = child<QGroupBox>(t.w.get(), "gprsenabled");
        auto* noteBar = child<QWidget>(t.w.get(), "monitoring_access_note");
        QVERIFY(mobileBox && gprs && noteBar);
        // Gives an empty text for a hidden bar, and otherwise the text of the last label found in
        // it.
        auto noteText = [noteBar] {
            const auto labels = noteBar->findChildren<QLabel*>();
            return noteBar->isHidden() || labels.isEmpty() ? QString() : labels.last()->text();
        };
        auto clickMonitoring = [gprs] {
            gprs->setFocus();
            QTest::keyClick(gprs, Qt::Key_Space);
        };
        clickMonitoring();
        QVERIFY(noteText().contains(T("mobile_connection_enabled")));
        t->setLanguageId(LangGerman);
        QCOMPARE(noteText(), T("monitoring.access.off").arg(T("mobile_connection_enabled"), T("commtab_access")));
        // The comparison above takes its expected text from the same table, so it would also hold
        // if the language had not changed. A word found in the German sentence proves that it did.
        QVERIFY(noteText().contains("Reiter"));
        // The write sends what the boxes hold now: the access off.
        t->PagesToStructs();
        QCOMPARE(int(t.config->comm.mobileAccess), 0);
        // setChecked() sends toggled() but not clicked(), so the note has to follow the state of
        // the box and not only a mouse click on it.
        mobileBox->setChecked(true);
        QCOMPARE(noteText(), QString());

        clickMonitoring();  // off again: said again
        QVERIFY(!noteText().isEmpty());
        // The access was last stored as off, so the record shown here agrees with the note, and
        // still the note goes: it tells of a click, not of what was loaded.
        t->StructsToPages();
        QCOMPARE(noteText(), QString());
    }

    // The same four bytes hold either four characters (protocol 0) or a number (protocol 1), and
    // the first row of the grid changes its editor with them. The test goes from characters to
    // number and back, storing after each step.
    void objectCodeFollowsTheProtocol()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        Configuration& c = *t.config;
        std::memcpy(c.gprsCfg.objectCode, "1A2B", 4);
        c.gprsCfg.protocol = 0;
        c.gprsCfg.enabled = 1;
        t->StructsToPages();
        // A bystander: changing the protocol must rebuild only the code's row, so this number on
        // another control is checked again afterwards.
        t->smsCenterEdit()->setText("+48501200777");
        auto* grid = child<FormGrid>(t.w.get(), "gprssettings");
        auto* protocol = child<QComboBox>(t.w.get(), "protocol");
        QVERIFY(grid && protocol);
        QCOMPARE(grid->text(0), QString("1A2B"));
        t->PagesToStructs();
        // The length is given because four characters fill the field and leave no room for a
        // terminator.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.gprsCfg.objectCode), 4), QByteArray("1A2B"));

        // Nuvek RMS → Kronos NET: the code becomes the number 0, typed in a spin.
        protocol->setCurrentIndex(1);
        emit protocol->activated(1);
        QCOMPARE(grid->text(0), QString("0"));
        QCOMPARE(grid->spec(0).kind, CellSpec::Spin);
        QCOMPARE(t->smsCenterEdit()->text(), QString("+48501200777"));
        grid->setText(0, "65535");
        t->PagesToStructs();
        uint32_t code = 0;
        // Copied into a number and not read through a cast pointer, since the field is a byte
        // array without promised alignment.
        std::memcpy(&code, c.gprsCfg.objectCode, 4);
        QCOMPARE(code, 65535u);
        QCOMPARE(int(c.gprsCfg.protocol), 1);
        // Choosing the same protocol again keeps the code.
        emit protocol->activated(1);
        QCOMPARE(grid->text(0), QString("65535"));

        // And back: four characters, "0000".
        protocol->setCurrentIndex(0);
        emit protocol->activated(0);
        QCOMPARE(grid->text(0), QString("0000"));
        QCOMPARE(grid->spec(0).kind, CellSpec::Text);
        // The dash is refused, 7, x, Y and 9 fill the four places, and the z no longer fits.
        // Closing the editor then puts "7xY9" into the cell.
        QVERIFY(typeIntoCell(grid, 0, 0, "7x-Y9z"));
        grid->closeCellEditor();
        QCOMPARE(grid->text(0), QString("7xY9"));
        t->PagesToStructs();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.gprsCfg.objectCode), 4), QByteArray("7xY9"));
    }

    void timeGridRefusesValuesOutsideItsRows_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        // A new configuration shows 20, 0, 15 and 40, 40, 100, 1.
        QTest::newRow("wait time below 10") << "czasygrid" << 2 << "5" << 15;
        // The 1 is not taken, as 31 exceeds the maximum. That leaves 3, which is below 10 when the
        // editor closes, so here too the former 15 returns.
        QTest::newRow("wait time above 30") << "czasygrid" << 2 << "31" << 15;
        QTest::newRow("wait time within") << "czasygrid" << 2 << "30" << 30;
        QTest::newRow("ringing up to 120") << "czasygrid" << 0 << "120" << 120;
        // The third key would make 101 and is refused, so the 10 typed until then stays. It lies
        // within the range and is kept in place of the 100 shown before.
        QTest::newRow("counter above 100") << "licznikigrid" << 2 << "101" << 10;
        QTest::newRow("counter within") << "licznikigrid" << 3 << "100" << 100;
    }
    // Types into the cell's real editor, because the ranges are kept by its spin box. The result
    // is read twice, from the grid and from the record after collecting.
    void timeGridRefusesValuesOutsideItsRows()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* g = t->findChild<FormGrid*>(grid);
        QVERIFY(g);
        g->setFocus();
        g->setCurrentCell(row, 0);
        g->editItem(g->item(row, 0));
        auto* spin = qobject_cast<QSpinBox*>(g->delegate()->openEditor());
        QVERIFY(spin);
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        g->closeCellEditor();
        QTEST(g->number(row), "kept");
        t->PagesToStructs();
        const Configuration& c = *t.config;
        // Row number to record field. The counter grid has no rows for countByte1 and countByte7,
        // so its rows do not follow the layout of the record.
        const int stored = grid == "czasygrid"
                               ? (row == 0 ? c.times.ringTime : row == 1 ? c.times.clipTime : c.times.smsWaitTime)
                               : (row == 0   ? c.count.dailySms
                                  : row == 1 ? c.count.dailyCalls
                                  : row == 2 ? c.count.dailyEmails
                                             : c.count.callRounds);
        QTEST(stored, "kept");
    }

    void testIntervalChoosesItsControls_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("spinsShown");
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        // Spins hold 100:15, the picker 07:30.
        QTest::newRow("every") << 0 << true << false << 100 << 15;
        QTest::newRow("daily at") << 1 << false << true << 7 << 30;
        // Neither set of controls is visible for a timer, but a time is stored all the same, and
        // it is the picker's.
        QTest::newRow("by timer 1") << 2 << false << false << 7 << 30;
    }
    // The spins and the picker get different times before the choice is made, so the stored hour
    // and minute tell which of them supplied the value.
    void testIntervalChoosesItsControls()
    {
        QFETCH(int, choice);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* hour = child<QSpinBox>(t.w.get(), "testhour");
        auto* minute = child<QSpinBox>(t.w.get(), "testminute");
        auto* picker = child<QTimeEdit>(t.w.get(), "testtime");
        auto* radio = child<QRadioButton>(t.w.get(), qPrintable(QString("testinterval_%1").arg(choice)));
        QVERIFY(hour && minute && picker && radio);
        // 168 hours are seven days, so the interval form reaches up to a week; the picker could
        // not hold the 100 hours used here.
        QCOMPARE(hour->maximum(), 168);
        hour->setValue(100);
        minute->setValue(15);
        picker->setTime(QTime(7, 30));
        radio->click();
        // isHidden() reads the widget's own state. isVisible() would be false for all of them, as
        // this test never shows the window.
        QTEST(!hour->isHidden() && !minute->isHidden(), "spinsShown");
        QTEST(!picker->isHidden(), "pickerShown");
        t->PagesToStructs();
        QCOMPARE(int(t.config->test.testInterval), choice);
        QTEST(int(t.config->test.testHour), "hour");
        QTEST(int(t.config->test.testMinute), "minute");
    }

    void passwordsAreMaskedUntilShown_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The #, the dash and the ż are refused; a, b, 1, 2, 3 and 4 fill the six places, and 5
        // and 6 find no room.
        QTest::newRow("communication") << "commpassword" << "commpassshow" << "ab#1-2ż3456" << "ab1234";
        // The space and the colon are refused, the sixteen hexadecimal characters fill the key,
        // and XYZ comes too late.
        QTest::newRow("TCP/IP key") << "tcpippassword" << "tcppasswshow" << "0123 4567:89abcdefXYZ"
                                    << "0123456789abcdef";
        QTest::newRow("user") << "userpassword" << "showpasswordbutton" << "12.345" << "1234";
        // The PIN takes digits only: the a is refused, 1, 2, 3 and 4 fill the four places and the
        // 5 is dropped.
        QTest::newRow("SIM PIN") << "pinedit" << "pinshow" << "12a345" << "1234";
    }
    void passwordsAreMaskedUntilShown()
    {
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* edit = t->findChild<QLineEdit*>(field);
        auto* show = t->findChild<QPushButton*>(button);
        QVERIFY(edit && show);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // A new configuration's password is there, masked (a new card has no PIN).
        QVERIFY(field == "pinedit" || !edit->text().isEmpty());
        // Typed key by key, because setText() would go past the line edit's validator.
        edit->clear();
        typeKeys(edit, typed);
        QTEST(edit->text(), "kept");
        // The button is a toggle whose caption names what the next click does.
        QCOMPARE(show->text(), T(button));
        show->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(show->text(), T("secret.hide"));
        show->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(show->text(), T(button));
        t->PagesToStructs();
        const CommStruct& c = t.config->comm;
        // Three of the passwords live in the COMM record, while the PIN belongs to the options.
        const std::string stored = field == "commpassword"    ? fieldAnsi(c.commPassword)
                                   : field == "tcpippassword" ? fieldAnsi(c.tcpipPassword)
                                   : field == "pinedit"       ? fieldAnsi(t.config->opt.simPin)
                                                              : fieldAnsi(c.userPassword);
        QTEST(QString::fromStdString(stored), "kept");
    }

    // Addresses, ports, passwords and the PIN are checked as typed: a refused value is
    // marked at its field with the reason, a file or module value is shown as it is and
    // marked too, and a save asks first while any is left.
    void refusedValuesAreMarkedWhereTypedAndAskedAboutBeforeSaving()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* user = t->findChild<QLineEdit*>("userpassword");
        auto* smtp = child<FormGrid>(t.w.get(), "smtpgrid");
        auto* station = child<FormGrid>(t.w.get(), "gprssettings");
        QVERIFY(user && smtp && station);
        QVERIFY(fieldProblem(user).isEmpty());

        // Two characters are too few and mark the field. The two typed next complete "7294", and
        // the mark has to go without leaving the field.
        user->clear();
        typeKeys(user, "72");
        // The number's own form: "4 znaki", not "4 znaków".
        QCOMPARE(fieldProblem(user), QString("wymagane są dokładnie 4 znaki"));
        QCOMPARE(user->toolTip(), fieldProblem(user));
        typeKeys(user, "94");
        QVERIFY(fieldProblem(user).isEmpty());

        // One bad and one good value for each kind of check: an address without @, a host with a
        // space, a last number of 300 where 255 is the limit, a host with an underscore, and an
        // address without a domain.
        const struct {
            QTableWidget* grid;
            int row, column;
            const char* bad;
            const char* reason;
            const char* good;
        } cells[] = {
            {smtp, 4, 0, "biuro.firma.pl", "check.email", "biuro@firma.pl"},
            {smtp, 0, 0, "smtp firma.pl", "check.host", "smtp.firma.pl"},
            {station, 2, 0, "192.168.1.300", "check.ip", "192.168.1.30"},
            {station, 4, 0, "stacja_2", "check.host", "stacja2.example.pl"},
            {t->arvelPhones(), 1, 2, "jan@", "check.email", "jan@firma.pl"},
        };
        // Every cell ends with its good value and no mark, so the question asked on saving later
        // is about the values planted below.
        for (const auto& c : cells) {
            setCellText(c.grid, c.row, c.column, c.bad);
            QCOMPARE(cellProblem(c.grid, c.row, c.column), T(c.reason));
            setCellText(c.grid, c.row, c.column, c.good);
            QVERIFY(cellProblem(c.grid, c.row, c.column).isEmpty());
        }

        // A module's or file's value shows as it is, marked; the reason follows the language.
        putAnsi(t.config->users.entries[5].email, "kowalski");
        // Five characters where the communication password needs exactly six.
        putAnsi(t.config->comm.commPassword, "12345");
        t->StructsToPages();
        QCOMPARE(cellText(t->arvelPhones(), 5, 2), QString("kowalski"));
        QCOMPARE(cellProblem(t->arvelPhones(), 5, 2), T("check.email"));
        t->setLanguageId(LangGerman);
        QCOMPARE(fieldProblem(t->findChild<QLineEdit*>("commpassword")), QString("genau 6 Zeichen sind nötig"));
        // Back to Polish, as the question below is compared with literal Polish names.
        t->setLanguageId(LangPolish);

        // Saving asks, naming each field as the pages do; No writes nothing, Yes stores as shown.
        const QString file = dir.filePath("obiekt.tvk");
        t.prompter->saveNames << file << file;
        // The prompter takes its answers from this list: false stands for No, true for Yes.
        t.prompter->answers = {false};
        t->action("Zapiszjako1")->trigger();
        QCOMPARE(t.prompter->askedQuestions.size(), 1);
        const QString asked = t.prompter->askedQuestions[0];
        QVERIFY2(asked.contains("Numery telefonów, adresy e-mail › Telefon 6 › Adres e-mail: kowalski — " +
                                T("check.email")),
                 qPrintable(asked));
        QVERIFY2(asked.contains("Dostęp › Hasła dostępu › Hasło komunikacji: ••••"), qPrintable(asked));
        QVERIFY(!asked.contains("12345"));  // a secret stays masked in the question
        // No save dialog was opened, so the question comes before a file name is asked for, and No
        // ends the save there.
        QVERIFY(t.prompter->saveDialogs.isEmpty());
        QVERIFY(!QFile::exists(file));
        t.prompter->answers = {true};
        t->action("Zapiszjako1")->trigger();
        QVERIFY(QFile::exists(file));
        // Yes accepts the value as it stands: the short password is stored unchanged.
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->comm.commPassword)), QString("12345"));
    }

    // Runs the whole read over a simulated module. The first attempt uses the default password and
    // must fail without touching the page; the second uses one that exists only in the edit.
    void moduleIsReadWithThePasswordTyped()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QTemporaryDir dir;
        writeSmsCenters(dir);
        sim::ModuleSimOptions o;
        o.boardByte = 2;
        o.eventCount = 0;
        o.logCount = 0;
        o.password = "X1Y2Z3";
        sim::ModuleSimulator module(o);
        const std::string path = module.start();
        QVERIFY2(!path.empty(), module.error().c_str());
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", QString::fromStdString(path));
        }
        // What the module holds: a configuration with a test message that differs from the
        // default, so a successful read is visible on the page. StructsToDatabase() comes last,
        // because the image is copied from the database form and later changes to the records
        // would not be in it.
        Configuration m;
        m.NewConfiguration();
        m.InitDatabaseHeader();
        putAnsi(m.test.testSms, "Haslo ok");
        putAnsi(m.comm.commPassword, "X1Y2Z3");
        m.StructsToDatabase();
        module.setImage(std::vector<uint8_t>(m.image.bytes(), m.image.bytes() + DB_IMAGE_SIZE));

        TestWindow t(dir, BoardArvel);
        t->findModulePortTick();
        QVERIFY(t->action("open_comm")->isEnabled());
        t->action("open_comm")->trigger();
        // qWaitFor keeps the event loop running while it waits, which the connection needs to make
        // progress; 20 seconds is the upper limit, not a fixed delay.
        QVERIFY(QTest::qWaitFor([&t] { return t->moduleConnected(); }, 20000));
        auto* password = t->findChild<QLineEdit*>("commpassword");
        auto* testSms = t->findChild<QLineEdit*>("testsms");
        QVERIFY(password && testSms);

        // The new configuration's password is refused…
        t->action("module_read")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(t.beeps.error >= 1, 20000);
        // Still the default message, so the refused read has brought nothing onto the page.
        QCOMPARE(testSms->text(), QString("System ok"));
        // …the one typed on the page opens the module, before anything is stored.
        password->setText("X1Y2Z3");
        // The configuration still holds the default password while the edit shows the new one, so
        // the read that follows can succeed only by taking the password from the edit.
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->comm.commPassword)), QString("583920"));
        t->action("module_read")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(testSms->text(), QString("Haslo ok"), 20000);
    }

    // The station key and the SMTP password are drawn as '*' and typed without echo; "Pokaż"
    // under their grid shows them, as for the passwords, and clicked again ("Ukryj") masks
    // them again, in the cell and in its editor. What is stored stays as it was.
    void secretCellsAreMaskedUntilShown_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::newRow("station key") << "gprssettings" << 1 << "stationkeyshow";
        QTest::newRow("SMTP password") << "smtpgrid" << 3 << "smtppassshow";
    }
    // Follows one cell through masked, shown, opened for editing and masked again. The item's text
    // is the secret all along; only the delegate decides what is drawn and how the editor echoes.
    void secretCellsAreMaskedUntilShown()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, button);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        putAnsi(t.config->smtp.password, "Sekret");
        putAnsi(t.config->gprsCfg.stationKey, "KLUCZ");
        t->StructsToPages();
        auto* g = t->findChild<FormGrid*>(grid);
        auto* show = t->findChild<QPushButton*>(button);
        QVERIFY(g && show);
        const QString secret = g->text(row);
        QCOMPARE(secret, QString(grid == "smtpgrid" ? "Sekret" : "KLUCZ"));
        t->findChild<QGroupBox*>("gprsenabled")->setChecked(true);  // the monitoring settings in use
        // The delegate responsible for this very cell is asked directly what it would draw, so
        // nothing has to be painted.
        auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForIndex(g->model()->index(row, 0)));
        QVERIFY(d);
        // One asterisk for each character: six for "Sekret", five for "KLUCZ".
        const QString masked(secret.size(), '*');
        QCOMPARE(d->displayText(g->item(row, 0)->text(), QLocale()), masked);
        QCOMPARE(show->text(), T(button));
        show->click();
        QCOMPARE(d->displayText(g->item(row, 0)->text(), QLocale()), secret);
        QCOMPARE(show->text(), T("secret.hide"));
        g->editItem(g->item(row, 0));
        auto* editor = qobject_cast<QLineEdit*>(qobject_cast<GridDelegate*>(d)->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->echoMode(), QLineEdit::Normal);
        // Clicked while the cell's editor is still open, so masking has to reach that editor too
        // and not only those opened later.
        show->click();
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        QCOMPARE(d->displayText(g->item(row, 0)->text(), QLocale()), masked);
        QCOMPARE(show->text(), T(button));
        g->closeCellEditor();
        // Stored after the masking, which proves that the asterisks never became the cell's text.
        t->PagesToStructs();
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->smtp.password)), QString("Sekret"));
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->gprsCfg.stationKey)), QString("KLUCZ"));
    }

    void boardSwitchShowsTheBoardsControls()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* bridge = child<QCheckBox>(t.w.get(), "sendemailviabridge");
        auto* echo = child<QComboBox>(t.w.get(), "echoDestCombo");
        auto* groups = child<QTableWidget>(t.w.get(), "armGroupControl");
        auto* keyFobPanel = child<QWidget>(t.w.get(), "lowbat_keyfob_panel");
        auto* lowBatterySms = child<QLineEdit>(t.w.get(), "smsLowBat");
        auto* recipients = child<QTableWidget>(t.w.get(), "testmask");
        QVERIFY(bridge && echo && groups && keyFobPanel && lowBatterySms && recipients);
        // The key fob battery text sits with the system events.
        QVERIFY(keyFobPanel->isAncestorOf(lowBatterySms));
        QVERIFY(!bridge->isHidden());
        QVERIFY(echo->isHidden() && groups->isHidden() && keyFobPanel->isHidden());
        QCOMPARE(recipients->horizontalHeaderItem(0)->text(), QString("1"));
        // The access is on and the bridge ticked before the switch, so an unticked box afterwards
        // shows that the switch cleared it.
        t.config->comm.mobileAccess = 1;
        t->StructsToPages();
        bridge->setChecked(true);

        // Recipients are headed by numbers on an Arvel and by letters on a Plexa: the eighth
        // column reads 8 on the one and h on the other.
        t->switchBoardLayout(BoardPlexa);
        QVERIFY(bridge->isHidden());
        QVERIFY(!bridge->isChecked());
        QVERIFY(!echo->isHidden() && !groups->isHidden() && !keyFobPanel->isHidden());
        QCOMPARE(recipients->horizontalHeaderItem(7)->text(), QString("h"));
        // A Plexa record that claims the bridge leaves the SMTP settings open; the box is hidden
        // on this board, so the byte goes back as the module holds it.
        t.config->boardType = BoardPlexa;
        t.config->smtp.viaBridge = 1;
        t->StructsToPages();
        QVERIFY(!bridge->isChecked());
        QVERIFY(child<QWidget>(t.w.get(), "smtpgrid")->isEnabled());
        t->PagesToStructs();
        QCOMPARE(int(t.config->smtp.viaBridge), 1);
        // The configuration's board is set back before the layout changes, so that the two agree
        // again.
        t.config->boardType = BoardArvel;

        t->switchBoardLayout(BoardArvel);
        QVERIFY(!bridge->isHidden());
        QVERIFY(echo->isHidden());
        QCOMPARE(recipients->horizontalHeaderItem(7)->text(), QString("8"));
    }

    // One row for each button with the place of its notification in EvntStruct. The offset lets a
    // single test reach any of the eight and check the rest of the record around it.
    void systemEventButtonWritesItsRecordOnlyOnOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("offset");
        QTest::newRow("battery failure start") << "env_akufailstart_button" << int(offsetof(EvntStruct, batteryFailStart));
        QTest::newRow("battery failure end") << "env_akufailend_button" << int(offsetof(EvntStruct, batteryFailEnd));
        // The name speaks of dc, but the notification behind this button and the next one is that
        // of the AC supply.
        QTest::newRow("AC lost") << "evt_dclost_button" << int(offsetof(EvntStruct, acLost));
        QTest::newRow("AC restored") << "env_dcrestore_button" << int(offsetof(EvntStruct, acRestored));
        QTest::newRow("low DC start") << "evt_lowdcstart_button" << int(offsetof(EvntStruct, lowDcStart));
        QTest::newRow("low DC end") << "evt_lowdcend_button" << int(offsetof(EvntStruct, lowDcEnd));
        QTest::newRow("alarm start") << "alarmstart" << int(offsetof(EvntStruct, alarmStart));
        QTest::newRow("alarm end") << "alarmend" << int(offsetof(EvntStruct, alarmEnd));
    }
    // Opens the window twice and makes the same changes in it: closed with Cancel the record must
    // stay as it was, closed with OK only this button's notification may change.
    void systemEventButtonWritesItsRecordOnlyOnOk()
    {
        QFETCH(QString, button);
        QFETCH(int, offset);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        // The title is compared with an English text below. The window was built in Polish, so its
        // captions, which the title repeats, are renewed by hand.
        setLanguage(LangEnglish);
        t->retranslateUi();
        auto* b = t->findChild<QPushButton*>(button);
        QVERIFY(b);
        EvntStruct& e = t.config->evnt;
        const EvntStruct before = e;

        QString shownTitle;
        // Both visits use the same changes. The title is copied out here because the window is
        // gone by the time it is compared.
        auto edit = [&shownTitle](QDialog* d) {
            shownTitle = d->findChild<QLabel*>("req_caption")->text();
            auto* editor = d->findChild<NotifyEditor*>();
            setCellChecked(editor->recipientGrid(), 1, 2, true);
            editor->textGrid()->setText(0, "Zmieniono");
        };
        // Set up before the click: the window is modal, so click() returns only after this handler
        // has closed it.
        onNextModal([edit](QWidget* m) {
            auto* d = qobject_cast<QDialog*>(m);
            edit(d);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        b->click();
        QCOMPARE(shownTitle, T("IDS_709") + b->text());
        QVERIFY(shownTitle.startsWith("Notification for: "));
        QCOMPARE(std::memcmp(&e, &before, sizeof e), 0);
        // A bold caption marks a button whose notification is set; after Cancel it must stay
        // plain, after OK it turns bold.
        QVERIFY(!b->font().bold());

        onNextModal([edit](QWidget* m) {
            auto* d = qobject_cast<QDialog*>(m);
            edit(d);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        b->click();
        NotifyStruct written;
        std::memcpy(&written, reinterpret_cast<const uint8_t*>(&e) + offset, sizeof written);
        // Row 1 of the recipient grid is the calls and column 2 the third recipient, so the tick
        // becomes bit 2, 1 << 2 = 0x04.
        QCOMPARE(int(written.callTo), 0x04);
        QVERIFY(b->font().bold());
        QCOMPARE(QString::fromStdString(fieldAnsi(written.text)), QString("Zmieniono"));
        // Nothing but its own notification changed.
        EvntStruct expected = before;
        std::memcpy(reinterpret_cast<uint8_t*>(&expected) + offset, &written, sizeof written);
        QCOMPARE(std::memcmp(&e, &expected, sizeof e), 0);
    }

    // Collects every missing key first and fails once at the end, so one run lists them all.
    void everyCaptionHasItsRow()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* page = t->findChild<QTabWidget*>("commtabs");
        QVERIFY(page);
        QStringList missing;
        const auto need = [&missing](const QString& key) {
            if (!hasText(key))
                missing << key;
        };
        for (QWidget* o : page->findChildren<QWidget*>()) {
            // Parts of Qt's own widgets, and the telephone page's group shown here.
            if (o->objectName().isEmpty() || o->objectName().startsWith("qt_") ||
                qobject_cast<QTabBar*>(o->parentWidget()) || o->objectName() == "lowbatgroup" ||
                (o->parentWidget() && o->parentWidget()->objectName() == "lowbatgroup"))
                continue;
            // The key decides what is looked up: buttons and group boxes need a text of their own,
            // labels only when their key ends in _label, combo and list entries add ".0", ".1" and
            // so on, and grid rows add ".r0", ".r1".
            const QString key = translationKey(o);
            if (qobject_cast<QAbstractButton*>(o) || qobject_cast<QGroupBox*>(o) ||
                (qobject_cast<QLabel*>(o) && key.endsWith("_label")))
                need(key);
            if (auto* c = qobject_cast<QComboBox*>(o))
                for (int i = 0; i < c->count(); ++i)
                    need(key + "." + QString::number(i));
            if (auto* g = qobject_cast<FormGrid*>(o))
                for (int r = 0; r < g->rowCount(); ++r)
                    need(key + ".r" + QString::number(r));
            if (auto* l = qobject_cast<QListWidget*>(o))
                for (int i = 0; i < l->count(); ++i)
                    need(key + "." + QString::number(i));
        }
        // The tab titles have no widgets of their own to visit; their texts are kept under the
        // object names of the tab pages.
        for (int i = 0; i < page->count(); ++i)
            need(page->widget(i)->objectName());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
};

// Supplies main() with an application object and runs the tests. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(CommPageTest)
#include "commpage_test.moc"
