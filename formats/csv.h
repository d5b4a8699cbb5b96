// Comma-separated text as RFC 4180 writes it: fields separated by ',' or ';' (one of
// them per file), a field in double quotes may hold separators, line breaks and
// doubled quotes, lines end with CR LF or LF. Plain data in, rows with their line
// numbers out, so that a caller can say which line of the file it refuses.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

struct CsvRow {
    int line = 0;                     // 1-based line of the file where the row begins
    std::vector<std::string> fields;
};

enum class CsvError {
    None,
    UnclosedQuote,  // a quoted field runs to the end of the file
    StrayQuote,     // a quote inside an unquoted field, or text after a closing quote
    LoneCr,         // a line ended by CR alone (an old Mac file): its lines would run together
};

struct CsvTable {
    std::vector<CsvRow> rows;         // blank lines are left out
    char separator = ',';
    CsvError error = CsvError::None;
    int errorLine = 0;                // line where the faulty field begins
};

// The separator is the first ',' or ';' outside quotes; ',' when there is none.
// Reading stops at the first error; the rows before it are kept.
CsvTable readCsv(std::string_view text);

// The same row by row, for a file of any size: `take` gets each row that is not blank as
// it is read (false from it stops the reading) and nothing else is held. Returns the
// error that stopped the reading, with its line in `errorLine`.
CsvError forEachCsvRow(std::string_view text, const std::function<bool(CsvRow& row)>& take, int& errorLine,
                       char* separator = nullptr);

// One field as written: quoted when it holds the separator, a quote or a line break, or
// begins or ends with a blank.
std::string csvField(std::string_view field, char separator = ',');

} // namespace arvel
