/*
 * Lists the values of the attack bullet and the stun grenade for field visitors. Each class lets
 * its base list first and then adds its own values, once for the simulated state and once for all
 * fields.
 */
#include "units/avril_units.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Avril_AttackBullet, "Avril_AttackBullet", "Units/Avril_AttackBullet");
FRAY_REGISTER_TYPE(Avril_StunGrenade, "Avril_StunGrenade", "Units/Avril_StunGrenade");

// Names the same two values as VisitFields below; with no shared helper here, a new simulated
// value has to be added in both methods.
void Avril_AttackBullet::VisitSimulatedState(engine::FieldVisitor& v) {
    SimpleBullet::VisitSimulatedState(v);
    v.Field("freezeFrameChance", freezeFrameChance);
    v.Field("SpecialEffect", SpecialEffect);
}

void Avril_AttackBullet::VisitFields(engine::FieldVisitor& v) {
    SimpleBullet::VisitFields(v);
    v.Field("freezeFrameChance", freezeFrameChance);
    v.Field("SpecialEffect", SpecialEffect);
}

// Shared by both grenade visits, so whatever is listed here counts as simulated state.
void Avril_StunGrenade::VisitGrenadeValues(engine::FieldVisitor& v) {
    v.Field("StunRadiusScale", StunRadiusScale);
    v.Field("FlashRadiusScale", FlashRadiusScale);
    v.Field("StunTime", StunTime);
    v.Field("SlowdownSpeedScale", SlowdownSpeedScale);
    v.Field("SlowdownDuration", SlowdownDuration);
    v.Field("FlyDuration", FlyDuration);
    v.Field("Const_FlyingSpeed", Const_FlyingSpeed);
    v.Field("Const_FlyingDirection", Const_FlyingDirection);
    v.Field("Const_FlashDuration", Const_FlashDuration);
    v.Field("Const_FlashRadius", Const_FlashRadius);
    v.Field("Const_FlashInnerRadius", Const_FlashInnerRadius);
    v.Field("Const_StunRadius", Const_StunRadius);
    v.Field("Const_StunBreakBalance", Const_StunBreakBalance);
}

void Avril_StunGrenade::VisitSimulatedState(engine::FieldVisitor& v) {
    Bullet::VisitSimulatedState(v);
    VisitGrenadeValues(v);
}

void Avril_StunGrenade::VisitFields(engine::FieldVisitor& v) {
    Bullet::VisitFields(v);
    VisitGrenadeValues(v);
    // The effect and the colour stay outside VisitGrenadeValues because they are presentation and
    // must not influence the state hash.
    v.Field("Com_FlyingEffect", Com_FlyingEffect);
    v.Field("Const_FlashColor", Const_FlashColor);
}
