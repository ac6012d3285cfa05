/*
 * Checks the bots' decision rules as plain functions: values go in, a choice or a number comes
 * out, and no world, frames or dice are involved. Random draws are passed in as arguments, so each
 * result can be worked out by hand. Distances come in two forms: some functions take positions,
 * while the range checks take a squared distance and compare it with bounds in plain metres.
 */
#include "bots/bot_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bots::BotUnitView;

// The tests put the bot at the origin, so x is also the distance to this enemy.
BotUnitView Enemy(std::uint16_t id, float x) {
    return BotUnitView{id, LogicUnitTeam::Team2, {x, 0.0f, 0.0f}, 100, true};
}

struct EngageCase {
    const char* name;
    BotUnitView enemy;
    bool engaged;
};

class EngageTargetTest : public ::testing::TestWithParam<EngageCase> {};

TEST_P(EngageTargetTest, EngagesByDistanceVisibilityAndStealth) {
    const BotUnitView self{1, LogicUnitTeam::Team1, {0, 0, 0}, 100, true};
    const auto picked = bots::PickEngageTarget(self, {GetParam().enemy}, 5.0f);
    EXPECT_EQ(picked.has_value(), GetParam().engaged);
}

// Works on a copy and overwrites all four flags, so a case has to state each one except
// visibility, which defaults to true.
BotUnitView With(BotUnitView v, bool stealth, bool complete, bool infrared, bool visible = true) {
    v.stealth = stealth;
    v.completeStealth = complete;
    v.infraredExposed = infrared;
    v.visibleToEnemy = visible;
    return v;
}

