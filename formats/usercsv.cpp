/*
 * Turns the text of a user CSV file into accepted rows and refusals. readCsv splits the text
 * first, and an error there ends the import before a row is looked at. Each row then passes a
 * fixed chain of checks, and the first one it fails decides the single fault reported for it. Only
 * a row that passes them all is appended, so the order of the checks is part of the result.
 */
#include "usercsv.h"

#include "model/records.h"
#include "model/recordtext.h"
#include "model/hexdigit.h"

#include <algorithm>
#include <cctype>

namespace arvel {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Well-formed UTF-8 of printable characters only: no overlong forms, surrogates or
// code points past U+10FFFF (the module would show them as U+FFFD), and no control
// characters (a NUL would end the name early, escapes and tabs are no part of a name).
bool validNameText(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. A stray continuation byte or a lead byte of
        // 0xF8 and above gives 0 and is refused, which also keeps the loop from standing still.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size())
            return false;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (b & 0x3Fu);
        }
        // Smallest code point that needs a sequence of that length, indexed by len. E0 80 AF
        // decodes to 0x2F, below 0x800, and is refused as overlong.
        static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        // Tested on the decoded value, so that C2 9B is caught as the control character 0x9B.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            return false;
        i += len;
    }
    return true;
}

bool parseKeyFobField(const std::string& s, uint32_t& out)
{
    out = 0;
    return s.size() <= 6 && readHex(s, out);
}

bool looksLikeHeading(const std::vector<std::string>& f)
{
    // Needs at least two fields; readUserCsv checks the field count before calling.
    const std::string& phone = f[f.size() >= 5 ? 2 : 1];
    return std::any_of(phone.begin(), phone.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

} // namespace

bool validPhoneNumber(std::string_view s)
{
    if (s.size() > PHONE_MAX_CHARS)
        return false;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return std::all_of(s.begin(), s.end(), isDigit);
}

std::string filterPhoneTyped(std::string_view typed)
{
    std::string out;
    for (char c : typed) {
        if (out.size() == PHONE_MAX_CHARS)
            break;
        // A '+' is kept only while nothing has been kept before it, so "a+48" gives "+48" and
        // "48+600" gives "48600".
        if (isDigit(c) || (c == '+' && out.empty()))
            out += c;
    }
    return out;
}

UserCsvImport readUserCsv(std::string_view text)
{
    UserCsvImport r;
    const CsvTable t = readCsv(text);
    if (t.error != CsvError::None) {
        r.error = t.error;
        r.errorLine = t.errorLine;
        return r;
    }
    for (const CsvRow& row : t.rows) {
        const auto& f = row.fields;
        auto refuse = [&](UserCsvFault fault) { r.refused.push_back({row.line, fault}); };
        if (f.size() != 4 && f.size() != 5) {
            refuse(UserCsvFault::FieldCount);
            continue;
        }
        // Only the first row can be a heading. One with a wrong field count has already been
        // refused above.
        if (&row == &t.rows.front() && looksLikeHeading(f))
            continue;
        // Offset of the name field, which lets both row shapes share the code below.
        const size_t o = f.size() == 5 ? 1 : 0;
        if (o == 1) {
            const std::string pos = trimBlanks(f[0]);
            if (pos.empty() || !std::all_of(pos.begin(), pos.end(), isDigit)) {
                refuse(UserCsvFault::Position);
                continue;
            }
        }
        UserCsvRow u;
        u.line = row.line;
        u.name = f[o];
        u.phone = trimBlanks(f[o + 1]);
        const std::string group = trimBlanks(f[o + 2]);
        const std::string keyFob = trimBlanks(f[o + 3]);
        // The name is not trimmed, unlike the other fields. UserListLine writes it unquoted
        // between commas, so a comma inside would add a field to the transfer line.
        if (!validNameText(u.name) || u.name.find(',') != std::string::npos) {
            refuse(UserCsvFault::NameText);
            continue;
        }
        // Counts bytes, not letters, and keeps one byte of the field free for a terminating zero.
        if (u.name.size() > sizeof(PlexaUser::name) - 1) {
            refuse(UserCsvFault::NameTooLong);
            continue;
        }
        if (!validPhoneNumber(u.phone)) {
            refuse(UserCsvFault::Phone);
            continue;
        }
        if (group.empty()) {
            u.group = 'a';
        } else if (group.size() == 1 && std::tolower(static_cast<unsigned char>(group[0])) >= 'a' &&
                   std::tolower(static_cast<unsigned char>(group[0])) <= 'h') {
            u.group = static_cast<char>(std::tolower(static_cast<unsigned char>(group[0])));
        } else {
            refuse(UserCsvFault::Group);
            continue;
        }
        if (!parseKeyFobField(keyFob, u.keyFob)) {
            refuse(UserCsvFault::KeyFob);
            continue;
        }
        // Comes last, so refused rows use up no place and a faulty row past the limit is still
        // reported with its own fault.
        if (r.rows.size() == static_cast<size_t>(PLEXA_MAX_USERS)) {
            refuse(UserCsvFault::TooMany);
            continue;
        }
        r.rows.push_back(std::move(u));
    }
    return r;
}

} // namespace arvel
