/*
 * Passes the shooter's camera, magazine and fire values to a field visitor, after those of the
 * base actor. The simulated-state visit and the general field visit share one list, so both cover
 * the same shooter fields.
 */
#include "units/shooter_actor.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Shooter_Actor, "Shooter_Actor", "Units/Shooter_Actor");

// A field added here reaches both visits at once. That includes the Const_ settings, the state
// names and the bullet template, which therefore count as simulated state too, unlike most
// settings of the base class.
template <class V>
void Shooter_Actor::VisitShooterValues(V& v) {
    v.Field("Const_AttackCamLocalZOffset", Const_AttackCamLocalZOffset);
    v.Field("Const_AttackCamDistance", Const_AttackCamDistance);
    v.Field("Const_AttackCamPitch", Const_AttackCamPitch);
    v.Field("Const_AttackCamResetDelay", Const_AttackCamResetDelay);
    v.Field("State_Reload", State_Reload);
    v.Field("State_ReloadAndLever", State_ReloadAndLever);
    v.Field("State_Lever", State_Lever);
    v.Field("BulletCount", BulletCount);
    v.Field("Const_AttackBulletCountMax", Const_AttackBulletCountMax);
    v.Field("Const_AttackBulletConsume", Const_AttackBulletConsume);
    v.Field("FireRate", FireRate);
    v.Field("Const_AttackFireRate", Const_AttackFireRate);
    v.Field("Const_AttackShootScatter", Const_AttackShootScatter);
    v.Field("Const_AttackMoveSpeed", Const_AttackMoveSpeed);
    v.Field("Const_ReloadSpeedMaxBulletScale", Const_ReloadSpeedMaxBulletScale);
    v.Field("BulletPrefab", BulletPrefab);
    v.Field("AttackBulletDamage", AttackBulletDamage);
    v.Field("AttackBulletFlySpeed", AttackBulletFlySpeed);
    v.Field("AttackBulletLife", AttackBulletLife);
    v.Field("NeedLever", NeedLever);
}

void Shooter_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    // The base fields come first in both visits, so the shooter's fields follow them in the same
    // order.
    BasePlayerActor::VisitSimulatedState(v);
    VisitShooterValues(v);
}

void Shooter_Actor::VisitFields(engine::FieldVisitor& v) {
    BasePlayerActor::VisitFields(v);
    VisitShooterValues(v);
}
