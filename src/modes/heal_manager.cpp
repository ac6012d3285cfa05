/*
 * Pays a heal at once or through a coroutine that follows a HealPlan; both ways end in Heal.
 */
#include "modes/heal_manager.h"

#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(HealManager, "HealManager", "Modes/HealManager");

void HealManager::Heal(Actor& target, Actor* healer, std::int32_t amount) {
    target.Heal(amount, healer);
}

void HealManager::ApplyHeal(Actor* target, Actor* sender, std::int32_t amount, float duration) {
    if (target == nullptr) return;
    // Written as a negation so that a NaN duration also heals at once.
    if (!(duration > 0.0f)) {
        Heal(*target, sender, amount);
        return;
    }
    StartLogicCoroutine(
        TimedHeal(target, sender, modemath::PlanHeal(amount, duration, LogicTime::logicTickRate)));
}

// The first heal needs no wait, so 10 heals have 9 waits between them. The references are resolved
// anew at each step; a vanished sender becomes null and the heal still goes ahead.
LogicRoutine HealManager::TimedHeal(engine::Ref<Actor> target, engine::Ref<Actor> sender,
                                    modemath::HealPlan plan) {
    WaitForLogicFrame wait(0);
    for (std::int32_t step = 0; step < plan.count; ++step) {
        if (step > 0) {
            wait.Set(plan.ticks);
            co_yield wait;
        }
        // A target that died or is gone drops the remaining heals, the last one included.
        Actor* actor = target.get();
        if (actor == nullptr || actor->hp() <= 0) co_return;
        Heal(*actor, sender.get(), step + 1 < plan.count ? plan.preAmount : plan.lastAmount);
    }
}
