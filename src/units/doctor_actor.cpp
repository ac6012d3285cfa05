/*
 * Hands the hero's values to field visitors. Two public entry points, one for simulated state and
 * one for all fields, first run the fighter's own visit and then share VisitDoctorValues, so both
 * see the same values in the same order. The simulated flag tells that shared list which visit is
 * running.
 */
#include "units/doctor_actor.h"

#include "engine/type_registry.h"
#include "units/hero_fields.h"

FRAY_REGISTER_TYPE(Doctor_Actor, "Doctor_Actor", "Units/Doctor_Actor");

void Doctor_Actor::VisitDoctorValues(engine::FieldVisitor& v, bool simulated) {
    v.Field("Const_Attack02PushX", Const_Attack02PushX);
    v.Field("Const_Attack02PushY", Const_Attack02PushY);
    v.Field("Const_Attack02PushZ", Const_Attack02PushZ);
    v.Field("Attack02EnterSpeed", Attack02EnterSpeed);
    v.Field("Attack02ExitSpeed", Attack02ExitSpeed);
    v.Field("Skill0_Const_MoveSpeed", Skill0_Const_MoveSpeed);
    v.Field("Skill0_Const_AirAttackDrag", Skill0_Const_AirAttackDrag);
    v.Field("Skill0_AttackDamage", Skill0_AttackDamage);
    v.Field("Skill0_AttackFreezeFrame", Skill0_AttackFreezeFrame);
    // The one entry that depends on the flag: the injury type goes through a helper that is told
    // which visit this is, while the others are plain fields.
    herofields::Injury(v, "Skill0_AttackInjuryType", Skill0_AttackInjuryType, simulated);
    v.Field("Skill0_Attack_PlaySpeed", Skill0_Attack_PlaySpeed);
    v.Field("Skill0_Const_CurveScaleZ", Skill0_Const_CurveScaleZ);
    v.Field("Skill0_Const_PlaySpeed", Skill0_Const_PlaySpeed);
    v.Field("Skill1_Const_Damage", Skill1_Const_Damage);
    v.Field("Skill1_Const_FreezeFrame", Skill1_Const_FreezeFrame);
    v.Field("Skill1_Const_Push", Skill1_Const_Push);
    v.Field("Skill1_Const_DistanceScale", Skill1_Const_DistanceScale);
    v.Field("Skill1_ActionSpeed", Skill1_ActionSpeed);
    v.Field("Skill1_RefreshOnKill", Skill1_RefreshOnKill);
    v.Field("IsPassiveSkill_129", IsPassiveSkill_129);
    v.Field("IsPassiveSkill_25104", IsPassiveSkill_25104);
    v.Field("IsPassiveSkill_25104Scale", IsPassiveSkill_25104Scale);
    v.Field("Skill2_Const_SmokeKeepTime", Skill2_Const_SmokeKeepTime);
    v.Field("Skill2_Const_SmokePrefab", Skill2_Const_SmokePrefab);
    v.Field("Skill2_Const_SmokeRadius", Skill2_Const_SmokeRadius);
    v.Field("Skill2_Const_SmokeScale", Skill2_Const_SmokeScale);
    v.Field("Ultra_Const_Damage", Ultra_Const_Damage);
    v.Field("Ultra_Const_Push", Ultra_Const_Push);
    v.Field("Ultra_Const_FreezeFrame", Ultra_Const_FreezeFrame);
    v.Field("Ultra_Const_Radius", Ultra_Const_Radius);
    v.Field("Ultra_Move_Speed", Ultra_Move_Speed);
    // A bool in spite of its name, so it is visited as a plain field and not through the injury
    // helper.
    v.Field("Ultra_HeavyInjuryType", Ultra_HeavyInjuryType);
}

void Doctor_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Fighter_Actor::VisitSimulatedState(v);
    VisitDoctorValues(v, true);
}

void Doctor_Actor::VisitFields(engine::FieldVisitor& v) {
    Fighter_Actor::VisitFields(v);
    // Listed here and not in the shared list, which keeps this presentation reference out of the
    // simulated state.
    v.Field("Visual_SpringBone", Visual_SpringBone);
    VisitDoctorValues(v, false);
}
