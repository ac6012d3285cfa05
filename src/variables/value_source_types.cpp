/*
 * Registers the library's types during static initialization or at an earlier call, whichever
 * comes first.
 */
#include "variables/value_source_types.h"

#include "variables/detail/type_registration.h"

namespace {

struct Registrar {
    Registrar() { RegisterVariableTypes(); }
} registrar;

}  // namespace

void RegisterVariableTypes() {
    // A function-local static is initialized once, with concurrent callers waiting, so later calls
    // register nothing again.
    static const bool done = [] {
        using namespace expressions::detail;
        RegisterValueTypeKinds();
        RegisterReferenceTypeKinds();
        RegisterListKinds();
        RegisterLogicOperators();
        RegisterNumberOperators();
        RegisterVectorOperators();
        RegisterGameStateOperators();
        RegisterValueAssets();
        return true;
    }();
    (void)done;
}
