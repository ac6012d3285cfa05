/*
 * Keeps one process-wide hook trace, created on the first call.
 */
#include "engine/support/engine_fixture.h"

namespace enginetest {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

}  // namespace enginetest
