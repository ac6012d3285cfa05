// Logan, a fighter: the electric attack with its level-dependent hit reaction, the rush (skill 0),
// the guard (skill 1), the three-loop charge (skill 2), the quake ultimate and the damage-immunity
// passive.
#pragma once

#include <cstdint>

#include "actionplayer/player.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/fighter_actor.h"
#include "units/injury_type.h"

class Logan_Actor : public Fighter_Actor {
public:
    std::int32_t AttackElectricDamage = 5;
    std::int32_t AttackElectricFreezeFrame = 0;
    float AttackElectricSlowdownTime = 0.0f;
    float AttackElectricSlowdownScale = 0.0f;
    float AttackInjuryTypeLevel = 0.0f;
    float AttackPushScale = 1.0f;

    float Skill0_Const_TurnSpeed = 0.0f;
    std::int32_t Skill0_Const_HitInterval = 5;
    std::int32_t Skill0_Const_Damage = 0;
    std::int32_t Skill0_Const_EndDamage = 0;
    std::int32_t Skill0_Const_FreezeFrame = 0;
    std::int32_t Skill0_Const_EndFreezeFrame = 0;
    float Skill0_Var_Mana = 0.0f;
    float Skill0_Const_ManaMax = 0.0f;
    float Skill0_Var_SetKeeptime = 0.0f;
    float Skill0_Const_MoveSpeed = 0.0f;
    engine::Vector3 Skill0_Const_Skill0Push{0.0f, 0.0f, 0.0f};
    engine::Vector3 Skill0_Const_Skill0EndPush{0.0f, 0.0f, 0.0f};
    float Skill0_Const_Skill0EndPushZ = 0.0f;
    float Skill0_Const_Skill0EndPushY = 0.0f;
    std::int32_t Skill0_Const_BreakWallDamage = 1000;
    float Skill0_BlastRadiusYScale = 1.0f;
    float Skill0_BlastRadiusZScale = 1.0f;
    bool IsPassiveSkill_25010 = false;
    bool Skill0_RushBreakWall = false;

    float Skill1_ReceiveDamageScale = 1.0f;
    float Skill1_Const_ReceiveDamageScale = 1.0f;
    float Skill1_Const_KeepTime = 0.0f;
    std::int32_t Skill1_Const_FreezeFrame = 0;
    engine::Vector3 Skill1_Const_PushForce{0.0f, 0.0f, 0.0f};
    engine::Ref<::ActionPlayer::Player> Skill1_Const_SMBuffUp;

    // Skill 2: the working values (Var) take the values of the loop reached (1 to 3).
    /// The charge's aim indicator on the HUD (presentation).
    engine::Ref<engine::Component> Skill2_Const_HintUI;
    float Skill2_Var_StunTime = 0.0f;
    bool Skill2_Var_CanBreakWall = false;
    std::int32_t Skill2_Var_Damage = 0;
    std::int32_t Skill2_Const_Loop1Damage = 0;
    std::int32_t Skill2_Const_Loop2Damage = 0;
    std::int32_t Skill2_Const_Loop3Damage = 0;
    std::int32_t Skill2_Var_FreezeFrame = 0;
    std::int32_t Skill2_Const_Loop1FreezeFrame = 0;
    std::int32_t Skill2_Const_Loop2FreezeFrame = 0;
    std::int32_t Skill2_Const_Loop3FreezeFrame = 0;
    float Skill2_Var_CdBarValueCoast = 0.0f;
    float Skill2_Const_Loop3StunTime = 0.0f;
    float Skill2_Var_Distance = 0.0f;
    float Skill2_Const_Loop1Distance = 0.0f;
    float Skill2_Const_Loop2Distance = 0.0f;
    float Skill2_Const_Loop3Distance = 0.0f;
    float Skill2_Var_UIDistance = 0.0f;
    engine::Vector3 Skill2_Var_Push{0.0f, 0.0f, 0.0f};
    engine::Vector3 Skill2_Const_Loo1Push{0.0f, 0.0f, 0.0f};
    engine::Vector3 Skill2_Const_Loo2Push{0.0f, 0.0f, 0.0f};
    engine::Vector3 Skill2_Const_Loo3Push{0.0f, 0.0f, 0.0f};
    std::int32_t Skill2_Const_BreakWallDamage = 100;
    InjuryType Skill2_Var_InjuryType = InjuryType::NonReaction;
    InjuryType Skill2_Const_Loop1InjuryType = InjuryType::NonReaction;
    InjuryType Skill2_Const_Loop2InjuryType = InjuryType::NonReaction;
    InjuryType Skill2_Const_Loop3InjuryType = InjuryType::NonReaction;
    float Skill2_ChargeSpeed = 1.0f;

    /// The ultimate's aim indicator on the HUD (presentation).
    engine::Ref<engine::Component> Ultra_Const_HintUI;
    /// The quake bullet's template.
    engine::Ref<LogicUnit> Ultra_Const_QuakePrefab;
    std::int32_t Ultra_Const_Damage = 0;
    std::int32_t Ultra_Const_FreezeFrame = 0;
    float Ultra_Const_StunTime = 0.0f;
    float Ultra_Start_Speed = 1.0f;

    bool Passive_Var_CanDamageImmunity = false;
    float Passive_Const_DamageImmunityKeepTime = 0.0f;

    /// Juggle above level 1.5, StandBack above 0.5, else Stand (the bounds themselves fall to the
    /// weaker reaction).
    InjuryType AttackInjuryType() const;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitLoganValues(engine::FieldVisitor& v, bool simulated);
};
