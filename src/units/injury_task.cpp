/*
 * Carries out one hit. Do finds the sender and the target from the task's value sources and hands
 * them to Apply, which reads the damage values and then chooses by the target's kind: an actor
 * goes to the interaction manager together with this task, while a wall or a building takes its
 * damage within the call. Push, stun and the other reaction parameters are not read here, only
 * listed for authored data.
 */
#include "units/injury_task.h"

#include "engine/object.h"
#include "units/actor.h"
#include "units/building.h"
#include "units/interaction_manager.h"
#include "variables/cast_cache.h"

void InjuryTask::Do(IVariableTable* table) {
    LogicUnit* senderUnit = nullptr;
    // The table stands in both when no sender source is set and when the source yields null. The
    // target below has no such fallback.
    if (sender.baseVariable()) senderUnit = sender.GetValue(table);
    if (senderUnit == nullptr) senderUnit = variables::CachedDynamicCast<LogicUnit>(table);
    LogicUnit* targetUnit = target.baseVariable() ? target.GetValue(table) : nullptr;
    Apply(senderUnit, targetUnit, table);
}

void InjuryTask::Apply(LogicUnit* senderUnit, engine::Object* targetObject, IVariableTable* table) {
    if (!engine::IsAlive(senderUnit)) return;
    // The rotation is taken now and passed on as a number, so the queued injury carries the
    // sender's facing at the moment of the hit.
    const float rotation = senderUnit->Physics_Rotation();
    // All three damage sources are read before the target is checked, so they are evaluated even
    // for a dead target or for an actor, whose branch uses none of the results.
    const std::int32_t baseDamage = expressions::Need(damage).GetValue(table);
    const std::int32_t toBuilding = expressions::Need(damageToBuilding).GetValue(table);
    // Only -1 means "same as damage": with damage 30, -1 gives 30, while 0 stays 0.
    const std::int32_t buildingDamage = toBuilding == -1 ? baseDamage : toBuilding;
    const std::int32_t wallDamage = expressions::Need(damageToBreakableWall).GetValue(table);
    if (!engine::IsAlive(targetObject)) return;
    if (auto* actor = variables::CachedDynamicCast<Actor>(targetObject)) {
        InteractionManager* manager = InteractionManager::instance();
        if (manager == nullptr || !engine::IsAlive(manager)) return;
        // Asking the weak handle gives null when nothing shares the task, where shared_from_this
        // would throw. The substitute handle then points at the task without owning it, so the
        // task must outlive the queued injury.
        std::shared_ptr<InjuryTask> keep = weak_from_this().lock();
        // A task that no shared handle owns (made by code) is kept by the caller.
        if (!keep) keep = std::shared_ptr<InjuryTask>(std::shared_ptr<void>(), this);
        manager->RegisterInjury(std::move(keep), senderUnit, actor, rotation, table);
    } else if (auto* wall = variables::CachedDynamicCast<BreakableWall>(targetObject)) {
        // Walls are tested before buildings, so a target that is both takes only wall damage, and
        // with a value of 0 it takes none at all.
        if (wallDamage > 0) wall->ReceiveDamage(wallDamage, senderUnit, 1.0f);
    } else if (auto* building = variables::CachedDynamicCast<Building>(targetObject)) {
        // Unlike wall damage, this amount is passed on even when it is 0 or negative.
        building->ReceiveDamage(buildingDamage, senderUnit, 1.0f);
    }
}

void InjuryTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("sender", sender);
    v.Field("target", target);
    v.Field("freezeFrame", freezeFrame);
    v.Field("freezeSelf", freezeSelf);
    v.Field("damage", damage);
    v.Field("damageToBuilding", damageToBuilding);
    v.Field("damageToBreakableWall", damageToBreakableWall);
    v.Field("injuryType", injuryType);
    v.Field("turnTarget", turnTarget);
    v.Field("reactionOnLyingBody", reactionOnLyingBody);
    v.Field("breakSpuerBody", breakSpuerBody);
    v.Field("pushForce", pushForce);
    v.Field("pushType", pushType);
    v.Field("radicalPushForceCenter", radicalPushForceCenter);
    v.Field("radicalInnerRadius", radicalInnerRadius);
    v.Field("radicalOuterRadius", radicalOuterRadius);
    v.Field("radicalInnerXZScale", radicalInnerXZScale);
    v.Field("radicalOuterXZScale", radicalOuterXZScale);
    v.Field("radicalInnerYScale", radicalInnerYScale);
    v.Field("radicalOuterYScale", radicalOuterYScale);
    v.Field("fallOffSquared", fallOffSquared);
    v.Field("stunTime", stunTime);
    v.Field("addStunTime", addStunTime);
    v.Field("hitEffectPositionOffset", hitEffectPositionOffset);
    v.Field("hitEffectRotationOffset", hitEffectRotationOffset);
    v.Field("saveResult", saveResult);
}
