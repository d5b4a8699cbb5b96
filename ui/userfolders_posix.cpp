/*
 * Puts the settings folder under Qt's generic per-user configuration location.
 */
#include "userfolders.h"

#include <QStandardPaths>

namespace arvel {

QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ArvelLTEManager";
}

} // namespace arvel
