#include "csv.h"

#include "storage/fileio.h"

namespace arvel::events {

std::string csvField(const std::string& s)
{
    // Quoted also when a blank begins or ends it, so that readers keep the blank.
    const bool edgeBlank = !s.empty() && (s.front() == ' ' || s.back() == ' ');
    if (!edgeBlank && s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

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
    for (int i = 0; i < count; ++i) {
        const LogRow r = d.decode(logAt(records, static_cast<size_t>(i)), i);
        appendCsvRow(out, std::vector<std::string>(r.begin(), r.end()));
    }
    return out;
}

} // namespace arvel::events
