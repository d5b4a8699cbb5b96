/*
 * Reads a text of "path = value" lines into a list of changes, writes such a list back as text,
 * and puts the changes into a configuration's records. A line's value goes through readValue,
 * which sorts it into number, text or site word. The function where then finds the field's place
 * on a board, and encode turns the value into that field's bytes. Parsing ends with a trial
 * applyChangeSet on a blank configuration, so a text is held to the same rules as a real apply.
 * Applying works on a copy and touches the caller's configuration only when no change was refused.
 * Values stay text between these steps, so what quoted and valueText write must remain readable by
 * readValue.
 */
#include "changeset.h"

#include "model/compare.h"
#include "rules/fieldcheck.h"
#include "rules/fieldnames.h"
#include "model/schema.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace arvel::fleet {

namespace {

// The arguments all become literal text. An argument that is itself a message to be translated
// needs the Message constructor directly, as the missing site value in applyChangeSet does.
Message key(const char* k, std::vector<std::string> args = {})
{
    std::vector<Message> m;
    for (auto& a : args)
        m.push_back(Message::literal(std::move(a)));
    return Message(k, std::move(m));
}

// ---- the quoted text of a value: the dump's escapes (\\ \r \n, \xNN and \uNNNN for what a
// terminal acts on) and \" for a quote, so that a comment may follow the closing quote ----

std::string quoted(std::string_view utf8)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();) {
        // decodeUtf8 moves i past the character it reads, which is why the loop header has no
        // step.
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp == '\\' || cp == '"') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (terminalControl(cp)) {
            // Up to 0xFF two digits are written, above that four, highest first. For 0x1B the
            // shifts are 4 and 0, giving 1 and b, so \x1b. unquoted expects exactly these digit
            // counts.
            out += cp <= 0xFF ? "\\x" : "\\u";
            for (int shift = cp <= 0xFF ? 4 : 12; shift >= 0; shift -= 4)
                out += hex[(cp >> shift) & 15];
        } else {
            encodeUtf8(cp, out);
        }
    }
    return out + "\"";
}

// Gives -1 for a character that is no hex digit; the callers test for a negative result before
// they use it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a quoted value starting at s[0] == '"'; `end` gets the index past the closing quote.
std::optional<std::string> unquoted(std::string_view s, size_t& end, Message& why)
{
    std::string out;
    // Starts behind the opening quote, which the caller has already seen.
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // `end` is set only on this successful way out; after a nullopt it still holds what
            // the caller put there.
            end = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the loop ends and the text
        // is reported as unclosed.
        if (++i >= s.size())
            break;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x':
        case 'u': {
            const size_t digits = s[i] == 'x' ? 2 : 4;
            long cp = 0;
            for (size_t k = 1; k <= digits; ++k) {
                // The length test comes first, so a text cut off inside an escape counts as a bad
                // digit and is not read past its end.
                const int d = i + k < s.size() ? hexDigit(s[i + k]) : -1;
                if (d < 0) {
                    why = key("fleet.value.escape", {std::string(s.substr(i - 1, std::min(digits + 2, s.size() - i + 1)))});
                    return std::nullopt;
                }
                cp = cp * 16 + d;
            }
            // Zero would put a NUL inside the text, which encode refuses as well, and the range
            // D800 to DFFF holds surrogates, which have no valid UTF-8 form.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                why = key("fleet.value.escape", {std::string(s.substr(i - 1, digits + 2))});
                return std::nullopt;
            }
            encodeUtf8(static_cast<char32_t>(cp), out);
            // Moves to the last digit; the loop's own step then goes past it. For \x1b, cp becomes
            // 1 * 16 + 11 = 27 and i advances by 2.
            i += digits;
            break;
        }
        default:
            why = key("fleet.value.escape", {std::string(s.substr(i - 1, 2))});
            return std::nullopt;
        }
    }
    why = key("fleet.value.unclosed");
    return std::nullopt;
}

std::string trimmed(std::string_view s)
{
    return trimBlanks(s);
}

// ---- a field's value, read and written through the record schema ----

bool isInteger(FieldKind k)
{
    return k == FieldKind::U8 || k == FieldKind::I8 || k == FieldKind::U16 || k == FieldKind::I16 ||
           k == FieldKind::U32 || k == FieldKind::I32;
}

// Hex counts as text because its value is quoted too. Places that take a site's value have to rule
// Hex out separately.
bool isText(FieldKind k)
{
    return k == FieldKind::Utf8 || k == FieldKind::Ansi || k == FieldKind::Char || k == FieldKind::Hex;
}

