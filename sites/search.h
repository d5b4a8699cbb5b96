// Finding sites as one types: a text matches a site when it stands, whatever the case and
// whatever the accents ("krakow" finds "Kraków", "lodz" "Łódź"), in its module ID, name,
// customer, address or SIM number. The texts are folded once, so each keystroke only scans.
#pragma once

#include "registry.h"

#include <memory>
#include <string_view>
#include <vector>

namespace arvel::sites {

class SiteSearch {
public:
    explicit SiteSearch(const std::vector<Site>& sites);
    ~SiteSearch();
    // Indices of the matching sites, in their order; every site for an empty text.
    std::vector<int> match(std::string_view text) const;

private:
    struct Folded;
    std::unique_ptr<Folded> d_;
};

} // namespace arvel::sites
