// The user's own folders, the same for the manager and arvelctl. The settings file lives in
// the user's settings folder (Linux ~/.config/ArvelLTEManager, Windows
// %APPDATA%\ArvelLTEManager), what the programs keep (backups, the sites database,
// converted voice messages) in the user's data folder (~/.local/share/ArvelLTEManager,
// %LOCALAPPDATA%\ArvelLTEManager). Both are private to the user on either system.
#pragma once

#include <QString>

namespace arvel {

QString userSettingsFolder();
QString userSettingsFile();   // the folder's config.ini
QString userDataFolder();

} // namespace arvel
