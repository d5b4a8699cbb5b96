/*
 * Checks text values against the format their field needs and gives a verdict: an empty one when
 * the value passes, else a translation key and a number for its message. The helpers in the
 * unnamed namespace test single labels, host names and IPv4 addresses, and the check functions
 * combine them. invalidFields reads a configuration's fields as text, runs the matching check on
 * each and collects the refusals in a fixed order. Nothing here changes a value or keeps state
 * between calls.
 */
#include "fieldcheck.h"

#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <cctype>
#include <string>

namespace arvel {

std::string FieldVerdict::text() const
{
    // The count goes in twice: as the number that selects the plural form and as the text put in
    // its place.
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
    // std::isalnum is undefined for negative values, so a byte from 0x80 up has to go in as
    // unsigned char.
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

// Walks the name label by label, so a leading, trailing or doubled dot gives an empty label, which
// validLabel refuses. With needsDot at least two labels are required: "localhost" has one and
// passes only without it.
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
    // Exactly one "@" is accepted, so the split below is never ambiguous.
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
    // Five digits at most keep the sum at 99999 or less, so it can't overflow; the range is tested
    // after the loop.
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
    // The size counts bytes, not letters, and the wanted length goes along so that the message can
    // name it.
    return static_cast<int>(value.size()) == length ? FieldVerdict{} : refused("check.length", length);
}

std::vector<InvalidField> invalidFields(const Configuration& c)
{
    std::vector<InvalidField> out;
    // The verdict is reached on the real value before add runs; a secret is replaced by the mask
    // only in the entry that is reported.
    auto add = [&out](std::string path, const std::string& value, FieldVerdict v, bool secret = false) {
        if (!v.ok())
            out.push_back({std::move(path), secret ? std::string(kMaskedSecret) : value, std::move(v)});
    };
    // A Plexa board has only its first three entries checked, other boards all eight.
    const int users = c.boardType == BoardPlexa ? 3 : 8;
    for (int i = 0; i < users; ++i) {
        const std::string e = fieldAnsi(c.users.entries[i].email);
        add("UsersStruct.entries[" + std::to_string(i) + "].email", e, checkEmail(e));
    }
    const std::string server = fieldAnsi(c.smtp.server), sender = fieldAnsi(c.smtp.sender);
    add("SmtpStruct.server", server, checkHost(server));
    add("SmtpStruct.sender", sender, checkEmail(sender));
    const std::string comm = fieldAnsi(c.comm.commPassword), tcp = fieldAnsi(c.comm.tcpipPassword),
                      user = fieldAnsi(c.comm.userPassword);
    // Without emptyAllowed an empty password is refused too; only the SIM PIN below may be left
    // blank.
    add("CommStruct.commPassword", comm, checkLength(comm, 6), true);
    add("CommStruct.tcpipPassword", tcp, checkLength(tcp, 16), true);
    add("CommStruct.userPassword", user, checkLength(user, 4), true);
    const std::string pin = fieldAnsi(c.opt.simPin);
    add("OptStruct.simPin", pin, checkLength(pin, 4, true), true);
    const std::string ip = fieldAnsi(c.gprsCfg.stationIp), backupIp = fieldAnsi(c.gprsCfg.backupIp);
    const std::string port = fieldAnsi(c.gprsCfg.stationPort), backupPort = fieldAnsi(c.gprsCfg.backupPort);
    add("GprsCfgStruct.stationIp", ip, checkHost(ip));
    add("GprsCfgStruct.backupIp", backupIp, checkHost(backupIp));
    add("GprsCfgStruct.stationPort", port, checkPort(port));
    add("GprsCfgStruct.backupPort", backupPort, checkPort(backupPort));
    return out;
}

} // namespace arvel
