// The arithmetic of the battle rules, kept apart from the managers that apply it so that every figure
// has one definition: score and KDA, PP and bounties, respawn and revive curves, MP for damage, timed
// heal plans. Single precision throughout, like the rest of the simulation.
#pragma once

#include <cstdint>

namespace modemath {

/// Moves `current` towards `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
/// a + (b - a) * t with t clamped to 0 ... 1.
float Lerp(float a, float b, float t);
/// value / divisor clamped to 0 ... 1; a divisor of 0 or less counts as "already at the end" (1).
float Progress(float value, float divisor);

/// (kills * killCoef + assists * assistCoef) / (deaths * deathCoef + 1).
float KdaScore(std::int32_t kills, std::int32_t assists, std::int32_t deaths, float killCoef = 200.0f,
               float assistCoef = 120.0f, float deathCoef = 0.025f);

/// The smallest integer >= amount * scale (saturating).
std::int32_t ScaledPP(std::int32_t amount, float scale);
/// cost * scale truncated towards zero.
std::int32_t BaseBountyRise(std::int32_t cost, float scale = 0.2f);
/// max(bonus * reduceScale, minBounty) truncated.
std::int32_t CutBounty(std::int32_t bonus, float reduceScale = 0.5f, std::int32_t minBounty = 10);
/// old + add, held between old and top when top > 0.
std::int32_t RaiseBonusBounty(std::int32_t oldBonus, std::int32_t add, std::int32_t topBounty);
/// bounty * share rounded to the nearest integer, halves to even.
std::int32_t BountyShare(std::int32_t bounty, float share);

/// trunc(lerp(initial, final, logicTime / shiftDuration)) seconds.
float RespawnTime(float logicTime, float initial = 5.0f, float final = 20.0f, float shiftDuration = 900.0f);
/// trunc(lerp(costInit, costFinal, t)) down to a whole hundred, t = logicTime / tweenDuration.
std::int32_t ReviveCost(float logicTime, std::int32_t costInit, std::int32_t costFinal, float tweenDuration);
/// trunc(lerp(cdInit, cdFinal, t)) seconds.
float ReviveCooldown(float logicTime, float cdInit, float cdFinal, float tweenDuration);

/// MP before bonus scales for a hit: trunc(damage * perDamage) + damage * trunc(per100) / maxHp
/// (integer division; the second part only for maxHp >= 1).
std::int32_t DamageMp(std::int32_t damage, std::int32_t victimMaxHp, float perDamage = 1.0f,
                      float per100PercentOfHp = 100.0f);

/// How a timed heal is cut into steps.
struct HealPlan {
    /// Logic frames between two heals.
    std::int32_t ticks = 0;
    /// Number of heals, at least 1.
    std::int32_t count = 1;
    /// Each heal but the last.
    std::int32_t preAmount = 0;
    /// The last heal: amount - preAmount * (count - 1).
    std::int32_t lastAmount = 0;
};
/// The steps of `amount` over `duration` seconds at `tickRate` ticks a second (a step is a tenth
/// of a second, at least one frame).
HealPlan PlanHeal(std::int32_t amount, float duration, std::int32_t tickRate);

}  // namespace modemath
