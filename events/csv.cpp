#include "csv.h"

#include "storage/fileio.h"

namespace arvel::events {

void appendCsvRow(std::string& out, const std::vector<std::string>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ',';
        out += csvField(cells[i]);
    }
    out += "\r\n";
}

bool writeFile(const std::string& path, const std::string& text, std::string* error)
{
    return writeFileReplacing(path, std::vector<uint8_t>(text.begin(), text.end()), error, NewFileAccess::Private);
}

} // namespace arvel::events

namespace arvel::events {

std::string eventTableCsv(const uint8_t* records, int count, const TextLookup& texts, int boardType)
{
    const EventDecoder d(texts, boardType);
    auto rows = d.decodeAll(records, count);
    if (rows.empty())
        rows.resize(1);  // the table's one empty row
    return toCsv(d.headers(), rows);
}

std::string logTableCsv(const uint8_t* records, int count, const TextLookup& texts)
{
    const LogDecoder d(texts, NumberFormat{".", ""});
    std::string out = "\xEF\xBB\xBF";
    appendCsvRow(out, d.headers());
    // A count of zero or less leaves the header alone, whereas the event table then gets one empty
    // row.
    for (int i = 0; i < count; ++i) {
        const LogRow r = d.decode(logAt(records, static_cast<size_t>(i)), i);
        appendCsvRow(out, std::vector<std::string>(r.begin(), r.end()));
    }
    return out;
}

} // namespace arvel::events