// The cases pin down which rule wins. Plain reach includes 5.0 m and excludes 5.01 m. Stealth
// shortens it: 3 m is ignored, 2 m is taken. Infrared exposure restores it at 4.9 m, but cannot
// make up for an enemy that is not visible, and complete stealth hides even at 0.5 m.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngageTargetTest,
    ::testing::Values(
        EngageCase{"AtExactlyEngageDistance", Enemy(2, 5.0f), true},
        EngageCase{"JustBeyond", Enemy(2, 5.01f), false},
        EngageCase{"StealthedAt3mIgnored", With(Enemy(2, 3.0f), true, false, false), false},
        EngageCase{"StealthedAt2mTaken", With(Enemy(2, 2.0f), true, false, false), true},
        EngageCase{"CompletelyStealthedNever", With(Enemy(2, 0.5f), true, true, false), false},
        EngageCase{"InfraredExposedStealthedAt4_9m", With(Enemy(2, 4.9f), true, false, true), true},
        EngageCase{"NotVisibleEvenWhenExposed", With(Enemy(2, 1.0f), false, false, true, false), false},
        EngageCase{"Dead", BotUnitView{2, LogicUnitTeam::Team2, {1, 0, 0}, 0, true}, false},
        EngageCase{"SameTeam", BotUnitView{2, LogicUnitTeam::Team1, {1, 0, 0}, 100, true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngageTarget, EqualDistancesPickTheLaterOneAndNearerWins) {
    const BotUnitView self{1, LogicUnitTeam::Team1, {0, 0, 0}, 100, true};
    BotUnitView other = Enemy(3, 0.0f);
    other.position = {0.0f, 0.0f, 3.0f};
    // Both stand 3 m away on different axes, so the tie goes to the later entry. The next check
    // puts the nearer enemy first to show that list order decides ties only.
    EXPECT_EQ(bots::PickEngageTarget(self, {Enemy(2, 3.0f), other}, 5.0f)->id, 3);
    EXPECT_EQ(bots::PickEngageTarget(self, {Enemy(2, 2.0f), Enemy(4, 3.0f)}, 5.0f)->id, 2);
}

TEST(Ranges, BoundsAreInclusiveAndZeroRangeOnlyMatchesZero) {
    // The first argument is squared: 64 is exactly 8 m, the upper bound, and 64.01 lies just past
    // it.
    EXPECT_TRUE(bots::InRange(64.0f, {1.5f, 8.0f}));
    EXPECT_FALSE(bots::InRange(64.01f, {1.5f, 8.0f}));
    EXPECT_TRUE(bots::InRange(0.0f, {0.0f, 0.0f}));
    EXPECT_FALSE(bots::InRange(0.0001f, {0.0f, 0.0f}));
}

TEST(Positions, ArrivalAndReplanThresholdIs0_3m) {
    EXPECT_TRUE(bots::OnPosition({0, 0, 0}, {0.3f, 5.0f, 0.0f}));  // height ignored
    EXPECT_FALSE(bots::OnPosition({0, 0, 0}, {0.31f, 0.0f, 0.0f}));
    // A shift of exactly 0.3 m already counts as a change, although a bot 0.3 m away also counts
    // as arrived.
    EXPECT_TRUE(bots::TargetPositionChanged({0.3f, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(bots::TargetPositionChanged({0.29f, 0, 0}, {0, 0, 0}));
}

TEST(KeepDistance, BacksClosesOrAims) {
    const engine::Vector2 keep{3.0f, 6.0f};
    // Squared input again: 4 is below 3² = 9, 49 is above 6² = 36, and 16 lies between them.
    EXPECT_EQ(bots::KeepDistance(2.0f * 2.0f, keep), bots::KeepMove::Back);
    EXPECT_EQ(bots::KeepDistance(7.0f * 7.0f, keep), bots::KeepMove::Close);
    EXPECT_EQ(bots::KeepDistance(4.0f * 4.0f, keep), bots::KeepMove::Hold);
}

TEST(Scatter, DodgeGoesStraightAwayAtZeroAndTowardAtPlusMinusOne) {
    const engine::Vector2 away{-1.0f, 0.0f};  // target at +x
    const engine::Vector2 straight = bots::Scatter(away, 0.0f, 180.0f);
    EXPECT_NEAR(straight.x, -1.0f, 1e-6f);
    EXPECT_NEAR(straight.y, 0.0f, 1e-6f);
    // A half turn to either side ends in the same direction, straight at the target.
    for (float r : {1.0f, -1.0f}) {
        const engine::Vector2 turned = bots::Scatter(away, r, 180.0f);
        EXPECT_NEAR(turned.x, 1.0f, 1e-5f) << r;
        EXPECT_NEAR(turned.y, 0.0f, 1e-5f) << r;
    }
    // The cube keeps small draws close to the aim: r = 0.5 turns 10 degrees by 1.25.
    const engine::Vector2 small = bots::Scatter({1.0f, 0.0f}, 0.5f, 10.0f);
    // 0.5³ = 0.125, times 10 degrees gives 1.25; the factor turns the radians of atan2 into
    // degrees.
    EXPECT_NEAR(std::atan2(small.y, small.x) * 57.29578f, 1.25f, 1e-4f);
}

TEST(PlaneDirection, ZeroDifferenceIsZeroVector) {
    // The points differ in height only, which the plane leaves out. The result has to be a true
    // zero, as dividing by the zero length would give NaN and fail both checks.
    const engine::Vector2 d = bots::PlaneDirection({1, 2, 3}, {1, 9, 3});
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
}

TEST(UnsafePoint, DrawPicksAmongUnsafePointsCyclically) {
    // Points 1 and 3 are unsafe, so the draw modulo 2 selects: 0 and 2 give point 1, 1 and 3 give
    // point 3. With no unsafe point there is no answer, and a caller has to allow for that.
    const std::vector<bool> safe{true, false, true, false};
    EXPECT_EQ(bots::PickUnsafePoint(safe, 0), 1u);
    EXPECT_EQ(bots::PickUnsafePoint(safe, 2), 1u);
    EXPECT_EQ(bots::PickUnsafePoint(safe, 1), 3u);
    EXPECT_EQ(bots::PickUnsafePoint(safe, 3), 3u);
    EXPECT_FALSE(bots::PickUnsafePoint({true, true}, 0).has_value());
}

TEST(HeavyPunch, ChargeIsTheCubeOfTheDrawTimesTheLongestCharge) {
    EXPECT_FLOAT_EQ(bots::PunchChargeTime(0.5f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ(bots::PunchChargeTime(1.0f, 2.0f), 2.0f);
}

}  // namespace
