/*
 * Adds this actor's skill rules to the player actor base and lists its fields for visitors. Two
 * small methods derive the charge skill's damage scale and its readiness from current values. The
 * field list is split in three: a shared block of values, the live instances that only the
 * simulated state visits, and the model, animator and state machine references that only the plain
 * field visit names. Each visit runs the Fighter_Actor part first.
 */
#include "units/lilith_actor.h"

#include "engine/mathf.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Lilith_Actor, "Lilith_Actor", "Units/Lilith_Actor");

// Grows from 1 without charge to the maximum at full charge: a maximum of 3 at a charge rate of
// 0.5 gives 2. It is computed on each call and so has no entry of its own among the visited
// fields.
float Lilith_Actor::Skill0_DamageScale() const {
    return engine::Mathf::Lerp(1.0f, Skill0_Const_DamageScaleMax(), Skill0_ChargeRate());
}

// The base class's condition must hold first. The energy must then exceed the minimum cost, not
// merely equal it: with a cost of 20, an energy of 20 is refused and 21 passes.
bool Lilith_Actor::Skill0_CanTransit() const {
    return BasePlayerActor::Skill0_CanTransit() && Skill0_Const_EnergyMinimumCost < Skill0_Energy;
}

// The protected fields are authored under their properties' names, so templates and graphs use
// one name for a value.
void Lilith_Actor::VisitLilithValues(engine::FieldVisitor& v) {
    // Both visits go through this list, so a field added here shows up in the simulated state and
    // in the plain field visit alike. One that belongs to a single visit goes into that method
    // instead.
    v.Field("AttackSpeed", AttackSpeed);
    v.Field("SoulAttackRadiusScale", SoulAttackRadiusScale);
    v.Field("AttackMoveSpeedScale", AttackMoveSpeedScale);
    v.Field("PlayGhostDisappearFX", PlayGhostDisappearFX);
    v.Field("Skill0_Const_DamageScaleMax", m_skill0_Const_DamageScaleMax);
    v.Field("Skill0_Const_Duration", m_skill0_Const_Duration);
    v.Field("Skill0_Const_MoveSpeed", m_skill0_Const_MoveSpeed);
    v.Field("Skill0_Const_DamageRatio", m_skill0_Const_DamageRatio);
    v.Field("Skill0_Const_CooldownTime", m_skill0_Const_CooldownTime);
    v.Field("Skill0_ChargeRate", m_skill0_ChargeRate);
    v.Field("Skill0_Const_DamageRatioRecoverSpeed", m_skill0_Const_DamageRatioRecoverSpeed);
    v.Field("Skill0_Const_DamageRatioAddByAttack", m_skill0_Const_DamageRatioAddByAttack);
    v.Field("State_Skill0_Back", m_state_Skill0_Back);
    v.Field("State_Skill0_Break", m_state_Skill0_Break);
    v.Field("Skill0_StartDamageScaleCooldown", m_skill0_StartDamageScaleCooldown);
    v.Field("Skill0_IsGhostState", m_skill0_IsGhostState);
    v.Field("Skill0_StartTime", m_skill0_StartTime);
    v.Field("Skill1_Const_Damage", m_skill1_Const_Damage);
    v.Field("Skill1_Const_FreezeFrame", m_skill1_Const_FreezeFrame);
    v.Field("Skill1_Const_Push", m_skill1_Const_Push);
    v.Field("Skill1_Const_DistanceScale", m_skill1_Const_DistanceScale);
    v.Field("Skill2_Const_Radius", m_skill2_Const_Radius);
    v.Field("Skill2_Const_Damage", m_skill2_Const_Damage);
    v.Field("Skill2_Const_BlastCount", m_skill2_Const_BlastCount);
    v.Field("Skill2_Const_BlastInterval", m_skill2_Const_BlastInterval);
    v.Field("Skill2_Const_BlastGeneraterPrefab", m_skill2_Const_BlastGeneraterPrefab);
    v.Field("Skill0_ReceiveDamageRatio", Skill0_ReceiveDamageRatio);
    v.Field("Skill0_FreshHPScale", Skill0_FreshHPScale);
    v.Field("Skill0_Const_EnergyMinimumCost", Skill0_Const_EnergyMinimumCost);
    v.Field("Skill0_Const_EnergyCostSpeed", Skill0_Const_EnergyCostSpeed);
    v.Field("Skill0_Const_EnergyChargeDuration", Skill0_Const_EnergyChargeDuration);
    v.Field("Skill0_Const_EnergyMax", Skill0_Const_EnergyMax);
    // A running value among constants: Skill0_CanTransit compares it with the minimum cost listed
    // above, and both visits carry the two together.
    v.Field("Skill0_Energy", Skill0_Energy);
    v.Field("Skill0_Const_FreshPrefab", Skill0_Const_FreshPrefab);
    v.Field("Skill0_FreshInstancePosition", Skill0_FreshInstancePosition);
    v.Field("Skill0_FreshInstanceRotation", Skill0_FreshInstanceRotation);
    v.Field("Skill1_AttackStartSpeed", Skill1_AttackStartSpeed);
    v.Field("Skill1_AttackAngle", Skill1_AttackAngle);
    v.Field("Skill1_Const_CDBonusTime", Skill1_Const_CDBonusTime);
    v.Field("State_Skill2_Ghost", m_state_Skill2_Ghost);
    v.Field("Ultra_AttackRadiusScale", Ultra_AttackRadiusScale);
    v.Field("Ultra_Const_PuppetPrefab", Ultra_Const_PuppetPrefab);
    v.Field("Ultra_Const_Duration", Ultra_Const_Duration);
    v.Field("Ultra_ForwardOffset", Ultra_ForwardOffset);
}

void Lilith_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Fighter_Actor::VisitSimulatedState(v);
    VisitLilithValues(v);
    // The spawned instances exist only while the game runs, so they are listed here and left out
    // of VisitFields.
    v.Field("Skill0_FreshInstance", Skill0_FreshInstance);
    v.Field("Ultra_PuppetInstance", Ultra_PuppetInstance);
}

void Lilith_Actor::VisitFields(engine::FieldVisitor& v) {
    Fighter_Actor::VisitFields(v);
    // These three references are absent from the simulated state, so a visitor of that state sees
    // no change when one of them is swapped.
    v.Field("Const_GhostModel", Const_GhostModel);
    v.Field("Const_GhostAnimator", Const_GhostAnimator);
    v.Field("Skill0_FreshStateMachine", Skill0_FreshStateMachine);
    VisitLilithValues(v);
}
