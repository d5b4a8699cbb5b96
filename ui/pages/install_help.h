// The manual and the configuration report join the main window here (with their Qt
// PrintSupport part they are a library of their own, so the rest of the window does not
// compile against it).
#pragma once

#include <QString>

#include <functional>

namespace arvel {

class AppSettings;
class Tokno;

void installHelp(Tokno& w);     // "Pomoc", F1, the help window
void installReport(Tokno& w);   // File -> "Raport konfiguracji…"

// Opens the manual at a section (a page's or window's object name; empty: the start
// page), as "Pomoc" and F1 do; false (with the message and the error beep) when no manual is found.
bool openHelpAt(Tokno& w, const QString& section);

// Shows only the help window at a section (the flasher's help starts the manager so) and
// runs until it closes; the exit status. Without a manual it says so and returns 1.
// `shown`, when given, is called once the window is shown (the start measurement, which
// quits there); a missing manual is then said on stderr, with no box to click away.
int runHelpAlone(const AppSettings& settings, const QString& section, const std::function<void()>& shown = nullptr);

// A value of the program's settings file that only these parts read ("Raport/Firma",
// "Help/Folder"); empty when it is not set.
QString settingsValue(const AppSettings& settings, const QString& key);

} // namespace arvel
