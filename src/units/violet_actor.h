// Violet, a shooter: the charged attack whose hit reaction grows with the charge, the dash volley
// (skill 0), the mines (skill 1), stealth (skill 2) and the ultimate.
#pragma once

#include <cstdint>

#include "actionplayer/player.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/injury_type.h"
#include "units/shooter_actor.h"
#include "variables/object.h"

class Violet_Actor : public Shooter_Actor {
public:
    Violet_Actor();

    /// Secondary motion of the rig (presentation only).
    engine::Ref<engine::Component> Visual_SpringBone;

    std::int32_t Attack_Const_BulletBaseDamage = 0;
    float Attack_Const_BulletDamageRatio = 0.0f;
    float Attack_Const_ChargeTime = 0.0f;
    float Attack_ChargeScale = 0.0f;
    InjuryType Attack_BulletInjuryType = InjuryType::NonReaction;
    float Attack_HitStandChargeScale = 0.05f;
    float Attack_HitStandBackChargeScale = 0.25f;
    float Attack_HitJuggleChargeScale = 0.25f;

    float Skill0_DashDistance = 0.0f;
    engine::Ref<LogicUnit> Skill0_BulletPrefab;
    float Skill0_BulletAngleInterval = 0.0f;
    std::int32_t Skill0_BulletDamage = 0;
    std::int32_t Skill0_BulletFreezeFrame = 0;
    float Skill0_BulletLife = 0.0f;
    float Skill0_BulletFlySpeed = 0.0f;
    float Skill0_ShootDuration = 0.5f;
    float Skill0_MoveSpeedBuffScale = 1.0f;
    float Skill0_MoveSpeedBuffDuration = 1.0f;
    bool Skill0_ShootJuggle = false;

    /// The mine's template.
    engine::Ref<LogicUnit> Skill1_Const_MinePrefab;
    std::int32_t Skill1_Const_MineCount = 3;
    std::int32_t Skill1_PreloadCount = 10;
    /// The mine just thrown (a live unit).
    engine::Ref<LogicUnit> Skill1_MineInstance;
    /// The live mines, oldest first.
    variables::List<variables::object> Skill1_MineInstanceList;
    engine::Vector3 Skill1_TargetPosition{0.0f, 0.0f, 0.0f};
    float Skill1_Const_ThrowRadius = 0.0f;
    engine::Vector3 Skill1_Const_ThrowPosition{0.0f, 0.0f, 0.0f};
    float Skill1_Const_FlyDuration = 0.0f;
    float Skill1_Mine_InjuryTypeLevel = 0.0f;
    float Skill1_SlowdownScale = 0.75f;
    float Skill1_SlowdownDuration = 3.0f;
    float Skill1_AddStun = 0.0f;

    float Skill2_Duration = 0.0f;
    /// Single precision, not exactly one third.
    float Skill2_Const_StealthMoveSpeedScale = 0.333333f;
    float Skill2_Const_StealtFastRunSpeedScale = 2.0f;
    float Skill2_Const_FastRunDuration = 0.6f;
    engine::Ref<::ActionPlayer::Player> Skill2_Const_SM;

    float Ultra_Duration = 0.0f;
    engine::Ref<::ActionPlayer::Player> Ultra_Const_SM;

    /// The attack bullet's reaction for the charge: the juggle test first, then stand-back, then
    /// stand, else none. With the default scales stand-back is never reached.
    InjuryType Attack_GetBulletInjuryTask() const;
    /// StandBack above level 1.5, Stand above 0.5, else none.
    InjuryType Skill1_Mine_InjuryType() const;
    /// Whether the presentation may show the stealth look: to the local player's team always,
    /// to the others only while not stealthed.
    bool Visual_EffectOnStealth() const;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitVioletValues(engine::FieldVisitor& v, bool simulated);
};
