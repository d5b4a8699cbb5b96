// Sites as CSV (RFC 4180): a heading names the columns (module_id, name, customer,
// address, phone, notes, link_key; module_id required, the others in any order and
// any of them left out, none twice). Every row is checked by the registry's own rules;
// a refused row is reported with its line and the reason, and nothing of it is taken.
// The file is read row by row: whatever its size, only the rows taken are held.
#pragma once

#include "registry.h"

#include "formats/csv.h"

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
    Nul,          // a NUL character in a cell
};

// The largest sites CSV read: 100,000 sites with long addresses and notes.
constexpr size_t kMaxSitesCsv = 64u << 20;
// Sites one file may bring (a registry holds a few thousand); refused rows reported one by one.
constexpr size_t kMaxImportRows = 100000;
constexpr size_t kRefusalsKept = 1000;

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
    std::vector<SiteCsvRefusal> refused;   // the first kRefusalsKept refused rows
    size_t refusedCount = 0;               // every refused row
    // Faults of the file itself; with any of them nothing may be taken.
    CsvError error = CsvError::None;       // broken quoting, lines ended by CR alone
    int errorLine = 0;
    bool noHeading = false;                // no heading with a module_id column
    std::string twiceColumn;               // a column the heading names twice
    bool tooMany = false;                  // more than kMaxImportRows rows to take
    bool takesNothing() const { return error != CsvError::None || noHeading || !twiceColumn.empty() || tooMany; }
};

SiteCsvImport readSiteCsv(std::string_view text);
// The translation key of a refused row's reason, the window's and arvelctl's.
const char* siteCsvFaultTextId(SiteCsvFault fault);
// The sites with a heading (UTF-8 with a byte-order mark); link keys only when `withKeys`.
std::string writeSiteCsv(const std::vector<Site>& sites, bool withKeys);

} // namespace arvel::sites