// The value in the change set's syntax: what the dump shows, with a real number in the
// shortest form that reads back as the same float. Nullopt for a UTF-8 field whose bytes are
// no UTF-8 (a text cannot say them).
std::optional<std::string> valueText(const FieldDesc& f, const uint8_t* p)
{
    const DumpValue v = dumpField(f, p, DumpOptions{true});
    switch (v.kind) {
    case DumpValue::Integer: return std::to_string(v.integer);
    case DumpValue::Real: {
        char buf[64];
        // The cast to float matters: to_chars gives the shortest form for the type it gets, so
        // 0.1f prints as 0.1, but as a double it would print as 0.10000000149011612.
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.real));
        return std::string(buf, r.ptr);
    }
    case DumpValue::Text:
        if (!wellFormedUtf8(v.text))
            return std::nullopt;
        return quoted(v.text);
    default: break;
    }
    return std::nullopt;
}

// What a value says before it meets a field: a number, a text, or a site's value.
struct Value {
    // Number is also the kind of an unquoted token that makes no sense, such as abc. Only encode,
    // which knows the field, finds out whether it can be read as a number.
    enum Kind { Number, Text, Site } kind = Number;
    std::string token;   // the number as written, or the text
    SiteField site = SiteField::None;
};

// The words readValue recognises. A SiteField added to the enum but not here would be refused as
// unknown when read.
const SiteField kSiteFields[] = {SiteField::Name, SiteField::Phone, SiteField::Customer, SiteField::Address,
                                 SiteField::ModuleId};

// The value part of a line (after '='), up to a comment.
std::optional<Value> readValue(std::string_view s, Message& why)
{
    // For a blank value find_first_not_of gives npos; the min turns that into the length, so
    // substr gives an empty view instead of throwing.
    s = std::string_view(s).substr(std::min(s.find_first_not_of(" \t"), s.size()));
    Value v;
    std::string_view rest;
    if (!s.empty() && s.front() == '"') {
        size_t end = 0;
        auto text = unquoted(s, end, why);
        if (!text)
            return std::nullopt;
        v.kind = Value::Text;
        v.token = std::move(*text);
        rest = s.substr(end);
    } else {
        // In an unquoted value the first # starts the comment, so a text that contains # has to be
        // quoted.
        const size_t hash = s.find('#');
        v.token = trimmed(s.substr(0, hash));
        rest = hash == std::string_view::npos ? std::string_view() : s.substr(hash);
        if (v.token.empty()) {
            why = key("fleet.parse.novalue");
            return std::nullopt;
        }
        // An opening brace commits the token to being a site word, spelled exactly. The same
        // characters in quotes stay plain text, since this branch sees only unquoted values.
        if (v.token.front() == '{') {
            for (SiteField f : kSiteFields)
                if (v.token == siteFieldWord(f)) {
                    v.kind = Value::Site;
                    v.site = f;
                }
            if (v.kind != Value::Site) {
                why = key("fleet.value.unknownsite", {v.token});
                return std::nullopt;
            }
        }
    }
    // Only a quoted value can fail here, as in "abc" 5. After an unquoted one the rest is empty or
    // begins with #.
    const std::string after = trimmed(rest);
    if (!after.empty() && after.front() != '#') {
        why = key("fleet.value.after", {after});
        return std::nullopt;
    }
    return v;
}

