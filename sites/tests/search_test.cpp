/*
 * Checks that typed text finds sites by part of their module ID, name, customer, address or phone,
 * regardless of letter case and accents.
 */
#include "sites/search.h"

#include <gtest/gtest.h>

using namespace arvel::sites;

TEST(SiteSearch, CaseAndAccentsDoNotMatter)
{
    // Expected results are indexes into this vector in ascending order, so reordering the sites
    // changes them; "arv" finds 0 and 1 because the third ID starts with PLX.
    std::vector<Site> sites(3);
    sites[0].moduleId = "ARV0000000000001";
    sites[0].name = "Hala Północ";
    sites[0].address = "ul. Długa 5, Kraków";
    sites[1].moduleId = "ARV0000000000002";
    sites[1].customer = "Łódź Żuraw S.A.";
    sites[1].phone = "+48600100200";
    sites[2].moduleId = "PLX0000000000003";
    sites[2].address = "Náměstí Míru 3, Brno";
    const SiteSearch search(sites);
    const struct {
        const char* typed;
        std::vector<int> found;
    } cases[] = {
        {"krakow", {0}},   {"KRAKÓW", {0}}, {"Kraków", {0}}, {"polnoc", {0}}, {"dluga", {0}},
        {"lodz", {1}},     {"ŁÓDŹ", {1}},   {"zuraw", {1}},  {"namesti miru", {2}},
        {"600100", {1}},   {"arv", {0, 1}}, {"", {0, 1, 2}}, {"  krak ", {0}}, {"warszawa", {}},
        // A match never runs across two fields.
        {"5, krakow\nlodz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search.match(c.typed), c.found) << c.typed;
}
