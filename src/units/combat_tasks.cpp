/*
 * Holds per-tick tasks that read their inputs from a variable table and write results back to it
 * or to a physics body. They cover aim assistance, skill cooldowns, the combo timer and the launch
 * of a projectile. The tasks pass nothing to one another directly; what lasts between runs lives
 * in the table, apart from the references the cooldown task keeps for speed.
 */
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

namespace {

// An input left unset takes the fallback, which is why the defaults of LockAngleTask stand at its
// call sites.
template <class T>
T ValueOr(const ValuePtr<T>& source, IVariableTable* table, T fallback) {
    return source ? source->GetValue(table) : fallback;
}

engine::Vector3 PositionOf(const LogicUnit& unit) {
    const ::LogicTransform* pose = unit.LogicTransform();
    return pose != nullptr ? pose->position() : engine::Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

// Turns the input angle towards the actor nearest to it in angle, not in distance, among those
// that pass the team, body state and range filters.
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

    // Starting at the cone makes it the limit to either side: 30 accepts 60 degrees in all. With
    // input 90, actors at 100 and 75 differ by 10 and 15, so 100 is saved.
    float bestAngle = input;
    float bestDelta = cone;
    Actor* bestTarget = nullptr;
    if (GameManager* manager = GameManager::gm()) {
        manager->actorIndex().ForEach([&](const std::uint16_t&, const engine::Ref<Actor>& entry) {
            Actor* actor = entry.get();
            if (actor == nullptr) return;
            // Visibility is asked only of other teams; an actor of the sender's own team needs
            // just lockFriendly.
            if (actor->team() == from->team()) {
                if (!friendly) return;
            } else if (!enemy || !actor->visibleToEnemy) {
                return;
            }
            // An actor with both flags set needs both permissions.
            if ((actor->IsJuggleBody && !juggle) || (actor->IsLyingBody && !lying)) return;
            const engine::Vector3 p = PositionOf(*actor);
            const float dx = p.x - origin.x;
            const float dz = p.z - origin.z;
            // Height is ignored and the limit itself is in range. For distance 3 the bound is 9:
            // offsets 2 and 2 give 8 and pass, 3 and 1 give 10 and fail.
            if (dx * dx + dz * dz > maxSquared) return;
            // With dx first, 0 degrees points along +z and 90 along +x, so inputAngle must use the
            // same convention.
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
    // Without a match this writes the input angle back unchanged, and a bound saveTarget is set to
    // null, which clears an earlier target.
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
    const bool* const pausedAt = m_pause.At(pause.variable(), table);
    float* const valueAt = m_value.At(cdValue.variable(), table);
    const float* const maxAt = m_max.At(cdMax.variable(), table);
    const float* const durationAt = m_duration.At(duration.variable(), table);
    // Fast path through the kept references; it must give the same result as the slow path below.
    // A paused value is still capped at the maximum.
    if (pausedAt != nullptr && valueAt != nullptr && maxAt != nullptr && durationAt != nullptr) {
        float value = *valueAt;
        if (!*pausedAt)
            value = *durationAt > 0.0f ? value + LogicTime::logicDeltaTime() / *durationAt : *maxAt;
        *valueAt = std::min(value, *maxAt);
        return;
    }
    // The duration is the time to gain 1.0, not to reach cdMax: with duration 2 and a tick of 0.05
    // the value grows by 0.025, and a cdMax of 3 takes 6 seconds from 0.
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
    // Only plain members of the table, where the references read and write them in place.
    if (m_pause.Keep(pause.variable(), table) && m_value.Keep(cdValue.variable(), table, true) &&
        m_max.Keep(cdMax.variable(), table) && m_duration.Keep(duration.variable(), table))
        return;
    // Clearing one reference is enough, because Do takes the fast path only when all four resolve.
    m_pause = {};
}

void SkillCDUpdaterTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("pause", pause);
    v.Field("cdValue", cdValue);
    v.Field("cdMax", cdMax);
    v.Field("duration", duration);
}

void ComboStateUpdateTask::Do(IVariableTable* table) {
    const float charge = comboCharge.GetValue(table);
    // At 0 the combo is already over, so attackIndex is left to whoever sets it.
    if (charge == 0.0f) return;
    if (isHit.GetValue(table)) {
        comboCharge.SetValue(table, 0.0f);
        attackIndex.SetValue(table, 0);
        return;
    }
    // The clamp makes the last step land on exactly 0, which the test below relies on: 0.03 left
    // minus a tick of 0.05 gives 0 and resets the index.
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
    // Also taken for a null table, since the cast then yields null.
    if (unit == nullptr) {
        engine::Debug::Log("Var Table is Not Logic Unit");
        return;
    }
    ::GPBody* body = unit->GPBody.get();
    if (body == nullptr) return;
    const engine::Vector3 p = body->position();
    const engine::Vector3 q = expressions::Need(destination).GetValue(table);
    const float t = expressions::Need(duration).GetValue(table);
    // The velocity is set once for the whole flight, so damping would make the projectile fall
    // short.
    body->SetLinearDamping(0.0f);
    // Written as a negation so that a NaN duration lands here too.
    if (!(t > 0.0f)) {
        // No flight time: the projectile lands on its destination now.
        body->SetPosition(q, true);
        body->set_linearVelocity({0.0f, 0.0f, 0.0f});
        return;
    }
    // Constant speed on x and z: from 2 to 8 in 1.5 seconds is 4 per second. Only y is solved with
    // gravity.
    body->set_linearVelocity({(q.x - p.x) / t, SolveSpeedY(p.y, q.y, t, body->gravity()), (q.z - p.z) / t});
}

void ProjectileMoveTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("destination", destination);
    v.Field("duration", duration);
}
