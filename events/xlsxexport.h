// The measurement log as an Excel workbook (.xlsx): one sheet, a frozen header
// row, numbers as numbers, the time column as dates; a record with an unset
// clock keeps its text.
#pragma once

#include "logdecoder.h"

#include <string>

namespace arvel::events {

// Writes `count` 32-byte records; false when the file could not be written.
bool writeLogXlsx(const std::string& path, const uint8_t* records, int count, const TextLookup& texts);

} // namespace arvel::events
