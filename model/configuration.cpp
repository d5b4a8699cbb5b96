/*
 * Holds a module's settings as separate records and converts them to and from one binary image. A
 * directory of labels in the image gives each block's offset and size; StructsToDatabase rebuilds
 * that directory, copies the records in by label and finishes with the checksum, and
 * DatabaseToStructs copies them back out. Each build first saves the image before it, which
 * DatabaseDiff then compares with the new one. The screen tiles have two numberings and a flag
 * telling which is in force, so conversions must go through the two numbering functions.
 * NewConfiguration fills the records alone and leaves the image to a later build.
 */
#include "configuration.h"
#include "screendefaults.h"

#include "platform/osrandom.h"
#include "recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace arvel {

// The order fixes the offsets in the image. The sizes also limit the copies in PutStruct and
// GetStruct, so none may exceed the size of the record that recordFor returns for the label.
const std::array<StandardLabel, 19> kStandardLabels = {{
    {"USERS", 608}, {"INPUT", 1184}, {"OUT", 816}, {"TEST", 44}, {"TIMES", 8},
    {"COUNT", 12}, {"SMTP", 172}, {"COMM", 40}, {"OPT", 80}, {"GPRSCFG", 180},
    {"TIMR", 648}, {"USERS", 608}, {"ANINP", 400}, {"WIRE", 256}, {"EVNT", 784},
    {"LOGTXT", 2048}, {"SCREEN", 516}, {"LOGBIN", 3336}, {"HUM", 200},
}};

namespace {

// Blocks are found by label, so this order does not affect where they land. USERS stands twice in
// the directory, but a lookup stops at the first match, so both turns fill the same block.
constexpr const char* kBuildOrder[] = {"INPUT", "OUT", "TEST", "TIMES", "COUNT", "SMTP", "COMM",
                                       "OPT", "GPRSCFG", "TIMR", "USERS", "ANINP", "WIRE", "LOGTXT",
                                       "USERS", "EVNT", "LOGBIN", "SCREEN", "HUM"};
constexpr const char* kSplitOrder[] = {"INPUT", "OUT", "TIMR", "TEST", "COUNT", "TIMES", "SMTP",
                                       "COMM", "OPT", "GPRSCFG", "USERS", "ANINP", "WIRE", "LOGTXT",
                                       "EVNT", "USERS", "LOGBIN", "SCREEN", "HUM"};

// Editor widget number -> module widget number.
constexpr uint8_t kScreenModuleNumber[60] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40, 12, 13, 14, 15, 16, 51, 64,
    65, 66, 67, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 82, 83, 84, 53, 59, 60, 61,
    45, 62, 46, 52, 58, 18, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81};

// The label a directory entry carries, compared up to its NUL or its 8 bytes.
bool labelIs(const LabelEntry& e, const char* label)
{
    // strncmp alone would accept a longer label that agrees in its first 8 bytes; the length test
    // rules that out.
    return std::strncmp(e.name, label, sizeof e.name) == 0 && std::strlen(label) < sizeof e.name;
}

int validLabelCount(const DatabaseImage& image)
{
    // The count is part of the image and may hold anything after a read; clamping keeps the
    // directory loops inside the label table.
    return std::clamp<int>(image.labelCount, 0, DB_MAX_LABELS);
}

} // namespace

Configuration::Configuration() = default;

size_t Configuration::recordSize(const char* label)
{
    for (const auto& l : kStandardLabels)
        if (std::strcmp(l.name, label) == 0)
            return l.size;
    return 0;
}

// Returns an untyped pointer into this object, to be used with recordSize for the same label. A
// new record has to be added here as well as to the label table and the two order lists.
void* Configuration::recordFor(const char* label)
{
    const std::string_view l(label);
    if (l == "USERS") return &users;
    if (l == "INPUT") return &input;
    if (l == "OUT") return &out;
    if (l == "TEST") return &test;
    if (l == "TIMES") return &times;
    if (l == "COUNT") return &count;
    if (l == "SMTP") return &smtp;
    if (l == "COMM") return &comm;
    if (l == "OPT") return &opt;
    if (l == "GPRSCFG") return &gprsCfg;
    if (l == "TIMR") return &timr;
    if (l == "ANINP") return &aninp;
    if (l == "WIRE") return &wire;
    if (l == "EVNT") return &evnt;
    if (l == "LOGTXT") return &logTxt;
    if (l == "SCREEN") return &screen;
    if (l == "LOGBIN") return &logBin;
    if (l == "HUM") return &hum;
    return nullptr;
}

