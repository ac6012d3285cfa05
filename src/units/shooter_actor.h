// The shooter family of heroes (Avril, Violet): the attack camera, the magazine and the fire
// values that the shoot and reload tasks read and write.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "units/logic_unit.h"
#include "units/player_actor.h"

class Shooter_Actor : public BasePlayerActor {
public:
    float Const_AttackCamLocalZOffset = 0.0f;
    float Const_AttackCamDistance = 0.0f;
    float Const_AttackCamPitch = 0.0f;
    float Const_AttackCamResetDelay = 1.0f;

    std::string State_Reload = "Reload";
    std::string State_ReloadAndLever = "ReloadAndLever";
    std::string State_Lever = "Lever";

    std::int32_t BulletCount = 0;
    std::int32_t Const_AttackBulletCountMax = 0;
    std::int32_t Const_AttackBulletConsume = 1;
    std::int32_t FireRate = 0;
    std::int32_t Const_AttackFireRate = 0;
    float Const_AttackShootScatter = 0.0f;
    float Const_AttackMoveSpeed = 3.0f;
    float Const_ReloadSpeedMaxBulletScale = 0.0f;
    /// The attack's bullet template (a template unit, never a live one).
    engine::Ref<LogicUnit> BulletPrefab;
    std::int32_t AttackBulletDamage = 0;
    float AttackBulletFlySpeed = 0.0f;
    float AttackBulletLife = 0.0f;
    bool NeedLever = false;

    float AttackMoveSpeed() const { return Const_AttackMoveSpeed * MoveSpeedScale; }

    bool CanTransitToAttack() const override { return BulletCount > 0; }
    bool Common_IsShooterActor() const override { return true; }

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    template <class V>
    void VisitShooterValues(V& v);
};
