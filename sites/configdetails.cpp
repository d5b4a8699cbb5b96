/*
 * Lifts two text fields out of a configuration, keeps each only if its validator accepts it, and
 * leaves all other details unset.
 */
#include "configdetails.h"

#include "model/recordtext.h"
#include "formats/usercsv.h"

namespace arvel::sites {

SiteDetails detailsFromConfiguration(const Configuration& config)
{
    SiteDetails d;
    // An empty number is ruled out before the validator is asked.
    const std::string phone = fieldAnsi(config.opt.modemNumber);
    if (!phone.empty() && validPhoneNumber(phone))
        d.phone = phone;
    const std::string key = fieldAnsi(config.comm.tcpipPassword);
    if (validLinkKey(key))
        d.linkKey = key;
    return d;
}

bool anyDetail(const SiteDetails& d)
{
    return d.name || d.customer || d.address || d.notes || d.phone || d.linkKey;
}

} // namespace arvel::sites
