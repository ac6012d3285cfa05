/*
 * Turns the distance to the target and the hero's state into one action at a time. CoCombat
 * measures, asks ChooseRung for a rung, then waits for that rung's RunAction routine or walks
 * until ApproachStep returns false, and measures again a frame later. The other methods are shared
 * steps from which the heroes' action routines send their input.
 */
#include "bots/combat_ladder.h"

#include "bots/bot_rules.h"

namespace bots {

// Each eligible rung takes its own draw, so a lower rung's real chance depends on the upper ones
// failing: with only skill 0 at 0.2 and basic at 0.5 eligible, basic is chosen in 0.8 × 0.5 = 40%
// of the passes.
Rung ChooseRung(float distanceSQ, const BotHeroState& hero, const LadderTuning& t,
                const std::function<bool(float)>& catchChance) {
    if (InRange(distanceSQ, t.ultraRange) && hero.mp == hero.maxMp && catchChance(t.ultraChance))
        return Rung::Ultra;
    if (InRange(distanceSQ, t.skill2Range) && hero.skill2Ready && catchChance(t.skill2Chance) &&
        !(t.skill2NotWhileUsing && hero.skill2Using))
        return Rung::Skill2;
    if (InRange(distanceSQ, t.skill1Range) && hero.skill1Ready && catchChance(t.skill1Chance))
        return Rung::Skill1;
    if (InRange(distanceSQ, t.skill0Range) && hero.skill0Ready && catchChance(t.skill0Chance))
        return Rung::Skill0;
    if (InRange(distanceSQ, t.basicRange) && catchChance(t.basicChance)) return Rung::Basic;
    return Rung::None;
}

engine::Coroutine HeroBotController::CoCombat() {
    for (;;) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        if (!self || !target) {
            CommandMoveEnd();
            co_return;
        }
        const float distanceSQ = PlaneDistanceSQ(*self, *target);
        const Rung rung = ChooseRung(distanceSQ, world().Hero(), Tuning(),
                                     [this](float chance) { return CatchChance(chance); });
        if (rung != Rung::None) {
            const engine::CoroutineHandle action = StartCoroutine(RunAction(rung));
            // An action without a wait may already be over here, so the handle is awaited only
            // while it runs.
            if (action.running()) co_await action;
        } else {
            BeginApproach(*target);
            while (ApproachStep()) co_await engine::NextFrame{};
        }
        // Yields at least once per pass, so an action that ends at once cannot spin this loop
        // within a single frame.
        co_await engine::NextFrame{};
    }
}

engine::Vector2 HeroBotController::ScatteredTargetDirection(float scatterDegrees) {
    const auto self = SelfPosition();
    const auto target = TargetPosition();
    if (!self || !target) return {0.0f, 0.0f};
    return Scatter(PlaneDirection(*self, *target), dice().Range(-1.0f, 1.0f), scatterDegrees);
}

void HeroBotController::PressRelease(InputCommand::ButtonType btn, std::int32_t index, bool towardTarget) {
    using Type = InputCommand::CommandType;
    // One reading serves both commands, so press and release aim at the same point.
    const auto target = towardTarget ? TargetPosition() : std::nullopt;
    if (target) {
        SendCommandToTarget(btn, Type::Press, *target, index);
        SendCommandToTarget(btn, Type::Release, *target, index);
    } else {
        SendCommand(btn, Type::Press, {0.0f, 0.0f}, index);
        SendCommand(btn, Type::Release, {0.0f, 0.0f}, index);
    }
}

engine::Coroutine HeroBotController::CoAttackX3(float wait1, float wait2, float wait3) {
    for (const float wait : {wait1, wait2, wait3}) {
        if (const auto target = TargetPosition()) CommandAttackAndMoveTowards(*target);
        co_await engine::WaitForSeconds{wait};
    }
}

}  // namespace bots
