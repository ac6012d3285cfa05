/*
 * Lists the fields of equipment assets and runs an equipment's effect on a hero. ApplyActor enters
 * the asset's task and RemoveActor exits it, both with the asset as the variable table, so the
 * task reads its parameters from there. The hero travels beside the table in the static
 * targetActor, one slot shared by all equipment.
 */
#include "units/equipment.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(CommonActorEquipSO, "CommonActorEquipSO", "Equip/Common Actor Equip");

namespace {

// Sets the exported target for the length of one task call, also when the task fails.
class TargetScope {
public:
    // The end of the scope empties the target and does not put back an earlier one, so a task that
    // needs the hero after its call returns must keep a handle of its own.
    explicit TargetScope(Actor* actor) { CommonActorEquipSO::targetActor = actor; }
    ~TargetScope() { CommonActorEquipSO::targetActor.reset(); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
};

}  // namespace

void BaseActorEquipSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("equipId", equipId);
    v.Field("equipTypeId", equipTypeId);
    v.Field("equipTypeLevel", equipTypeLevel);
    v.Field("equipName", equipName);
    v.Field("icon", icon);
    v.Field("displayName", displayName);
    v.Field("displayBrief", displayBrief);
    v.Field("displayDesc", displayDesc);
    v.Field("actorTypeId", actorTypeId);
    v.Field("category", category);
    v.Field("equipAddHp", equipAddHp);
    v.Field("equipAddAtk", equipAddAtk);
    v.Field("cost", cost);
    v.Field("floatValue0", floatValue0);
    v.Field("floatValue1", floatValue1);
    v.Field("floatValue2", floatValue2);
}

void CommonActorEquipSO::ApplyActor(Actor* actor) {
    // Without a task the equipment has no effect here, and the shared target stays untouched.
    if (task == nullptr) return;
    // The caller's own handle keeps the task alive even if its effect reloads the asset.
    const ActionPlayer::DurationalTaskPtr held = task;
    TargetScope scope(actor);
    held->Enter(this);
}

void CommonActorEquipSO::RemoveActor(Actor* actor) {
    if (task == nullptr) return;
    const ActionPlayer::DurationalTaskPtr held = task;
    TargetScope scope(actor);
    held->Exit(this);
}

void CommonActorEquipSO::VisitFields(engine::FieldVisitor& v) {
    BaseActorEquipSO::VisitFields(v);
    v.Field("task", task);
}
