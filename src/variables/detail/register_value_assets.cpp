/*
 * Registers the bool, float and int value assets, the operators that go with them, and the object
 * setter. Assets and the setter go straight to the type registry with a name and a menu path,
 * while the operators use the macro.
 */
#include "variables/detail/type_registration.h"
#include "variables/engine_object_setter.h"
#include "variables/value_assets.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterValueAssets() {
    engine::TypeRegistry::Register<BoolValueAsset>("BoolValueAsset", BoolValueAsset::kMenu);
    engine::TypeRegistry::Register<FloatValueAsset>("FloatValueAsset", FloatValueAsset::kMenu);
    engine::TypeRegistry::Register<IntValueAsset>("IntValueAsset", IntValueAsset::kMenu);
    FRAY_REGISTER_OPERATOR(OperatorBoolAsset);
    FRAY_REGISTER_OPERATOR(OperatorFloatAsset);
    FRAY_REGISTER_OPERATOR(OperatorIntAsset);
    engine::TypeRegistry::Register<EngineObjectSetter>("EngineObjectSetter", "Variable/Engine Object Setter");
}

}  // namespace expressions::detail
