/*
 * Presents the hero's values to field visitors, in one pass for the simulated state and one for
 * all fields. Both passes let Shooter_Actor list its values first and then go through the shared
 * VisitAvrilValues, so the two listings agree on names and order for everything in it.
 */
#include "units/avril_actor.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Avril_Actor, "Avril_Actor", "Units/Avril_Actor");

// A value added here enters both passes at once, so it also becomes part of the simulated state.
// Put a value that must stay out of that state directly in VisitFields. The visitor sees the
// quoted names, not the members, so renaming a member does not change them.
void Avril_Actor::VisitAvrilValues(engine::FieldVisitor& v) {
    v.Field("ReloadState", ReloadState);
    v.Field("ReloadAndLeverState", ReloadAndLeverState);
    v.Field("AttackBulletFreezeChance", AttackBulletFreezeChance);
    v.Field("AttackBulletFreezeFrame", AttackBulletFreezeFrame);
    v.Field("Skill0_Const_CurveScaleZ", Skill0_Const_CurveScaleZ);
    v.Field("Skill0_Talent", Skill0_Talent);
    v.Field("Skill0_Talent_Percent", Skill0_Talent_Percent);
    v.Field("Skill0_PlaySpeed", Skill0_PlaySpeed);
    v.Field("Skill0_PassiveA", Skill0_PassiveA);
    v.Field("Skill0_PassiveA_Var_Duration", Skill0_PassiveA_Var_Duration);
    v.Field("Skill0_PassiveA_Var_Scale", Skill0_PassiveA_Var_Scale);
    v.Field("Skill1_TargetPosition", Skill1_TargetPosition);
    v.Field("Skill1_Const_ThrowRadius", Skill1_Const_ThrowRadius);
    v.Field("Skill1_Const_StunGrenadePrefab", Skill1_Const_StunGrenadePrefab);
    v.Field("Skill1_Const_ThrowPosition", Skill1_Const_ThrowPosition);
    v.Field("Skill1_Const_FlyDuration", Skill1_Const_FlyDuration);
    v.Field("Skill1_Const_SlowdownDuration", Skill1_Const_SlowdownDuration);
    v.Field("Skill1_FlashRadiusScale", Skill1_FlashRadiusScale);
    v.Field("Skill1_StunRadiusScale", Skill1_StunRadiusScale);
    v.Field("Skill1_StunTime", Skill1_StunTime);
    v.Field("Skill2_Const_Damage", Skill2_Const_Damage);
    v.Field("Skill2_Const_FreezeFrame", Skill2_Const_FreezeFrame);
    v.Field("Skill2_Const_StunTime", Skill2_Const_StunTime);
    // The vector and the three components after it are visited as four separate entries; nothing
    // here derives one from the other.
    v.Field("Skill2_Const_Push", Skill2_Const_Push);
    v.Field("Skill2_Const_PushX", Skill2_Const_PushX);
    v.Field("Skill2_Const_PushY", Skill2_Const_PushY);
    v.Field("Skill2_Const_PushZ", Skill2_Const_PushZ);
    v.Field("Skill2_ReloadBullet", Skill2_ReloadBullet);
    v.Field("Skill2_AttackAngle", Skill2_AttackAngle);
    v.Field("Ultra_Const_BulletDamage", Ultra_Const_BulletDamage);
    v.Field("Ultra_Const_BulletFlySpeed", Ultra_Const_BulletFlySpeed);
    v.Field("Ultra_Const_BulletLife", Ultra_Const_BulletLife);
    v.Field("Ultra_Const_KeepTime", Ultra_Const_KeepTime);
    v.Field("Ultra_Const_FireRate", Ultra_Const_FireRate);
    v.Field("Ultra_PenetrateWallDamageScale", Ultra_PenetrateWallDamageScale);
}

void Avril_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Shooter_Actor::VisitSimulatedState(v);
    VisitAvrilValues(v);
}

void Avril_Actor::VisitFields(engine::FieldVisitor& v) {
    Shooter_Actor::VisitFields(v);
    // Listed in this pass only, so a change of this reference does not show in the simulated
    // state.
    v.Field("Ultra_Const_FastShootSM", Ultra_Const_FastShootSM);
    VisitAvrilValues(v);
}
