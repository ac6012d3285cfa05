/*
 * Creates units at a spawner's pose and returns units to their pools. SpawnUnitTask::Do is the one
 * spawn path; derived tasks alter it through two hooks, OnInitPosition before the unit exists and
 * OnCreateUnit after, both given the spawner's table. The child task then runs with the new unit
 * as its table, and waking, activation and saving come last. The list despawn tasks take an entry
 * out of its list before the pool call.
 */
#include "units/combat_tasks_spawn.h"

#include "actionplayer/state_machine.h"
#include "core/logic_behaviour.h"
#include "core/logic_pool.h"
#include "core/logic_random.h"
#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "math/angles.h"
#include "math/game_math.h"
#include "units/building.h"
#include "units/bullet.h"
#include "units/logic_unit.h"

namespace {

/// Clears the static slot when the child task returns or throws.
class SpawnSlotScope {
public:
    explicit SpawnSlotScope(LogicUnit* unit) { SpawnUnitTask::spawnUnit = unit; }
    ~SpawnSlotScope() { SpawnUnitTask::spawnUnit = nullptr; }
    SpawnSlotScope(const SpawnSlotScope&) = delete;
    SpawnSlotScope& operator=(const SpawnSlotScope&) = delete;
};

LogicUnit* UnboxUnit(const variables::object& box) {
    LogicUnit* unit = nullptr;
    return variables::Unbox(box, unit) ? unit : nullptr;
}

}  // namespace

// Shares this object when the child needs no copy. Otherwise the virtual Clone keeps the derived
// class but still points at the same child, so the child is replaced with its own copy afterwards.
SpawnUnitTask::Ptr SpawnUnitTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    Ptr copy = Clone();
    auto* spawn = static_cast<SpawnUnitTask*>(copy.get());
    spawn->task = ActionPlayer::GetCopy(task);
    return copy;
}

void SpawnUnitTask::OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                                   IVariableTable* table) {
    (void)spawnPosition;
    (void)heading;
    (void)spawner;
    (void)table;
}

void SpawnUnitTask::OnCreateUnit(LogicUnit* unit, LogicUnit* creator, IVariableTable* table) {
    (void)unit;
    (void)creator;
    (void)table;
}

void SpawnUnitTask::Do(IVariableTable* table) {
    if (ActionPlayer::StateMachine::editingTime) return;
    auto* spawner = dynamic_cast<LogicUnit*>(table);
    // A spawn needs the spawner's pose; from any other table it is a null reference.
    if (spawner == nullptr) engine::ThrowNullReference();
    LogicUnit* prefab = unitPrefab.GetValue(table);
    if (prefab == nullptr) return;
    const engine::Vector3 offset = expressions::Need(position).GetValue(table);
    const float turn = expressions::Need(rotation).GetValue(table);
    engine::Vector3 origin{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    // Without a pose the origin and heading stay zero, so the offset is taken as a world position.
    if (const ::LogicTransform* pose = spawner->LogicTransform()) {
        origin = pose->position();
        heading = pose->plainRotation();
    }
    const float h = heading * GameAngles::kDeg2Rad;
    const float c = GameMath::Cos(h);
    const float s = GameMath::Sin(h);
    // Turns the offset about the vertical axis by the spawner's heading. At 90 degrees c is 0 and
    // s is 1, so an offset of (0, 0, 2) moves the unit by +2 in x and (1, 0, 0) by -1 in z. Height
    // is added unrotated.
    engine::Vector3 at{origin.x + offset.x * c + offset.z * s, origin.y + offset.y,
                       origin.z + offset.z * c - offset.x * s};
    float spawnHeading = heading + turn;
    OnInitPosition(at, spawnHeading, spawner, table);

    LogicUnit* unit = spawner->CreateUnit(prefab, at, spawnHeading);
    if (unit == nullptr) return;
    // Taken before the hook and child run, since they may end the unit; tested below before the
    // raw pointer is used again.
    const engine::Ref<LogicUnit> created(unit);
    {
        SpawnSlotScope slot(unit);
        OnCreateUnit(unit, spawner, table);
        if (task) {
            const ActionPlayer::InstantTaskPtr child = task;
            child->Do(unit);
        }
    }
    if (!created) return;
    // Waking and activation wait for the hook and child, so that what they set on the unit is
    // already in place.
    LogicBehaviour::LogicWakeup(unit);
    unit->node().SetActive(true);
    if (saveUnit.baseVariable()) saveUnit.SetObject(table, variables::Box<LogicUnit*>(unit));
    if (saveToList.baseVariable()) {
        variables::List<variables::object> list = saveToList.GetValue(table);
        if (list) list->push_back(variables::Box<LogicUnit*>(unit));
    }
}

void SpawnUnitTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("unitPrefab", unitPrefab);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("task", task);
    v.Field("saveUnit", saveUnit);
    v.Field("saveToList", saveToList);
}

