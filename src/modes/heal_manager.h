// Heals applied at once or spread over a duration in equal steps of a tenth of a second.
#pragma once

#include <cstdint>

#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "modes/mode_math.h"

class Actor;

class HealManager : public SingletonLogicBehaviour<HealManager> {
public:
    /// With a duration of 0 or less the whole amount at once; else in steps (modemath::PlanHeal).
    void ApplyHeal(Actor* target, Actor* sender, std::int32_t amount, float duration);
    /// One heal of `amount` by `healer`: the actor's own heal (nothing for a target at 0 hit points).
    static void Heal(Actor& target, Actor* healer, std::int32_t amount);

private:
    LogicRoutine TimedHeal(engine::Ref<Actor> target, engine::Ref<Actor> sender, modemath::HealPlan plan);
};
