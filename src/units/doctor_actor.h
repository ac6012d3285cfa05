// Doctor, a fighter: the values of its attack, its dash strike (skill 0), its leap (skill 1), its
// smoke (skill 2) and its ultimate, and its passive switches.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/fighter_actor.h"
#include "units/injury_type.h"

// Holds data only: its methods do no more than pass the members to a visitor, after those of the
// fighter base. The initial values below stand until something sets them, so a zero damage, radius
// or speed means that none was given.
class Doctor_Actor : public Fighter_Actor {
public:
    /// Secondary motion of the rig (presentation only).
    engine::Ref<engine::Component> Visual_SpringBone;

    float Const_Attack02PushX = 0.0f;
    float Const_Attack02PushY = 0.0f;
    float Const_Attack02PushZ = 0.0f;
    float Attack02EnterSpeed = 1.0f;
    float Attack02ExitSpeed = 1.0f;

    float Skill0_Const_MoveSpeed = 0.0f;
    float Skill0_Const_AirAttackDrag = 0.0f;
    std::int32_t Skill0_AttackDamage = 0;
    std::int32_t Skill0_AttackFreezeFrame = 0;
    InjuryType Skill0_AttackInjuryType = InjuryType::NonReaction;
    float Skill0_Attack_PlaySpeed = 0.0f;
    float Skill0_Const_CurveScaleZ = 0.0f;
    float Skill0_Const_PlaySpeed = 0.0f;

    std::int32_t Skill1_Const_Damage = 0;
    std::int32_t Skill1_Const_FreezeFrame = 0;
    engine::Vector3 Skill1_Const_Push{0.0f, 0.0f, 0.0f};
    float Skill1_Const_DistanceScale = 0.0f;
    float Skill1_ActionSpeed = 1.0f;
    bool Skill1_RefreshOnKill = false;

    bool IsPassiveSkill_129 = false;
    bool IsPassiveSkill_25104 = false;
    // A number, not a switch; the bool above it with the same stem is the switch.
    float IsPassiveSkill_25104Scale = 0.0f;

    float Skill2_Const_SmokeKeepTime = 0.0f;
    /// The smoke building's template.
    engine::Ref<LogicUnit> Skill2_Const_SmokePrefab;
    float Skill2_Const_SmokeRadius = 0.0f;
    float Skill2_Const_SmokeScale = 0.0f;

    std::int32_t Ultra_Const_Damage = 0;
    engine::Vector3 Ultra_Const_Push{0.0f, 0.0f, 0.0f};
    std::int32_t Ultra_Const_FreezeFrame = 0;
    float Ultra_Const_Radius = 0.0f;
    float Ultra_Move_Speed = 6.6f;
    bool Ultra_HeavyInjuryType = false;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // Shared by both visits. A new value of the hero has to be added here to reach them both; one
    // that is only for presentation belongs in VisitFields, as the spring bone does.
    void VisitDoctorValues(engine::FieldVisitor& v, bool simulated);
};