// Appends to the directory; when the table is full it returns false and changes nothing.
bool Configuration::AddLabel(const char* name, uint16_t size)
{
    const int n = validLabelCount(image);
    if (n >= DB_MAX_LABELS)
        return false;
    LabelEntry& e = image.labels[n];
    std::memset(e.name, 0, sizeof e.name);
    // Copies one byte less than the field, so the zeroed last byte always ends the name.
    std::strncpy(e.name, name, sizeof e.name - 1);
    if (n == 0) {
        e.offset = 0;
    } else {
        const LabelEntry& prev = image.labels[n - 1];
        // Leaves 8 bytes between neighbouring blocks: USERS is at 0 with 608 bytes, so INPUT
        // starts at 616 and, with its 1184 bytes, OUT at 1808.
        e.offset = static_cast<uint16_t>(prev.offset + prev.size + 8);
    }
    e.size = size;
    image.labelCount = static_cast<int8_t>(n + 1);
    return true;
}

bool Configuration::StandardLabels()
{
    bool ok = false;
    // Keeping just the last result is enough: AddLabel fails only on a full table, and a full
    // table stays full.
    for (const auto& l : kStandardLabels)
        ok = AddLabel(l.name, l.size);
    return ok;
}

void Configuration::InitDatabaseHeader()
{
    // AddLabel appends, so without this reset the standard labels would follow the old ones.
    image.labelCount = 0;
    StandardLabels();
    image.imageSize = DB_IMAGE_SIZE;
    image.structVersion = DB_STRUCT_VERSION;
    image.firmwareVersion = moduleFirmwareVersion;
    image.hardwareVersion = moduleHardwareVersion;
}

bool Configuration::PutStruct(const char* label, const void* record)
{
    const size_t recSize = recordSize(label);
    for (int i = 0; i < validLabelCount(image); ++i) {
        const LabelEntry& e = image.labels[i];
        if (!labelIs(e, label))
            continue;
        const size_t start = DB_DATA_START + e.offset;
        // Must come before the subtraction below, which is unsigned and would wrap to a huge
        // length if the start lay past the image.
        if (start >= DB_IMAGE_SIZE)
            return false;
        const size_t n = std::min({static_cast<size_t>(e.size), recSize, DB_IMAGE_SIZE - start});
        std::memcpy(image.bytes() + start, record, n);
        return true;
    }
    return false;
}

bool Configuration::GetStruct(const char* label, void* record)
{
    // A foreign directory may name a block larger than the record or reaching past
    // the image: copy only what fits both.
    const size_t recSize = recordSize(label);
    for (int i = 0; i < validLabelCount(image); ++i) {
        const LabelEntry& e = image.labels[i];
        if (!labelIs(e, label))
            continue;
        const size_t start = DB_DATA_START + e.offset;
        if (start >= DB_IMAGE_SIZE)
            return false;
        const size_t n = std::min({static_cast<size_t>(e.size), recSize, DB_IMAGE_SIZE - start});
        // A block shorter than the record fills only its beginning; the remaining bytes keep their
        // former values.
        std::memcpy(record, image.bytes() + start, n);
        return true;
    }
    return false;
}

uint16_t Configuration::StructsToDatabase()
{
    // Runs first so that edits still on the pages reach the records before these are copied.
    if (pagesToStructs)
        pagesToStructs();
    ScreenToModuleNumbering(screen);
    // Taken before any block is overwritten, as DatabaseDiff needs the earlier state.
    previousImage = image;
    // Only the directory is started afresh; bytes that no record covers carry over from the image
    // before.
    image.labelCount = 0;
    image.structVersion = DB_STRUCT_VERSION;
    StandardLabels();
    bool ok = true;
    for (const char* label : kBuildOrder) {
        if (!PutStruct(label, recordFor(label))) {
            ok = false;
            break;
        }
    }
    // Comes before the test of `ok`, so the working copy is back in editor numbering after a
    // failed build too.
    ScreenToEditorNumbering(screen);
    if (!ok) {
        if (statusMessage)
            statusMessage(tr("build.failed"));
        return 0;
    }
    // The lower limit of 4 keeps `size - 4` from wrapping below zero. imageSize is not set during
    // a build: it comes from InitDatabaseHeader or from an image loaded earlier.
    const uint32_t size = std::clamp<uint32_t>(image.imageSize, 4, DB_IMAGE_SIZE);
    // Computed last, once all blocks are in place, over all but the final four bytes of the size.
    image.crc = DatabaseCrc(image.bytes(), size - 4);
    return DB_IMAGE_SIZE;
}

