// The configuration report a technician hands to the customer: the whole configuration
// as HTML, one section per page in page-list order, with the pages' own captions in the
// chosen language. Plain C++; rendering it to paper or PDF is the caller's business.
#pragma once

#include "model/configuration.h"

#include <string>

namespace arvel {

struct ReportOptions {
    int language = 1;             // 1 Polski … 7 Slovak
    bool showSecrets = false;     // passwords, PIN and keys masked unless asked for
    std::string company;          // who made the report (setting Raport/Firma); may be empty
    std::string siteName;         // the site the module serves, as the sites registry names it; may be empty
    std::string date;             // when the report was made, as the caller's clock shows it
};

std::string configurationReportHtml(const Configuration& config, const ReportOptions& options);

} // namespace arvel
