/*
 * Looks a key up in the INI file the settings were loaded from, else the user's; a missing key
 * gives empty text.
 */
#include "install_help.h"

#include "ui/appsettings.h"

#include <QSettings>

namespace arvel {

QString settingsValue(const AppSettings& settings, const QString& key)
{
    const QString file = settings.loadedFrom().isEmpty() ? settings.userFile() : settings.loadedFrom();
    if (file.isEmpty())
        return {};
    return QSettings(file, QSettings::IniFormat).value(key).toString().trimmed();
}

} // namespace arvel
