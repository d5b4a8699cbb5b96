// Refused values marked where they are typed: a red frame (or cell) with the reason as
// the tool tip, for line edits and grid cells alike. The rules are the core's
// (rules/fieldcheck.h).
#pragma once

#include "rules/fieldcheck.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace arvel {

using FieldRule = std::function<FieldVerdict(std::string_view)>;

// A field of the records checked as typed and whenever the text is set, by the rule of
// its entry in the table of checked fields; `path` names it as the schema does
// ("OptStruct.simPin"). The hint comes back once the value is fine.
void markField(QLineEdit* edit, std::string path);
// The same for the cells of a grid: `pathOf` names the field a cell holds
// ("UsersStruct.entries[2].email"; empty for a cell that holds no checked field).
void markCells(QTableWidget* grid, std::function<std::string(int row, int column)> pathOf);
// A line edit of something other than the records (the bridge's settings), checked by `rule`.
void checkAsTyped(QLineEdit* edit, FieldRule rule);

// The reason a field or a cell is marked with, in the active language (empty when fine).
QString fieldProblem(const QLineEdit* edit);
QString cellProblem(const QTableWidget* grid, int row, int column);

// Marks everything under `root` again (after a language change).
void recheckFields(QWidget* root);

// Each field of the records marked under `root`: where it is and the reason it is marked
// with (empty when fine).
struct FieldMark {
    std::string path;
    QWidget* control = nullptr;  // the line edit, or the grid
    int row = -1, column = -1;   // the grid's cell
    QString problem;
};
std::vector<FieldMark> fieldMarks(QWidget* root);

} // namespace arvel
