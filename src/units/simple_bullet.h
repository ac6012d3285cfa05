// The straight-flying bullet: it flies at Speed along its heading, applies its injury task to the
// enemies it hits, passes as many actors and thin walls as its penetration counts allow and
// disappears at the end of its life.
#pragma once

#include <cstdint>

#include "actionplayer/tasks/task_references.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "units/bullet.h"

class SimpleBullet : public Bullet {
public:
    /// The injury task applied on hit (authored).
    engine::Ref<ActionPlayer::InstantTaskBehaviour> injuryTaskBehaviour;
    /// The injury task used once the bullet has passed a thin wall (authored, optional).
    engine::Ref<ActionPlayer::InstantTaskBehaviour> penetrateWallInjuryTaskBehaviour;
    float Speed = 0.0f;
    bool hitDodgeBody = false;
    bool hitJuggleBody = false;
    bool hitLyingBody = false;
    /// Seconds between the end of flight and removal.
    float disappearDelay = 0.0f;
    /// Presentation of the bullet (effect players and templates, authored); played above the
    /// lockstep line.
    engine::Ref<engine::Component> aliveEffect;
    engine::Ref<engine::Component> hitEffect;
    engine::Ref<engine::Component> fxOnHit;
    engine::Ref<engine::Component> fxOnDisappear;
    /// Actors that may be passed; negative: unlimited.
    std::int32_t penetrateActorCount = 0;
    float penetrateThinWallDamageScale = 1.0f;

    std::int32_t penetrateThinWallCount() const { return m_penetrateThinWallCount; }
    /// Thin walls that may be passed; with any the thin-wall and building settings stop blocking.
    void set_penetrateThinWallCount(std::int32_t value);
    std::int32_t actorsPassed() const { return m_actorsPassed; }
    std::int32_t thinWallsPassed() const { return m_thinWallsPassed; }

    void ResetBullet() override;
    void OnHit(engine::Component* hitTarget, engine::Vector3 hitPoint) override;
    /// What a hit does; false when it is ignored entirely.
    bool Handle(engine::Component* hitTarget);

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void LogicStart() override;
    void LogicUpdate() override;
    LogicRoutine CoDisappear() override;

private:
    void ApplyCollisionSettings();
    void ApplyInjury(LogicUnit* target);

    std::int32_t m_penetrateThinWallCount = 0;
    std::int32_t m_actorsPassed = 0;
    std::int32_t m_thinWallsPassed = 0;
};
