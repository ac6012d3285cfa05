/*
 * Pure functions of their arguments, with no state, so the same input gives the same figure
 * wherever a rule asks. The time curves share one path: Progress turns a time into a fraction,
 * Lerp blends the two ends by it, and the result is cut to whole seconds or hundreds.
 */
#include "modes/mode_math.h"

#include <cmath>

#include "core/int_arith.h"

namespace modemath {

// Returns the target itself when it is in reach, so callers may test for arrival with an exact
// comparison.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) {
    if (!(t > 0.0f)) t = 0.0f;  // NaN counts as the start
    if (t > 1.0f) t = 1.0f;
    return a + (b - a) * t;
}

float Progress(float value, float divisor) {
    if (!(divisor > 0.0f)) return 1.0f;
    return Lerp(0.0f, 1.0f, value / divisor);
}

// With the default weights, 5 kills, 3 assists and 4 deaths give 1360 / 1.1, about 1236.
float KdaScore(std::int32_t kills, std::int32_t assists, std::int32_t deaths, float killCoef,
               float assistCoef, float deathCoef) {
    const float top = static_cast<float>(kills) * killCoef + static_cast<float>(assists) * assistCoef;
    const float bottom = static_cast<float>(deaths) * deathCoef + 1.0f;
    // A negative authored death weight could reach 0; the score then stays at the plain sum.
    if (bottom == 0.0f) return top;
    return top / bottom;
}

std::int32_t ScaledPP(std::int32_t amount, float scale) {
    return intarith::FloatToInt(std::ceil(static_cast<float>(amount) * scale));
}

std::int32_t BaseBountyRise(std::int32_t cost, float scale) {
    return intarith::FloatToInt(static_cast<float>(cost) * scale);
}

// A bonus of 100 is cut to 50, while 15 would give 7.5 and is held at 10. A bonus below the
// minimum is raised to it: 4 becomes 10.
std::int32_t CutBounty(std::int32_t bonus, float reduceScale, std::int32_t minBounty) {
    const float reduced = static_cast<float>(bonus) * reduceScale;
    const float floor = static_cast<float>(minBounty);
    return intarith::FloatToInt(reduced > floor ? reduced : floor);
}

// With a cap of 100, 80 + 50 gives 100 and 120 + 10 stays 120. A negative addition cannot lower a
// bonus that is below the cap. A cap of 0 or less means no limits.
std::int32_t RaiseBonusBounty(std::int32_t oldBonus, std::int32_t add, std::int32_t topBounty) {
    std::int32_t next = intarith::Add(oldBonus, add);
    if (topBounty > 0) {
        // Held between the old bonus and the cap (a bonus already above the cap is kept).
        const std::int32_t low = oldBonus < topBounty ? oldBonus : topBounty;
        const std::int32_t high = oldBonus < topBounty ? topBounty : oldBonus;
        if (next < low) next = low;
        if (next > high) next = high;
    }
    return next;
}

// Halves go to the even side: 5 * 0.5 gives 2, 7 * 0.5 gives 4.
std::int32_t BountyShare(std::int32_t bounty, float share) {
    return intarith::RoundHalfEvenToInt(static_cast<float>(bounty) * share);
}

// With the defaults, 450 s is half way: 12.5, cut to 12 s.
float RespawnTime(float logicTime, float initial, float final, float shiftDuration) {
    const float t = Progress(logicTime, shiftDuration);
    return std::trunc(Lerp(initial, final, t));
}

std::int32_t ReviveCost(float logicTime, std::int32_t costInit, std::int32_t costFinal, float tweenDuration) {
    const float t = Progress(logicTime, tweenDuration);
    const std::int32_t cost =
        intarith::FloatToInt(Lerp(static_cast<float>(costInit), static_cast<float>(costFinal), t));
    // Dividing and multiplying back drops the last two digits: 1250 becomes 1200.
    return intarith::Mul(intarith::Div(cost, 100), 100);
}

float ReviveCooldown(float logicTime, float cdInit, float cdFinal, float tweenDuration) {
    return std::trunc(Lerp(cdInit, cdFinal, Progress(logicTime, tweenDuration)));
}

std::int32_t DamageMp(std::int32_t damage, std::int32_t victimMaxHp, float perDamage,
                      float per100PercentOfHp) {
    std::int32_t mp = intarith::FloatToInt(static_cast<float>(damage) * perDamage);
    if (victimMaxHp >= 1) {
        const std::int32_t per100 = intarith::FloatToInt(per100PercentOfHp);
        // Multiplied before dividing to keep the fraction: 50 damage on 400 hit points gives 5000
        // / 400 = 12, where 50 / 400 would be 0.
        mp = intarith::Add(mp, intarith::Div(intarith::Mul(damage, per100), victimMaxHp));
    }
    return mp;
}

HealPlan PlanHeal(std::int32_t amount, float duration, std::int32_t tickRate) {
    HealPlan plan;
    plan.ticks = tickRate / 10;
    if (plan.ticks < 1) plan.ticks = 1;  // below 10 Hz a step is one frame
    plan.count =
        intarith::FloatToInt(duration * static_cast<float>(tickRate) / static_cast<float>(plan.ticks));
    // A duration shorter than one step still gets one heal, of the full amount.
    if (plan.count < 1) plan.count = 1;
    plan.preAmount = intarith::Div(amount, plan.count);
    // The last heal takes the remainder, so the sum is exact: 105 over 1 s at 30 ticks is nine
    // heals of 10 and one of 15. An amount below the count puts everything in the last heal.
    plan.lastAmount = intarith::Sub(amount, intarith::Mul(plan.preAmount, plan.count - 1));
    return plan;
}

}  // namespace modemath
