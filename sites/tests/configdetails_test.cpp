// What a configuration gives its site: the SIM number and the link key, each only when
// the registry would keep it as it is.
#include "sites/configdetails.h"

#include "model/recordtext.h"

#include <gtest/gtest.h>

using namespace arvel;
using namespace arvel::sites;

namespace {

struct Case {
    const char* modemNumber;
    const char* linkKey;
    std::optional<std::string> phone, key;
};

class DetailsFromConfiguration : public ::testing::TestWithParam<Case> {};

TEST_P(DetailsFromConfiguration, TakesOnlyWhatTheRegistryKeeps)
{
    const Case& c = GetParam();
    Configuration config;
    config.NewConfiguration();
    putAnsi(config.opt.modemNumber, c.modemNumber, 16);
    putAnsi(config.comm.tcpipPassword, c.linkKey, 16);
    const SiteDetails d = detailsFromConfiguration(config);
    EXPECT_EQ(d.phone, c.phone);
    EXPECT_EQ(d.linkKey, c.key);
    EXPECT_FALSE(d.name || d.customer || d.address || d.notes);
    EXPECT_EQ(anyDetail(d), c.phone.has_value() || c.key.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetailsFromConfiguration,
    ::testing::Values(Case{"+48511222333", "Ab12Cd34Ef56Gh78", "+48511222333", "Ab12Cd34Ef56Gh78"},
                      Case{"", "", std::nullopt, std::nullopt},                       // nothing set
                      Case{"600 100 200", "Ab12Cd34Ef56Gh78", std::nullopt, "Ab12Cd34Ef56Gh78"},  // a malformed number
                      Case{"600100200", "short", "600100200", std::nullopt},          // a key the bridge refuses
                      Case{"600100200", "Ab12Cd34-f56Gh78", "600100200", std::nullopt}));

} // namespace
