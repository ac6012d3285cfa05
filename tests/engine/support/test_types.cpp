/*
 * Gives the shared test classes their registry names during static initialisation, and finds the
 * test data from a source folder fixed at build time.
 */
#include "engine/support/test_types.h"

#include "engine/type_registry.h"

namespace enginetest {

std::string DataDir() {
    return std::string(FRAY_SOURCE_DIR) + "/tests/engine/data";
}

}  // namespace enginetest

// These lines stand outside the namespace, so the types are fully qualified.
FRAY_REGISTER_TYPE(enginetest::ConstSource, "Test.Const", "Test/Const");
FRAY_REGISTER_TYPE(enginetest::SumSource, "Test.Sum", "Test/Sum");
FRAY_REGISTER_TYPE(enginetest::Unrelated, "Test.Unrelated", "");
FRAY_REGISTER_TYPE(enginetest::Probe, "Test.Probe", "Test/Probe");
FRAY_REGISTER_TYPE(enginetest::Tracer, "Test.Tracer", "Test/Tracer");
FRAY_REGISTER_TYPE(enginetest::Settings, "Test.Settings", "Test/Settings");