// The field's bytes for a value, or why it cannot hold it.
std::optional<std::vector<uint8_t>> encode(const FieldDesc& f, const std::string& path, const Value& v, Message& why)
{
    // The bytes cover the whole field and start as zeros, so a shorter text overwrites the tail of
    // a longer old one.
    std::vector<uint8_t> bytes(f.size, 0);
    // applyChangeSet replaces a site word by the site's own text before it calls this, so a value
    // still of kind Site has no bytes to give.
    if (v.kind == Value::Site) {
        why = key("fleet.value.sitetext", {path});
        return std::nullopt;
    }
    if (isInteger(f.kind) || f.kind == FieldKind::F32) {
        if (v.kind != Value::Number) {
            why = key("fleet.value.number", {path});
            return std::nullopt;
        }
        const char* b = v.token.data();
        const char* e = b + v.token.size();
        if (f.kind == FieldKind::F32) {
            float x = 0;
            const auto r = std::from_chars(b, e, x);
            // from_chars stops at the first character it cannot use, so the end is compared too:
            // 1.5x reads as 1.5 but is refused because x is left over.
            if (r.ec != std::errc() || r.ptr != e) {
                why = key("fleet.value.number", {path});
                return std::nullopt;
            }
            std::memcpy(bytes.data(), &x, sizeof x);
            return bytes;
        }
        // Read as 64 bits so that the limits of each integer kind here, U32's 4294967295 included,
        // can be compared without wrapping.
        int64_t n = 0;
        const auto r = std::from_chars(b, e, n);
        int64_t lo = 0, hi = 0;
        switch (f.kind) {
        case FieldKind::U8: hi = 255; break;
        case FieldKind::I8: lo = -128; hi = 127; break;
        case FieldKind::U16: hi = 65535; break;
        case FieldKind::I16: lo = -32768; hi = 32767; break;
        case FieldKind::U32: hi = std::numeric_limits<uint32_t>::max(); break;
        default: lo = std::numeric_limits<int32_t>::min(); hi = std::numeric_limits<int32_t>::max(); break;
        }
        // Comes before the test for a malformed number, so that digits too many even for 64 bits
        // are answered with the field's limits. For a U8 field, 256 is refused with 0 and 255.
        if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr == e && (n < lo || n > hi))) {
            why = key("fleet.value.range", {path, std::to_string(lo), std::to_string(hi)});
            return std::nullopt;
        }
        if (r.ec != std::errc() || r.ptr != e) {
            why = key("fleet.value.whole", {path});
            return std::nullopt;
        }
        // Takes the low f.size bytes of the 64-bit number, which is correct only after the range
        // test: 300 in a U16 field becomes 2C 01, and -2 in an I16 field FE FF.
        std::memcpy(bytes.data(), &n, f.size);   // little-endian, as the records are
        return bytes;
    }
    if (v.kind != Value::Text) {
        why = key("fleet.value.text", {path});
        return std::nullopt;
    }
    const std::string& t = v.token;
    // unquoted already refuses an escaped NUL, but a site's value gets here without passing
    // through it. A NUL in the middle could not be told from the zeros that fill the field.
    if (t.find('\0') != std::string::npos || !wellFormedUtf8(t)) {
        why = key("fleet.value.utf8", {path});
        return std::nullopt;
    }
    // The mask stands in for a secret in texts that hide it. Accepting it would store the mask
    // itself as the new secret.
    if (f.secret && t == kMaskedSecret) {
        why = key("fleet.value.masked", {path});
        return std::nullopt;
    }
    if (f.kind == FieldKind::Hex) {
        // Two digits per byte, with no shorter form: a field of 2 bytes takes 0aff and stores 0A
        // FF, while aff is refused.
        if (t.size() != 2 * f.size) {
            why = key("fleet.value.hex", {path, std::to_string(2 * f.size)});
            return std::nullopt;
        }
        for (size_t i = 0; i < f.size; ++i) {
            const int hi = hexDigit(t[2 * i]), lo = hexDigit(t[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                why = key("fleet.value.hex", {path, std::to_string(2 * f.size)});
                return std::nullopt;
            }
            bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return bytes;
    }
    std::string stored = t;
    if (f.kind != FieldKind::Utf8) {
        stored = utf8ToAnsi(t);
        // A character the code page lacks does not survive the way there and back, so comparing
        // with the original text finds it, whatever it was turned into.
        if (ansiToUtf8(stored) != t) {
            // The first character the module's code page lacks.
            std::string bad;
            // Tries one character at a time, only to name the culprit in the message; decodeUtf8
            // advances i and `at` keeps the character's start.
            for (size_t i = 0; i < t.size();) {
                const size_t at = i;
                decodeUtf8(t, i);
                const std::string one = t.substr(at, i - at);
                if (ansiToUtf8(utf8ToAnsi(one)) != one) {
                    bad = one;
                    break;
                }
            }
            why = key("fleet.value.codepage", {path, bad});
            return std::nullopt;
        }
    }
    // The room is counted in stored bytes, not characters: é takes two bytes in a Utf8 field. A
    // text may fill the field to its last byte, which leaves no zero behind it.
    const size_t room = f.kind == FieldKind::Char ? 1 : f.size;
    if (stored.size() > room) {
        why = Message::counted("fleet.value.toolong", static_cast<long long>(room), {Message::literal(path)});
        return std::nullopt;
    }
    std::memcpy(bytes.data(), stored.data(), stored.size());
    return bytes;
}

// Header, directory, checksum, board and identity: what no change set may name.
bool isImageBookkeeping(std::string_view path)
{
    // Matches a whole first component: header, header.x and labels[0] are caught, but a field
    // whose name merely starts with header is not.
    for (std::string_view p : {"header", "labels", "boardType", "identity", "crc"})
        if (path == p || (path.size() > p.size() && path.substr(0, p.size()) == p &&
                          (path[p.size()] == '.' || path[p.size()] == '[')))
            return true;
    return path == "ScreenStruct.numberingFlag";
}

// What a settings file keeps beside the image: not sent with the configuration.
bool isFileAlone(std::string_view path)
{
    return path == "notes" || path == "userCount" || path == "users" || path.substr(0, 6) == "users[";
}

const uint8_t kBoards[] = {BoardArvel, BoardPlexa};

std::vector<uint8_t> boardsOf(ChangeBoard b)
{
    if (b == ChangeBoard::Arvel)
        return {BoardArvel};
    if (b == ChangeBoard::Plexa)
        return {BoardPlexa};
    return {BoardArvel, BoardPlexa};
}

std::string boardName(uint8_t board) { return board == BoardPlexa ? "plexa" : "arvel"; }

// A field's place in a configuration of `board`, or why the path names none there.
std::optional<FieldLocation> where(const std::string& path, ChangeBoard board, Message& why)
{
    if (isImageBookkeeping(path)) {
        why = key("fleet.parse.header", {path});
        return std::nullopt;
    }
    if (isFileAlone(path)) {
        why = key("fleet.parse.fileonly", {path});
        return std::nullopt;
    }
    // A set for any board needs the field on both boards. The place returned is the one on the
    // first board searched, so it serves to check kind and size; applyChangeSet asks again with
    // the configuration's own board before it uses the offset.
    std::optional<FieldLocation> found;
    std::vector<std::string> lacking;
    for (uint8_t b : boardsOf(board)) {
        const auto at = locateField(path, b);
        if (!at)
            lacking.push_back(boardName(b));
        else if (!found)
            found = at;
    }
    // Found on no board means the path is unknown; found on one but lacking on another gets its
    // own message, which names the board without it.
    if (!found) {
        why = key("fleet.parse.unknownpath", {path});
        return std::nullopt;
    }
    if (!lacking.empty()) {
        why = key("fleet.parse.notonboard", {lacking.front(), path});
        return std::nullopt;
    }
    return found;
}

// The window's checks of the fields `paths` once `config` holds their new values.
void checkAsTheWindow(const Configuration& config, const std::map<std::string, int>& paths,
                      std::vector<ChangeFault>& faults)
{
    // `paths` maps each changed path to its line. Invalid fields outside it are passed over, so a
    // value that was already bad in the configuration does not block an unrelated change.
    for (const InvalidField& bad : invalidFields(config)) {
        const auto it = paths.find(bad.path);
        if (it == paths.end())
            continue;
        const FieldVerdict& v = bad.verdict;
        faults.push_back({it->second, bad.path,
                          Message("fleet.value.window",
                                  {Message::literal(bad.path),
                                   Message::counted(v.reason, v.count, {Message::literal(std::to_string(v.count))})})});
    }
}

std::unique_ptr<Configuration> blank(uint8_t board)
{
    auto c = std::make_unique<Configuration>();
    c->boardType = board;
    return c;
}

} // namespace

