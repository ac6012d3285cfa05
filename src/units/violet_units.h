// Violet's projectiles: the attack bullet, whose hit reaction the hero sets from the charge at the
// shot, and the mine, whose flight, trigger and blast are written in its graph; both only hold the
// values those graphs read.
#pragma once

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "physics/gp_collider.h"
#include "units/bullet.h"
#include "units/injury_type.h"
#include "units/simple_bullet.h"

class Violet_AttackBullet : public SimpleBullet {
public:
    /// The reaction of the actor hit, set at the shot from the charge.
    InjuryType injuryType = InjuryType::NonReaction;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class Violet_Mine : public Bullet {
public:
    /// The mine's model (presentation only).
    engine::Ref<engine::Node> Visual;
    /// The sensor whose first enemy sets the mine off.
    engine::Ref<::GPCollider> TriggerCollider;
    float TriggerDelay = 0.0f;
    float TriggerRadius = 0.0f;
    /// Set off once; a spent mine stays inert until its creator's list despawns it.
    bool Triggered = false;
    float HitRadius = 0.0f;
    float FlyDuration = 0.0f;
    float Duration = 0.0f;
    float DebuffMoveSpeed = 0.0f;
    float AddStun = 0.0f;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitMineValues(engine::FieldVisitor& v);
};
