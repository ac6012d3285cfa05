/*
 * Checks the pure arithmetic behind the mode rules with worked figures: scores, bounties, respawn
 * and revive values, damage MP, heal plans and stepped movement. No scene or match is built, so
 * each expectation depends on the arguments alone. Most cases sit at a rounding edge, a clamp or a
 * zero divisor, where a small change of formula would show first.
 */
#include "modes/mode_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(KdaScore, WorkedFigures) {
    // The figures fit (3 * 200 + 2 * 120) / (1 + 0.025 * n) with n the third argument: 840 / 1.025
    // = 819.512 and 840 / 1.05 = 800.
    EXPECT_NEAR(modemath::KdaScore(3, 2, 1), 819.512f, 0.001f);
    EXPECT_FLOAT_EQ(modemath::KdaScore(3, 2, 2), 800.0f);
    EXPECT_FLOAT_EQ(modemath::KdaScore(0, 0, 5), 0.0f);
}

TEST(KdaScore, DeathWeightThatReachesZeroGivesTheSumNotInfinity) {
    // A weight of -1 with one death brings the divisor 1 + 1 * -1 to 0; the expected result is
    // then the undivided sum, 200 + 120.
    EXPECT_FLOAT_EQ(modemath::KdaScore(1, 1, 1, 200.0f, 120.0f, -1.0f), 320.0f);
}

// The value is computed while the parameter list is built, so the test body only compares two
// integers. The name becomes part of the test's name and must be unique within the list.
struct PPCase {
    const char* name;
    std::int32_t value;
    std::int32_t expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const PPCase& c, std::ostream* os) {
    *os << c.name;
}

class PPFigures : public testing::TestWithParam<PPCase> {};

TEST_P(PPFigures, Match) {
    EXPECT_EQ(GetParam().value, GetParam().expected);
}

