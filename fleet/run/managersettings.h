// The runner's settings as the manager keeps them (its config.ini), for the window and arvelctl
// alike: the bridge, the link key's initial vector, the password a read gives, the backups.
#pragma once

#include "fleet/run/linkjobrunner.h"

#include <string>

namespace arvel {
class AppSettings;
}

namespace arvel::fleet {

// `registryUrl`: the registry the jobs are in, as the caller chose it.
RunnerSettings runnerSettingsOf(const AppSettings& app, const std::string& registryUrl);

} // namespace arvel::fleet
