#include "units/doctor_smoke_bomb.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Doctor_SmokeBomb, "Doctor_SmokeBomb", "Units/Doctor_SmokeBomb");

void Doctor_SmokeBomb::VisitSmokeValues(engine::FieldVisitor& v) {
    v.Field("Const_KeepTime", Const_KeepTime);
    v.Field("Const_SmokeRadius", Const_SmokeRadius);
    v.Field("Const_SmokeScale", Const_SmokeScale);
}

// The spawning skill writes the values into a pooled smoke, so they are simulated state.
void Doctor_SmokeBomb::VisitSimulatedState(engine::FieldVisitor& v) {
    Building::VisitSimulatedState(v);
    VisitSmokeValues(v);
}

void Doctor_SmokeBomb::VisitFields(engine::FieldVisitor& v) {
    Building::VisitFields(v);
    VisitSmokeValues(v);
}
