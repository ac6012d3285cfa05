/*
 * Pairs each type handled through the Class wrapper with a registered name. Strings and curves
 * belong here too, although C++ holds them by value.
 */
#include "engine/animation_curve.h"
#include "variables/detail/type_registration.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterReferenceTypeKinds() {
    RegisterKinds<Class<variables::object>>("Object");
    RegisterKinds<Class<IVariableTable*>>("Table");
    RegisterKinds<Class<engine::Object*>>("EngineObject");
    RegisterKinds<Class<std::string>>("String");
    RegisterKinds<Class<variables::List<variables::object>>>("ObjectList");
    RegisterKinds<Class<engine::AnimationCurve>>("AnimationCurve");
}

}  // namespace expressions::detail
