/*
 * Turns a database name into a DbTarget, working from the outside in: blanks, then the SQLite
 * forms, then the pieces of a PostgreSQL URI. Each refusal sets `why` and returns nullopt, so the
 * caller never gets a half-filled target. The URI is split before its pieces are percent-decoded,
 * so an escaped separator such as %40 stays inside its piece. Query items are applied last and
 * override the host, port or user given before the slash.
 */
#include "dburl.h"

#include "translation/translations.h"
#include "model/hexdigit.h"

#include <cctype>
#include <charconv>

namespace arvel::sites {

namespace {

// %XX escapes of the URI form; false on a broken escape.
bool percentDecode(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // A digit past the end counts as -1, like an invalid one, so "%4" at the end is refused.
        // "%2F" gives 2 * 16 + 15 = 47, a slash.
        const int hi = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
        const int lo = i + 2 < in.size() ? hexDigit(in[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parsePort(std::string_view text, int& port)
{
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be digits of one number: "5432x" stops early and is refused. So is 0,
    // which DbTarget uses for the server's default. `port` is left untouched on failure.
    if (ec != std::errc() || p != text.data() + text.size() || v < 1 || v > 65535)
        return false;
    port = v;
    return true;
}

} // namespace

// A name SQLite keeps in no file of that name: an empty one (a temporary database),
// ":memory:", or a "file:" URI (this SQLite reads them, "file::memory:" among them).
bool keptInNoFile(std::string_view path)
{
    return path.empty() || path == ":memory:" || path.starts_with("file:");
}

std::optional<DbTarget> parseDbUrl(std::string_view url, std::string& why)
{
    DbTarget t;
    // " sqlite:/x" would otherwise name a folder " sqlite:" in the working directory.
    if (!url.empty() && (std::isspace(static_cast<unsigned char>(url.front())) ||
                         std::isspace(static_cast<unsigned char>(url.back())))) {
        why = tr("db.url.blank");
        return std::nullopt;
    }
    // "sqlite:PATH" ("sqlite:///abs/path" too), or a plain path.
    if (url.starts_with("sqlite:") || (!url.empty() && url.find("://") == std::string_view::npos)) {
        std::string_view path = url;
        if (path.starts_with("sqlite:")) {
            path.remove_prefix(7);
            if (path.starts_with("//"))
                path.remove_prefix(2);
            // Checked before keptInNoFile, which also matches an empty path, so that the message
            // speaks of the missing file.
            if (path.empty()) {
                why = tr("db.url.nofile");
                return std::nullopt;
            }
        }
        // A registry that keeps nothing would lose every contact without a word.
        if (keptInNoFile(path)) {
            why = tr("db.url.memory");
            return std::nullopt;
        }
        t.path = std::string(path);
        return t;
    }
    std::string_view rest;
    if (url.starts_with("postgresql://")) {
        rest = url.substr(13);
    } else if (url.starts_with("postgres://")) {
        rest = url.substr(11);
    } else {
        why = tr("db.url.kind");
        return std::nullopt;
    }
    t.kind = DbTarget::Kind::Postgres;
    std::string_view query;
    // The query is cut off first; otherwise the slash in "?host=/dir" could be taken for the one
    // before the database name.
    if (const size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash + 1 >= rest.size()) {
        why = tr("db.url.noname");
        return std::nullopt;
    }
    std::string_view authority = rest.substr(0, slash);
    // The slash is looked for after decoding, so "a%2Fb" is refused just like "a/b".
    if (!percentDecode(rest.substr(slash + 1), t.database) || t.database.find('/') != std::string::npos) {
        why = tr("db.url.badname");
        return std::nullopt;
    }
    // The last @ separates user from host: "a@b@host" gives user "a@b".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        // Even an empty password, as in "user:@host", is refused. The test precedes decoding, so a
        // user name may contain a colon written as %3A.
        if (userinfo.find(':') != std::string_view::npos) {
            why = tr("db.url.password");
            return std::nullopt;
        }
        if (!percentDecode(userinfo, t.user)) {
            why = tr("db.url.user");
            return std::nullopt;
        }
    }
    // [host][:port]; an IPv6 address stands in brackets.
    std::string_view hostPart = authority, portPart;
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            why = tr("db.url.host");
            return std::nullopt;
        }
        // In "[::1]:5433" the bracket closes at index 4, so the host is the three characters "::1"
        // and the port starts at index 6. The colons of the address are never searched for a port.
        hostPart = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                why = tr("db.url.host");
                return std::nullopt;
            }
            portPart = authority.substr(close + 2);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        hostPart = authority.substr(0, colon);
        portPart = authority.substr(colon + 1);
    }
    if (!percentDecode(hostPart, t.host)) {
        why = tr("db.url.host");
        return std::nullopt;
    }
    // An empty port, as in "host:", is accepted and leaves the default 0.
    if (!portPart.empty() && !parsePort(portPart, t.port)) {
        why = tr("db.url.port");
        return std::nullopt;
    }
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // A trailing & leaves an empty query and ends the loop, but an empty item between two &
        // signs has no = and is refused below.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        std::string value;
        // The missing = is tested first, since eq + 1 would wrap to 0 and decode the whole item as
        // a value. In that case `key` is the whole item, which the message then names.
        if (eq == std::string_view::npos || !percentDecode(item.substr(eq + 1), value)) {
            why = tr("db.url.value", {std::string(key)});
            return std::nullopt;
        }
        if (key == "host") {
            t.host = value;
        } else if (key == "port") {
            if (!parsePort(value, t.port)) {
                why = tr("db.url.port");
                return std::nullopt;
            }
        } else if (key == "password") {
            why = tr("db.url.password");
            return std::nullopt;
        } else if (key == "user") {
            t.user = value;
        } else {
            // An unknown option is an error, so a misspelt or unsupported one does not pass
            // unnoticed.
            why = tr("db.url.option", {std::string(key)});
            return std::nullopt;
        }
    }
    // No host: the server's default socket directory, as libpq chooses it.
    return t;
}

} // namespace arvel::sites
