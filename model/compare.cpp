/*
 * Compares two configurations by turning each into a dump tree, flattening the trees into lists of
 * leaves and matching the leaves by path. Each side is dumped in clear for the comparison and,
 * unless secrets are to be shown, a second time masked for display; the two trees are walked in
 * step so that a leaf knows both values. Leaves only point into the trees, which therefore have to
 * outlive them. The plain field list goes through the same filter and walk with a single dump.
 */
#include "compare.h"

#include <cstdio>
#include <memory>
#include <unordered_map>

namespace arvel {

// Objects and arrays have no one-line form and give an empty string; flatten passes on none of
// them.
std::string formatDumpLeaf(const DumpValue& v)
{
    switch (v.kind) {
    case DumpValue::Integer: return std::to_string(v.integer);
    case DumpValue::Real: {
        char buf[64];
        // %g keeps six significant digits while sameLeaf compares the full value, so a reported
        // difference can show equal texts: 0.1234567 and 0.1234568 both print as 0.123457.
        std::snprintf(buf, sizeof buf, "%g", v.real);
        return buf;
    }
    case DumpValue::Text: {
        std::string t = "\"";
        for (char ch : v.text) {
            if (ch == '\\') t += "\\\\";
            else if (ch == '\r') t += "\\r";
            else if (ch == '\n') t += "\\n";
            else t += ch;
        }
        return t + "\"";
    }
    case DumpValue::Object:
    case DumpValue::Array: break;
    }
    return {};
}

namespace {

// One scalar of a dump with its place in the tree. The pointers are borrowed from the dumps given
// to flatten.
struct Leaf {
    std::string record;
    std::string path;
    const DumpValue* clear;   // the value as it is, for the comparison
    const DumpValue* shown;   // the value as it may be shown (secrets masked)
    // Found by comparing the two texts, so a secret whose shown text equals its clear text is not
    // flagged.
    bool masked() const { return clear->kind == DumpValue::Text && clear->text != shown->text; }
};

// Walks the clear and the shown dump together; both have the same shape.
void flatten(const DumpValue& clear, const DumpValue& shown, const std::string& record, const std::string& path,
             std::vector<Leaf>& out)
{
    switch (clear.kind) {
    case DumpValue::Object:
        // Stops at the shorter side, so a mismatch in shape drops members instead of reading past
        // the end.
        for (size_t i = 0; i < clear.members.size() && i < shown.members.size(); ++i) {
            const std::string& name = clear.members[i].first;
            // The first name met becomes the record and is handed down unchanged while the path
            // grows: "InputStruct", then "InputStruct.inputs[2]", then
            // "InputStruct.inputs[2].name".
            flatten(clear.members[i].second, shown.members[i].second, record.empty() ? name : record,
                    path.empty() ? name : path + "." + name, out);
        }
        break;
    case DumpValue::Array:
        for (size_t i = 0; i < clear.items.size() && i < shown.items.size(); ++i)
            flatten(clear.items[i], shown.items[i], record, path + "[" + std::to_string(i) + "]", out);
        break;
    default:
        out.push_back({record, path, &clear, &shown});
        break;
    }
}

bool sameLeaf(const DumpValue& a, const DumpValue& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case DumpValue::Integer: return a.integer == b.integer;
    // NaN is unequal to itself; without the second test an unchanged NaN would be listed as a
    // difference.
    case DumpValue::Real: return a.real == b.real || (a.real != a.real && b.real != b.real);
    case DumpValue::Text: return a.text == b.text;
    default: return true;
    }
}

// The parts of a dump that a comparison looks at.
DumpValue comparable(const Configuration& config, const CompareOptions& options, bool showSecrets)
{
    // Screen tiles are numbered one way in the editor and another in the module and the
    // file; compare them in one numbering, so that the bookkeeping flag is no difference.
    auto c = std::make_unique<Configuration>(config);
    ScreenToModuleNumbering(c->screen);
    DumpValue all = dumpConfiguration(*c, DumpOptions{showSecrets});
    DumpValue kept;
    kept.kind = DumpValue::Object;
    for (auto& [name, value] : all.members) {
        if (name == "identity" || name == "header" || name == "labels")
            continue;
        if ((name == "users" || name == "userCount") && !options.users)
            continue;
        if (name == "notes" && !options.notes)
            continue;
        kept.members.emplace_back(std::move(name), std::move(value));
    }
    return kept;
}

} // namespace