// These words go into the file's board line and are the ones parseChangeSet compares with, so the
// two have to change together.
const char* boardWord(ChangeBoard board)
{
    switch (board) {
    case ChangeBoard::Arvel: return "arvel";
    case ChangeBoard::Plexa: return "plexa";
    case ChangeBoard::Any: break;
    }
    return "any";
}

bool fitsBoard(ChangeBoard set, uint8_t boardType)
{
    // Compares "is Plexa" on both sides, so a board type other than BoardPlexa counts as Arvel, as
    // it does in boardName.
    return set == ChangeBoard::Any || (set == ChangeBoard::Plexa) == (boardType == BoardPlexa);
}

// One spelling serves both readValue and writeChangeSet; changing a word makes texts already
// written with it unreadable.
const char* siteFieldWord(SiteField f)
{
    switch (f) {
    case SiteField::Name: return "{site.name}";
    case SiteField::Phone: return "{site.phone}";
    case SiteField::Customer: return "{site.customer}";
    case SiteField::Address: return "{site.address}";
    case SiteField::ModuleId: return "{site.moduleId}";
    case SiteField::None: break;
    }
    return "";
}

const char* siteFieldTextId(SiteField f)
{
    switch (f) {
    case SiteField::Name: return "fleet.site.name";
    case SiteField::Phone: return "fleet.site.phone";
    case SiteField::Customer: return "fleet.site.customer";
    case SiteField::Address: return "fleet.site.address";
    case SiteField::ModuleId: return "fleet.site.moduleid";
    case SiteField::None: break;
    }
    return "";
}

