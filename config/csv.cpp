/*
 * Reads separated text in one pass, character by character, and writes single fields back with the
 * same quoting. The separator is picked first by a scan of its own; then rows are built field by
 * field while a line counter runs along, also through line breaks inside quotes. A fault ends the
 * reading at once with its kind and line, and the row under way is dropped.
 */
#include "csv.h"

namespace arvel {

namespace {

// A doubled quote flips the state twice and so leaves it right. In "a;b",c the semicolon is
// skipped and the comma chosen.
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

// An empty line reads as one empty field; a line with just a separator has two and is kept.
bool blank(const CsvRow& r)
{
    return r.fields.size() == 1 && r.fields[0].empty();
}

} // namespace

CsvTable readCsv(std::string_view s)
{
    CsvTable t;
    t.separator = detectSeparator(s);
    int line = 1;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        CsvRow row;
        row.line = line;
        bool rowEnded = false;
        while (!rowEnded) {
            std::string field;
            // Kept because a quoted field may span lines and an error is reported where the field
            // opened.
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
                if (!closed) {
                    t.error = CsvError::UnclosedQuote;
                    t.errorLine = fieldLine;
                    return t;
                }
                // After the closing quote only a separator or the end of the line may follow.
                if (i < n && s[i] == '\r')
                    ++i;
                if (i < n && s[i] != t.separator && s[i] != '\n') {
                    t.error = CsvError::StrayQuote;
                    t.errorLine = fieldLine;
                    return t;
                }
            } else {
                while (i < n && s[i] != t.separator && s[i] != '\n') {
                    if (s[i] == '"') {
                        t.error = CsvError::StrayQuote;
                        t.errorLine = line;
                        return t;
                    }
                    // Drops the CR of a CR LF ending, and any other CR outside quotes.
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
        if (!blank(row))
            t.rows.push_back(std::move(row));
    }
    return t;
}

// Quotes inside are doubled, as readCsv expects: a"b is written as "a""b".
std::string csvField(std::string_view f, char separator)
{
    if (f.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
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
