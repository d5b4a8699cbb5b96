/*
 * Builds the settings file path on the platform's userSettingsFolder and the data folder on Qt's
 * generic data location, falling back to the home directory.
 */
#include "userfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace arvel {

QString userSettingsFile()
{
    return userSettingsFolder() + "/config.ini";
}

QString userDataFolder()
{
    // ~/.local/share on Linux, %LOCALAPPDATA% on Windows.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return base + "/ArvelLTEManager";
}

} // namespace arvel