bool Configuration::DatabaseToStructs()
{
    // Stops at the first label not found, with the records before it already overwritten, so after
    // false the records may mix old and new. The screen is left in the numbering the image holds.
    for (const char* label : kSplitOrder)
        if (!GetStruct(label, recordFor(label)))
            return false;
    return true;
}

int16_t Configuration::DatabaseDiff()
{
    // The qualifier is needed: inside the class the plain name would mean this method itself.
    return arvel::DatabaseDiff(image.bytes(), previousImage.bytes(), diffBuffer.data());
}

void Configuration::ClearImage()
{
    // The label count becomes zero as well, so PutStruct and GetStruct find nothing until the
    // directory is rebuilt.
    std::memset(static_cast<void*>(&image), 0, sizeof image);
}

void Configuration::setUserCount(int count)
{
    count = std::clamp(count, 0, PLEXA_MAX_USERS);
    // The stored count may be out of range, so it is clamped before it limits the loop. Going from
    // 5 users to 3 clears entries 3 and 4; going from 3 to 5 clears none.
    const int inUse = std::clamp<int>(userCount, 0, PLEXA_MAX_USERS);
    for (int i = count; i < inUse; ++i)
        plexaUsers[static_cast<size_t>(i)] = PlexaUser{};
    userCount = count;
}

std::string Configuration::identityText() const
{
    return fieldBytes(identity.data(), identity.size());
}

void Configuration::setIdentityText(const std::string& text)
{
    // Cut between whole characters: half a letter would show as garbage.
    putFieldBytes(identity.data(), identity.size(), utf8Cut(text, identity.size()), identity.size());
}

std::string generateTcpipPassword()
{
    uint8_t bytes[8];
    if (!osRandomBytes(bytes, sizeof bytes)) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rd());
    }
    std::string hex;
    char buf[3];
    for (uint8_t b : bytes) {
        // The leading zero matters: byte 10 gives "0a", so eight bytes make 16 digits whatever
        // their values.
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    return hex;
}