// The rounding differs by function. ScaledPP takes 82.5 up to 83, BaseBountyRise truncates 66.6 to
// 66, and BountyShare sends halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// CutBounty halves with a floor of 10, and a top of 0 in RaiseBonusBounty means no cap.
INSTANTIATE_TEST_SUITE_P(
    Bounty, PPFigures,
    testing::Values(PPCase{"ScaledPPRoundsUp", modemath::ScaledPP(55, 1.5f), 83},
                    PPCase{"ScaledPPExact", modemath::ScaledPP(100, 1.0f), 100},
                    PPCase{"BaseBountyTruncates", modemath::BaseBountyRise(333), 66},
                    PPCase{"CutHalves", modemath::CutBounty(30), 15},
                    PPCase{"CutFloorsAtMinimum", modemath::CutBounty(15), 10},
                    PPCase{"CutOfZero", modemath::CutBounty(0), 10},
                    PPCase{"CutTruncates", modemath::CutBounty(45), 22},
                    PPCase{"RaiseCappedAtTop", modemath::RaiseBonusBounty(100, 50, 120), 120},
                    PPCase{"RaiseAtTopAddsNothing", modemath::RaiseBonusBounty(120, 50, 120), 120},
                    PPCase{"RaiseWithoutCap", modemath::RaiseBonusBounty(100, 50, 0), 150},
                    PPCase{"ShareRoundsHalfToEven", modemath::BountyShare(110, 0.5f / 4.0f), 14},
                    PPCase{"ShareHalfDown", modemath::BountyShare(5, 0.5f), 2},
                    PPCase{"ShareHalfUp", modemath::BountyShare(7, 0.5f), 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RespawnTime, GrowsFromFiveToTwentyOverFifteenMinutes) {
    struct Case {
        float time;
        float expected;
    };
    // The time is trunc(5 + 15 * t / 900): 59 s gives 5.98 and stays at 5, 60 s gives exactly 6,
    // and 359 s gives 10.98, hence 10. Past 900 s it holds at 20.
    for (const Case c : {Case{0.0f, 5.0f}, Case{59.0f, 5.0f}, Case{60.0f, 6.0f}, Case{359.0f, 10.0f},
                         Case{900.0f, 20.0f}, Case{5000.0f, 20.0f}})
        EXPECT_EQ(modemath::RespawnTime(c.time), c.expected) << "at " << c.time << " s";
}

TEST(RespawnTime, ZeroShiftDurationIsAlreadyAtTheEnd) {
    // With a duration of 0 the progress would be 0 / 0; the end value is expected instead of NaN.
    EXPECT_EQ(modemath::RespawnTime(0.0f, 5.0f, 20.0f, 0.0f), 20.0f);
}

TEST(ReviveItem, CostDownToAHundredAndCooldownInWholeSeconds) {
    // Halfway through the 600 s the raw cost is 300 + 700 / 2 = 650, cut down to 600. The cooldown
    // at the same moment is 10 + 15 / 2 = 17.5, cut to 17.
    EXPECT_EQ(modemath::ReviveCost(300.0f, 300, 1000, 600.0f), 600);
    EXPECT_EQ(modemath::ReviveCost(0.0f, 300, 1000, 600.0f), 300);
    EXPECT_EQ(modemath::ReviveCost(900.0f, 300, 1000, 600.0f), 1000);
    EXPECT_EQ(modemath::ReviveCooldown(300.0f, 10.0f, 25.0f, 600.0f), 17.0f);
}

TEST(DamageMp, WorkedExampleAndSmallVictims) {
    // The damage is joined by 100 times its share of the maximum life: 150 + 100 * 150 / 1500 =
    // 160. The share is not capped at one, so 10 damage on a life of 1 gives 10 + 1000.
    EXPECT_EQ(modemath::DamageMp(150, 1500), 160);
    EXPECT_EQ(modemath::DamageMp(150, 0), 150);  // no maximum life: the share part is left out
    EXPECT_EQ(modemath::DamageMp(10, 1), 1010);
}

TEST(HealPlan, StepsAddUpToTheAmount) {
    struct Case {
        std::int32_t amount;
        float duration;
        std::int32_t tickRate;
        modemath::HealPlan expected;
    };
    // The expected plan reads ticks between heals, count, early amount, last amount. 0.05 s is
    // shorter than one step and still gives one heal. At 5 ticks a second a tenth of a second is
    // half a tick, so the spacing is held at 1 and one second has room for only five heals.
    for (const Case c : {Case{100, 1.0f, 30, {3, 10, 10, 10}}, Case{100, 0.7f, 30, {3, 7, 14, 16}},
                         Case{5, 1.0f, 30, {3, 10, 0, 5}}, Case{100, 0.05f, 30, {3, 1, 100, 100}},
                         Case{100, 1.0f, 60, {6, 10, 10, 10}}, Case{9, 1.0f, 5, {1, 5, 1, 5}}}) {
        const modemath::HealPlan plan = modemath::PlanHeal(c.amount, c.duration, c.tickRate);
        EXPECT_EQ(plan.ticks, c.expected.ticks);
        EXPECT_EQ(plan.count, c.expected.count);
        EXPECT_EQ(plan.preAmount, c.expected.preAmount);
        EXPECT_EQ(plan.lastAmount, c.expected.lastAmount);
        // Truncating the early amounts must lose nothing: the last heal makes up the difference,
        // as in 1 * 4 + 5 = 9.
        EXPECT_EQ(plan.preAmount * (plan.count - 1) + plan.lastAmount, c.amount);
    }
}

TEST(MoveTowards, NeverOvershoots) {
    // 0.99 + 0.03 would pass the target, so the result is the target itself, exactly. The other
    // two cases stop short of it, one moving up and one moving down.
    EXPECT_EQ(modemath::MoveTowards(0.99f, 1.0f, 0.03f), 1.0f);
    EXPECT_FLOAT_EQ(modemath::MoveTowards(-0.5f, 0.0f, 0.2f), -0.3f);
    EXPECT_EQ(modemath::MoveTowards(95.0f, 91.5f, 1.0f), 94.0f);
}

}  // namespace
