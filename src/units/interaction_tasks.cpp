/*
 * These tasks resolve their value sources against the running table and then act on a live actor
 * or hand over to a buff asset. Heals and damage share one path: Do evaluates the inputs, Apply
 * either acts at once or cuts the amount with OverTimeSchedule and starts the OverTime routine,
 * which calls a small step function for each part. Since such a routine runs on over later frames,
 * it holds its actors through handles and not raw pointers. Blindness is instead a flag set while
 * the action updates and cleared on exit.
 */
#include "units/interaction_tasks.h"

#include <algorithm>

#include "actionplayer/tasks/delayed_task_manager.h"
#include "core/int_arith.h"
#include "core/logic_coroutine.h"
#include "core/logic_time.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "units/actor.h"
#include "units/buff.h"
#include "variables/value_source_types.h"

// At 60 ticks a second, 100 points over 2 seconds become steps of 20 frames, 6 of them: five parts
// of 16 and a last one of 20. The integer division's remainder goes to the last step, so the parts
// always add up to the amount. An amount smaller than the step count, such as 4 over 6 steps,
// gives parts of 0 and arrives whole at the end.
OverTimeSchedule OverTimeSchedule::Of(std::int32_t amount, float duration, std::int32_t tickRate) {
    OverTimeSchedule s;
    // A rate below 3 counts as 3, so a step is never 0 frames long.
    const std::int32_t rate = std::max(tickRate, 3);
    // The cast drops the fraction, so a rate of 10 gives steps of 3 frames; the step count is then
    // computed from this shortened length.
    s.stepLength = static_cast<std::int32_t>(static_cast<double>(rate) / 3.0);
    const float steps = duration * static_cast<float>(rate) / static_cast<float>(s.stepLength);
    s.stepCount = std::max(intarith::FloatToInt(steps), 1);
    s.part = amount / s.stepCount;
    s.lastPart = intarith::Sub(amount, intarith::Mul(s.part, s.stepCount - 1));
    return s;
}

namespace {

/// The unit's root actor when the table is a live unit.
Actor* RootActorOf(IVariableTable* table) {
    auto* unit = dynamic_cast<LogicUnit*>(table);
    return engine::IsAlive(unit) ? unit->rootActor.get() : nullptr;
}

// Null for an unbound reference, for a unit that is not an actor and for one already destroyed.
// Hit points are not looked at here; Living does that.
Actor* LiveActor(const Class<LogicUnit*>::Ref& reference, IVariableTable* table) {
    if (!reference.baseVariable()) return nullptr;
    auto* actor = dynamic_cast<Actor*>(reference.GetValue(table));
    return engine::IsAlive(actor) ? actor : nullptr;
}

bool Living(const engine::Ref<Actor>& target) {
    return target && target->hp() > 0;
}

// Every step but the last, one step length apart, then the last part; the target leaving or
// reaching 0 hit points ends it. Each call may destroy the target (its handlers run), hence the
// handle read again before every use.
template <class Step>
LogicRoutine OverTime(engine::Ref<Actor> target, OverTimeSchedule schedule, Step step) {
    // The parameters are taken by value so that the routine's own frame keeps them after the Apply
    // that started it has returned.
    WaitForLogicFrame wait(0);
    // The first part comes before any wait, so 6 steps of 20 frames span 100 frames from first to
    // last, not 120.
    for (std::int32_t i = 0; i < schedule.stepCount - 1 && Living(target); ++i) {
        step(*target, schedule.part);
        wait.Set(schedule.stepLength);
        co_yield wait;
    }
    if (Living(target)) step(*target, schedule.lastPart);
}

void StartOverTime(LogicRoutine routine) {
    ActionPlayer::DelayedTaskManager::Require().StartLogicCoroutine(std::move(routine));
}

void StrikeWithoutReaction(Actor& target, Actor* senderActor) {
    target.StrikeAction(InjuryType::NonReaction, {0.0f, 0.0f, 0.0f}, false, false, senderActor);
}

}  // namespace

void HealTask::Do(IVariableTable* table) {
    Actor* sender = RootActorOf(table);
    Actor* actor = LiveActor(target, table);
    if (actor == nullptr) return;
    Apply(actor, sender, expressions::Need(healPoint).GetValue(table),
          expressions::Need(healDuration).GetValue(table));
}