// boardType has to be set before the call: it is not reset here, and it selects the start screen
// at the end. The reported module versions and the hooks also stay as they are.
void Configuration::NewConfiguration(const NewConfigurationSettings& settings)
{
    // Every record starts from zero, as at a fresh start, before its defaults: nothing of the
    // configuration before (an e-mail account, recipients, thresholds, a script, users,
    // notes) may pass into the new one. The image is left: it is rebuilt from the records.
    users = {};
    input = {};
    out = {};
    test = {};
    times = {};
    count = {};
    smtp = {};
    comm = {};
    opt = {};
    gprsCfg = {};
    timr = {};
    aninp = {};
    wire = {};
    evnt = {};
    logTxt = {};
    screen = {};
    logBin = {};
    hum = {};
    plexaUsers.fill(PlexaUser{});
    userCount = 0;
    notes.clear();
    identity.fill(0);

    for (auto& e : users.entries)
        e.group = 'a';

    test.testHour = 24;
    test.testRecipients = 1;
    putAnsi(test.testSms, "System ok", 20);
    test.testParam = 5;

    count.dailySms = 40;
    count.countByte1 = 10;
    count.dailyCalls = 40;
    count.dailyEmails = 100;
    count.callRounds = 1;
    count.countByte7 = 3;

    times.ringTime = 20;
    times.smsWaitTime = 15;

    opt.flagsA = 0x06;
    opt.flagsB = 0x18;
    opt.optByte58 = 90;

    comm.smsConfigAllowed = 1;
    comm.remoteProgrammingAllowed = 1;
    putAnsi(comm.commPassword, settings.commPassword, 6);
    // Generated anew on each call, while the other two passwords come from the settings.
    putAnsi(comm.tcpipPassword, generateTcpipPassword(), 16);
    putAnsi(comm.userPassword, settings.userPassword, 4);
    comm.logMax = 1000;

    for (auto& a : aninp.entries) {
        a.alarmAKind = 2;
        a.alarmBKind = 2;
        a.hysteresis = 1.0f;
        putAnsi(a.unit, "V", 5);
        a.measured2 = 10000;
        a.physical2 = 10.0f;
    }
    putAnsi(wire.name, tr("IDS_431"), 20);
    wire.alarmAThreshold = 99.0f;
    wire.gradientThreshold = 10.0f;
    wire.hysteresis = 1.0f;
    wire.alarmAKind = 2;
    wire.alarmBKind = 2;
    wire.storeInterval = 30;
    putAnsi(hum.name, tr("IDS_431"), 20);
    hum.alarmAThreshold = 80;
    hum.alarmBThreshold = 20;
    hum.hysteresis = 10;
    hum.alarmAKind = 2;
    hum.alarmBKind = 2;
    hum.storeInterval = 30;

    gprsCfg.testPeriod = 60;
    gprsCfg.packetEncryption = 1;

    for (int i = 0; i < 8; ++i) {
        InputEntry& in = input.inputs[i];
        // Numbered from 1 for the user although the index starts at 0; the outputs below do the
        // same.
        putUtf8(in.name, tr("IDS_481") + std::to_string(i + 1), 20);
        in.delayTime = 250;
    }
    for (int i = 0; i < 4; ++i) {
        OutEntry& o = out.outputs[i];
        putUtf8(o.name, tr("IDS_482") + std::to_string(i + 1), 20);
        o.onTime = 300;
        o.smsCodeRequired = 1;
    }
    for (auto& t : timr.timers) {
        t.mode = 5;
        // One row is in use, so only rows[0] gets values and the others stay zero.
        t.rowCount = 1;
        t.rows[0].state = 1;
        t.rows[0].hour = 3;
        t.rows[0].minute = 50;
        t.rows[0].weekday = 1;
    }

    // Logic wizard: every rule with one row of each kind, one timer row, one initial-value row.
    for (auto& r : logBin.rules) {
        r.condCount = 1;
        r.thenCount = 1;
        r.elseCount = 1;
    }
    logBin.timerRowCount = 1;
    logBin.initRowCount = 1;

    // A module configured with an all-zero screen section shows an empty start screen.
    ScreenDefaults(screen, boardType);
}

void ScreenToModuleNumbering(ScreenStruct& screen)
{
    // The flag prevents a second pass, which would corrupt the types: editor type 13 becomes 12,
    // and 12 taken again as an editor type would become 40.
    if (screen.numberingFlag() == 1)
        return;
    // Types beyond the table have no counterpart and are left unchanged.
    for (auto& t : screen.tiles)
        if (t.type < std::size(kScreenModuleNumber))
            t.type = kScreenModuleNumber[t.type];
    screen.numberingFlag() = 1;
}

void ScreenToEditorNumbering(ScreenStruct& screen)
{
    if (screen.numberingFlag() == 0)
        return;
    for (auto& t : screen.tiles) {
        // Searches the table backwards, which works because no module number occurs twice in it:
        // 40 is found at index 12. A number not in the table, such as 17, becomes type 0.
        const auto* it = std::find(std::begin(kScreenModuleNumber), std::end(kScreenModuleNumber), t.type);
        t.type = it == std::end(kScreenModuleNumber) ? 0 : static_cast<uint8_t>(it - std::begin(kScreenModuleNumber));
    }
    screen.numberingFlag() = 0;
}

void copyRecords(const Configuration& from, Configuration& to)
{
    // Listed by hand, so a record added to the class must be added here too, or a module write
    // would miss it.
    to.users = from.users; to.input = from.input; to.out = from.out; to.test = from.test;
    to.times = from.times; to.count = from.count; to.smtp = from.smtp; to.comm = from.comm;
    to.opt = from.opt; to.gprsCfg = from.gprsCfg; to.timr = from.timr; to.aninp = from.aninp;
    to.wire = from.wire; to.evnt = from.evnt; to.logTxt = from.logTxt; to.screen = from.screen;
    to.logBin = from.logBin; to.hum = from.hum;
}

} // namespace arvel
