// Prints a list of configuration differences: one line per field, or JSON.
#pragma once

#include "config/compare.h"

#include <QTextStream>

#include <vector>

namespace arvelctl {

// "PATH: OLD -> NEW" lines ("(none)" for a field one side lacks), or a JSON array of
// {record, path, old, new} objects (old/new null where a side lacks the field).
void printDifferences(const std::vector<arvel::ConfigDifference>& diffs, bool json, QTextStream& out);

} // namespace arvelctl
