// The job report made from what the sites registry keeps: the window and arvelctl show the same.
#include "jobreport.h"

#include "sites/registry.h"

namespace arvel {

std::optional<JobReport> jobReportOf(sites::SiteRegistry& registry, int64_t id, const TimeText& timeText)
{
    const auto job = registry.job(id);
    if (!job)
        return std::nullopt;
    const auto modules = registry.jobModules(id);
    if (!modules)
        return std::nullopt;
    const auto all = registry.list();
    if (!all)
        return std::nullopt;
    std::map<std::string, JobReportSite> named;
    for (const sites::Site& s : *all)
        named[s.moduleId] = {s.name, s.board};
    return makeJobReport(*job, *modules, named, timeText);
}

} // namespace arvel