// Goes on after a fault to gather as many as it can; only a missing mark on the first line ends it
// early. Changes that were refused for their path or value in the second pass stay in the set, so
// the faults have to be looked at before the set is used.
ChangeSetParse parseChangeSet(std::string_view text)
{
    ChangeSetParse r;
    auto refuse = [&r](int line, std::string path, Message why) { r.faults.push_back({line, std::move(path), std::move(why)}); };
    if (text.substr(0, 3) == "\xEF\xBB\xBF")   // a byte-order mark an editor put in front
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // The <= lets the empty piece after a final newline count as a line, and gives an empty text
    // one empty line, which then fails the test for the mark.
    for (size_t at = 0; at <= text.size();) {
        const size_t nl = text.find('\n', at);
        std::string_view l = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        if (nl == std::string_view::npos)
            break;
        at = nl + 1;
    }
    if (lines.empty() || trimmed(lines[0]) != kChangeSetMark) {
        refuse(1, {}, key("fleet.parse.nomark", {std::string(kChangeSetMark)}));
        return r;
    }
    int boardLine = 0;
    std::map<std::string, int> seen;
    // Ties a value already read to its entry in the set, so the second pass need not read the text
    // again.
    struct Pending {
        size_t index;
        Value value;
    };
    std::vector<Pending> values;
    for (size_t i = 1; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const std::string l = trimmed(lines[i]);
        if (l.empty() || l.front() == '#')
            continue;
        const size_t eq = l.find('=');
        const std::string path = trimmed(std::string_view(l).substr(0, std::min(eq, l.size())));
        // A blank, quote or # inside the path makes the line a syntax fault. A # before the = is
        // therefore refused rather than taken as a comment.
        if (eq == std::string::npos || path.empty() || path.find_first_of(" \t\"#") != std::string::npos) {
            refuse(line, {}, key("fleet.parse.syntax"));
            continue;
        }
        const std::string_view rest = std::string_view(l).substr(eq + 1);
        if (path == "board") {
            const size_t hash = rest.find('#');
            const std::string word = trimmed(rest.substr(0, hash));
            if (boardLine) {
                refuse(line, {}, key("fleet.parse.boardtwice", {std::to_string(boardLine)}));
                continue;
            }
            // Set even when the word turns out to be wrong, so a bad board line is not also
            // reported as a missing one.
            boardLine = line;
            if (word == "arvel")
                r.set.board = ChangeBoard::Arvel;
            else if (word == "plexa")
                r.set.board = ChangeBoard::Plexa;
            else if (word == "any")
                r.set.board = ChangeBoard::Any;
            else
                refuse(line, {}, key("fleet.parse.badboard", {word}));
            continue;
        }
        Message why;
        auto value = readValue(rest, why);
        if (!value) {
            refuse(line, path, why);
            continue;
        }
        // The first of two equal paths stays in the set. A line whose value could not be read was
        // not remembered, so a later line with that path is not called a repeat.
        if (const auto it = seen.find(path); it != seen.end()) {
            refuse(line, path, key("fleet.parse.twice", {path, std::to_string(it->second)}));
            continue;
        }
        seen.emplace(path, line);
        Change c;
        c.path = path;
        c.line = line;
        c.site = value->kind == Value::Site ? value->site : SiteField::None;
        // Quoted afresh, so the stored value has no comment behind it and applyChangeSet can read
        // it again. For a site word the value stays empty.
        if (value->kind == Value::Text)
            c.value = quoted(value->token);
        else if (value->kind == Value::Number)
            c.value = value->token;
        // The index is the size before the change is added, so this line must stay ahead of the
        // push_back below.
        values.push_back({r.set.changes.size(), std::move(*value)});
        r.set.changes.push_back(std::move(c));
    }
    if (!boardLine)
        refuse(0, {}, key("fleet.parse.noboard"));
    // Paths and values once the board is known (it may stand after the changes).
    std::vector<bool> usable(r.set.changes.size(), false);
    for (const Pending& p : values) {
        const Change& c = r.set.changes[p.index];
        Message why;
        const auto at = where(c.path, r.set.board, why);
        if (!at) {
            refuse(c.line, c.path, why);
            continue;
        }
        if (p.value.kind == Value::Site) {
            if (!isText(at->field->kind) || at->field->kind == FieldKind::Hex) {
                refuse(c.line, c.path, key("fleet.value.sitetext", {c.path}));
                continue;
            }
            usable[p.index] = true;
            continue;
        }
        // The bytes are thrown away here; only whether the value fits matters.
        if (!encode(*at->field, c.path, p.value, why)) {
            refuse(c.line, c.path, why);
            continue;
        }
        usable[p.index] = true;
    }
    // The window's rules for the values given as they are (site values are checked as
    // applied), on an empty configuration of each board the set is for; on a set for any
    // board the checks are alike on both, so a value is said once.
    for (uint8_t b : kBoards) {
        if (!fitsBoard(r.set.board, b))
            continue;
        ChangeSet given;
        given.board = r.set.board;
        // Leaves out changes already refused, which would be reported twice, and site values,
        // which have no text yet and would be refused as missing.
        for (size_t i = 0; i < r.set.changes.size(); ++i)
            if (usable[i] && r.set.changes[i].site == SiteField::None)
                given.changes.push_back(r.set.changes[i]);
        auto config = blank(b);
        // Binding the loop to the member `faults` keeps the temporary result alive for the whole
        // loop.
        for (ChangeFault& f : applyChangeSet(*config, given).faults)
            r.faults.push_back(std::move(f));
        break;
    }
    // Stable, so faults of the same line keep the order in which they were found.
    std::stable_sort(r.faults.begin(), r.faults.end(),
                     [](const ChangeFault& a, const ChangeFault& b) { return a.line < b.line; });
    return r;
}

