#include "sitecsv.h"

#include "config/usercsv.h"

#include <QString>

#include <set>

namespace arvel::sites {

namespace {

const char* const kColumns[] = {"module_id", "name", "customer", "address", "phone", "notes", "link_key"};

bool utf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() ==
           QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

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
    const CsvTable table = readCsv(text);
    out.error = table.error;
    out.errorLine = table.errorLine;
    if (table.error != CsvError::None)
        return out;
    if (table.rows.empty()) {
        out.noHeading = true;
        return out;
    }
    // Column of each field of the heading (-1: a column this program does not know, ignored).
    std::vector<int> columnOf;
    int idColumn = -1;
    for (const std::string& h : table.rows.front().fields) {
        const std::string name = lowerTrimmed(h);
        int c = -1;
        for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
            if (name == kColumns[i])
                c = i;
        if (c == 0)
            idColumn = static_cast<int>(columnOf.size());
        columnOf.push_back(c);
    }
    if (idColumn < 0) {
        out.noHeading = true;
        return out;
    }
    std::set<std::string> seen;
    for (size_t r = 1; r < table.rows.size(); ++r) {
        const CsvRow& row = table.rows[r];
        auto refuse = [&](SiteCsvFault f) { out.refused.push_back({row.line, f}); };
        if (row.fields.size() != columnOf.size()) {
            refuse(SiteCsvFault::FieldCount);
            continue;
        }
        SiteCsvRow site;
        site.line = row.line;
        site.moduleId = row.fields[static_cast<size_t>(idColumn)];
        if (!validModuleId(site.moduleId)) {
            refuse(SiteCsvFault::ModuleId);
            continue;
        }
        if (!seen.insert(site.moduleId).second) {
            refuse(SiteCsvFault::Duplicate);
            continue;
        }
        std::optional<SiteCsvFault> fault;
        for (size_t i = 0; i < columnOf.size() && !fault; ++i) {
            const std::string& v = row.fields[i];
            if (columnOf[i] <= 0)
                continue;
            if (!utf8(v))
                fault = SiteCsvFault::NotUtf8;
            else if (v.size() > kMaxText)
                fault = SiteCsvFault::TooLong;
            switch (columnOf[i]) {
            case 1: site.details.name = v; break;
            case 2: site.details.customer = v; break;
            case 3: site.details.address = v; break;
            case 4:
                if (!validPhoneNumber(v))
                    fault = fault ? fault : SiteCsvFault::Phone;
                site.details.phone = v;
                break;
            case 5: site.details.notes = v; break;
            case 6:
                // An empty key cell leaves the kept key alone: an export without keys imports cleanly.
                if (!v.empty() && !validLinkKey(v))
                    fault = fault ? fault : SiteCsvFault::LinkKey;
                if (!v.empty())
                    site.details.linkKey = v;
                break;
            default: break;
            }
        }
        if (fault) {
            refuse(*fault);
            continue;
        }
        out.rows.push_back(std::move(site));
    }
    return out;
}

std::string writeSiteCsv(const std::vector<Site>& sites, bool withKeys)
{
    std::string out = "module_id,name,customer,address,phone,notes";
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
