#include "sitecsv.h"

#include <algorithm>
#include <set>

namespace arvel::sites {

namespace {

const char* const kColumns[] = {"module_id", "name", "customer", "address", "phone", "notes", "link_key"};

std::string lowerTrimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    s.erase(0, b);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

SiteCsvImport readSiteCsv(std::string_view text)
{
    SiteCsvImport out;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Column of each field of the heading (-1: a column this program does not know, ignored).
    std::vector<int> columnOf;
    int idColumn = -1;
    bool heading = true;
    std::set<std::string> seen;
    auto refuse = [&out](int line, SiteCsvFault f) {
        if (out.refused.size() < kRefusalsKept)
            out.refused.push_back({line, f});
        ++out.refusedCount;
    };
    auto takeHeading = [&](const CsvRow& row) {
        for (const std::string& h : row.fields) {
            const std::string name = lowerTrimmed(h);
            int c = -1;
            for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
                if (name == kColumns[i])
                    c = i;
            if (c >= 0 && std::find(columnOf.begin(), columnOf.end(), c) != columnOf.end()) {
                out.twiceColumn = name;
                return false;
            }
            if (c == 0)
                idColumn = static_cast<int>(columnOf.size());
            columnOf.push_back(c);
        }
        out.noHeading = idColumn < 0;
        return !out.noHeading;
    };
    auto takeRow = [&](CsvRow& row) {
        if (row.fields.size() != columnOf.size()) {
            refuse(row.line, SiteCsvFault::FieldCount);
            return true;
        }
        SiteCsvRow site;
        site.line = row.line;
        site.moduleId = std::move(row.fields[static_cast<size_t>(idColumn)]);
        for (size_t i = 0; i < columnOf.size(); ++i) {
            std::string& v = row.fields[i];
            switch (columnOf[i]) {
            case 1: site.details.name = std::move(v); break;
            case 2: site.details.customer = std::move(v); break;
            case 3: site.details.address = std::move(v); break;
            case 4: site.details.phone = std::move(v); break;
            case 5: site.details.notes = std::move(v); break;
            // An empty key cell leaves the kept key alone: an export without keys imports cleanly.
            case 6: if (!v.empty()) site.details.linkKey = std::move(v); break;
            default: break;
            }
        }
        // The registry's own rules, so that nothing is refused later by the database.
        static const std::pair<ValueFault, SiteCsvFault> faults[] = {
            {ValueFault::ModuleId, SiteCsvFault::ModuleId}, {ValueFault::Phone, SiteCsvFault::Phone},
            {ValueFault::LinkKey, SiteCsvFault::LinkKey},   {ValueFault::TooLong, SiteCsvFault::TooLong},
            {ValueFault::NotUtf8, SiteCsvFault::NotUtf8},   {ValueFault::Nul, SiteCsvFault::Nul}};
        const ValueFault v = checkSiteValues(site.moduleId, site.details);
        if (v == ValueFault::ModuleId) {
            refuse(row.line, SiteCsvFault::ModuleId);
            return true;
        }
        if (!seen.insert(site.moduleId).second) {
            refuse(row.line, SiteCsvFault::Duplicate);
            return true;
        }
        for (const auto& [value, csv] : faults)
            if (v == value) {
                refuse(row.line, csv);
                return true;
            }
        if (out.rows.size() == kMaxImportRows) {
            out.tooMany = true;
            return false;
        }
        out.rows.push_back(std::move(site));
        return true;
    };
    out.error = forEachCsvRow(
        text, [&](CsvRow& row) { return heading ? (heading = false, takeHeading(row)) : takeRow(row); },
        out.errorLine);
    if (heading)
        out.noHeading = true;   // not a row in the file
    if (out.takesNothing())
        out.rows.clear();
    return out;
}

const char* siteCsvFaultTextId(SiteCsvFault fault)
{
    switch (fault) {
    case SiteCsvFault::FieldCount: return "sites.csvfault.0";
    case SiteCsvFault::ModuleId: return "sites.csvfault.1";
    case SiteCsvFault::Duplicate: return "sites.csvfault.2";
    case SiteCsvFault::Phone: return "sites.csvfault.3";
    case SiteCsvFault::LinkKey: return "sites.csvfault.4";
    case SiteCsvFault::TooLong: return "sites.csvfault.5";
    case SiteCsvFault::NotUtf8: return "sites.csvfault.6";
    case SiteCsvFault::Nul: return "sites.csvfault.7";
    }
    return "";
}

std::string writeSiteCsv(const std::vector<Site>& sites, bool withKeys)
{
    // UTF-8 behind a byte-order mark, as the event export: a spreadsheet keeps the letters.
    std::string out = "\xEF\xBB\xBF" "module_id,name,customer,address,phone,notes";
    out += withKeys ? ",link_key\r\n" : "\r\n";
    for (const Site& s : sites) {
        out += csvField(s.moduleId) + ',' + csvField(s.name) + ',' + csvField(s.customer) + ',' +
               csvField(s.address) + ',' + csvField(s.phone) + ',' + csvField(s.notes);
        if (withKeys)
            out += ',' + csvField(s.linkKey);
        out += "\r\n";
    }
    return out;
}

} // namespace arvel::sites
