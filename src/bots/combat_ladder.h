// The decision ladder every hero bot shares: the ultimate, skill 2, skill 1, skill 0, then the
// basic attack (fighters) or shooting (shooters), otherwise an approach along the path. Each rung
// needs the target in its range, the ability ready and a draw below its chance.
#pragma once

#include <functional>

#include "bots/bot_controller.h"

namespace bots {

enum class Rung { None, Ultra, Skill2, Skill1, Skill0, Basic };

struct LadderTuning {
    engine::Vector2 ultraRange{};
    float ultraChance = 0.0f;
    engine::Vector2 skill2Range{};
    float skill2Chance = 0.0f;
    engine::Vector2 skill1Range{};
    float skill1Chance = 0.0f;
    engine::Vector2 skill0Range{};
    float skill0Chance = 0.0f;
    /// The attack or shooting rung (no readiness test).
    engine::Vector2 basicRange{};
    float basicChance = 0.0f;
    /// Skill 2 is skipped while it is in use (tested after its draw).
    bool skill2NotWhileUsing = false;
};

/// The first rung whose test passes; within a rung range, then readiness, then the draw, so a draw
/// is taken only when range and readiness hold.
Rung ChooseRung(float distanceSQ, const BotHeroState& hero, const LadderTuning& tuning,
                const std::function<bool(float)>& catchChance);

/// A hero bot: CoCombat runs the ladder and each chosen action as a routine of its own, which
/// finishes its steps even when the combat routine is stopped.
class HeroBotController : public BotController {
public:
    virtual LadderTuning Tuning() const = 0;

protected:
    engine::Coroutine CoCombat() override;
    /// The action routine of a rung.
    virtual engine::Coroutine RunAction(Rung rung) = 0;

    /// The normalised plane vector to the target turned by r³ × scatter degrees (r drawn in
    /// [-1, 1]); the zero vector without a target.
    engine::Vector2 ScatteredTargetDirection(float scatterDegrees);
    /// Skill or ultimate press and release in one frame, toward the target or with a zero vector.
    void PressRelease(InputCommand::ButtonType btn, std::int32_t index, bool towardTarget);
    /// Three attack-and-move hits, each followed by its wait; a hit without a target is skipped.
    engine::Coroutine CoAttackX3(float wait1, float wait2, float wait3);
};

}  // namespace bots
