// Every test program runs with a home of its own for the manager's files: what arvelctl
// and the manager keep (config.ini, the sites registry, backups) goes into the build tree,
// never into the settings or the registry of the user who runs the tests. CTest cannot
// pass several variables to discovered tests, so the program sets them before main().
#include "tests/support/testplatform.h"

namespace {
const bool homeSet = [] {
    arvel::testing::useTestHome(ARVEL_TEST_HOME);
    return true;
}();
} // namespace
