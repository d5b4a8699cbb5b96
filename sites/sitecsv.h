// Sites as CSV (RFC 4180): a heading names the columns (module_id, name, customer,
// address, phone, notes, link_key; module_id required, the others in any order and
// any of them left out). Every row is checked; a refused row is reported with its line
// and the reason, and nothing of it is taken.
#pragma once

#include "registry.h"

#include "config/csv.h"

#include <string>
#include <string_view>
#include <vector>

namespace arvel::sites {

enum class SiteCsvFault {
    FieldCount,   // not as many fields as the heading has
    ModuleId,     // empty, longer than 16 characters or not printable ASCII
    Duplicate,    // the same module ID in an earlier row
    Phone,        // not digits with an optional leading '+', at most 16
    LinkKey,      // not 16 letters or digits
    TooLong,      // a text longer than kMaxText bytes
    NotUtf8,
};

struct SiteCsvRow {
    int line = 0;
    std::string moduleId;
    SiteDetails details;
};

struct SiteCsvRefusal {
    int line = 0;
    SiteCsvFault fault = SiteCsvFault::FieldCount;
};

struct SiteCsvImport {
    std::vector<SiteCsvRow> rows;
    std::vector<SiteCsvRefusal> refused;
    CsvError error = CsvError::None;   // the file itself is broken: nothing may be taken
    int errorLine = 0;
    bool noHeading = false;            // no heading with a module_id column: nothing may be taken
};

SiteCsvImport readSiteCsv(std::string_view text);
// The sites with a heading; link keys only when `withKeys`.
std::string writeSiteCsv(const std::vector<Site>& sites, bool withKeys);

} // namespace arvel::sites
