/*
 * Registers Violet's attack bullet and mine and lists their fields for visitors, each visit
 * running the base class's part before its own.
 */
#include "units/violet_units.h"

#include "engine/type_registry.h"
#include "units/hero_fields.h"

FRAY_REGISTER_TYPE(Violet_AttackBullet, "Violet_AttackBullet", "Units/Violet_AttackBullet");
FRAY_REGISTER_TYPE(Violet_Mine, "Violet_Mine", "Units/Violet_Mine");

void Violet_AttackBullet::VisitSimulatedState(engine::FieldVisitor& v) {
    SimpleBullet::VisitSimulatedState(v);
    // The flag tells the helper which visit is running: true here, false in VisitFields.
    herofields::Injury(v, "injuryType", injuryType, true);
}

void Violet_AttackBullet::VisitFields(engine::FieldVisitor& v) {
    SimpleBullet::VisitFields(v);
    herofields::Injury(v, "injuryType", injuryType, false);
}

void Violet_Mine::VisitMineValues(engine::FieldVisitor& v) {
    v.Field("TriggerDelay", TriggerDelay);
    v.Field("TriggerRadius", TriggerRadius);
    v.Field("Triggered", Triggered);
    v.Field("HitRadius", HitRadius);
    v.Field("FlyDuration", FlyDuration);
    v.Field("Duration", Duration);
    v.Field("DebuffMoveSpeed", DebuffMoveSpeed);
    v.Field("AddStun", AddStun);
}

void Violet_Mine::VisitSimulatedState(engine::FieldVisitor& v) {
    Bullet::VisitSimulatedState(v);
    VisitMineValues(v);
}

void Violet_Mine::VisitFields(engine::FieldVisitor& v) {
    Bullet::VisitFields(v);
    // These two references are visited here but not in VisitSimulatedState; the values both visits
    // share sit in VisitMineValues.
    v.Field("Visual", Visual);
    v.Field("TriggerCollider", TriggerCollider);
    VisitMineValues(v);
}

