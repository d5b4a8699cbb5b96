// What the event page and the log page share: their tables of module records,
// their button rows and the way their buttons reach the module.
#pragma once

#include "events/eventdecoder.h"

#include <QStringList>

class QAbstractItemModel;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;

namespace arvel {

class Tokno;

// Texts of the decoders in the window's active language.
events::TextLookup activeTexts();

// A read-only table of whole rows with fixed row heights: the view never measures
// thousands of rows.
QTableView* recordTable(QWidget* parent, const char* name, QAbstractItemModel* model, const int* widths, int columns);
// Scrolls the table so that its last row stands in the middle, right after a reset.
void scrollToLastRow(QTableView* table);

// A row of buttons by object name: the module's buttons first (enabled only while a
// module is identified), a gap, then the rest. Buttons come back in the order given.
QList<QPushButton*> buttonRow(Tokno& w, QWidget* parent, QHBoxLayout* row, const QStringList& moduleButtons,
                              const QStringList& otherButtons);

// Empties the command queue and queues `code` with `arg`; without a module only the
// error beep. True when queued.
bool queueForModule(Tokno& w, int code, int arg);

// Before a button erases a memory of the module: asks `questionKey`, with the line that
// says it cannot be undone. Without a module only the error beep. True: go on.
bool confirmModuleErase(Tokno& w, QWidget* parent, const char* questionKey);

} // namespace arvel
