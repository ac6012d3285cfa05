// Avril, a shooter: the freezing chance of her attack bullets, the dash (skill 0), the stun grenade
// (skill 1), the kick (skill 2) and the rapid-fire ultimate.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/player.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/shooter_actor.h"

// Holds the values of one shooter hero, grouped by attack, skills and ultimate, and hands them to
// field visitors. It adds no behaviour of its own to Shooter_Actor: its methods only list the
// values, through one private helper that both public visits call.
class Avril_Actor : public Shooter_Actor {
public:
    std::string ReloadState;
    std::string ReloadAndLeverState;

    // On a scale of 0 to 1, the default 0.2 is one chance in five.
    float AttackBulletFreezeChance = 0.2f;
    std::int32_t AttackBulletFreezeFrame = 1;

    float Skill0_Const_CurveScaleZ = 0.0f;
    bool Skill0_Talent = false;
    float Skill0_Talent_Percent = 0.0f;
    float Skill0_PlaySpeed = 1.0f;
    bool Skill0_PassiveA = false;
    float Skill0_PassiveA_Var_Duration = 0.0f;
    float Skill0_PassiveA_Var_Scale = 0.0f;

    engine::Vector3 Skill1_TargetPosition{0.0f, 0.0f, 0.0f};
    float Skill1_Const_ThrowRadius = 0.0f;
    /// The stun grenade's template.
    engine::Ref<LogicUnit> Skill1_Const_StunGrenadePrefab;
    engine::Vector3 Skill1_Const_ThrowPosition{0.0f, 0.0f, 0.0f};
    float Skill1_Const_FlyDuration = 0.0f;
    float Skill1_Const_SlowdownDuration = 0.0f;
    // Both radius scales start at 1, the neutral factor, and match the defaults of the same scales
    // in Avril_StunGrenade.
    float Skill1_FlashRadiusScale = 1.0f;
    float Skill1_StunRadiusScale = 1.0f;
    float Skill1_StunTime = 0.0f;

    std::int32_t Skill2_Const_Damage = 0;
    std::int32_t Skill2_Const_FreezeFrame = 0;
    float Skill2_Const_StunTime = 0.0f;
    engine::Vector3 Skill2_Const_Push{0.0f, 0.0f, 0.0f};
    float Skill2_Const_PushX = 0.0f;
    float Skill2_Const_PushY = 0.0f;
    float Skill2_Const_PushZ = 0.0f;
    bool Skill2_ReloadBullet = false;
    float Skill2_AttackAngle = 0.0f;

    std::int32_t Ultra_Const_BulletDamage = 0;
    float Ultra_Const_BulletFlySpeed = 0.0f;
    float Ultra_Const_BulletLife = 0.0f;
    float Ultra_Const_KeepTime = 0.0f;
    std::int32_t Ultra_Const_FireRate = 0;
    // The leading :: starts the name lookup in the global namespace, so a member called
    // ActionPlayer in this class or a base cannot hide the namespace.
    engine::Ref<::ActionPlayer::Player> Ultra_Const_FastShootSM;
    float Ultra_PenetrateWallDamageScale = 0.0f;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // Not virtual: a derived class extends the two public visits and calls these versions first.
    void VisitAvrilValues(engine::FieldVisitor& v);
};
