/*
 * Runs the wall's cycle of taking damage, breaking and rebuilding. ReceiveDamage lowers the hit
 * points and calls BreakWall when they reach 0; that swaps the models, turns the navigation
 * obstacle off and starts BreakRoutine, which later drops the collision and finally calls Rebuild.
 * The handle m_breakRoutine doubles as the broken flag, so it has to be cleared whenever the wall
 * is whole again.
 */
#include "units/breakable_wall.h"

#include <algorithm>

#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/type_registry.h"
#include "math/angles.h"
#include "math/game_math.h"
#include "units/actor.h"
#include "units/building_events.h"

FRAY_REGISTER_TYPE(BreakableWall, "BreakableWall", "Units/BreakableWall");

void BreakableWall::LogicStart() {
    Building::LogicStart();
    // Recorded while the collider still has its own bits, because BreakRoutine sets them to 0 and
    // Rebuild needs the value to restore them.
    if (const ::GPCollider* collider = GPCollider.get()) m_categoryBits = collider->categoryBits();
}

void BreakableWall::OnCreate(LogicUnit* creator) {
    Building::OnCreate(creator);
    ResetBreakableWall();
}

void BreakableWall::ResetBreakableWall() {
    m_hp = m_maxHp;
    set_NavMeshObstacleEnable(true);
}

std::int32_t BreakableWall::ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) {
    (void)damageScale;
    // A wall at 0 hit points takes nothing more, so hits during the delay neither restart the
    // routine nor change LastDamageSender.
    if (m_hp == 0) return 0;
    const bool senderAlive = engine::IsAlive(sender);
    if (senderAlive) LastDamageSender = sender->rootActor.get();
    const std::int32_t before = m_hp;
    // Negative damage counts as 0 and cannot heal. The result is the loss, not the request: 50
    // damage on 30 hit points leaves 0 and returns 30.
    m_hp = std::max(0, before - std::max(damage, 0));
    if (before > 0 && m_hp == 0) {
        const ::LogicTransform* pose = senderAlive ? sender->LogicTransform() : nullptr;
        BreakWall(pose != nullptr ? pose->position() : engine::Vector3{0.0f, 0.0f, 0.0f});
    }
    return before - m_hp;
}

void BreakableWall::BreakWall(engine::Vector3 senderPosition) {
    // BreakWall can be called directly without lowering the hit points, so a routine may already
    // be running; stopping it keeps a single rebuild pending.
    if (m_breakRoutine) StopLogicCoroutine(m_breakRoutine);
    m_breakRoutine = StartLogicCoroutine(BreakRoutine());
    BreakWallVisual(senderPosition);
    set_NavMeshObstacleEnable(false);
}

void BreakableWall::BreakWallVisual(engine::Vector3 senderPosition) {
    if (engine::Node* model = normal.get()) model->SetActive(false);
    engine::Node* debris = broken.get();
    if (debris == nullptr) return;
    debris->SetActive(true);
    // The sender's z in the wall's local frame is its offset along the wall's forward direction.
    engine::Vector3 origin{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    if (const ::LogicTransform* pose = LogicTransform()) {
        origin = pose->position();
        heading = pose->plainRotation();
    }
    const float h = heading * GameAngles::kDeg2Rad;
    // With heading 90 and the wall at the origin, a sender at x = 5 gives 5 * 1 + 0 = 5 and scale
    // 1; at x = -5 the debris is mirrored. Exactly 0 also mirrors.
    const float localZ =
        (senderPosition.x - origin.x) * GameMath::Sin(h) + (senderPosition.z - origin.z) * GameMath::Cos(h);
    debris->transform().set_localScale({1.0f, 1.0f, localZ > 0.0f ? 1.0f : -1.0f});
}

LogicRoutine BreakableWall::BreakRoutine() {
    WaitForLogicTime wait(static_cast<float>(destroyDelay));
    co_yield wait;
    if (::GPCollider* collider = GPCollider.get()) collider->SetCategoryBits(0);
    auto* message = GameEvent::Create<BreakableWallBroken>();
    // The message counts from the end of collision, not from the hit: broken at 10 with a delay of
    // 1 and a rebuild duration of 5, it carries 11 and 16.
    const float now = LogicTime::logicTime();
    message->timeBroken = now;
    message->timeToRebuild = now + Property_RebuildDuration;
    message->rebuildDuration = Property_RebuildDuration;
    dispatcher().SendMessage(message);
    wait.Set(Property_RebuildDuration);
    co_yield wait;
    // Cleared first, so that Rebuild does not try to stop the very routine that is calling it.
    m_breakRoutine.reset();
    Rebuild();
}

void BreakableWall::Rebuild() {
    // Rebuilt early (SetRebuild): the pending break routine must not rebuild a second time.
    if (m_breakRoutine) {
        StopLogicCoroutine(m_breakRoutine);
        m_breakRoutine.reset();
    }
    if (engine::Node* model = normal.get()) model->SetActive(true);
    if (engine::Node* debris = broken.get()) debris->SetActive(false);
    if (::GPCollider* collider = GPCollider.get()) collider->SetCategoryBits(m_categoryBits);
    m_hp = m_maxHp;
    set_NavMeshObstacleEnable(true);
    dispatcher().SendMessage<BreakableWallRebuild>();
}

void BreakableWall::VisitSimulatedState(engine::FieldVisitor& v) {
    Building::VisitSimulatedState(v);
    // True from the break until the rebuild, so it includes the delay in which the wall still
    // collides.
    bool wallBroken = isBroken();
    v.Field("broken", wallBroken);
}

void BreakableWall::VisitFields(engine::FieldVisitor& v) {
    Building::VisitFields(v);
    v.Field("normal", normal);
    v.Field("broken", broken);
    v.Field("destroyDelay", destroyDelay);
    v.Field("Property_RebuildDuration", Property_RebuildDuration);
}
