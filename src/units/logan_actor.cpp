/*
 * Turns Logan's attack level into an injury type and lists his values for two kinds of visit. Both
 * visits run the fighter's part first and then share one long list, so a value added to that list
 * appears in both. The simulated flag tells the two apart, and only the injury-type fields make
 * use of it. Three further fields are visited in VisitFields alone.
 */
#include "units/logan_actor.h"

#include "engine/type_registry.h"
#include "units/hero_fields.h"

FRAY_REGISTER_TYPE(Logan_Actor, "Logan_Actor", "Units/Logan_Actor");

// Reads the float level as the steps 0, 1 and 2, with the limits halfway between them, so a level
// that is slightly off, such as 0.98, still counts as 1. The higher limit has to be tested first,
// because a level above 1.5 also passes the second test.
InjuryType Logan_Actor::AttackInjuryType() const {
    // The limits themselves belong to the lower step: exactly 1.5 gives StandBack and exactly 0.5
    // gives Stand. Negative levels also give Stand.
    if (AttackInjuryTypeLevel > 1.5f) return InjuryType::Juggle;
    if (AttackInjuryTypeLevel > 0.5f) return InjuryType::StandBack;
    return InjuryType::Stand;
}

// The order of the calls is the order in which a visitor sees the fields, so moving a line changes
// the sequence for both visits.
void Logan_Actor::VisitLoganValues(engine::FieldVisitor& v, bool simulated) {
    v.Field("AttackElectricDamage", AttackElectricDamage);
    v.Field("AttackElectricFreezeFrame", AttackElectricFreezeFrame);
    v.Field("AttackElectricSlowdownTime", AttackElectricSlowdownTime);
    v.Field("AttackElectricSlowdownScale", AttackElectricSlowdownScale);
    v.Field("AttackInjuryTypeLevel", AttackInjuryTypeLevel);
    v.Field("AttackPushScale", AttackPushScale);
    v.Field("Skill0_Const_TurnSpeed", Skill0_Const_TurnSpeed);
    v.Field("Skill0_Const_HitInterval", Skill0_Const_HitInterval);
    v.Field("Skill0_Const_Damage", Skill0_Const_Damage);
    v.Field("Skill0_Const_EndDamage", Skill0_Const_EndDamage);
    v.Field("Skill0_Const_FreezeFrame", Skill0_Const_FreezeFrame);
    v.Field("Skill0_Const_EndFreezeFrame", Skill0_Const_EndFreezeFrame);
    v.Field("Skill0_Var_Mana", Skill0_Var_Mana);
    v.Field("Skill0_Const_ManaMax", Skill0_Const_ManaMax);
    v.Field("Skill0_Var_SetKeeptime", Skill0_Var_SetKeeptime);
    v.Field("Skill0_Const_MoveSpeed", Skill0_Const_MoveSpeed);
    v.Field("Skill0_Const_Skill0Push", Skill0_Const_Skill0Push);
    v.Field("Skill0_Const_Skill0EndPush", Skill0_Const_Skill0EndPush);
    v.Field("Skill0_Const_Skill0EndPushZ", Skill0_Const_Skill0EndPushZ);
    v.Field("Skill0_Const_Skill0EndPushY", Skill0_Const_Skill0EndPushY);
    v.Field("Skill0_Const_BreakWallDamage", Skill0_Const_BreakWallDamage);
    v.Field("Skill0_BlastRadiusYScale", Skill0_BlastRadiusYScale);
    v.Field("Skill0_BlastRadiusZScale", Skill0_BlastRadiusZScale);
    v.Field("IsPassiveSkill_25010", IsPassiveSkill_25010);
    v.Field("Skill0_RushBreakWall", Skill0_RushBreakWall);
    v.Field("Skill1_ReceiveDamageScale", Skill1_ReceiveDamageScale);
    v.Field("Skill1_Const_ReceiveDamageScale", Skill1_Const_ReceiveDamageScale);
    v.Field("Skill1_Const_KeepTime", Skill1_Const_KeepTime);
    v.Field("Skill1_Const_FreezeFrame", Skill1_Const_FreezeFrame);
    v.Field("Skill1_Const_PushForce", Skill1_Const_PushForce);
    v.Field("Skill2_Var_StunTime", Skill2_Var_StunTime);
    v.Field("Skill2_Var_CanBreakWall", Skill2_Var_CanBreakWall);
    // The Var field is listed along with the three Loop values, so a visitor sees the current
    // damage as well as the values set for each loop.
    v.Field("Skill2_Var_Damage", Skill2_Var_Damage);
    v.Field("Skill2_Const_Loop1Damage", Skill2_Const_Loop1Damage);
    v.Field("Skill2_Const_Loop2Damage", Skill2_Const_Loop2Damage);
    v.Field("Skill2_Const_Loop3Damage", Skill2_Const_Loop3Damage);
    v.Field("Skill2_Var_FreezeFrame", Skill2_Var_FreezeFrame);
    v.Field("Skill2_Const_Loop1FreezeFrame", Skill2_Const_Loop1FreezeFrame);
    v.Field("Skill2_Const_Loop2FreezeFrame", Skill2_Const_Loop2FreezeFrame);
    v.Field("Skill2_Const_Loop3FreezeFrame", Skill2_Const_Loop3FreezeFrame);
    v.Field("Skill2_Var_CdBarValueCoast", Skill2_Var_CdBarValueCoast);
    v.Field("Skill2_Const_Loop3StunTime", Skill2_Const_Loop3StunTime);
    v.Field("Skill2_Var_Distance", Skill2_Var_Distance);
    v.Field("Skill2_Const_Loop1Distance", Skill2_Const_Loop1Distance);
    v.Field("Skill2_Const_Loop2Distance", Skill2_Const_Loop2Distance);
    v.Field("Skill2_Const_Loop3Distance", Skill2_Const_Loop3Distance);
    v.Field("Skill2_Var_UIDistance", Skill2_Var_UIDistance);
    v.Field("Skill2_Var_Push", Skill2_Var_Push);
    // The label repeats the spelling of the member, Loo1 and not Loop1. Changing the string alone
    // would change the name that visitors receive.
    v.Field("Skill2_Const_Loo1Push", Skill2_Const_Loo1Push);
    v.Field("Skill2_Const_Loo2Push", Skill2_Const_Loo2Push);
    v.Field("Skill2_Const_Loo3Push", Skill2_Const_Loo3Push);
    v.Field("Skill2_Const_BreakWallDamage", Skill2_Const_BreakWallDamage);
    // Injury types go through a helper that is also given the flag, so it can treat the two visits
    // differently; the other fields are passed to the visitor directly.
    herofields::Injury(v, "Skill2_Var_InjuryType", Skill2_Var_InjuryType, simulated);
    herofields::Injury(v, "Skill2_Const_Loop1InjuryType", Skill2_Const_Loop1InjuryType, simulated);
    herofields::Injury(v, "Skill2_Const_Loop2InjuryType", Skill2_Const_Loop2InjuryType, simulated);
    herofields::Injury(v, "Skill2_Const_Loop3InjuryType", Skill2_Const_Loop3InjuryType, simulated);
    v.Field("Skill2_ChargeSpeed", Skill2_ChargeSpeed);
    // This prefab is in the shared list, so it is part of the simulated visit too, unlike the buff
    // and hint fields in VisitFields.
    v.Field("Ultra_Const_QuakePrefab", Ultra_Const_QuakePrefab);
    v.Field("Ultra_Const_Damage", Ultra_Const_Damage);
    v.Field("Ultra_Const_FreezeFrame", Ultra_Const_FreezeFrame);
    v.Field("Ultra_Const_StunTime", Ultra_Const_StunTime);
    v.Field("Ultra_Start_Speed", Ultra_Start_Speed);
    v.Field("Passive_Var_CanDamageImmunity", Passive_Var_CanDamageImmunity);
    v.Field("Passive_Const_DamageImmunityKeepTime", Passive_Const_DamageImmunityKeepTime);
}

void Logan_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Fighter_Actor::VisitSimulatedState(v);
    VisitLoganValues(v, true);
}

void Logan_Actor::VisitFields(engine::FieldVisitor& v) {
    Fighter_Actor::VisitFields(v);
    // These three stay out of the shared list, so the simulated visit does not report them. Moving
    // one into VisitLoganValues would add it to the simulated state.
    v.Field("Skill1_Const_SMBuffUp", Skill1_Const_SMBuffUp);
    v.Field("Skill2_Const_HintUI", Skill2_Const_HintUI);
    v.Field("Ultra_Const_HintUI", Ultra_Const_HintUI);
    VisitLoganValues(v, false);
}
