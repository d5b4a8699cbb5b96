#include "fieldcheck.h"

#include "fieldnames.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <cctype>
#include <string>

namespace arvel {

std::string FieldVerdict::text() const
{
    if (ok())
        return {};
    // A reason that names a number takes the number's plural form.
    return trn(reason, count, {std::to_string(count)});
}

namespace {

FieldVerdict refused(const char* reason, int count = 0)
{
    return {reason, count};
}

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// One label of a domain or host name: letters, digits and inner hyphens, 1-63 characters.
bool validLabel(std::string_view l)
{
    if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-')
        return false;
    for (char c : l)
        if (!isAlnum(c) && c != '-')
            return false;
    return true;
}

bool validHostName(std::string_view h, bool needsDot)
{
    if (h.empty() || h.size() > 253)
        return false;
    size_t start = 0;
    int labels = 0;
    while (true) {
        const size_t dot = h.find('.', start);
        if (!validLabel(h.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        ++labels;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return !needsDot || labels >= 2;
}

bool allDigitsAndDots(std::string_view s)
{
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            return false;
    return true;
}

bool validIpv4(std::string_view s)
{
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = s.find('.', start);
        const std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3)
            return false;
        int v = 0;
        for (char c : part) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            v = v * 10 + (c - '0');
        }
        if (v > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

} // namespace

FieldVerdict checkEmail(std::string_view a)
{
    if (a.empty())
        return {};
    const size_t at = a.find('@');
    if (at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos)
        return refused("check.email");
    const std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    static const std::string_view kLocalSpecials = "!#$%&'*+/=?^_`{|}~.-";
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return refused("check.email");
    for (char c : local)
        if (!isAlnum(c) && kLocalSpecials.find(c) == std::string_view::npos)
            return refused("check.email");
    if (!validHostName(domain, true) || allDigitsAndDots(domain))
        return refused("check.email");
    return {};
}

FieldVerdict checkHost(std::string_view h)
{
    if (h.empty())
        return {};
    // What looks like a number is read as an IPv4 address; anything else as a host name.
    if (allDigitsAndDots(h))
        return validIpv4(h) ? FieldVerdict{} : refused("check.ip");
    return validHostName(h, false) ? FieldVerdict{} : refused("check.host");
}

FieldVerdict checkPort(std::string_view p)
{
    if (p.empty())
        return {};
    if (p.size() > 5)
        return refused("check.port");
    long v = 0;
    for (char c : p) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return refused("check.port");
        v = v * 10 + (c - '0');
    }
    return v <= 65535 ? FieldVerdict{} : refused("check.port");
}

FieldVerdict checkLength(std::string_view value, int length, bool emptyAllowed)
{
    if (value.empty() && emptyAllowed)
        return {};
    return static_cast<int>(value.size()) == length ? FieldVerdict{} : refused("check.length", length);
}

namespace {

constexpr CheckedField kCheckedFields[] = {
    {"UsersStruct.entries[].email", checkEmail},
    {"SmtpStruct.server", checkHost},
    {"SmtpStruct.sender", checkEmail},
    {"CommStruct.commPassword", [](std::string_view v) { return checkLength(v, 6); }},
    {"CommStruct.tcpipPassword", [](std::string_view v) { return checkLength(v, 16); }},
    {"CommStruct.userPassword", [](std::string_view v) { return checkLength(v, 4); }},
    // A card without a PIN leaves it empty.
    {"OptStruct.simPin", [](std::string_view v) { return checkLength(v, 4, true); }},
    {"GprsCfgStruct.stationIp", checkHost},
    {"GprsCfgStruct.backupIp", checkHost},
    {"GprsCfgStruct.stationPort", checkPort},
    {"GprsCfgStruct.backupPort", checkPort},
};

// The path with each entry's index taken out: "UsersStruct.entries[2].email" -> "UsersStruct.entries[].email".
std::string withoutIndices(std::string_view path)
{
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '[')
            while (i + 1 < path.size() && path[i + 1] != ']')
                ++i;
    }
    return out;
}

// A text field of the records as the schema lays it out.
struct TextField {
    std::string path;
    std::string value;
    bool secret = false;
};

// Every text field `pattern` names in the records at `bytes` (described by `desc`): "[]"
// takes each entry the record has.
void textFields(const RecordDesc& desc, const uint8_t* bytes, std::string_view pattern, const std::string& path,
                std::vector<TextField>& out)
{
    const size_t dot = pattern.find('.');
    std::string_view name = pattern.substr(0, dot);
    const std::string_view rest = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    const bool each = name.size() > 2 && name.substr(name.size() - 2) == "[]";
    if (each)
        name.remove_suffix(2);
    for (const FieldDesc& f : desc.fields) {
        if (name != f.name)
            continue;
        const std::string at = path + "." + f.name;
        if (f.kind == FieldKind::Record && f.record) {
            if (!each)
                textFields(*f.record, bytes + f.offset, rest, at, out);
            else
                for (size_t i = 0; i < f.count; ++i)
                    textFields(*f.record, bytes + f.offset + i * f.size, rest, at + "[" + std::to_string(i) + "]",
                               out);
        } else if (rest.empty() && (f.kind == FieldKind::Ansi || f.kind == FieldKind::Utf8)) {
            const std::string text = fieldBytes(reinterpret_cast<const char*>(bytes + f.offset), f.size);
            out.push_back({at, f.kind == FieldKind::Ansi ? ansiToUtf8(text) : text, f.secret});
        }
    }
}

} // namespace

std::span<const CheckedField> checkedFields()
{
    return kCheckedFields;
}

const CheckedField* checkedField(std::string_view path)
{
    const std::string wanted = withoutIndices(path);
    for (const CheckedField& f : kCheckedFields)
        if (wanted == f.path)
            return &f;
    return nullptr;
}

std::vector<InvalidField> invalidFields(const Configuration& c)
{
    std::vector<InvalidField> out;
    const auto sections = sectionsOf(c);
    for (const CheckedField& check : kCheckedFields) {
        const std::string_view pattern = check.path;
        const std::string_view record = pattern.substr(0, pattern.find('.'));
        std::vector<TextField> fields;
        for (const SectionDump& s : sections)
            if (record == s.desc->name)
                textFields(*s.desc, static_cast<const uint8_t*>(s.record), pattern.substr(record.size() + 1),
                           std::string(record), fields);
        for (TextField& f : fields)
            if (FieldVerdict v = check.rule(f.value); !v.ok())
                out.push_back({std::move(f.path), f.secret ? std::string(kMaskedSecret) : std::move(f.value), std::move(v)});
    }
    return out;
}

std::string describeRefused(const InvalidField& f, int boardType)
{
    return fieldCaption(f.path, boardType) + ": " + f.value + " — " + f.verdict.text();
}

} // namespace arvel
