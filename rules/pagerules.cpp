#include "pagerules.h"

#include "model/recordtext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace arvel {

// ---- notifications -------------------------------------------------------

NotifyValues NotifyToValues(const NotifyStruct& n)
{
    NotifyValues v;
    const uint8_t masks[3] = {n.smsTo, n.callTo, n.emailTo};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k)
            v.recipients[r][k] = (masks[r] >> k) & 1;
    v.text = fieldAnsi(n.text);
    v.tcpCode = twoCharCodeText(n.tcpCode);
    v.audio = audioCodesText(n.audioMessages);
    v.flash = n.sendFlags & NotifyFlash;
    v.attachState = n.sendFlags & NotifyAttachState;
    v.push = n.sendFlags & NotifyPush;
    v.pushClass = n.pushClass;
    return v;
}

void ValuesToNotify(const NotifyValues& v, NotifyStruct& n)
{
    n.smsTo = static_cast<uint8_t>(bitsFromTicks(v.recipients[0]));
    n.callTo = static_cast<uint8_t>(bitsFromTicks(v.recipients[1]));
    n.emailTo = static_cast<uint8_t>(bitsFromTicks(v.recipients[2]));
    putAnsi(n.text, replacePolishLetters(v.text), 30);
    putTwoCharCode(n.tcpCode, v.tcpCode);
    const std::string codes = filterAudioCodes(v.audio);
    std::memset(n.audioMessages, 0, sizeof n.audioMessages);
    std::memcpy(n.audioMessages, codes.data(), codes.size());
    n.sendFlags = 0;
    if (v.flash)
        n.sendFlags |= NotifyFlash;
    if (v.attachState)
        n.sendFlags |= NotifyAttachState;
    if (v.push)
        n.sendFlags |= NotifyPush;
    n.pushClass = static_cast<uint8_t>(std::clamp(v.pushClass, 0, 255));
}

// ---- inputs and outputs ---------------------------------------------------

std::string numberedName(int index, std::string_view name)
{
    return std::to_string(index + 1) + ". " + std::string(name);
}

std::string inputListLine(int index, std::string_view name)
{
    return "I" + numberedName(index, name);
}

std::string outputListLine(int index, std::string_view name)
{
    return "O" + numberedName(index, name);
}

std::string violationTextFor(int index, std::string_view name)
{
    return replacePolishLetters(std::string(name) + " (" + std::to_string(index + 1) + ")");
}

SpinRange delayRange(int delayUnit)
{
    if (delayUnit == 0)
        return {100, 1000000, 100};
    return {1, 10000, 1};
}

// ---- timers ---------------------------------------------------------------

bool timerColumnEditable(int mode, int column)
{
    switch (column) {
    case 1: return mode >= 0 && mode <= 4;
    case 2: return mode == 4;
    case 3: return mode == 0 || mode == 4;
    case 4: return mode == 0 || mode == 1 || mode == 4;
    case 5: return mode >= 0 && mode <= 4;
    case 6: return mode == 2;
    default: return false;
    }
}

// ---- SMS centres ----------------------------------------------------------

std::vector<SmsCenter> parseSmsCenters(std::string_view bytes)
{
    std::vector<SmsCenter> out;
    while (!bytes.empty()) {
        const size_t eol = bytes.find('\n');
        std::string_view line = bytes.substr(0, eol);
        bytes = eol == std::string_view::npos ? std::string_view{} : bytes.substr(eol + 1);
        if (eol == std::string_view::npos && line.empty())
            break;
        SmsCenter c;
        bool first = true;
        size_t start = 0;
        // Only fields ended by '#' count; what follows the last one (a CR) is ignored.
        for (size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', start)) {
            const std::string field = ansiToUtf8(line.substr(start, hash - start));
            if (first)
                c.number = field;
            else
                c.name = field;
            first = false;
            start = hash + 1;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<int> smsCenterIndexFor(const std::vector<SmsCenter>& centers, std::string_view number)
{
    if (number.empty())
        return 0;
    for (size_t i = 0; i < centers.size(); ++i)
        if (centers[i].number == number)
            return static_cast<int>(i);
    return std::nullopt;
}

// ---- Plexa user list as CSV -----------------------------------------------

std::string plexaRowsToCsv(const std::vector<PlexaRow>& rows)
{
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlexaRow& r = rows[i];
        out += std::to_string(i + 1) + "," + csvField(r.name) + "," + csvField(r.phone) + "," + csvField(r.group) +
               "," + csvField(r.keyFob) + "\r\n";
    }
    return out;
}

const char* userCsvFaultTextId(UserCsvFault fault)
{
    switch (fault) {
    case UserCsvFault::FieldCount: return "IDS_CSV_FIELDS";
    case UserCsvFault::Position: return "IDS_CSV_POSITION";
    case UserCsvFault::NameTooLong: return "IDS_CSV_NAME_LONG";
    case UserCsvFault::NameText: return "IDS_CSV_NAME_TEXT";
    case UserCsvFault::Phone: return "IDS_CSV_PHONE";
    case UserCsvFault::Group: return "IDS_CSV_GROUP";
    case UserCsvFault::KeyFob: return "IDS_CSV_KEYFOB";
    case UserCsvFault::TooMany: return "IDS_CSV_TOO_MANY";
    }
    return "IDS_CSV_FIELDS";
}

const char* csvErrorTextId(CsvError error)
{
    switch (error) {
    case CsvError::UnclosedQuote: return "IDS_CSV_UNCLOSED";
    case CsvError::LoneCr: return "IDS_CSV_LONECR";
    default: return "IDS_CSV_STRAY";
    }
}

PlexaRow plexaRowFromCsv(const UserCsvRow& row)
{
    return {row.name, row.phone, std::string(1, row.group), keyFobText(row.keyFob)};
}

PlexaRow plexaRowFromUser(const PlexaUser& u)
{
    PlexaRow r;
    r.name = fieldUtf8(u.name);
    r.phone = fieldAnsi(u.phone);
    r.group = u.group ? std::string(1, u.group) : std::string("a");
    r.keyFob = keyFobText(u.keyFob);
    return r;
}

void plexaUserFromRow(const PlexaRow& row, PlexaUser& u)
{
    u = {};
    putUtf8(u.name, row.name, 30);
    putAnsi(u.phone, row.phone, 16);
    u.group = row.group.empty() ? 'a' : row.group[0];
    u.keyFob = parseKeyFob(row.keyFob);
}

} // namespace arvel
