// What the window collects from its pages is not always what it showed them: a
// control may be unable to hold a stored value (a hidden column, a reserved word,
// a number outside its range). The pages are therefore collected once right after
// they were shown; later, a field that the pages still give as they gave it then was
// not touched by the user and keeps the value stored in the record, so that what
// the module or a file holds goes back byte for byte except for the edits.
#pragma once

#include "configuration.h"

#include <cstdint>
#include <vector>

namespace arvel {

// The bytes of every section record of a configuration, in the order of sectionsOf.
struct RecordSnapshot {
    std::vector<std::vector<uint8_t>> sections;
    bool empty() const { return sections.empty(); }
};

RecordSnapshot snapshotRecords(const Configuration& config);
void restoreRecords(Configuration& config, const RecordSnapshot& snapshot);

// In every record of `config` (just collected from the pages), each field whose
// bytes equal `shown` (the pages collected right after showing `stored`) takes the
// bytes of `stored` back. Fields are those of the record descriptions, element by
// element; bytes no field describes (reserved words, gaps) are taken byte by byte.
void keepUntouchedFields(Configuration& config, const RecordSnapshot& stored, const RecordSnapshot& shown);

} // namespace arvel
