// Prints a list of configuration differences: one line per field, or JSON.
#pragma once

#include "model/compare.h"

#include <QTextStream>

#include <vector>

namespace arvelctl {

// One line per field as the manager's pages name it ("Inputs › Input 1 › Name: OLD → NEW",
// "changed" for a masked secret; recipients as columns, or groups on a Plexa `board`), or a
// JSON array of {record, path, old, new} objects (old/new null where a side lacks the field).
void printDifferences(const std::vector<arvel::ConfigDifference>& diffs, bool json, int board, QTextStream& out);

} // namespace arvelctl