void SpawnUnitShootTask::AddScatter(float& heading, IVariableTable* table) const {
    const float scale = scatterScale ? scatterScale->GetValue(table) : 0.0f;
    // The negated test turns NaN away too, and leaving before the draw keeps the random sequence
    // untouched. Past it, a scale of 10 gives -2.5 degrees for u = -0.5 and the full 10 for u = 1.
    if (!(scale > 0.0f)) return;
    // u × |u|: small deviations are more likely than large ones.
    const float u = LogicRandom::Range(-1.0f, 1.0f);
    heading += scale * u * (u < 0.0f ? -u : u);
}

void SpawnUnitShootTask::OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                                        IVariableTable* table) {
    SpawnUnitTask::OnInitPosition(spawnPosition, heading, spawner, table);
    AddScatter(heading, table);
}

void SpawnUnitShootTask::VisitFields(engine::FieldVisitor& v) {
    SpawnUnitTask::VisitFields(v);
    v.Field("scatterScale", scatterScale);
}

void SpawnUnitShootAimTask::OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                                           IVariableTable* table) {
    (void)spawnPosition;
    (void)spawner;
    // Replaces the sum of spawner heading and rotation outright; the position keeps the offset
    // already turned by the spawner's heading.
    heading = aimAngle.GetValue(table);
    AddScatter(heading, table);
}

void SpawnUnitShootAimTask::VisitFields(engine::FieldVisitor& v) {
    SpawnUnitShootTask::VisitFields(v);
    v.Field("aimAngle", aimAngle);
}

void SpawnUnitThrowTask::OnCreateUnit(LogicUnit* unit, LogicUnit* creator, IVariableTable* table) {
    (void)creator;
    // Set before the child task runs, so the child can read it. A unit that is neither bullet nor
    // building is left unchanged.
    const engine::Vector3 target = expressions::Need(destination).GetValue(table);
    if (auto* bullet = dynamic_cast<Bullet*>(unit))
        bullet->targetPosition = target;
    else if (auto* building = dynamic_cast<Building*>(unit))
        building->targetPosition = target;
}

void SpawnUnitThrowTask::VisitFields(engine::FieldVisitor& v) {
    SpawnUnitTask::VisitFields(v);
    v.Field("destination", destination);
}

void DespawnUnitTask::Do(IVariableTable* table) {
    if (!unit.baseVariable()) return;
    LogicUnit* target = unit.GetValue(table);
    if (target == nullptr) return;
    LogicPoolExtension::TryDespawn(target);
    // Clears the variable, so a second run finds null and returns.
    unit.SetObject(table, variables::Box<LogicUnit*>(nullptr));
}

void DespawnUnitTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("unit", unit);
}

void DespawnUnitFromListTask::Do(IVariableTable* table) {
    const variables::List<variables::object> items = list ? list->GetValue(table) : nullptr;
    LogicUnit* target = unit ? unit->GetValue(table) : nullptr;
    if (!items || target == nullptr) return;
    const variables::object box = variables::Box<LogicUnit*>(target);
    // Removes the first match only; later duplicates stay. The loop must stop there because
    // erasing invalidates the iterator. The despawn below happens even without a match.
    for (auto it = items->begin(); it != items->end(); ++it) {
        if (!variables::SameObject(*it, box)) continue;
        items->erase(it);
        break;
    }
    LogicPoolExtension::TryDespawn(target);
}

void DespawnUnitFromListTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("list", list);
    v.Field("unit", unit);
}

void DespawnUnitListFirstTask::Do(IVariableTable* table) {
    const variables::List<variables::object> items = list ? list->GetValue(table) : nullptr;
    if (!items) return;
    const std::int32_t times = count ? count->GetValue(table) : 1;
    for (std::int32_t i = 0; i < times && !items->empty(); ++i) {
        // Copied out before the erase, which would leave a reference dangling. An entry that is no
        // unit is still removed and uses up one of the count.
        const variables::object first = items->front();
        items->erase(items->begin());
        if (LogicUnit* target = UnboxUnit(first)) LogicPoolExtension::TryDespawn(target);
    }
}

void DespawnUnitListFirstTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("list", list);
    v.Field("count", count);
}
