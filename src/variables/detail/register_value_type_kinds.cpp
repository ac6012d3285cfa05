/*
 * Pairs each type handled through the Struct wrapper with a registered name, from plain numbers to
 * engine math types and the team type. Types wrapped in Class are registered by
 * RegisterReferenceTypeKinds instead.
 */
#include "engine/color.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/detail/type_registration.h"
#include "variables/logic_unit_team.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterValueTypeKinds() {
    RegisterKinds<Struct<bool>>("Bool");
    RegisterKinds<Struct<std::int32_t>>("Int");
    RegisterKinds<Struct<float>>("Float");
    RegisterKinds<Struct<engine::Vector2>>("Vector2");
    RegisterKinds<Struct<engine::Vector3>>("Vector3");
    RegisterKinds<Struct<engine::Quaternion>>("Quaternion");
    RegisterKinds<Struct<engine::Color>>("Color");
    RegisterKinds<Struct<LogicUnitTeam>>("LogicUnitTeam");
}

}  // namespace expressions::detail
