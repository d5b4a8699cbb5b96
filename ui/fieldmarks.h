// Refused values marked where they are typed: a red frame (or cell) with the reason as
// the tool tip, for line edits and grid cells alike; and the question before a save or
// a module write while the configuration still holds refused values. The rules are the
// core's (rules/fieldcheck.h).
#pragma once

#include "rules/fieldcheck.h"

#include <QString>

#include <functional>
#include <string_view>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace arvel {

class Tokno;

using FieldRule = std::function<FieldVerdict(std::string_view)>;

// Checked as typed and whenever the text is set; the hint comes back once the value is fine.
void checkAsTyped(QLineEdit* edit, FieldRule rule);
// The same for the cells `ruleFor` names (an empty rule: the cell is not checked).
void checkCellsAsTyped(QTableWidget* grid, std::function<FieldRule(int row, int column)> ruleFor);

// The reason a field or a cell is marked with, in the active language (empty when fine).
QString fieldProblem(const QLineEdit* edit);
QString cellProblem(const QTableWidget* grid, int row, int column);

// Marks everything under `root` again (after a language change).
void recheckFields(QWidget* root);

// Before a save to file or a module write: lists the refused values the window's
// configuration holds and asks whether to go on (`goOnKey` is the question's last line).
// True when nothing is refused or the user goes on.
bool confirmInvalidFields(Tokno& w, const char* goOnKey);

} // namespace arvel
