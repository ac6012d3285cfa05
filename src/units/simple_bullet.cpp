/*
 * Gives a bullet its velocity once at the start and afterwards only reacts, to its age in each
 * logic update and to the hits reported to it. A hit runs from OnHit into Handle, which decides by
 * the target's type whether to end the flight, injure, count a penetration or do nothing. The
 * thin-wall counter raised there also selects the injury task for later targets. ResetBullet
 * clears both counters, so it has to run before a reused bullet flies again.
 */
#include "units/simple_bullet.h"

#include <memory>

#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "physics/combat/obstacle.h"
#include "units/actor.h"
#include "units/breakable_wall.h"
#include "units/injury_task.h"
#include "variables/cast_cache.h"

FRAY_REGISTER_TYPE(SimpleBullet, "SimpleBullet", "Units/SimpleBullet");

void SimpleBullet::set_penetrateThinWallCount(std::int32_t value) {
    m_penetrateThinWallCount = value;
    ApplyCollisionSettings();
}

// Only a count of exactly 0 blocks: 3 and the unlimited -1 both give setting 1. The filter update
// comes last so that it works from the three new values.
void SimpleBullet::ApplyCollisionSettings() {
    // 2: reported and blocking; 1: reported, passed through.
    const std::int32_t setting = m_penetrateThinWallCount == 0 ? 2 : 1;
    m_collision.Physics_CollideWallThin = setting;
    m_collision.Physics_CollideEnemyBuilding = setting;
    m_collision.Physics_CollideFriendlyBuilding = setting;
    UpdateFilterData();
}

void SimpleBullet::ResetBullet() {
    Bullet::ResetBullet();
    // Follows the base reset so that the settings derived from the penetration count have the last
    // word.
    ApplyCollisionSettings();
    m_thinWallsPassed = 0;
    // A pooled bullet starts every flight with no actor passed either.
    m_actorsPassed = 0;
}

void SimpleBullet::LogicStart() {
    Bullet::LogicStart();
    if (::GPBody* body = GPBody.get()) {
        const ::LogicTransform* pose = LogicTransform();
        // Without a pose the bullet flies along +Z. This is the one place in the class that sets
        // it moving, so changing Speed later does not alter a flight under way.
        const engine::Vector3 forward = pose != nullptr ? pose->forward() : engine::Vector3{0.0f, 0.0f, 1.0f};
        body->set_linearVelocity(forward * Speed);
    }
}

void SimpleBullet::LogicUpdate() {
    Bullet::LogicUpdate();
    // The limit is inclusive: with a Life of 2 the flight ends on the first update where
    // LiveTime() is 2 or more.
    if (Active && LiveTime() >= Life) Disappear();
}

LogicRoutine SimpleBullet::CoDisappear() {
    if (::GPBody* body = GPBody.get()) {
        body->set_linearVelocity({0.0f, 0.0f, 0.0f});
        // The body leaves the simulation; the pool wakes it again with the bullet's next flight.
        LogicBehaviour::LogicDestroy(body);
    }
    if (disappearDelay > 0.0f) {
        WaitForLogicTime wait(disappearDelay);
        co_yield wait;
    } else {
        // Even without a delay the routine yields once, so Remove runs only when it is resumed,
        // not in the call that started it.
        co_yield nullptr;
    }
    Remove();
}

void SimpleBullet::OnHit(engine::Component* hitTarget, engine::Vector3 hitPoint) {
    (void)hitPoint;
    // A hit reported after the bullet became inactive neither injures nor counts as a penetration.
    if (!Active) return;
    // Hit effects are presentation: they follow the bullet's events above the lockstep line.
    Handle(hitTarget);
}

// Handle calls this before it raises the wall counter. The first wall therefore still takes the
// normal task, and targets behind it take the penetration task if one is authored.
void SimpleBullet::ApplyInjury(LogicUnit* target) {
    ActionPlayer::InstantTaskBehaviour* holder = injuryTaskBehaviour.get();
    if (m_thinWallsPassed > 0 && penetrateWallInjuryTaskBehaviour)
        holder = penetrateWallInjuryTaskBehaviour.get();
    if (holder == nullptr) return;
    const ActionPlayer::InstantTaskPtr task = holder->task;
    if (auto* injury = variables::CachedDynamicCast<InjuryTask>(task.get()))
        injury->Apply(this, target, this);
}

