// The configuration report a technician hands to the customer: the whole configuration
// as HTML, one section per page in page-list order, with the pages' own captions in the
// chosen language. Plain C++; rendering it to paper or PDF is the caller's business.
#pragma once

#include "config/configuration.h"

#include <functional>
#include <string>

namespace arvel {

struct ReportOptions {
    int language = 1;             // 1 Polski … 7 Slovak
    bool showSecrets = false;     // passwords, PIN and keys masked unless asked for
    std::string company;          // who made the report (setting Raport/Firma); may be empty
    std::string siteName;         // the site the module serves, when known
    std::string date;             // when the report was made, as the caller's clock shows it
};

std::string configurationReportHtml(const Configuration& config, const ReportOptions& options);

// Sites are kept by a registry this core does not know; whoever has one installs a
// provider, and the report shows the name it gives for the module ID (empty: unknown).
using SiteNameProvider = std::function<std::string(const std::string& moduleId)>;
void setSiteNameProvider(SiteNameProvider provider);
std::string siteNameFor(const std::string& moduleId);

} // namespace arvel
