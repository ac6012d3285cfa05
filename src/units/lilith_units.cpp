#include "units/lilith_units.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Lilith_Soulblast, "Lilith_Soulblast", "Units/Lilith_Soulblast");

void Lilith_Soulblast::VisitValues(engine::FieldVisitor& v) {
    v.Field("FollowTarget", FollowTarget);
    v.Field("BlastCountRemain", BlastCountRemain);
    v.Field("BlastRadius", BlastRadius);
    v.Field("BlastCount", BlastCount);
    v.Field("BlastInterval", BlastInterval);
    v.Field("SpeedDebuffDuration", SpeedDebuffDuration);
    v.Field("SpeedDebuffScale", SpeedDebuffScale);
}

// The followed unit counts by its unit id, as the other unit references of the state do.
void Lilith_Soulblast::VisitSimulatedState(engine::FieldVisitor& v) {
    Bullet::VisitSimulatedState(v);
    VisitValues(v);
}

void Lilith_Soulblast::VisitFields(engine::FieldVisitor& v) {
    Bullet::VisitFields(v);
    VisitValues(v);
}
