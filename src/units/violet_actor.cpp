/*
 * Turns Violet's numeric state into hit reactions and a stealth-visibility answer, and exposes her
 * fields by name to field visitors. The three queries read state and change nothing. Both visits
 * run the Shooter_Actor part first and share VisitVioletValues; the simulated visit then adds the
 * current mine and the mine count, while VisitFields adds the references to the spring bone and
 * the two players.
 */
#include "units/violet_actor.h"

#include <memory>
#include <vector>

#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "units/hero_fields.h"

FRAY_REGISTER_TYPE(Violet_Actor, "Violet_Actor", "Units/Violet_Actor");

// A fresh empty list for each instance: the handle is non-null from construction and not shared
// with another Violet.
Violet_Actor::Violet_Actor() : Skill1_MineInstanceList(std::make_shared<std::vector<variables::object>>()) {}

InjuryType Violet_Actor::Attack_GetBulletInjuryTask() const {
    const float charge = Attack_ChargeScale;
    // Tested from the strongest reaction down, and a charge equal to a threshold reaches it. With
    // juggle at 0.5, stand-back at 0.25 and stand at 0.05, a charge of 0.3 gives StandBack, 0.1
    // gives Stand and 0.02 gives NonReaction.
    if (charge >= Attack_HitJuggleChargeScale) return InjuryType::JuggleDown;
    if (charge >= Attack_HitStandBackChargeScale) return InjuryType::StandBack;
    if (charge >= Attack_HitStandChargeScale) return InjuryType::Stand;
    return InjuryType::NonReaction;
}

InjuryType Violet_Actor::Skill1_Mine_InjuryType() const {
    // Both comparisons are strict: level 1.5 still gives Stand and 0.5 gives NonReaction, so the
    // whole levels 0, 1 and 2 fall clear of the limits.
    if (Skill1_Mine_InjuryTypeLevel > 1.5f) return InjuryType::StandBack;
    if (Skill1_Mine_InjuryTypeLevel > 0.5f) return InjuryType::Stand;
    return InjuryType::NonReaction;
}

bool Violet_Actor::Visual_EffectOnStealth() const {
    return team() == GameManager::playerTeam() || !IsStealth;
}

void Violet_Actor::VisitVioletValues(engine::FieldVisitor& v, bool simulated) {
    v.Field("Attack_Const_BulletBaseDamage", Attack_Const_BulletBaseDamage);
    v.Field("Attack_Const_BulletDamageRatio", Attack_Const_BulletDamageRatio);
    v.Field("Attack_Const_ChargeTime", Attack_Const_ChargeTime);
    v.Field("Attack_ChargeScale", Attack_ChargeScale);
    // The simulated flag matters for this field alone; the others are visited the same way for
    // both callers.
    herofields::Injury(v, "Attack_BulletInjuryType", Attack_BulletInjuryType, simulated);
    v.Field("Attack_HitStandChargeScale", Attack_HitStandChargeScale);
    v.Field("Attack_HitStandBackChargeScale", Attack_HitStandBackChargeScale);
    v.Field("Attack_HitJuggleChargeScale", Attack_HitJuggleChargeScale);
    v.Field("Skill0_DashDistance", Skill0_DashDistance);
    v.Field("Skill0_BulletPrefab", Skill0_BulletPrefab);
    v.Field("Skill0_BulletAngleInterval", Skill0_BulletAngleInterval);
    v.Field("Skill0_BulletDamage", Skill0_BulletDamage);
    v.Field("Skill0_BulletFreezeFrame", Skill0_BulletFreezeFrame);
    v.Field("Skill0_BulletLife", Skill0_BulletLife);
    v.Field("Skill0_BulletFlySpeed", Skill0_BulletFlySpeed);
    v.Field("Skill0_ShootDuration", Skill0_ShootDuration);
    v.Field("Skill0_MoveSpeedBuffScale", Skill0_MoveSpeedBuffScale);
    v.Field("Skill0_MoveSpeedBuffDuration", Skill0_MoveSpeedBuffDuration);
    v.Field("Skill0_ShootJuggle", Skill0_ShootJuggle);
    v.Field("Skill1_Const_MinePrefab", Skill1_Const_MinePrefab);
    v.Field("Skill1_Const_MineCount", Skill1_Const_MineCount);
    v.Field("Skill1_PreloadCount", Skill1_PreloadCount);
    v.Field("Skill1_TargetPosition", Skill1_TargetPosition);
    v.Field("Skill1_Const_ThrowRadius", Skill1_Const_ThrowRadius);
    v.Field("Skill1_Const_ThrowPosition", Skill1_Const_ThrowPosition);
    v.Field("Skill1_Const_FlyDuration", Skill1_Const_FlyDuration);
    v.Field("Skill1_Mine_InjuryTypeLevel", Skill1_Mine_InjuryTypeLevel);
    v.Field("Skill1_SlowdownScale", Skill1_SlowdownScale);
    v.Field("Skill1_SlowdownDuration", Skill1_SlowdownDuration);
    v.Field("Skill1_AddStun", Skill1_AddStun);
    v.Field("Skill2_Duration", Skill2_Duration);
    v.Field("Skill2_Const_StealthMoveSpeedScale", Skill2_Const_StealthMoveSpeedScale);
    v.Field("Skill2_Const_StealtFastRunSpeedScale", Skill2_Const_StealtFastRunSpeedScale);
    v.Field("Skill2_Const_FastRunDuration", Skill2_Const_FastRunDuration);
    v.Field("Ultra_Duration", Ultra_Duration);
}

void Violet_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Shooter_Actor::VisitSimulatedState(v);
    VisitVioletValues(v, true);
    v.Field("Skill1_MineInstance", Skill1_MineInstance);
    // The list is visited as its length, a null handle counting as 0. The visitor gets a local
    // copy, so a value written to it would not resize the list.
    auto mines = static_cast<std::int32_t>(Skill1_MineInstanceList ? Skill1_MineInstanceList->size() : 0);
    v.Field("Skill1_MineInstanceList.Count", mines);
}

void Violet_Actor::VisitFields(engine::FieldVisitor& v) {
    Shooter_Actor::VisitFields(v);
    v.Field("Visual_SpringBone", Visual_SpringBone);
    v.Field("Skill2_Const_SM", Skill2_Const_SM);
    v.Field("Ultra_Const_SM", Ultra_Const_SM);
    VisitVioletValues(v, false);
}
