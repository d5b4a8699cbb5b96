// Tables as CSV text (RFC 4180): comma separator, CRLF line ends, a field with a
// comma, quote, CR or LF in double quotes with its quotes doubled. The text is
// UTF-8 behind a byte-order mark, so that a spreadsheet keeps the Polish letters.
#pragma once

#include "formats/csv.h"

#include <string>
#include <vector>

namespace arvel::events {

// A row of fields as `csvField` writes them, ended by CR LF.
void appendCsvRow(std::string& out, const std::vector<std::string>& cells);

template <class Rows>
std::string toCsv(const std::vector<std::string>& header, const Rows& rows)
{
    std::string out = "\xEF\xBB\xBF";
    appendCsvRow(out, header);
    for (const auto& r : rows)
        appendCsvRow(out, std::vector<std::string>(r.begin(), r.end()));
    return out;
}

// Writes `text` whole to `path` through the atomic writer (a failed write leaves the
// previous file whole; only a regular file is replaced); false, with the reason, when
// that failed. A module's events are personal data: the file is its owner's alone.
bool writeFile(const std::string& path, const std::string& text, std::string* error = nullptr);

} // namespace arvel::events

#include "eventdecoder.h"
#include "logdecoder.h"

namespace arvel::events {

// The event table (header and one row per record) as the event page exports it.
std::string eventTableCsv(const uint8_t* records, int count, const TextLookup& texts, int boardType);
// The log table (thirteen columns) as CSV, numbers with a point and no grouping.
std::string logTableCsv(const uint8_t* records, int count, const TextLookup& texts);

} // namespace arvel::events
