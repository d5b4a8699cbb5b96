#include "csv.h"

namespace arvel {

namespace {

char detectSeparator(std::string_view s)
{
    bool quoted = false;
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';'))
            return c;
    }
    return ',';
}

bool blank(const CsvRow& r)
{
    return r.fields.size() == 1 && r.fields[0].empty();
}

} // namespace

CsvError forEachCsvRow(std::string_view s, const std::function<bool(CsvRow& row)>& take, int& errorLine,
                       char* separatorOut)
{
    const char separator = detectSeparator(s);
    if (separatorOut)
        *separatorOut = separator;
    errorLine = 0;
    auto failAt = [&](CsvError e, int line) {
        errorLine = line;
        return e;
    };
    // A CR that ends nothing: neither a CR LF nor the end of the text.
    auto loneCr = [&](size_t at) { return s[at] == '\r' && at + 1 < s.size() && s[at + 1] != '\n'; };
    int line = 1;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        CsvRow row;
        row.line = line;
        bool rowEnded = false;
        while (!rowEnded) {
            std::string field;
            const int fieldLine = line;
            if (i < n && s[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = s[i++];
                    if (c == '"') {
                        if (i < n && s[i] == '"') {
                            field += '"';
                            ++i;
                        } else {
                            closed = true;
                            break;
                        }
                    } else {
                        if (c == '\n')
                            ++line;
                        field += c;
                    }
                }
                if (!closed)
                    return failAt(CsvError::UnclosedQuote, fieldLine);
                // After the closing quote only a separator or the end of the line may follow.
                if (i < n && loneCr(i))
                    return failAt(CsvError::LoneCr, line);
                if (i < n && s[i] == '\r')
                    ++i;
                if (i < n && s[i] != separator && s[i] != '\n')
                    return failAt(CsvError::StrayQuote, fieldLine);
            } else {
                while (i < n && s[i] != separator && s[i] != '\n') {
                    if (s[i] == '"')
                        return failAt(CsvError::StrayQuote, line);
                    if (loneCr(i))
                        return failAt(CsvError::LoneCr, line);
                    if (s[i] != '\r')
                        field += s[i];
                    ++i;
                }
            }
            row.fields.push_back(std::move(field));
            if (i >= n) {
                rowEnded = true;
            } else if (s[i] == '\n') {
                ++i;
                ++line;
                rowEnded = true;
            } else {
                ++i;  // separator
                if (i >= n)
                    row.fields.emplace_back();  // "a,b," ends with an empty field
                rowEnded = i >= n;
            }
        }
        if (!blank(row) && !take(row))
            return CsvError::None;
    }
    return CsvError::None;
}

CsvTable readCsv(std::string_view s)
{
    CsvTable t;
    t.error = forEachCsvRow(
        s,
        [&t](CsvRow& row) {
            t.rows.push_back(std::move(row));
            return true;
        },
        t.errorLine, &t.separator);
    return t;
}

std::string csvField(std::string_view f, char separator)
{
    // Quoted also when a blank begins or ends it, so that readers keep the blank.
    const bool edgeBlank = !f.empty() && (f.front() == ' ' || f.back() == ' ');
    if (!edgeBlank && f.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(f);
    std::string q = "\"";
    for (char c : f) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

} // namespace arvel
