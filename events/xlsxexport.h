// The measurement log as an Excel workbook (.xlsx): a frozen header row, numbers
// as numbers, the time column as dates; a record with an unset clock keeps its
// text. Records past what one sheet holds continue on further sheets.
#pragma once

#include "logdecoder.h"

#include <string>

namespace arvel::events {

// Rows of one Excel sheet, the header row included.
constexpr int kXlsxSheetRows = 1048576;

// Writes `count` 32-byte records through the atomic writer, at most
// `recordsPerSheet` to a sheet ("Log", "Log 2", ...); false, with the reason, when
// the file could not be written (the previous file then stays as it was).
bool writeLogXlsx(const std::string& path, const uint8_t* records, int count, const TextLookup& texts,
                  std::string* error = nullptr, int recordsPerSheet = kXlsxSheetRows - 1);

} // namespace arvel::events
