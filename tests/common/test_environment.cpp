// Linked into every test program: unless the caller chose otherwise, tests read the source tree's
// assets and keep persistent data (preferences, device id) in the build tree, never in the user's
// home. Set before main, so that static initialisers of the libraries already see it.
#include <cstdlib>

namespace {

const bool g_environmentSet = [] {
    setenv("FRAY_ASSETS_DIR", FRAY_ASSETS_DIR, 0);
    setenv("FRAY_DATA_DIR", FRAY_TEST_DATA_DIR, 0);
    return true;
}();

}  // namespace
