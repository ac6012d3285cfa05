#include "units/combat_tasks.h"

#include <algorithm>
#include <cmath>

#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/throw.h"
#include "match/game_manager.h"
#include "math/angles.h"
#include "math/game_math.h"
#include "units/actor.h"
#include "variables/cast_cache.h"

namespace {

template <class T>
T ValueOr(const ValuePtr<T>& source, IVariableTable* table, T fallback) {
    return source ? source->GetValue(table) : fallback;
}

engine::Vector3 PositionOf(const LogicUnit& unit) {
    const ::LogicTransform* pose = unit.LogicTransform();
    return pose != nullptr ? pose->position() : engine::Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

void LockAngleTask::Do(IVariableTable* table) {
    const bool enemy = ValueOr(lockEnemy, table, true);
    const bool friendly = ValueOr(lockFriendly, table, false);
    const bool lying = ValueOr(lockLying, table, false);
    const bool juggle = ValueOr(lockJuggle, table, false);
    LogicUnit* from = sender.GetValue(table);
    if (from == nullptr) engine::ThrowNullReference();
    const float input = expressions::Need(inputAngle).GetValue(table);
    const float cone = ValueOr(lockAngle, table, 30.0f);
    const float distance = ValueOr(lockDistance, table, 3.0f);
    const float maxSquared = distance * distance;
    const engine::Vector3 origin = PositionOf(*from);

    float bestAngle = input;
    float bestDelta = cone;
    Actor* bestTarget = nullptr;
    if (GameManager* manager = GameManager::gm()) {
        manager->actorIndex().ForEach([&](const std::uint16_t&, const engine::Ref<Actor>& entry) {
            Actor* actor = entry.get();
            if (actor == nullptr) return;
            if (actor->team() == from->team()) {
                if (!friendly) return;
            } else if (!enemy || !actor->visibleToEnemy) {
                return;
            }
            if ((actor->IsJuggleBody && !juggle) || (actor->IsLyingBody && !lying)) return;
            const engine::Vector3 p = PositionOf(*actor);
            const float dx = p.x - origin.x;
            const float dz = p.z - origin.z;
            if (dx * dx + dz * dz > maxSquared) return;
            const float target = GameMath::Atan2(dx, dz) * GameAngles::kRad2Deg;
            const float delta = std::fabs(engine::Mathf::DeltaAngle(input, target));
            // <=: of equal candidates the later one in the registry wins.
            if (delta <= bestDelta) {
                bestAngle = target;
                bestDelta = delta;
                bestTarget = actor;
            }
        });
    }
    saveAngle.SetValue(table, bestAngle);
    if (saveTarget.baseVariable()) saveTarget.SetObject(table, variables::Box<LogicUnit*>(bestTarget));
}

void LockAngleTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("lockEnemy", lockEnemy);
    v.Field("lockFriendly", lockFriendly);
    v.Field("lockLying", lockLying);
    v.Field("lockJuggle", lockJuggle);
    v.Field("sender", sender);
    v.Field("inputAngle", inputAngle);
    v.Field("lockAngle", lockAngle);
    v.Field("lockDistance", lockDistance);
    v.Field("saveAngle", saveAngle);
    v.Field("saveTarget", saveTarget);
}

void SkillCDUpdaterTask::Do(IVariableTable* table) {
    if (table != nullptr && m_members.vtable == variables::detail::VtableOf(table) &&
        m_members.accessors[0] == pause.variable() && m_members.accessors[1] == cdValue.variable() &&
        m_members.accessors[2] == cdMax.variable() && m_members.accessors[3] == duration.variable()) {
        char* const base = reinterpret_cast<char*>(table);
        float* const valueAt = reinterpret_cast<float*>(base + m_members.value);
        const float max = *reinterpret_cast<const float*>(base + m_members.max);
        float value = *valueAt;
        if (!*reinterpret_cast<const bool*>(base + m_members.pause)) {
            const float seconds = *reinterpret_cast<const float*>(base + m_members.duration);
            value = seconds > 0.0f ? value + LogicTime::logicDeltaTime() / seconds : max;
        }
        *valueAt = std::min(value, max);
        return;
    }
    float value = cdValue.GetValue(table);
    if (!pause.GetValue(table)) {
        const float seconds = duration.GetValue(table);
        // A duration of 0 fills the cooldown at once (no division by 0, no infinity stored).
        value = seconds > 0.0f ? value + LogicTime::logicDeltaTime() / seconds : cdMax.GetValue(table);
    }
    cdValue.SetValue(table, std::min(value, cdMax.GetValue(table)));
    Remember(table);
}

void SkillCDUpdaterTask::Remember(IVariableTable* table) {
    Variable<bool>* const p = pause.variable();
    Variable<float>* const v = cdValue.variable();
    Variable<float>* const m = cdMax.variable();
    Variable<float>* const d = duration.variable();
    // Only plain members of the table, where the references read and write them in place.
    if (table == nullptr || p == nullptr || v == nullptr || m == nullptr || d == nullptr) return;
    if (!p->readsField() || !v->readsField() || !v->writesField() || !m->readsField() || !d->readsField())
        return;
    const char* const base = reinterpret_cast<const char*>(table);
    const void* const at[4] = {p->FieldAddress(table), v->FieldAddress(table), m->FieldAddress(table),
                               d->FieldAddress(table)};
    for (const void* a : at)
        if (a == nullptr) return;
    const auto offset = [base](const void* a) { return static_cast<const char*>(a) - base; };
    m_members = {variables::detail::VtableOf(table),
                 {p, v, m, d},
                 offset(at[0]),
                 offset(at[1]),
                 offset(at[2]),
                 offset(at[3])};
}

void SkillCDUpdaterTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("pause", pause);
    v.Field("cdValue", cdValue);
    v.Field("cdMax", cdMax);
    v.Field("duration", duration);
}

void ComboStateUpdateTask::Do(IVariableTable* table) {
    const float charge = comboCharge.GetValue(table);
    if (charge == 0.0f) return;
    if (isHit.GetValue(table)) {
        comboCharge.SetValue(table, 0.0f);
        attackIndex.SetValue(table, 0);
        return;
    }
    const float left = std::max(charge - LogicTime::logicDeltaTime(), 0.0f);
    comboCharge.SetValue(table, left);
    if (left == 0.0f) attackIndex.SetValue(table, 0);
}

void ComboStateUpdateTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("comboCharge", comboCharge);
    v.Field("attackIndex", attackIndex);
    v.Field("isHit", isHit);
}

void ProjectileMoveTask::Do(IVariableTable* table) {
    auto* unit = dynamic_cast<LogicUnit*>(table);
    if (unit == nullptr) {
        engine::Debug::Log("Var Table is Not Logic Unit");
        return;
    }
    ::GPBody* body = unit->GPBody.get();
    if (body == nullptr) return;
    const engine::Vector3 p = body->position();
    const engine::Vector3 q = expressions::Need(destination).GetValue(table);
    const float t = expressions::Need(duration).GetValue(table);
    body->SetLinearDamping(0.0f);
    if (!(t > 0.0f)) {
        // No flight time: the projectile lands on its destination now.
        body->SetPosition(q, true);
        body->set_linearVelocity({0.0f, 0.0f, 0.0f});
        return;
    }
    body->set_linearVelocity({(q.x - p.x) / t, SolveSpeedY(p.y, q.y, t, body->gravity()), (q.z - p.z) / t});
}

void ProjectileMoveTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("destination", destination);
    v.Field("duration", duration);
}
