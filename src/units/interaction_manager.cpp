/*
 * Hits gather here in two queues and take effect together in the late update. LogicLateUpdate
 * drains the hit tests first and the injuries second, so an injury registered by a hit test still
 * lands in the same update. Each injury that still has its actor and table goes to ApplyInjury,
 * which reads the task's value sources and turns them into stun, damage, a strike, healing for the
 * sender's root actor and freeze frames. Nearly every one of those calls can destroy a unit, so
 * handles are tested again between the steps.
 */
#include "units/interaction_manager.h"

#include <algorithm>

#include "core/int_arith.h"
#include "engine/guard.h"
#include "math/vector_ext_game.h"
#include "units/actor.h"
#include "units/injury_task.h"

namespace {

float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Equal ends return 0 instead of dividing by zero, so a radial push whose inner and outer radius
// match uses its inner scales at every distance. Otherwise, with ends 2 and 6, a value of 3 gives
// 0.25, and values outside the ends are clamped.
float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

}  // namespace

void InteractionManager::AddHitTestRequest(HitTestAction* action) {
    if (action != nullptr) m_hitTestRequest.push_back(action->MakeRequest());
}

void InteractionManager::RegisterInjury(std::shared_ptr<InjuryTask> injuryTask, LogicUnit* sender,
                                        LogicUnit* target, float rotation, IVariableTable* table) {
    if (!injuryTask) return;
    InjuryEvent event;
    event.injuryData = std::move(injuryTask);
    event.sender = sender;
    event.target = target;
    event.rotation = rotation;
    event.variableTable = table;
    event.tableObject = dynamic_cast<engine::Object*>(table);
    // Noted at queueing time, because an empty handle later is ambiguous: the table may never have
    // been an engine object, or it may have gone since. Only the second case drops the injury.
    event.tableIsObject = static_cast<bool>(event.tableObject);
    m_injuryEventQueue.push_back(std::move(event));
}

void InteractionManager::LogicLateUpdate() {
    // A request or an injury may destroy this manager, so the handle is tested before any member
    // is touched again.
    const engine::Ref<InteractionManager> self(this);
    // Indexes, not iterators: a request or injury may queue more behind it.
    while (self && m_hitTestHead < m_hitTestRequest.size()) {
        // The entry is moved out and the head advanced before it runs: Run may append to the
        // vector and reallocate it, and an entry that fails must not be met again.
        HitTestRequest request = std::move(m_hitTestRequest[m_hitTestHead++]);
        // One failing request (a throwing task) must not hold the others back to a later tick.
        engine::GuardedCall("a hit test", [&request] { request.Run(); });
    }
    if (!self) return;
    // Entries and head are reset together, since the pending count is their unsigned difference
    // and would wrap around if the head stayed ahead of the size.
    m_hitTestRequest.clear();
    m_hitTestHead = 0;
    while (self && m_injuryHead < m_injuryEventQueue.size()) {
        InjuryEvent event = std::move(m_injuryEventQueue[m_injuryHead++]);
        auto* target = dynamic_cast<Actor*>(event.target.get());
        // An injury whose target or table has gone by now is dropped.
        const bool tableGone = event.tableIsObject && !event.tableObject;
        if (target == nullptr || tableGone) continue;
        engine::GuardedCall("an injury", [&] {
            ApplyInjury(*event.injuryData, event.sender.get(), target, event.rotation, event.variableTable);
        });
    }
    if (!self) return;
    m_injuryEventQueue.clear();
    m_injuryHead = 0;
}

