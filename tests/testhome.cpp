// Every test program runs with a home of its own for the manager's files: what arvelctl
// and the manager keep (config.ini, the sites registry, backups) goes into the build tree,
// never into the settings or the registry of the user who runs the tests. CTest cannot
// pass several variables to discovered tests, so the program sets them before main().
#include <cstdlib>

namespace {
const bool homeSet = [] {
    setenv("XDG_CONFIG_HOME", ARVEL_TEST_HOME "/config", 1);
    setenv("XDG_DATA_HOME", ARVEL_TEST_HOME "/data", 1);
    setenv("XDG_CACHE_HOME", ARVEL_TEST_HOME "/cache", 1);
    return true;
}();
} // namespace