void HealTask::Apply(Actor* target, Actor* sender, std::int32_t amount, float duration) {
    // Full hit points are tested only when the heal starts; a running heal goes on through its
    // steps even if the target fills up meanwhile.
    if (!engine::IsAlive(target) || target->hp() >= target->maxHp()) return;
    if (duration > 0.0f) {
        // The healer may go before the last step. The remaining parts are then still given, with
        // no healer named.
        const engine::Ref<Actor> healer(sender);
        StartOverTime(OverTime(
            engine::Ref<Actor>(target), OverTimeSchedule::Of(amount, duration, LogicTime::logicTickRate),
            [healer](Actor& actor, std::int32_t part) { actor.Heal(part, healer.get()); }));
        return;
    }
    target->Heal(amount, sender);
}

void HealTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("healPoint", healPoint);
    v.Field("healDuration", healDuration);
}

void DOTTask::Do(IVariableTable* table) {
    Actor* senderActor = RootActorOf(table);
    Actor* actor = LiveActor(target, table);
    if (actor == nullptr) return;
    // The root actor is passed both as the dealer of the damage and as the striker, so the unit
    // that ran the task is not itself named.
    Apply(actor, senderActor, senderActor, expressions::Need(damage).GetValue(table),
          expressions::Need(duration).GetValue(table));
}

void DOTTask::Apply(Actor* target, LogicUnit* sender, Actor* senderActor, std::int32_t amount,
                    float duration) {
    if (!engine::IsAlive(target)) return;
    const engine::Ref<LogicUnit> dealer(sender);
    const engine::Ref<Actor> dealerActor(senderActor);
    // One step serves both the instant and the spread case, so damage and strike stay paired in
    // either.
    auto step = [dealer, dealerActor](Actor& actor, std::int32_t part) {
        // Taking damage may destroy the actor, so the strike follows only if this handle still
        // holds.
        const engine::Ref<Actor> self(&actor);
        actor.ReceiveDamage(part, dealer.get(), 1.0f);
        if (self) StrikeWithoutReaction(actor, dealerActor.get());
    };
    if (duration > 0.0f) {
        StartOverTime(OverTime(engine::Ref<Actor>(target),
                               OverTimeSchedule::Of(amount, duration, LogicTime::logicTickRate), step));
        return;
    }
    step(*target, amount);
}

void DOTTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("damage", damage);
    v.Field("duration", duration);
}

void BlindTask::Do(IVariableTable* table, float) {
    Actor* actor = LiveActor(target, table);
    if (actor != nullptr && !actor->CanSeeThrough) actor->IsBlind = true;
}

void BlindTask::Exit(IVariableTable* table) {
    // The reference is resolved afresh, so the flag is cleared on the actor it names at exit.
    if (Actor* actor = LiveActor(target, table)) actor->IsBlind = false;
}

void BuffTask::Do(IVariableTable* table) {
    // The running table stands in only when no sender source is set; a source that yields nothing
    // leaves the buff without a sender.
    LogicUnit* sender = senderUnit ? senderUnit->GetValue(table) : dynamic_cast<LogicUnit*>(table);
    if (!engine::IsAlive(sender)) sender = nullptr;
    LogicUnit* target = targetUnit ? targetUnit->GetValue(table) : nullptr;
    if (!engine::IsAlive(target)) target = nullptr;
    BaseBuffSO* buff = buffSO ? buffSO->GetValue(table) : nullptr;
    if (!engine::IsAlive(buff)) return;
    buff->Init();
    buff->ApplyBuff(table, sender, target);
}

void BuffTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("senderUnit", senderUnit);
    v.Field("targetUnit", targetUnit);
    v.Field("buffSO", buffSO);
}

void RegisterInteractionTasks() {
    expressions::RegisterKinds<Class<BaseBuffSO*>>("BaseBuffSO");
    engine::TypeRegistry::Register<HealTask>("HealTask", HealTask::kMenu);
    engine::TypeRegistry::Register<DOTTask>("DOTTask", DOTTask::kMenu);
    engine::TypeRegistry::Register<BlindTask>("BlindTask", BlindTask::kMenu);
    engine::TypeRegistry::Register<BuffTask>("BuffTask", BuffTask::kMenu);
}