std::string writeChangeSet(const ChangeSet& set, int lang, const ChangeSetOrigin& origin)
{
    // A comment is one line whatever a file name or a caption holds.
    auto oneLine = [](const std::string& s) {
        // Borrows the escapes of quoted and drops the two outer quotes, so a line break in a name
        // appears as \n and cannot start a new line of the file.
        const std::string q = quoted(s);
        return q.substr(1, q.size() - 2);
    };
    std::string out = std::string(kChangeSetMark) + "\n";
    if (!origin.date.empty() || !origin.from.empty() || !origin.to.empty()) {
        const char* k = origin.from.empty() ? "fleet.write.made" : "fleet.write.madefrom";
        out += "# " + oneLine(Message(k, {Message::literal(origin.date), Message::literal(origin.from),
                                          Message::literal(origin.to)})
                                  .text(lang)) +
               "\n";
    }
    out += "# " + oneLine(Message("fleet.write.howto").text(lang)) + "\n";
    out += std::string("board = ") + boardWord(set.board) + "\n\n";
    // A set for any board takes its captions from Arvel.
    const uint8_t board = set.board == ChangeBoard::Plexa ? BoardPlexa : BoardArvel;
    for (const Change& c : set.changes) {
        std::string comment = fieldCaption(c.path, board, true, lang);
        Message why;
        const auto at = where(c.path, set.board, why);
        // A site value is described by its name, and a secret field only as changed. The value in
        // front of the comment is written in full all the same; holdsSecret tells a caller
        // beforehand.
        if (c.site != SiteField::None)
            comment += ": " + Message(siteFieldTextId(c.site)).text(lang);
        else if (at && at->field->secret)
            comment += ": " + Message("compare.changed").text(lang);
        const std::string value = c.site != SiteField::None ? siteFieldWord(c.site) : c.value;
        out += c.path + " = " + value + "  # " + oneLine(comment) + "\n";
    }
    return out;
}

bool holdsSecret(const ChangeSet& set)
{
    Message why;
    // A path that where refuses for the set's board is passed over and counts as no secret.
    for (const Change& c : set.changes)
        if (const auto at = where(c.path, set.board, why); at && at->field->secret)
            return true;
    return false;
}

// Each site field is listed once, in the order of its first use.
std::vector<SiteField> siteFieldsUsed(const ChangeSet& set)
{
    std::vector<SiteField> out;
    for (const Change& c : set.changes)
        if (c.site != SiteField::None && std::find(out.begin(), out.end(), c.site) == out.end())
            out.push_back(c.site);
    return out;
}

const std::vector<SiteField>& siteValuesFor(std::string_view path)
{
    // The lists are static because the function returns references; pickChanges holds on to one
    // while it searches.
    static const std::vector<SiteField> none;
    static const std::vector<SiteField> naming = {SiteField::Name, SiteField::Customer, SiteField::Address,
                                                  SiteField::ModuleId};
    static const std::vector<SiteField> number = {SiteField::Phone};
    if (path == "SmtpStruct.siteName")
        return naming;
    if (path == "OptStruct.modemNumber")
        return number;
    return none;
}

// The result follows the order of the set, not of the picks, and changes without a pick are
// dropped. If a path is picked twice, the first pick counts.
ChangeSet pickChanges(const ChangeSet& set, const std::vector<ChangePick>& picks)
{
    ChangeSet out;
    out.board = set.board;
    for (const Change& c : set.changes) {
        const auto pick = std::find_if(picks.begin(), picks.end(), [&](const ChangePick& p) { return p.path == c.path; });
        if (pick == picks.end())
            continue;
        Change taken = c;
        const auto& fits = siteValuesFor(c.path);
        // A site field that is not offered for this path is ignored, and the change keeps its
        // fixed value.
        if (pick->site != SiteField::None && std::find(fits.begin(), fits.end(), pick->site) != fits.end()) {
            taken.site = pick->site;
            taken.value.clear();
        }
        out.changes.push_back(std::move(taken));
    }
    return out;
}

