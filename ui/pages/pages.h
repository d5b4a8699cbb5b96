// Joins the pages and tool windows that are classes of their own to the main window.
#pragma once

class QAction;
class QMenu;

namespace arvel {

class Tokno;

// A new action `name` (its text the translation of `name`) placed in `menu` right after
// the action named `afterName` (at the end when there is none).
QAction* addMenuActionAfter(Tokno& w, QMenu* menu, const char* afterName, const char* name);

// Called once by the window, after its frame and placeholder pages exist.
void installPages(Tokno& w);

// One installer per area; each lives beside the classes it installs.
void installServicePages(Tokno& w);    // remote access: service tab, remote connection
void installSettingsPages(Tokno& w);   // timers, options, sensors
void installCommPages(Tokno& w);       // tests, counters, system events, access, monitoring, e-mail
void installLogicPage(Tokno& w);       // logic wizard, script and simulator
void installEventPages(Tokno& w);      // event memory, measurement log, failure list
void installToolWindows(Tokno& w);     // key fobs, virtual SMS, voice messages
void installScreenWindows(Tokno& w);   // screen editor, pairing screen
void installCompareTools(Tokno& w);    // compare with a file or the module
void installBackupTools(Tokno& w);     // backups before writes and updates, the changes list
void installFileHabits(Tokno& w);      // recent files, files dropped on the window
void installSitesTools(Tokno& w);      // the sites registry: "Obiekty" and what is kept of each module

} // namespace arvel