void InteractionManager::ApplyInjury(const InjuryTask& task, LogicUnit* sender, Actor* target, float rotation,
                                     IVariableTable* table) {
    if (!engine::IsAlive(target) || !target->alive) return;
    // Sender and target may be destroyed by the calls below; the raw pointers are used only while
    // these handles still hold.
    const engine::Ref<Actor> targetRef(target);
    const engine::Ref<LogicUnit> senderRef(sender);
    const std::int32_t baseDamage = expressions::Need(task.damage).GetValue(table);
    InjuryType reaction = expressions::Need(task.injuryType).GetValue(table);
    const bool turn = expressions::Need(task.turnTarget).GetValue(table);
    if (!expressions::Need(task.reactionOnLyingBody).GetValue(table) && target->IsLyingBody)
        reaction = InjuryType::NonReaction;

    engine::Vector3 push = expressions::Need(task.pushForce).GetValue(table);
    // Even a hit without push gets a direction, by which the victim is turned without moving.
    if (push.z == 0.0f) push.z = 0.0001f;
    if (task.pushType == InjuryPushType::Radical) {
        const engine::Vector3 offset = expressions::Need(task.radicalPushForceCenter).GetValue(table);
        const engine::Vector3 origin = sender != nullptr ? sender->Physics_Position() : engine::Vector3{};
        const engine::Vector3 centre = origin + VectorExt::PlainRotateGame(offset, rotation);
        const engine::Vector3 targetPosition = target->Physics_Position();
        const float distance = engine::Vector3::Distance(centre, targetPosition);
        // The push is turned to the heading from the centre to the target, so its z component
        // points outwards.
        push = VectorExt::PlainRotateGame(push, VectorExt::PlainEulerY(targetPosition - centre));
        const float inner = expressions::Need(task.radicalInnerRadius).GetValue(table);
        const float outer = expressions::Need(task.radicalOuterRadius).GetValue(table);
        // With radii 1 and 5 and a distance of 3, t is 0.5, or 0.25 when squared. Scales of 1
        // inside and 0 outside then leave 0.75 of the push instead of 0.5, so squaring keeps more
        // strength near the centre.
        float t = InverseLerp(inner, outer, distance);
        if (expressions::Need(task.fallOffSquared).GetValue(table)) t *= t;
        const float xz = Lerp(expressions::Need(task.radicalInnerXZScale).GetValue(table),
                              expressions::Need(task.radicalOuterXZScale).GetValue(table), t);
        const float y = Lerp(expressions::Need(task.radicalInnerYScale).GetValue(table),
                             expressions::Need(task.radicalOuterYScale).GetValue(table), t);
        push = {push.x * xz, push.y * y, push.z * xz};
    } else {
        push = VectorExt::PlainRotateGame(push, rotation);
    }

    const bool breakSuperBody = expressions::Need(task.breakSpuerBody).GetValue(table);
    // Super balance holds off only the stun here; damage and the strike follow either way.
    if (breakSuperBody || !target->IsSuperBalanced) {
        const float stun = expressions::Need(task.stunTime).GetValue(table);
        if (stun > 0.0f) target->Stun(stun);
        const float addStun = expressions::Need(task.addStunTime).GetValue(table);
        if (addStun > 0.0f) target->AddStun(addStun);
    }

    Actor* senderRoot = senderRef ? sender->rootActor.get() : nullptr;
    float factor = senderRef ? sender->finalDamageScale() : 1.0f;
    if (target->IsHit && senderRoot != nullptr) factor *= senderRoot->HitDamageScale;
    // Halves round to the even number: a base of 5 with factor 0.5 gives 2.5 and deals 2. The
    // returned amount, not the requested one, is what the sender's recovery below is based on.
    const std::int32_t dealt = target->ReceiveDamage(
        intarith::RoundHalfEvenToInt(static_cast<float>(baseDamage) * factor), sender, factor);
    if (!targetRef) return;
    target->StrikeAction(reaction, push, turn, breakSuperBody, senderRoot);
    if (!targetRef) return;

    // Looked up again because the damage and the strike may have removed the sender or its root.
    senderRoot = senderRef ? sender->rootActor.get() : nullptr;
    if (senderRoot != nullptr && senderRoot->DamageRecoverScale > 0.0f) {
        senderRoot->Heal(
            intarith::RoundHalfEvenToInt(static_cast<float>(dealt) * senderRoot->DamageRecoverScale),
            senderRoot);
        if (!targetRef) return;
    }

    const std::int32_t targetFreeze = expressions::Need(task.freezeFrame).GetValue(table);
    std::int32_t selfFreeze = expressions::Need(task.freezeSelf).GetValue(table);
    // A negative value copies the target's freeze: 6 and -1 freeze both for 6 frames, while 6 and
    // 0 leave the sender running.
    if (selfFreeze < 0) selfFreeze = targetFreeze;
    // A hit without reaction does not freeze a juggled or super balanced target. The reaction
    // tested is the final one, after the lying-body rule above.
    if (targetFreeze >= 1 &&
        (reaction != InjuryType::NonReaction || !(target->IsJuggleBody || target->IsSuperBalanced)))
        target->FreezeFrame(targetFreeze, true);
    if (auto* attacker = dynamic_cast<Actor*>(senderRef.get()); attacker != nullptr && selfFreeze >= 1)
        attacker->FreezeFrame(selfFreeze, false);
}