ChangeSetDifference changeSetFromDifference(const Configuration& from, const Configuration& to)
{
    ChangeSetDifference r;
    // The board comes from `from`, yet the offsets found for it are used on the bytes of `to`, so
    // both configurations should be of the same board.
    r.set.board = from.boardType == BoardPlexa ? ChangeBoard::Plexa : ChangeBoard::Arvel;
    CompareOptions options;
    options.showSecrets = true;
    // The tiles' types as the module and the file number them, whichever way the window holds them.
    auto target = std::make_unique<Configuration>(to);
    ScreenToModuleNumbering(target->screen);
    std::set<std::string> listed;
    for (const ConfigDifference& d : compareConfigurations(from, to, options)) {
        Message why;
        // An entry absent from the new configuration, a path where refuses, or a value that no
        // text can express ends up in leftOut instead of the set.
        const auto at = d.inNew ? where(d.path, r.set.board, why) : std::nullopt;
        const uint8_t* record = at ? sectionBytes(*target, at->label) : nullptr;
        const auto value = record ? valueText(*at->field, record + at->offset) : std::nullopt;
        if (!value) {
            // The user list shows as one entry, not a line per user.
            const std::string shown = isFileAlone(d.path) && d.record == "users" ? "users" : d.path;
            // insert reports whether the name is new, so many differing users still give a single
            // entry.
            if (listed.insert(shown).second)
                r.leftOut.push_back(shown);
            continue;
        }
        r.set.changes.push_back({d.path, *value, SiteField::None, 0});
    }
    return r;
}

