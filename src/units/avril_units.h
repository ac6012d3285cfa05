// Avril's projectiles: the attack bullet (a straight bullet with a chance to freeze what it hits)
// and the stun grenade (thrown on an arc; it stuns and flashes what stands near where it lands).
// Their behaviour is authored in their graphs; the classes hold the values those graphs read.
#pragma once

#include <cstdint>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/bullet.h"
#include "units/simple_bullet.h"

class Avril_AttackBullet : public SimpleBullet {
public:
    /// Chance (0..1) that a hit also freezes the target.
    float freezeFrameChance = 0.0f;
    bool SpecialEffect = false;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class Avril_StunGrenade : public Bullet {
public:
    float StunRadiusScale = 1.0f;
    float FlashRadiusScale = 1.0f;
    /// Seconds of stun given to each actor inside the stun radius.
    float StunTime = 0.0f;
    float SlowdownSpeedScale = 1.0f;
    float SlowdownDuration = 3.0f;
    /// The in-flight look (presentation; kept out of the state hash).
    engine::Ref<engine::Node> Com_FlyingEffect;
    float FlyDuration = 0.0f;
    float Const_FlyingSpeed = 0.0f;
    engine::Vector3 Const_FlyingDirection{0.0f, 0.0f, 0.0f};
    float Const_FlashDuration = 0.0f;
    float Const_FlashRadius = 0.0f;
    float Const_FlashInnerRadius = 0.0f;
    float Const_StunRadius = 0.0f;
    std::int32_t Const_StunBreakBalance = 0;
    /// Presentation only.
    engine::Color Const_FlashColor{0.0f, 0.0f, 0.0f, 0.0f};

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitGrenadeValues(engine::FieldVisitor& v);
};
