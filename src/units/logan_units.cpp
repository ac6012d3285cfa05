/*
 * Registers the ultimate's quake type with the engine and adds its stun seconds to both field
 * walks, after the bullet's.
 */
#include "units/logan_units.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Logan_Quake, "Logan_Quake", "Units/Logan_Quake");

void Logan_Quake::VisitSimulatedState(engine::FieldVisitor& v) {
    Bullet::VisitSimulatedState(v);
    v.Field("Const_StunTime", Const_StunTime);
}

void Logan_Quake::VisitFields(engine::FieldVisitor& v) {
    Bullet::VisitFields(v);
    v.Field("Const_StunTime", Const_StunTime);
}