// All or nothing: either the configuration holds each change of the set, or it is left as it was
// and the result carries faults and no applied changes.
ApplyResult applyChangeSet(Configuration& config, const ChangeSet& set, const SiteValues& site)
{
    ApplyResult r;
    if (!fitsBoard(set.board, config.boardType)) {
        r.faults.push_back({0, {}, key("fleet.apply.board", {boardWord(set.board), boardName(config.boardType)})});
        return r;
    }
    // The tiles' types are in the module's numbering; a window's configuration may hold the editor's.
    auto work = std::make_unique<Configuration>(config);
    // Noted before the copy is converted; it decides at the end whether the caller's screen has to
    // be converted and turned back.
    const bool editorNumbering = work->screen.numberingFlag() == 0;
    ScreenToModuleNumbering(work->screen);
    // The configuration's own board, not the set's: for a set for any board, the offsets must be
    // those of the board being written.
    const ChangeBoard board = config.boardType == BoardPlexa ? ChangeBoard::Plexa : ChangeBoard::Arvel;
    struct Write {
        FieldLocation at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Write> writes;
    std::map<std::string, int> paths;
    for (const Change& c : set.changes) {
        Message why;
        const auto at = where(c.path, board, why);
        if (!at) {
            r.faults.push_back({c.line, c.path, why});
            continue;
        }
        Value v;
        if (c.site != SiteField::None) {
            const std::string* given = nullptr;
            switch (c.site) {
            case SiteField::Name: given = &site.name; break;
            case SiteField::Phone: given = &site.phone; break;
            case SiteField::Customer: given = &site.customer; break;
            case SiteField::Address: given = &site.address; break;
            case SiteField::ModuleId: given = &site.moduleId; break;
            case SiteField::None: break;
            }
            // An empty site value is a fault, so a site with missing details does not blank the
            // field.
            if (!given || given->empty()) {
                r.faults.push_back({c.line, c.path, Message("fleet.apply.nosite", {Message(siteFieldTextId(c.site))})});
                continue;
            }
            v.kind = Value::Text;
            v.token = *given;
            if (!isText(at->field->kind) || at->field->kind == FieldKind::Hex) {
                r.faults.push_back({c.line, c.path, key("fleet.value.sitetext", {c.path})});
                continue;
            }
        } else {
            // Read from text again, because a set may also come from changeSetFromDifference or
            // have been cut down by pickChanges.
            auto read = readValue(c.value, why);
            if (!read) {
                r.faults.push_back({c.line, c.path, why});
                continue;
            }
            v = std::move(*read);
        }
        auto bytes = encode(*at->field, c.path, v, why);
        if (!bytes) {
            r.faults.push_back({c.line, c.path, why});
            continue;
        }
        uint8_t* p = sectionBytes(*work, at->label) + at->offset;
        AppliedChange a;
        a.path = c.path;
        a.secret = at->field->secret;
        // The old value must be taken before the memcpy below. Both values are read from the
        // record itself, so they show what the field holds; bytes that no text can express give an
        // empty string.
        a.oldValue = valueText(*at->field, p).value_or(std::string());
        std::memcpy(p, bytes->data(), bytes->size());
        a.newValue = valueText(*at->field, p).value_or(std::string());
        r.applied.push_back(std::move(a));
        writes.push_back({*at, std::move(*bytes)});
        paths.emplace(c.path, c.line);
    }
    // The window's checks look at the finished configuration, so they wait until each change has
    // been written to the copy; with one missing, a field could be judged beside a stale
    // neighbour.
    if (r.faults.empty())
        checkAsTheWindow(*work, paths, r.faults);
    if (!r.faults.empty()) {
        r.applied.clear();
        return r;
    }
    // Only the fields' own bytes go into the configuration given.
    const bool screenTouched =
        std::any_of(writes.begin(), writes.end(), [](const Write& w) { return std::string_view(w.at.label) == "SCREEN"; });
    // The bytes for the screen were encoded in the module's numbering, so the caller's screen is
    // brought into it before the copy and back afterwards. A screen no change touches is not
    // converted at all.
    if (screenTouched && editorNumbering)
        ScreenToModuleNumbering(config.screen);
    // Copies the single fields instead of assigning the whole working copy, whose screen is in the
    // module's numbering whether or not a change touched it.
    for (const Write& w : writes)
        std::memcpy(sectionBytes(config, w.at.label) + w.at.offset, w.bytes.data(), w.bytes.size());
    if (screenTouched && editorNumbering)
        ScreenToEditorNumbering(config.screen);
    return r;
}

std::vector<std::string> changesBeyondSet(const Configuration& before, const Configuration& after, const ChangeSet& set)
{
    // Only paths are compared: a named field is passed over even if it holds another value than
    // the set asked for. Notes and users are switched off in the comparison.
    std::set<std::string> named;
    for (const Change& c : set.changes)
        named.insert(c.path);
    CompareOptions options;
    options.showSecrets = true;
    options.notes = false;
    options.users = false;
    std::vector<std::string> out;
    for (const ConfigDifference& d : compareConfigurations(before, after, options))
        if (!named.count(d.path))
            out.push_back(d.path);
    return out;
}

std::string appliedChangesText(const std::vector<AppliedChange>& applied)
{
    std::string out;
    // One line per changed field: path, old and new value with tabs between, such as
    // TimesStruct.ringTime, 30 and 31. For a secret both values are replaced by the quoted mask,
    // so the real ones cannot be recovered from this text.
    const std::string masked = quoted(kMaskedSecret);
    for (const AppliedChange& a : applied)
        if (a.changed())
            out += a.path + "\t" + (a.secret ? masked : a.oldValue) + "\t" + (a.secret ? masked : a.newValue) + "\n";
    return out;
}

std::vector<AppliedChange> parseAppliedChanges(std::string_view text)
{
    std::vector<AppliedChange> out;
    const std::string masked = quoted(kMaskedSecret);
    for (size_t at = 0; at < text.size();) {
        // Without a final newline nl becomes the text's length, so the last line is still read and
        // `at` then ends the loop.
        const size_t nl = std::min(text.find('\n', at), text.size());
        const std::string_view l = text.substr(at, nl - at);
        at = nl + 1;
        // A line needs two tabs; blank or damaged lines are skipped without a fault. Further tabs
        // stay in the new value.
        const size_t t1 = l.find('\t'), t2 = t1 == std::string_view::npos ? t1 : l.find('\t', t1 + 1);
        if (t2 == std::string_view::npos)
            continue;
        AppliedChange a;
        a.path = l.substr(0, t1);
        a.oldValue = l.substr(t1 + 1, t2 - t1 - 1);
        a.newValue = l.substr(t2 + 1);
        // The text has no mark of its own for secrets, so the mask on both sides is what tells. It
        // must be the same quoted form that appliedChangesText writes.
        a.secret = a.oldValue == masked && a.newValue == masked;
        out.push_back(std::move(a));
    }
    return out;
}

// Turns a change set's value into the form the dump shows. Numbers, and quoted texts that cannot
// be read, come back unchanged.
std::string dumpValueOf(std::string_view value)
{
    if (value.empty() || value.front() != '"')
        return std::string(value);
    size_t end = 0;
    Message why;
    const auto text = unquoted(value, end, why);
    if (!text)
        return std::string(value);
    DumpValue v;
    v.kind = DumpValue::Text;
    v.text = *text;
    return formatDumpLeaf(v);
}

} // namespace arvel::fleet
