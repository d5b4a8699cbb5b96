#include "userfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace arvel {

QString userSettingsFolder()
{
    // The roaming folder, which follows the user between the machines of a domain; Qt names
    // it only with the program's own name, which arvelctl does not share.
    const QString roaming = qEnvironmentVariable("APPDATA");
    const QString base = roaming.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                           : QDir::fromNativeSeparators(roaming);
    return base + "/ArvelLTEManager";
}

} // namespace arvel