bool SimpleBullet::Handle(engine::Component* hitTarget) {
    if (variables::CachedDynamicCast<Obstacle>(hitTarget) != nullptr) {
        Disappear();
        return true;
    }
    auto* unit = variables::CachedDynamicCast<LogicUnit>(hitTarget);
    if (unit == nullptr) return true;
    auto* actor = variables::CachedDynamicCast<Actor>(unit);
    // Units of the bullet's own team skip the injury but still reach the counting below, so they
    // use up penetration too.
    if (unit->team() != team()) {
        // Dead bodies are ignored whatever the flags say; dodging, juggled and lying ones unless
        // their flag is set. Returning here, ahead of the counters, means such a body costs no
        // penetration.
        if (actor != nullptr &&
            (actor->IsDeadBody || (actor->IsDodgingBody && !hitDodgeBody) ||
             (actor->IsJuggleBody && !hitJuggleBody) || (actor->IsLyingBody && !hitLyingBody)))
            return false;
        // The injury may destroy this bullet. The reference then tests empty, and no member may be
        // touched any more.
        const engine::Ref<SimpleBullet> alive(this);
        ApplyInjury(unit);
        if (!alive) return true;
    }
    std::int32_t passed = 0;
    std::int32_t limit = 0;
    // Tested ahead of Building, so a wall that is also a building counts as a penetration instead
    // of ending the flight.
    if (variables::CachedDynamicCast<BreakableWall>(unit) != nullptr) {
        passed = ++m_thinWallsPassed;
        limit = m_penetrateThinWallCount;
    } else if (actor != nullptr) {
        passed = ++m_actorsPassed;
        limit = penetrateActorCount;
    } else if (variables::CachedDynamicCast<Bullet>(unit) != nullptr) {
        return true;
    } else if (variables::CachedDynamicCast<Building>(unit) != nullptr) {
        Disappear();
        return true;
    } else {
        return true;
    }
    // The counter already includes this hit: with a limit of 2 the first two are passed and the
    // third ends the flight, with 0 the first one does. A negative limit never ends it.
    if (limit >= 0 && limit < passed) Disappear();
    return true;
}

// Carries the two run-time counters, which VisitFields leaves out because they belong to a flight
// and not to the authored data.
void SimpleBullet::VisitSimulatedState(engine::FieldVisitor& v) {
    Bullet::VisitSimulatedState(v);
    v.Field("Speed", Speed);
    v.Field("penetrateThinWallCount", m_penetrateThinWallCount);
    v.Field("penetrateActorCount", penetrateActorCount);
    v.Field("actorsPassed", m_actorsPassed);
    v.Field("thinWallsPassed", m_thinWallsPassed);
}

void SimpleBullet::VisitFields(engine::FieldVisitor& v) {
    Bullet::VisitFields(v);
    v.Field("injuryTaskBehaviour", injuryTaskBehaviour);
    v.Field("penetrateWallInjuryTaskBehaviour", penetrateWallInjuryTaskBehaviour);
    v.Field("Speed", Speed);
    v.Field("hitDodgeBody", hitDodgeBody);
    v.Field("hitJuggleBody", hitJuggleBody);
    v.Field("hitLyingBody", hitLyingBody);
    v.Field("disappearDelay", disappearDelay);
    v.Field("aliveEffect", aliveEffect);
    v.Field("hitEffect", hitEffect);
    v.Field("fxOnHit", fxOnHit);
    v.Field("fxOnDisappear", fxOnDisappear);
    v.Field("penetrateThinWallCount", m_penetrateThinWallCount);
    v.Field("penetrateActorCount", penetrateActorCount);
    v.Field("penetrateThinWallDamageScale", penetrateThinWallDamageScale);
}
