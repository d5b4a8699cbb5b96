// What a module's configuration tells about its site: the SIM card's number and the link
// key. A module read or write records them, so that the site can be reached remotely
// without typing them again. Plain C++: the window and arvelctl record the same.
#pragma once

#include "registry.h"

#include "model/configuration.h"

namespace arvel::sites {

// The SIM number and link key the configuration holds, each only when it is one the
// registry keeps (an empty or malformed value leaves the kept one alone).
SiteDetails detailsFromConfiguration(const Configuration& config);

// Whether `details` names anything to store.
bool anyDetail(const SiteDetails& details);

} // namespace arvel::sites
