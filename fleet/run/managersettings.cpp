#include "fleet/run/managersettings.h"

#include "qt/qtstring.h"
#include "ui/appsettings.h"

namespace arvel::fleet {

RunnerSettings runnerSettingsOf(const AppSettings& app, const std::string& registryUrl)
{
    RunnerSettings s;
    s.registryUrl = registryUrl;
    s.bridgeHost = toStdString(app.bridgeHost);
    s.bridgePort = static_cast<uint16_t>(app.bridgeModulePort);
    s.linkKeyIv = app.settingsFileKey().iv;
    s.commPassword = toStdString(app.defaultCommPassword);
    // Backups/Enabled: what a module holds is kept before it is written, as the window keeps it.
    if (app.backupsEnabled)
        s.backup = [app](const DatabaseImage& image, uint8_t board, const std::string& moduleId) {
            return app.saveModuleBackup(image, board, moduleId, false);
        };
    return s;
}

} // namespace arvel::fleet