std::vector<ConfigDifference> compareConfigurations(const Configuration& oldConfig, const Configuration& newConfig,
                                                    CompareOptions options)
{
    const DumpValue oldClear = comparable(oldConfig, options, true);
    const DumpValue newClear = comparable(newConfig, options, true);
    // Masked dumps are needed only when secrets stay hidden. Otherwise these stay empty and
    // unread, and the clear dump takes both parts below.
    const DumpValue oldShown = options.showSecrets ? DumpValue{} : comparable(oldConfig, options, false);
    const DumpValue newShown = options.showSecrets ? DumpValue{} : comparable(newConfig, options, false);
    std::vector<Leaf> a, b;
    flatten(oldClear, options.showSecrets ? oldClear : oldShown, {}, {}, a);
    flatten(newClear, options.showSecrets ? newClear : newShown, {}, {}, b);

    // The records of both sides have the same shape except where the board type or the
    // user count differ; match leaves by path and keep the old side's order.
    std::unordered_map<std::string, size_t> inNew;
    inNew.reserve(b.size());
    // Maps a path to its index in `b`; should a path repeat, emplace keeps the first.
    for (size_t i = 0; i < b.size(); ++i)
        inNew.emplace(b[i].path, i);
    std::unordered_map<std::string, size_t> inOld;
    std::vector<bool> matched(b.size(), false);
    std::vector<ConfigDifference> out;
    for (const Leaf& l : a) {
        auto it = inNew.find(l.path);
        if (it == inNew.end()) {
            out.push_back({l.record, l.path, formatDumpLeaf(*l.shown), {}, true, false, l.masked(), {}, {}});
            continue;
        }
        // Set for equal values too, so that the later pass over `b` finds just the fields missing
        // from the old side.
        matched[it->second] = true;
        const Leaf& r = b[it->second];
        if (!sameLeaf(*l.clear, *r.clear))
            out.push_back({l.record, l.path, formatDumpLeaf(*l.shown), formatDumpLeaf(*r.shown), true, true,
                           l.masked() || r.masked(), {}, {}});
    }
    // Fields found only in the new configuration follow all the others, in the new side's order.
    for (size_t i = 0; i < b.size(); ++i)
        if (!matched[i])
            out.push_back({b[i].record, b[i].path, {}, formatDumpLeaf(*b[i].shown), false, true, b[i].masked(), {}, {}});
    // What a value is read with, from its own side.
    for (ConfigDifference& d : out) {
        const std::string with = valueContext(d.path);
        if (with.empty())
            continue;
        // Built at the first difference that has a context and reused for the later ones, so a
        // comparison without any does not pay for it.
        if (inOld.empty())
            for (size_t i = 0; i < a.size(); ++i)
                inOld.emplace(a[i].path, i);
        // A side that lacks the context path keeps an empty context.
        if (const auto it = inOld.find(with); it != inOld.end())
            d.oldContext = formatDumpLeaf(*a[it->second].clear);
        if (const auto it = inNew.find(with); it != inNew.end())
            d.newContext = formatDumpLeaf(*b[it->second].clear);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> configurationFields(const Configuration& config,
                                                                     CompareOptions options)
{
    // The masking is already settled in this one dump, so it serves as both the clear and the
    // shown tree.
    const DumpValue dump = comparable(config, options, options.showSecrets);
    std::vector<Leaf> leaves;
    flatten(dump, dump, {}, {}, leaves);
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(leaves.size());
    for (const Leaf& l : leaves)
        out.emplace_back(l.path, formatDumpLeaf(*l.shown));
    return out;
}

} // namespace arvel
